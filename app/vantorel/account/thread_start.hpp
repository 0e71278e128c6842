#pragma once
// How the account area starts its background threads: a body on a thread of its own that nobody waits for.
// Tests give a starter that runs the body at once, keeps it for later, or counts the starts.

#include <functional>

namespace vantorel::account {

using StartThread = std::function<void(std::function<void()> body)>;
void start_detached_thread(std::function<void()> body);

}  // namespace vantorel::account
