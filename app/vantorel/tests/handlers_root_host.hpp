#pragma once
// A main window's root view in a headless window of the root-view test host (temporary folders, quiet
// window services), drawn by a frame the test gives: a function of the root view and its context that
// builds the element tree, so listeners made through the listener frame can be clicked. The window holds
// the only strong handle of the view, so closing the window releases it.

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "root_view_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers::testing {

using RootFrame = std::function<platform::ui::Div(shell::RootView&, platform::ui::Window&,
                                                  platform::ui::Context<shell::RootView>&)>;

struct RootHost {
    explicit RootHost(RootFrame frame_fn = {}, platform::ui::Size size = {640, 400})
        : app(base.app()), backend(&base.backend()), frame(std::move(frame_fn)), size_(size) {
        open_main_window();
    }

    // As a restart: the window closes without a way out of its own (what it saved stays in the files), and a
    // new main window starts from the files as the program's start does.
    void reopen() {
        window->window().close();
        window.reset();
        open_main_window();
    }

    void open_main_window() {
        const platform::ui::Size size = size_;
        platform::ui::WindowOptions options;
        options.title = "test";
        options.bounds = platform::ui::Bounds{{0, 0}, size};
        auto handle = app.open_window(options, [this](platform::ui::Window& window, platform::ui::App&) {
            platform::ui::Entity<shell::RootView> entity = shell::RootView::create(window);
            root = entity.downgrade();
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

    // Background work started through the window services runs on real threads from now on.
    void use_real_threads() {
        base.services().start_thread = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
        base.install();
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

    ::vantorel::testing::RootViewHost base;
    platform::ui::App& app;
    platform::ui::HeadlessBackend* backend;
    RootFrame frame;
    platform::ui::WeakEntity<shell::RootView> root;
    std::unique_ptr<platform::ui::TestWindow> window;

  private:
    platform::ui::Size size_;
};

}  // namespace vantorel::handlers::testing
