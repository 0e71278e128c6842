#include "shell/window_opening.hpp"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/ui/app.hpp"
#include "platform/ui/menu.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/single_instance.hpp"

namespace vantorel::shell {

namespace {

constexpr const char* log_target = "vantorel";
constexpr std::chrono::milliseconds listener_period{200};

// Opens a main window whose root view `build` makes once the platform has created the window.
template <class Build>
vantorel_core::Result<platform::ui::WindowHandle> open_with(platform::ui::App& app, Build build) {
    return app.open_window(main_window_options(app), [&](platform::ui::Window& window, platform::ui::App& a) {
        return a.view(build(window));
    });
}

// One wait of the listener, then the commands that arrived meanwhile, then the next wait.
void listen_once(platform::ui::App& app, std::shared_ptr<vantorel_core::InstanceGuard> guard) {
    app.set_timeout(listener_period, [&app, guard] {
        for (auto& command : guard->commands().receive_all()) {
            vantorel_core::log::info(log_target, "IPC: 새 창 요청 수신(cwd={}) — 창 오픈",
                                     optional_text_form(command.cwd));
            app.begin_update();
            open_requested_window(app, command.cwd);
            app.end_update();
        }
        listen_once(app, guard);
    });
}

}  // namespace

std::string quoted_text_form(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string optional_text_form(const std::optional<std::string>& value) {
    if (!value) return "None";
    return "Some(" + quoted_text_form(*value) + ")";
}

platform::ui::WindowOptions main_window_options(platform::ui::App& app) {
    platform::ui::WindowOptions options;
    options.title = "Vantorel";
    options.maximized = true;
    // The whole rectangle of the primary display, not its work area; with no display, 1440 × 900 centred on
    // nothing, which is the origin.
    options.restore_bounds = app.services().primary_display_bounds().value_or(
        platform::ui::Bounds{{0, 0}, {1440, 900}});
    options.focus = options.show = options.movable = options.resizable = options.minimizable = true;
    // The close button asks the window's root view, which saves and quits when it is the last window.
    options.close_action = std::string(platform::ui::actions::close_window);
    return options;
}

void open_requested_window(platform::ui::App& app, std::optional<std::string> folder) {
    auto opened = open_with(app, [&](platform::ui::Window& window) {
        return RootView::new_for_window(window, std::move(folder));
    });
    if (!opened) {
        vantorel_core::log::error(log_target, "새 창 오픈 실패: {}", opened.error().message);
        return;
    }
    app.services().activate_application();
}

void open_main_window(platform::ui::App& app) {
    [[maybe_unused]] auto opened = open_with(app, [](platform::ui::Window& window) {
        return RootView::new_for_window(window, std::nullopt);
    });
    app.services().activate_application();
}

void new_window_listener(platform::ui::App& app, vantorel_core::InstanceGuard guard) {
    listen_once(app, std::make_shared<vantorel_core::InstanceGuard>(std::move(guard)));
}

}  // namespace vantorel::shell
