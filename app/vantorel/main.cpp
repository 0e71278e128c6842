// Process start-up: the run mode, logging, the single-instance guard, then the windowed application.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "account/agent_access_token.hpp"
#include "agent/bridge/cli_env.hpp"
#include "account/crash_records.hpp"
#include "account/panic_hook.hpp"
#include "engine/turn_announcements.hpp"
#include "mcp_serve.hpp"
#include "platform/process/self.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/headless.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "relay_node/relay_node.hpp"
#include "shell/launch.hpp"
#include "shell/open_windows.hpp"
#include "shell/window_opening.hpp"
#include "state/window_services.hpp"
#include "updater/hand_off.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/log/logging.hpp"
#include "vantorel_core/protocol/single_instance.hpp"

namespace {

constexpr const char* log_target = "vantorel";

// Any argument exactly equal to "--mcp-serve" selects the MCP server mode; nothing else is read.
bool wants_mcp_serve(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (std::string_view(argv[i]) == "--mcp-serve") return true;
    return false;
}

// VANTOREL_UI=headless: windows without a display (no pixels shown anywhere); anything else: SDL2.
vantorel_core::Result<std::shared_ptr<platform::ui::Backend>> make_backend();

int user_main(int argc, char** argv) {
    // In every mode a write that cannot be done is an error for its writer, never the end of the process:
    // an agent or MCP client that closed its pipe, or a save past the file-size limit, loses no unsaved work.
    platform::process::ignore_write_failure_signals();
    // Helpers that an agent or tool leaves behind come back to this program when their parent ends, so
    // they are ended with it instead of living on under init.
    platform::process::become_child_subreaper();
    if (wants_mcp_serve(argc, argv)) return vantorel::run_mcp_serve();

    vantorel_core::init_logging();
    const auto lock_path = vantorel_core::instance_lock_path();
    vantorel_core::create_instance_lock_folder(lock_path);
    vantorel_core::AcquireOutcome outcome = vantorel_core::single_instance_acquire(lock_path, {});
    if (std::holds_alternative<vantorel_core::AnotherInstance>(outcome)) {
        vantorel_core::log::info(log_target, "이미 실행 중 — 새 창 요청 전송 후 종료");
        return 0;
    }
    if (auto* unreachable = std::get_if<vantorel_core::InstanceUnreachable>(&outcome)) {
        // The running instance holds the lock but took no command: never run a second one beside it.
        vantorel_core::log::error(log_target, "{}", unreachable->message);
        return 1;
    }
    if (auto* failed = std::get_if<vantorel_core::InstanceFailed>(&outcome)) {
        // A second start will not find this one: windows opened from it then live in processes of their own.
        vantorel_core::log::warn(log_target, "single-instance 비활성({}) — 단독 실행", failed->message);
    }
    // The login shell's answer for the agents' PATH takes a tenth of a second or more: it is asked while
    // the window is being made.
    agent::start_composing_cli_path();
    vantorel::account::install_panic_hook();
    // The built-in agent's turns reach the account, the desktop and the sound player through these.
    vantorel::engine::install_app_turn_services();
    vantorel::account::install_agent_crash_recording();
    vantorel::account::install_agent_access_token();
    vantorel::account::spawn_crash_upload();
    vantorel::start_relay_node();
    vantorel_core::log::info(log_target, "{} 기동", "Vantorel");

    auto backend = make_backend();
    if (!backend) {
        const std::string failure = "UI 플랫폼 생성 실패: " + backend.error().message;
        vantorel_core::log::error(log_target, "{}", failure);
        vantorel::account::record_crash(vantorel::account::crash_pending_path(), vantorel::account::crash_kind_panic,
                                        vantorel::account::crash_name_panic, failure, "");
        return 1;
    }
    vantorel::shell::install_window_services(vantorel::shell::default_window_services());

    std::optional<vantorel_core::InstanceGuard> guard;
    if (auto* primary = std::get_if<vantorel_core::InstanceGuard>(&outcome)) guard.emplace(std::move(*primary));
    // The application lives to the end of the process: it is never destroyed, so no window or view is torn
    // down while detached threads still use what they share with it.
    auto* app = new platform::ui::App(std::move(*backend));
    app->run([guard = std::make_shared<std::optional<vantorel_core::InstanceGuard>>(std::move(guard))](
                 platform::ui::App& a) mutable { vantorel::shell::launch_app(a, std::move(*guard)); });

    // The loop has ended, whatever ended it: nothing the program started runs on after it.
    vantorel::shell::end_started_processes();
    // The process ends now. No thread is joined, no static destructor runs beside a detached thread, and
    // the lock file stays for the next start to take over.
    std::fflush(nullptr);
    ::_exit(0);
}

vantorel_core::Result<std::shared_ptr<platform::ui::Backend>> make_backend() {
    const char* ui = std::getenv("VANTOREL_UI");
    if (ui != nullptr && std::string_view(ui) == "headless")
        return std::shared_ptr<platform::ui::Backend>(
            std::make_shared<platform::ui::HeadlessBackend>(platform::ui::RealTime{}));
    platform::ui::SdlBackendOptions options;
    options.report_error = [](const std::string& message) { vantorel_core::log::warn(log_target, "{}", message); };
    options.min_window_size = vantorel::shell::kMainWindowMinSize;
    auto sdl = platform::ui::SdlBackend::create(std::move(options));
    if (!sdl) return sdl.error();
    return std::shared_ptr<platform::ui::Backend>(std::move(*sdl));
}

}  // namespace

int main(int argc, char** argv) { return user_main(argc, argv); }
