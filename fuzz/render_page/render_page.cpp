// The whole page renderer on fuzzed HTML: 320 px wide, network off.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quilldash/render.hpp"

// One page with Latin, Hangul, Arabic and emoji text, bold and monospace runs and a picture, rendered before
// the first input: fontconfig, Pango and glib set up their process-wide caches and helper threads here, so
// the leak check after each input sees only what that input left behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)quilldash::render_page(
        "<body><h1>Warm</h1><p>text <b>bold</b> <code>mono</code> 한글 العربية 😀 ⚠</p>"
        "<svg viewBox=\"0 0 4 4\" width=\"8\" height=\"8\"><path d=\"M0 0L4 4\" stroke=\"#fff\"/></svg></body>",
        320, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)quilldash::render_page(std::string_view(reinterpret_cast<const char*>(data), size), 320, false);
    return 0;
}
