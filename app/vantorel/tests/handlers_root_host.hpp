#pragma once
// A main window's root view in a headless window, on temporary configuration and data folders, with window
// services that start no outside work. The test gives the frame: a function of the root view and its
// context that builds the element tree, so listeners made through the listener frame can be clicked.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "shell/root_view.hpp"
#include "shell/window_services.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::handlers::testing {

using RootFrame = std::function<platform::ui::Div(shell::RootView&, platform::ui::Window&,
                                                  platform::ui::Context<shell::RootView>&)>;

// The window services of a test: no account service, no sampler, no checks, no relay, and threads that
// really start (the listener tests need a thread that runs while the listener returns).
inline shell::WindowServices quiet_window_services() {
    shell::WindowServices services = shell::default_window_services();
    services.make_account_client = [] { return account_client::AccountClient(); };
    services.has_stored_account = [](const account_client::AccountClient&) { return false; };
    return services;
}

struct RootHost {
    explicit RootHost(RootFrame frame_fn = {}, platform::ui::Size size = {640, 400})
        : home("HOME", temp.path().string().c_str()),
          config("XDG_CONFIG_HOME", (temp.path() / "config").string().c_str()),
          data("XDG_DATA_HOME", (temp.path() / "data").string().c_str()),
          data_dir("VANTOREL_DATA_DIR", (temp.path() / "vantorel-data").string().c_str()),
          backend(std::make_shared<platform::ui::HeadlessBackend>()),
          app(backend),
          frame(std::move(frame_fn)) {
        shell::install_window_services(quiet_window_services());
        platform::ui::WindowOptions options;
        options.title = "test";
        options.bounds = platform::ui::Bounds{{0, 0}, size};
        auto handle = app.open_window(options, [this](platform::ui::Window& window, platform::ui::App&) {
            platform::ui::Entity<shell::RootView> entity = shell::RootView::create(window);
            root = entity.downgrade();
            // The window holds the only strong handle: closing it releases the root view.
            return platform::ui::AnyView{
                [this, entity](platform::ui::Window& w) {
                    return entity.update([&](shell::RootView& view, platform::ui::Context<shell::RootView>& cx) {
                        return frame ? frame(view, w, cx) : platform::ui::div();
                    });
                },
                entity.entity_id()};
        });
        if (!handle) throw std::runtime_error(handle.error().message);
        window = std::make_unique<platform::ui::TestWindow>(app, *backend, *handle);
        window->run_until_idle();
    }

    // Runs `f` on the root view outside any listener (as the test's own update).
    template <class F>
    decltype(auto) with_view(F&& f) {
        auto entity = root.upgrade();
        if (!entity) throw std::logic_error("the root view is gone");
        return entity->update([&](shell::RootView& view, platform::ui::Context<shell::RootView>& cx) {
            return f(view, cx);
        });
    }
    const shell::RootView& view() const { return root.upgrade()->read(); }
    // Draws a new frame after a change the test made itself.
    void redraw() {
        window->window().refresh();
        window->run_until_idle();
    }

    ::testing_support::TempDir temp;
    ::testing_support::ScopedEnv home, config, data, data_dir;
    std::shared_ptr<platform::ui::HeadlessBackend> backend;
    platform::ui::App app;
    RootFrame frame;
    platform::ui::WeakEntity<shell::RootView> root;
    std::unique_ptr<platform::ui::TestWindow> window;
};

}  // namespace vantorel::handlers::testing
