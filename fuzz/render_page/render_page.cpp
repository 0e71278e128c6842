// The whole page renderer on fuzzed HTML: 320 px wide, network off.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>

#include "quilldash/render.hpp"

namespace {

// The threads this process has now.
std::ptrdiff_t thread_count() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 0 : std::distance(tasks, std::filesystem::directory_iterator());
}

// Pango matches and sorts fonts for every new font description on two threads of its own, which end soon
// after. A thread's kernel id is handed out again once ids wrap (every 32,768 threads or so, machine-wide),
// and the leak check does not look at a live thread whose id an ended thread of this process once had:
// whatever such a thread holds at the check (glib's per-thread memory, a font map it drops last) would count
// as leaked. So a render ends only when the threads it started have ended, and the check after an input sees
// every thread that still holds anything.
void render(std::string_view html) {
    const std::ptrdiff_t before = thread_count();
    (void)quilldash::render_page(html, 320, false);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (thread_count() > before && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

// One page with Latin, Hangul, Arabic and emoji text, bold and monospace runs and a picture, rendered before
// the first input: fontconfig, Pango and glib set up their process-wide caches here, so the leak check after
// each input sees only what that input left behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    render("<body><h1>Warm</h1><p>text <b>bold</b> <code>mono</code> 한글 العربية 😀 ⚠</p>"
           "<svg viewBox=\"0 0 4 4\" width=\"8\" height=\"8\"><path d=\"M0 0L4 4\" stroke=\"#fff\"/></svg></body>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    render(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
