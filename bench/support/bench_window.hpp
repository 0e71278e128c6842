#pragma once
// What a benchmark's headless window stands on: a throw-away folder for the window's data, configuration and
// home, window services that leave the process for nothing, so no run measures the network or writes into
// the user's own files, and the headless window holding one root view that the benchmarks draw.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "account_client/account_client.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/headless.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"

namespace bench_support {

// A fresh folder under /tmp with "data", "config", "xdg", "home" and "project" in it; VANTOREL_DATA_DIR,
// XDG_CONFIG_HOME, XDG_DATA_HOME and HOME point at the first four and the relay at a closed local port.
// Removed with everything in it when the value goes, so it is declared before the window that uses it.
class BenchFolder {
  public:
    BenchFolder() {
        char pattern[] = "/tmp/vantorel-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        for (const char* sub : {"data", "config", "xdg", "home", "project"})
            std::filesystem::create_directories(path_ / sub);
        ::setenv("VANTOREL_DATA_DIR", (path_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path_ / "xdg").c_str(), 1);
        ::setenv("HOME", (path_ / "home").c_str(), 1);
        ::setenv("VANTOREL_RELAY", "http://127.0.0.1:9/v1", 1);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& sub) const { return path_ / sub; }

  private:
    std::filesystem::path path_;
};

// The default window services without what would leave the process: no account service, no health
// sampler, no update or version check, no usage analytics.
inline vantorel::shell::WindowServices offline_window_services() {
    vantorel::shell::WindowServices services = vantorel::shell::default_window_services();
    services.make_account_client = [] { return account_client::AccountClient(); };
    services.spawn_health_sampler = [](std::string) {
        return std::make_shared<vantorel::shell::HealthSlot>();
    };
    services.check_updates_daily = [](auto, auto) {};
    services.check_updates_once = [](auto, auto) {};
    services.check_cli_versions = [](auto) {};
    services.set_usage_analytics = [](bool) {};
    return services;
}

// A headless window whose root is one `RootView`. Constructed empty; `open` makes the app and opens the
// window, so a benchmark first points the environment, the working folder and the window services where it
// wants them. Each frame draws `draw` on the root view, or the root view's own whole frame when none is
// given. Going away, it drops the root, then the app with its window, and goes back to the working folder
// it was made in.
class RootWindow {
  public:
    using View = vantorel::shell::RootView;
    using Draw = std::function<platform::ui::Div(View&, platform::ui::Window&, platform::ui::Context<View>&)>;

    RootWindow() = default;
    ~RootWindow() {
        root_ = {};
        app_.reset();
        std::error_code ignored;
        std::filesystem::current_path(old_cwd_, ignored);
    }
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;

    void open(platform::ui::Size size, Draw draw = {}) {
        namespace ui = platform::ui;
        app_ = std::make_unique<ui::App>(backend_);
        ui::WindowOptions options;
        options.bounds = ui::Bounds{{0, 0}, size};
        auto handle = app_->open_window(options, [&](ui::Window& w, ui::App& a) {
            root_ = View::create(w);
            if (!draw)
                return a.view(root_);
            auto frame = [weak = root_.downgrade(), draw = std::move(draw)](ui::Window& window) {
                auto view = weak.upgrade();
                if (!view)
                    return ui::div();
                return view->update([&](View& v, ui::Context<View>& cx) { return draw(v, window, cx); });
            };
            return ui::AnyView{std::move(frame), root_.entity_id()};
        });
        window_ = app_->window(*handle);
    }

    // One whole frame: the root rendered again, laid out and painted.
    void frame() {
        window_->refresh();
        window_->draw();
    }
    // What the window's loop does in a turn: a frame when the window asks for one, which is a repaint of
    // the canvases alone when only paint cells changed.
    void turn() {
        if (window_->needs_frame())
            window_->draw_pending();
    }
    // The first frames of a freshly filled window, with the fade-ins run to their end, so what is measured
    // afterwards is the steady frame.
    void settle() {
        for (int i = 0; i < 3; ++i)
            frame();
        backend_->advance(*app_, std::chrono::milliseconds(400));
        for (int i = 0; i < 2; ++i)
            frame();
    }

    platform::ui::HeadlessBackend& backend() { return *backend_; }
    platform::ui::App& app() { return *app_; }
    platform::ui::Entity<View>& root() { return root_; }
    platform::ui::Window& window() { return *window_; }

  private:
    std::filesystem::path old_cwd_ = std::filesystem::current_path();
    std::shared_ptr<platform::ui::HeadlessBackend> backend_ =
        std::make_shared<platform::ui::HeadlessBackend>();
    std::unique_ptr<platform::ui::App> app_;
    platform::ui::Entity<View> root_;
    platform::ui::Window* window_ = nullptr;
};

}  // namespace bench_support
