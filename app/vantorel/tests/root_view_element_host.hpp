#pragma once
// One element of a real `RootView` shown in a headless window (on the root view test host), with the ways
// the element tests drive it: change the view as a listener would and draw the next frame, build the element
// inside an update as a render does, and record what a canvas paints.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "root_view_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::testing {

namespace ui = platform::ui;

using RootRender = std::function<ui::Div(shell::RootView&, ui::Window&, ui::Context<shell::RootView>&)>;

class RootViewElementHost {
  public:
    explicit RootViewElementHost(RootRender render, ui::Size size = {480, 320})
        : render_(std::make_shared<RootRender>(std::move(render))) {
        shown_ = host_.show_first(
            [render = render_](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window& window) {
                return (*render)(view, window, cx);
            },
            size);
    }

    ui::TestWindow& window() { return *shown_.window; }
    ui::Window& ui_window() { return shown_.window->window(); }
    const shell::RootView& view() const { return shown_.view.read(); }

    // Changes the view inside an update, asks for a redraw and draws the next frame.
    template <class F>
    void change(F&& f) {
        shown_.view.update([&](shell::RootView& view, ui::Context<shell::RootView>& cx) {
            f(view);
            cx.notify();
        });
        shown_.window->run_until_idle();
    }

    // Runs `f(view, window, cx)` inside an update of the view, as a render would, and gives its result.
    template <class F>
    decltype(auto) with_view(F&& f) {
        return shown_.view.update([&](shell::RootView& view, ui::Context<shell::RootView>& cx) -> decltype(auto) {
            return f(view, ui_window(), cx);
        });
    }

    void set_render(RootRender render) {
        *render_ = std::move(render);
        ui_window().refresh();
        shown_.window->run_until_idle();
    }

  private:
    std::shared_ptr<RootRender> render_;
    RootViewHost host_;
    RootViewHost::Shown shown_;
};

// Records what a canvas paints.
class RecordingPaint : public ui::PaintContext {
  public:
    explicit RecordingPaint(ui::Window& window) : window_(window) {}
    struct Fill {
        ui::Bounds bounds;
        ui::Color color;
    };
    std::vector<Fill> fills;

    void fill_rect(ui::Bounds bounds, ui::Color color, ui::Corners<float>) override {
        fills.push_back({bounds, color});
    }
    void stroke_path(const ui::Path&, const ui::PathStyle&) override {}
    void fill_path(const ui::Path&, ui::Color) override {}
    void handle_input(const ui::FocusHandle&, ui::Bounds, std::shared_ptr<ui::InputHandler>) override {}
    ui::Window& window() override { return window_; }

  private:
    ui::Window& window_;
};

// The first node of `kind` in a depth-first walk, or null.
inline const ui::ElementNode* first_node(const ui::ElementNode& node, ui::ElementNode::Kind kind) {
    if (node.kind == kind) return &node;
    for (const auto& child : node.children) {
        if (const ui::ElementNode* found = first_node(*child, kind)) return found;
    }
    return nullptr;
}

}  // namespace vantorel::testing
