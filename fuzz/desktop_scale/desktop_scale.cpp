// The desktop's density settings as the window reads them: the X server's resource database (the text
// `xrdb` sets, from any program on the display) and the GDK_SCALE and GDK_DPI_SCALE variables. The first
// line is GDK_SCALE, the second GDK_DPI_SCALE, the rest the resources. Whatever they hold, the scale is a
// quarter step within [1, 4].

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "platform/ui/display_scale.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    platform::ui::DesktopDensity density;
    density.gdk_scale = std::string(input.take_line());
    density.gdk_dpi_scale = std::string(input.take_line());
    // The resources reach the parser as a C string, as the server's property does.
    std::string resources(input.rest());
    resources = resources.substr(0, resources.find('\0'));
    density.x_resources = resources;
    if (const auto dpi = platform::ui::xft_dpi(resources)) {
        if (!(*dpi > 0) || !std::isfinite(*dpi)) std::abort();
    }
    const float scale = platform::ui::desktop_scale(density);
    if (!(scale >= 1 && scale <= 4) || std::floor(scale * 4) != scale * 4) std::abort();
    return 0;
}
