/*
 * Runs the body on a detached thread; an exception leaving it terminates the process.
 */
#include "account/thread_start.hpp"

#include <thread>
#include <utility>

namespace vantorel::account {

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace vantorel::account
