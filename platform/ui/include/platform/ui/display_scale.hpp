#pragma once
// The device scale of a window: how many device pixels one logical pixel takes on the user's screen, as the
// desktop gives it. Every length the layer handles (layout, fonts, images, pointer positions, window sizes)
// is in logical pixels; only the raster is in device pixels, so text and lines are drawn sharp.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// What a desktop says about the density of its screen, where programs on it read it.
struct DesktopDensity {
    // The environment's GDK_SCALE (the window scale, a whole or fractional number) and GDK_DPI_SCALE (a
    // factor on the text's resolution).
    std::optional<std::string> gdk_scale;
    std::optional<std::string> gdk_dpi_scale;
    // The X server's resource database as text (what `xrdb` sets), for its Xft.dpi.
    std::optional<std::string> x_resources;
};

// The scale a density asks for: GDK_SCALE where it is set, since it names the scale outright (a desktop
// that sets it usually raises Xft.dpi as well, which counts in it already); else Xft.dpi / 96 times
// GDK_DPI_SCALE where either is set; else 1. Rounded to the nearest quarter (1.25, 1.5, 1.75 …) and held
// within [1, 4]: a quarter step keeps the device-pixel grid on whole logical pixels every four pixels, and
// below 1 the window's rows would no longer fit the sizes they were made for.
float desktop_scale(const DesktopDensity& density);

// Xft.dpi from the text of a resource database; none when it holds none, or no positive number.
std::optional<float> xft_dpi(const std::string& resources);

// A positive finite number spelled out whole (surrounding blanks allowed); none for anything else.
std::optional<float> positive_number(std::string_view text);

// The density of the desktop this process runs on: GDK_SCALE and GDK_DPI_SCALE from the environment, and
// the resource database of the X server at DISPLAY read anew (none without an X server).
DesktopDensity read_desktop_density();

}  // namespace platform::ui
