#pragma once
// The settings panel drawn by itself over a main window's root view in a headless window of the root-view
// test host, opened on one tab, with the helpers the settings tests share: clicks by id (scrolling the tab's
// column until the element is in view), the settings file read back, and changes made as a listener would.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/ui/element.hpp"
#include "root_view_host.hpp"
#include "settings/settings_panel.hpp"
#include "state/settings_tab.hpp"
#include "vantorel_core/store/settings.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {

inline RootViewHost::ViewRender settings_panel_only() {
    return [](shell::RootView& v, platform::ui::Context<shell::RootView>& cx, platform::ui::Window&) {
        return platform::ui::div()
            .relative_position()
            .flex_1()
            .child(v.settings_open ? settings::render_settings_panel(v, cx) : platform::ui::div());
    };
}

enum class WindowKind { First, Secondary };

// Scrolls the scrolling column `column` of `window` until `id` lies inside it, then returns the element.
inline platform::ui::ElementInfo scroll_into_view(platform::ui::TestWindow& window, const platform::ui::ElementId& id,
                                                  const char* column) {
    for (int step = 0; step < 4; ++step) {
        const platform::ui::ElementInfo box = window.element({column});
        const platform::ui::ElementInfo target = window.element({id});
        if (target.bounds.top() >= box.bounds.top() && target.bounds.bottom() <= box.bounds.bottom()) return target;
        const float by = target.bounds.top() - box.bounds.top() - 8.0f;
        window.scroll_wheel(window.center_of({column}), {0, -by});
        window.run_until_idle();
    }
    return window.element({id});
}

struct SettingsHost {
    // `settings_json` (when not empty) is the settings file the window is built from.
    // `before` runs on the host before the window is built (to place files or replace services).
    explicit SettingsHost(settings::SettingsTab tab, std::string settings_json = "",
                          WindowKind kind = WindowKind::First, platform::ui::Size size = {900, 600},
                          const std::function<void(RootViewHost&)>& before = {}) {
        if (!settings_json.empty()) host.write_settings(settings_json);
        if (before) before(host);
        shown = kind == WindowKind::First ? host.show_first(settings_panel_only(), size)
                                          : host.show_new_window(settings_panel_only(), size);
        set([&](shell::RootView& v) {
            v.settings_open = true;
            v.settings_tab = static_cast<std::uint8_t>(tab);
        });
    }

    platform::ui::TestWindow& w() { return *shown.window; }
    const shell::RootView& view() { return shown.view.read(); }
    // Changes the view as a listener would and draws the next frame.
    void set(const std::function<void(shell::RootView&)>& edit) {
        change(shown.view, edit);
        w().run_until_idle();
    }
    bool shows(const platform::ui::ElementId& id) { return !w().find({id}).empty(); }

    // Scrolls the scrolling column `column` until `id` lies inside it, then returns the element.
    platform::ui::ElementInfo reveal(const platform::ui::ElementId& id, const char* column) {
        return scroll_into_view(w(), id, column);
    }
    // Clicks `id`, first scrolling it into view when the tab's body is a scrolling column.
    void click(const platform::ui::ElementId& id, const char* column = nullptr) {
        if (column) reveal(id, column);
        w().click({id});
        w().run_until_idle();
        // The pointer leaves, so what the test reads next carries no hover style (a click that quit the
        // application has closed the window).
        if (host.app().quitting()) return;
        w().mouse_move({1, 1});
        w().run_until_idle();
    }

    vantorel_core::Settings saved() const { return vantorel_core::settings_load(host.settings_file()); }
    bool settings_file_exists() const { return std::filesystem::exists(host.settings_file()); }

    RootViewHost host;
    RootViewHost::Shown shown;
};

}  // namespace vantorel::testing
