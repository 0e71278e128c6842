// The whole page renderer on fuzzed HTML: 320 px wide, network off.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quilldash/render.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)quilldash::render_page(std::string_view(reinterpret_cast<const char*>(data), size), 320, false);
    return 0;
}
