// Only Xlib's headers besides the layer's own: its macros (Status, None) clash with the layer's names.
#include "platform/ui/display_scale.hpp"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::ui {

namespace {

// The resolution at which a logical pixel is one device pixel.
constexpr float kBaseDpi = 96;
constexpr float kLeastScale = 1;
constexpr float kMostScale = 4;

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<float> number_in(const std::optional<std::string>& text) {
    return text ? positive_number(*text) : std::nullopt;
}

}  // namespace

std::optional<float> positive_number(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Digits with at most one point, as these settings are written; no sign, exponent, hex or "inf".
    if (text.empty() || text.size() > 32) return std::nullopt;
    bool point = false, digit = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    const std::string spelled(text);
    const float value = std::strtof(spelled.c_str(), nullptr);
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

namespace {

// The database's text without its directive lines ("#include" and the like): Xlib would open the file
// such a line names, and any program on the display can set these resources.
std::string without_directives(const std::string& resources) {
    std::string kept;
    kept.reserve(resources.size());
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        end = end == std::string::npos ? resources.size() : end + 1;
        const std::size_t first = resources.find_first_not_of(" \t", at);
        if (first >= end || resources[first] != '#') kept.append(resources, at, end - at);
        at = end;
    }
    return kept;
}

}  // namespace

std::optional<float> xft_dpi(const std::string& resources) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(without_directives(resources).c_str());
    if (database == nullptr) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<float> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        // The value's size counts its closing NUL.
        dpi = positive_number(std::string_view(value.addr, ::strnlen(value.addr, value.size)));
    }
    XrmDestroyDatabase(database);
    return dpi;
}

float desktop_scale(const DesktopDensity& density) {
    float scale = 1;
    if (const std::optional<float> gdk = number_in(density.gdk_scale)) {
        scale = *gdk;
    } else {
        const std::optional<float> dpi = density.x_resources ? xft_dpi(*density.x_resources) : std::nullopt;
        scale = dpi.value_or(kBaseDpi) / kBaseDpi * number_in(density.gdk_dpi_scale).value_or(1);
    }
    return std::clamp(std::round(scale * 4) / 4, kLeastScale, kMostScale);
}

DesktopDensity read_desktop_density() {
    DesktopDensity density;
    density.gdk_scale = environment("GDK_SCALE");
    density.gdk_dpi_scale = environment("GDK_DPI_SCALE");
    // A connection of its own, opened for this read: Xlib keeps the resources it found at the connection's
    // start, and SDL's connection is older than a change `xrdb` made since.
    if (Display* display = XOpenDisplay(nullptr)) {
        if (const char* resources = XResourceManagerString(display)) density.x_resources = std::string(resources);
        XCloseDisplay(display);
    }
    return density;
}

}  // namespace platform::ui
