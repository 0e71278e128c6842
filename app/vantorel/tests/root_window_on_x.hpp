#pragma once
// A main window of the program (`RootView::create`) on a real SDL window, drawn into an X server of the
// test's own: the display, the SDL driver settings and the window opening the real-window tests share.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace vantorel::testing {

// An X server of the test's own with SDL pointed at it; `server` is empty (and `why` says why) where none
// could start.
struct SdlOnX {
    SdlOnX() : server(testing_support::XServer::start(why)) {
        if (server) display.emplace("DISPLAY", server->display().c_str());
    }
    std::string why;
    std::unique_ptr<testing_support::XServer> server;
    std::optional<testing_support::ScopedEnv> display;
    testing_support::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    testing_support::ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

// Runs xdotool with `args`; a failed run fails the test.
inline void xdotool(const std::vector<std::string>& args) {
    const auto run = testing_support::run_xdotool(args);
    ASSERT_TRUE(run.ok) << "xdotool " << args.front() << ": " << run.errors;
}

// The main window opened by `open_root_window`: its view and, once it opened, its handle.
struct RootWindow {
    platform::ui::Entity<shell::RootView> view;
    std::optional<platform::ui::WindowHandle> handle;
};

// Opens a main window titled `title` at the top-left corner of the screen.
inline void open_root_window(platform::ui::App& app, const std::string& title, platform::ui::Size size,
                             RootWindow& into) {
    platform::ui::WindowOptions options;
    options.title = title;
    options.bounds = platform::ui::Bounds{{0, 0}, size};
    auto opened = app.open_window(options, [&into](platform::ui::Window& window, platform::ui::App& a) {
        into.view = shell::RootView::create(window);
        return a.view(into.view);
    });
    if (opened.ok()) into.handle = *opened;
}

}  // namespace vantorel::testing
