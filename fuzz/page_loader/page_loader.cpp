// The page loader's parsers and the picture decoders on any bytes: addresses, redirect targets, response heads
// and chunked bodies, then the same bytes as a raster picture or SVG markup (both bounded in size).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quilldash/images.hpp"
#include "quilldash/net.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)quilldash::parse_url(bytes);
    const std::size_t half = bytes.size() / 2;
    (void)quilldash::resolve_url(bytes.substr(0, half), bytes.substr(half));
    (void)quilldash::resolve_url("https://example.test:8443/a/b?q", bytes);
    (void)quilldash::header_value(bytes, "content-length");
    (void)quilldash::decode_chunked(bytes);
    (void)quilldash::read_response(bytes);
    (void)quilldash::decode_image(bytes);
    (void)quilldash::render_svg_markup(bytes);
    return 0;
}
