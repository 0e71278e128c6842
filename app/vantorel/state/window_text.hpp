#pragma once
// A text of the window's own language, as the views show it.

#include <string>
#include <string_view>

namespace vantorel::shell {

class RootView;

// The text table's entry for `key` in the window's language (English where that language has none).
std::string window_text(const RootView& view, std::string_view key);

}  // namespace vantorel::shell
