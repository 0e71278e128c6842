// Fails on purpose for the crash-hook tests. The first argument picks the failure: "throw" lets a
// std::runtime_error leave a thread, "thrown-int" lets an int leave it, "segv" raises SIGSEGV. With a second
// argument "plain" the hook is not installed, which shows the program's usual report and exit status.

#include <csignal>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "account/panic_hook.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string_view failure = argv[1];
    const bool plain = argc > 2 && std::string_view(argv[2]) == "plain";
    if (!plain) vantorel::account::install_panic_hook();
    if (failure == "throw") {
        std::thread([] { throw std::runtime_error("worker gave up: 설정 없음"); }).join();
    } else if (failure == "thrown-int") {
        std::thread([] { throw 42; }).join();
    } else if (failure == "segv") {
        std::raise(SIGSEGV);
    }
    return 3;
}
