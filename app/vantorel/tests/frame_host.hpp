#pragma once
// A main window drawn by its own render (`RootView::render`) in a 1440 × 900 headless window over the
// temporary folders of the root-view test host, with helpers to read what the frame shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handlers_root_host.hpp"
#include "platform/ui/headless.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {

struct FrameHost : handlers::testing::RootHost {
    explicit FrameHost(platform::ui::Size size = {1440, 900})
        : RootHost([](shell::RootView& view, platform::ui::Window& window,
                      platform::ui::Context<shell::RootView>& cx) { return view.render(window, cx); },
                   size) {
        // A returning user's window: the first-run wizard, which lies over the whole frame, is closed.
        // Tests of the wizard open it themselves.
        set([](shell::RootView& view) { view.onboarding_open = false; });
    }

    // Changes the view outside any listener, as a test's setup, and draws the next frame.
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
    bool has(const std::string& id) { return !window->find({platform::ui::ElementId(id)}).empty(); }
    bool shows_text(std::string_view text) { return !window->find_text(text).empty(); }
    platform::ui::ElementInfo text(std::string_view text) { return window->element_with_text(text); }
    void click(const std::string& id) { window->click({platform::ui::ElementId(id)}); }
    platform::ui::ElementInfo element(const std::string& id) { return window->element({platform::ui::ElementId(id)}); }
    platform::ui::ElementInfo element_at(const std::vector<platform::ui::ElementId>& id_path) {
        return window->element(id_path);
    }
};

inline bool is_theme(platform::ui::Color colour, std::size_t index) {
    return same_color(colour, vantorel::frame::theme_color(index));
}

}  // namespace vantorel::testing
