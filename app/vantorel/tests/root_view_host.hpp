#pragma once
// A main window's root view in a headless application, with every folder the window reads and writes in a
// temporary directory (data, configuration, account and home folders, and a project folder that is a git
// repository and the working directory), and window services that start no thread and reach no network.
// Views' tests build on it: write the settings or store files first, then open a window, or show one view of
// its root view in it and drive that view with a `TestWindow`.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::testing {

// The start of a git command line in `repo` with a fixed author and no commit signing, so commits in a
// throw-away repository work whatever the user's own git settings; the subcommand follows.
inline std::string git_in(const std::filesystem::path& repo) {
    return "git -C '" + repo.string() + "' -c user.name=t -c user.email=t@t -c commit.gpgsign=false ";
}

// What the fake window services were asked for.
struct ServiceCalls {
    std::vector<std::string> health_gateways;  // one per sampler started
    std::vector<bool> analytics;               // every value the analytics switch was set to
    int threads_started = 0;
    int update_checks = 0;
    int version_checks = 0;
    int relay_starts = 0;                        // asks for the relay node
    std::vector<std::filesystem::path> swap_scripts;  // update hand-off scripts started
};

class RootViewHost {
  public:
    RootViewHost()
        : data_env_("VANTOREL_DATA_DIR", (dir_ / "data").c_str()),
          config_env_("XDG_CONFIG_HOME", (dir_ / "config").c_str()),
          xdg_data_env_("XDG_DATA_HOME", (dir_ / "xdg-data").c_str()),
          home_env_("HOME", (dir_ / "home").c_str()),
          gateway_env_("VANTOREL_RELAY", "http://127.0.0.1:9/v1"),
          billing_env_("VANTOREL_BILLING", "http://127.0.0.1:9"),
          backend_(std::make_shared<platform::ui::HeadlessBackend>()),
          app_(backend_) {
        for (const char* folder : {"data", "config/vantorel", "xdg-data", "home", "project"})
            std::filesystem::create_directories(dir_ / folder);
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(project());
        install_fake_services();
    }

