#pragma once
// Small helpers for the tests of the shared widgets: changing a shown root view, reading pixels, comparing
// colours, the process-wide theme put back after a test, and where a text's lines start.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/backend.hpp"
#include "platform/ui/entity.hpp"
#include "platform/ui/geometry.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::testing {

// Changes the view's state as a listener would, and asks for the next frame.
inline void change(platform::ui::Entity<shell::RootView>& view, const std::function<void(shell::RootView&)>& edit) {
    view.update([&](shell::RootView& v, platform::ui::Context<shell::RootView>& cx) {
        edit(v);
        cx.notify();
    });
}

// One pixel of a rendered frame as 0xRRGGBB (the frame is opaque).
inline std::uint32_t pixel_at(const platform::ui::Pixmap& pixmap, int x, int y) {
    if (x < 0 || y < 0 || x >= pixmap.width || y >= pixmap.height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the " << pixmap.width << " x "
                      << pixmap.height << " frame";
        return 0;
    }
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(pixmap.stride) +
                           static_cast<std::size_t>(x) * 4;
    return (std::uint32_t{pixmap.bytes[at + 2]} << 16) | (std::uint32_t{pixmap.bytes[at + 1]} << 8) |
           std::uint32_t{pixmap.bytes[at]};
}

// Two colours the same to within the rounding of 8-bit channels (half a step is under 0.002).
inline bool same_color(platform::ui::Color a, platform::ui::Color b) {
    auto near = [](float x, float y) { return x - y < 0.002f && y - x < 0.002f; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// The theme is the process's: a test that switches it puts the first one back.
class ThemeGuard {
  public:
    ThemeGuard() : saved_(vantorel_core::current_theme()) {}
    ~ThemeGuard() { vantorel_core::set_current_theme_index(saved_); }
    ThemeGuard(const ThemeGuard&) = delete;
    ThemeGuard& operator=(const ThemeGuard&) = delete;

  private:
    std::size_t saved_;
};

// The offset of every line's first byte in `text`: 0, then one past each newline.
inline std::vector<std::size_t> line_starts_of(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

}  // namespace vantorel::testing
