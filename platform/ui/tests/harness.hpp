#pragma once
// A headless application with one window whose root view is a function, for the tests of this layer.

#include <functional>
#include <memory>

#include "platform/ui/app.hpp"
#include "platform/ui/headless.hpp"

namespace platform::ui::testing {

struct FunctionView {
    std::function<Div(Window&)> render_fn;
    Div render(Window& window, Context<FunctionView>&) { return render_fn(window); }
};

struct Harness {
    // `scale`: the window's device scale.
    explicit Harness(std::function<Div(Window&)> render, Size size = {400, 300}, float scale = 1)
        : backend(std::make_shared<HeadlessBackend>()), app(backend) {
        backend->set_scale_factor(scale);
        WindowOptions options;
        options.title = "test";
        options.bounds = Bounds{{0, 0}, size};
        auto view = app.new_entity<FunctionView>(FunctionView{std::move(render)});
        auto handle = app.open_window(options, [&](Window&, App& a) { return a.view(view); });
        if (!handle) {
            throw std::runtime_error(handle.error().message);
        }
        window = std::make_unique<TestWindow>(app, *backend, *handle);
        window->run_until_idle();
    }
    std::shared_ptr<HeadlessBackend> backend;
    App app;
    std::unique_ptr<TestWindow> window;
};

}  // namespace platform::ui::testing
