#pragma once
// What the window says about its stores' writes: each failure once for each reason, in the window's
// language and in the log, again when the reason changes, and when saving works again. Every store write
// reports to one place (vantorel_core/store/write_outcomes.hpp); this turns those reports into the window's
// words.

#include <string>
#include <vector>

namespace vantorel::shell {

class RootView;

// Says in `view` (as a toast, and in the log) what changed in the stores' writes since the last look.
// True when something was said.
bool say_store_write_changes(RootView& view);

// The texts of the writes that fail now, in the window's language ("Couldn't save settings: Permission
// denied"), one per store and reason; empty when every store's last write succeeded.
std::vector<std::string> failing_store_texts(const RootView& view);

}  // namespace vantorel::shell