    ~RootViewHost() {
        // Saves still queued must not land in the next test's folders.
        vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20));
        views_.clear();
        std::error_code ignored;
        std::filesystem::current_path(old_cwd_, ignored);
        vantorel::shell::install_window_services(vantorel::shell::default_window_services());
    }

    RootViewHost(const RootViewHost&) = delete;
    RootViewHost& operator=(const RootViewHost&) = delete;

    // --- Folders ---------------------------------------------------------------------------------------
    std::filesystem::path root() const { return dir_.path(); }
    std::filesystem::path project() const { return dir_ / "project"; }
    std::filesystem::path data_dir() const { return dir_ / "data"; }
    std::filesystem::path home() const { return dir_ / "home"; }
    std::filesystem::path settings_file() const { return dir_ / "config" / "vantorel" / "settings.json"; }
    void write_settings(const std::string& json) const { testing_support::write_file(settings_file(), json); }
    // Makes the project folder a git repository with one commit and one uncommitted change in `file`.
    void make_git_change(const std::string& file) const {
        const std::string git = git_in(project());
        testing_support::write_file(project() / file, "one\n");
        ASSERT_EQ(std::system((git + "init -q && " + git + "add -A && " + git + "commit -q -m one").c_str()), 0);
        testing_support::write_file(project() / file, "one\ntwo\n");
    }

    // --- Services --------------------------------------------------------------------------------------
    vantorel::shell::WindowServices& services() { return services_; }
    // Reinstalls the services after a test changed them.
    void install() { vantorel::shell::install_window_services(services_); }
    const ServiceCalls& calls() const { return *calls_; }
    // An account service at `base_url` (empty: none), with the account file in the temporary folders.
    void use_account_service(std::string base_url) {
        services_.make_account_client = [base_url, path = dir_ / "xdg-data" / "vantorel" / "account.json"] {
            account_client::AccountClient client;
            client.base_url = base_url;
            client.account_path = path;
            return client;
        };
        install();
    }

    // --- The application and its windows --------------------------------------------------------------
    platform::ui::App& app() { return app_; }
    platform::ui::HeadlessBackend& backend() { return *backend_; }

    platform::ui::Entity<vantorel::shell::RootView> open_first() {
        return open([](platform::ui::Window& window) { return vantorel::shell::RootView::create(window); });
    }
    platform::ui::Entity<vantorel::shell::RootView> open_new_window(std::optional<std::string> folder) {
        return open([&](platform::ui::Window& window) {
            return vantorel::shell::RootView::new_for_window(window, folder);
        });
    }
    platform::ui::Entity<vantorel::shell::RootView> open_restored(std::string id,
                                                                  const vantorel_core::WindowState& state) {
        return open([&](platform::ui::Window& window) {
            return vantorel::shell::restore_window_view(window, id, state);
        });
    }
    // Drops the host's handle of every view it opened (the windows keep none).
    void release_views() { views_.clear(); }

    // --- One view of the root view, drawn in its window -----------------------------------------------
    // What a test shows of the root view in every frame, built as the window's views are: from the view's
    // state, with its context for the listeners.
    using ViewRender = std::function<platform::ui::Div(vantorel::shell::RootView&, platform::ui::Context<vantorel::shell::RootView>&,
                                                       platform::ui::Window&)>;
    struct Shown {
        platform::ui::Entity<vantorel::shell::RootView> view;
        std::unique_ptr<platform::ui::TestWindow> window;
    };
    // The first window (or a new secondary one on the project folder), `size` logical pixels, drawing
    // `render` under a root like the main window's: the whole window, the theme's background, secondary text
    // at 0.875 rem, the rem size set from the view's font size in every frame. The window holds the view only
    // weakly, as every listener does.
    Shown show_first(ViewRender render, platform::ui::Size size = {900, 600}) {
        return show([](platform::ui::Window& window) { return vantorel::shell::RootView::create(window); },
                    std::move(render), size);
    }
    Shown show_new_window(ViewRender render, platform::ui::Size size = {900, 600}) {
        return show([&](platform::ui::Window& window) {
            return vantorel::shell::RootView::new_for_window(window, project().string());
        }, std::move(render), size);
    }

  private:
    template <class Build>
    platform::ui::Entity<vantorel::shell::RootView> open(Build build) {
        platform::ui::Entity<vantorel::shell::RootView> view;
        auto handle = app_.open_window({}, [&](platform::ui::Window& window, platform::ui::App&) {
            view = build(window);
            // The window draws nothing of its own here; the view's handle stays with the test.
            return platform::ui::AnyView{[](platform::ui::Window&) { return platform::ui::div(); }, view.entity_id()};
        });
        EXPECT_TRUE(handle.ok());
        views_.push_back(view);
        return view;
    }

    template <class Build>
    Shown show(Build build, ViewRender render, platform::ui::Size size) {
        Shown shown;
        platform::ui::WindowOptions options;
        options.title = "Vantorel";
        options.bounds = platform::ui::Bounds{{0, 0}, size};
        auto handle = app_.open_window(options, [&](platform::ui::Window& window, platform::ui::App&) {
            shown.view = build(window);
            auto draw = [weak = shown.view.downgrade(), render = std::move(render)](platform::ui::Window& window) {
                auto view = weak.upgrade();
                if (!view) return platform::ui::div();
                return view->update([&](vantorel::shell::RootView& root, platform::ui::Context<vantorel::shell::RootView>& cx) {
                    window.set_rem_size(root.font_size);
                    return platform::ui::div()
                        .flex()
                        .flex_col()
                        .size_full()
                        .bg(vantorel::frame::theme_color(0))
                        .text_color(vantorel::frame::theme_color(7))
                        .text_size(platform::ui::rems(0.875f))
                        .child(render(root, cx, window));
                });
            };
            return platform::ui::AnyView{std::move(draw), shown.view.entity_id()};
        });
        EXPECT_TRUE(handle.ok());
        if (!handle.ok()) return shown;
        views_.push_back(shown.view);
        shown.window = std::make_unique<platform::ui::TestWindow>(app_, *backend_, *handle);
        shown.window->run_until_idle();
        return shown;
    }

    void install_fake_services() {
        services_ = vantorel::shell::default_window_services();
        auto calls = calls_;
        services_.set_usage_analytics = [calls](bool on) { calls->analytics.push_back(on); };
        services_.spawn_health_sampler = [calls](std::string gateway) {
            calls->health_gateways.push_back(std::move(gateway));
            return std::make_shared<vantorel::shell::HealthSlot>();
        };
        services_.check_updates_daily = [calls](std::shared_ptr<vantorel::shell::ReleaseSlot>,
                                                std::shared_ptr<vantorel::shell::UpdateCheckSlot>) {
            ++calls->update_checks;
        };
        services_.check_updates_once = services_.check_updates_daily;
        services_.check_cli_versions = [calls](std::shared_ptr<agent::CliUpdates>) { ++calls->version_checks; };
        services_.start_relay_node = [calls] { ++calls->relay_starts; };
        // The codes the tests put into the pairing slot were issued by no gate of this process: they count as
        // live (the gate's own tests, and the update loop's, check a code that can pair no more).
        services_.pair_code_live = [](const std::string&) { return true; };
        services_.hand_off.temp_folder = dir_ / "tmp";
        services_.hand_off.start_script = [calls](const std::filesystem::path& script) {
            calls->swap_scripts.push_back(script);
            return vantorel_core::Status::success();
        };
        services_.start_thread = [calls](std::function<void()> body) {
            ++calls->threads_started;
            body();
        };
        use_account_service("");
    }

    testing_support::TempDir dir_;
    testing_support::ScopedEnv data_env_, config_env_, xdg_data_env_, home_env_, gateway_env_, billing_env_;
    std::shared_ptr<ServiceCalls> calls_ = std::make_shared<ServiceCalls>();
    vantorel::shell::WindowServices services_;
    std::filesystem::path old_cwd_;
    std::shared_ptr<platform::ui::HeadlessBackend> backend_;
    platform::ui::App app_;
    std::vector<platform::ui::Entity<vantorel::shell::RootView>> views_;
};

}  // namespace vantorel::testing
