#pragma once
// A headless window whose root view is a real `RootView`, built in its own temporary folders (data,
// configuration, home and working directory), showing whatever element a test renders from it. Tests change
// the view through `change` (an update that asks for a redraw) and read the element tree a render gives, the
// painted frame, or the pixels.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "shell/root_view.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::testing {

namespace ui = platform::ui;

// Changes the working directory for the guard's lifetime: the root view scans the folder it starts in.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  private:
    std::filesystem::path old_;
};

using RootRender = std::function<ui::Div(shell::RootView&, ui::Window&, ui::Context<shell::RootView>&)>;

class RootViewElementHost {
  public:
    explicit RootViewElementHost(RootRender render, ui::Size size = {480, 320})
        : render_(std::make_shared<RootRender>(std::move(render))),
          backend_(std::make_shared<ui::HeadlessBackend>()),
          app_(backend_) {
        ui::WindowOptions options;
        options.title = "test";
        options.bounds = ui::Bounds{{0, 0}, size};
        auto handle = app_.open_window(options, [&](ui::Window& window, ui::App& app) {
            root_ = shell::RootView::create(window);
            host_ = app.new_entity<HostView>(HostView{root_, render_});
            return app.view(host_);
        });
        if (!handle) throw std::runtime_error(handle.error().message);
        window_ = std::make_unique<ui::TestWindow>(app_, *backend_, *handle);
        window_->run_until_idle();
    }

    ui::TestWindow& window() { return *window_; }
    ui::Window& ui_window() { return window_->window(); }
    const shell::RootView& view() const { return root_.read(); }
    ui::Entity<shell::RootView>& root() { return root_; }

    // Changes the view inside an update, asks for a redraw and draws the next frame.
    template <class F>
    void change(F&& f) {
        root_.update([&](shell::RootView& view, ui::Context<shell::RootView>& cx) {
            f(view);
            cx.notify();
        });
        window_->run_until_idle();
    }

    // Runs `f(view, window, cx)` inside an update of the view, as a render would, and gives its result.
    template <class F>
    decltype(auto) with_view(F&& f) {
        return root_.update(
            [&](shell::RootView& view, ui::Context<shell::RootView>& cx) -> decltype(auto) {
                return f(view, ui_window(), cx);
            });
    }

    void set_render(RootRender render) {
        *render_ = std::move(render);
        ui_window().refresh();
        window_->run_until_idle();
    }

  private:
    struct HostView {
        ui::Entity<shell::RootView> root;
        std::shared_ptr<RootRender> element;
        ui::Div render(ui::Window& window, ui::Context<HostView>&) {
            return root.update([&](shell::RootView& view, ui::Context<shell::RootView>& cx) {
                // The main window's render makes the font size the rem size of every frame.
                window.set_rem_size(view.font_size);
                return (*element)(view, window, cx);
            });
        }
    };

    testing_support::TempDir dir_;
    testing_support::ScopedEnv data_{"VANTOREL_DATA_DIR", (dir_ / "data").c_str()};
    testing_support::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (dir_ / "runtime").c_str()};
    testing_support::ScopedEnv data_home_{"XDG_DATA_HOME", (dir_ / "share").c_str()};
    testing_support::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").c_str()};
    testing_support::ScopedEnv home_{"HOME", (dir_ / "home").c_str()};
    ScopedWorkingDirectory cwd_{dir_ / "project"};
    std::shared_ptr<RootRender> render_;
    std::shared_ptr<ui::HeadlessBackend> backend_;
    ui::App app_;
    ui::Entity<shell::RootView> root_;
    ui::Entity<HostView> host_;
    std::unique_ptr<ui::TestWindow> window_;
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
