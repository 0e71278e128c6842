// Process start-up: the run mode, logging, the single-instance guard, then the windowed application.

#include <string_view>
#include <variant>

#include "account/crash_records.hpp"
#include "account/panic_hook.hpp"
#include "engine/turn_announcements.hpp"
#include "mcp_serve.hpp"
#include "relay_node/relay_node.hpp"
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

int user_main(int argc, char** argv) {
    if (wants_mcp_serve(argc, argv)) return vantorel::run_mcp_serve();

    vantorel_core::init_logging();
    const auto lock_path = vantorel_core::instance_lock_path();
    vantorel_core::create_instance_lock_folder(lock_path);
    vantorel_core::AcquireOutcome outcome = vantorel_core::single_instance_acquire(lock_path, {});
    if (std::holds_alternative<vantorel_core::AnotherInstance>(outcome)) {
        vantorel_core::log::info(log_target, "이미 실행 중 — 새 창 요청 전송 후 종료");
        return 0;
    }
    if (auto* failed = std::get_if<vantorel_core::InstanceFailed>(&outcome)) {
        vantorel_core::log::info(log_target, "single-instance 비활성({}) — 단독 실행", failed->message);
    }
    vantorel::account::install_panic_hook();
    // The built-in agent's turns reach the account, the desktop and the sound player through these.
    vantorel::engine::install_app_turn_services();
    vantorel::account::install_agent_crash_recording();
    vantorel::account::spawn_crash_upload();
    vantorel::start_relay_node();
    vantorel_core::log::info(log_target, "{} 기동", "Vantorel");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return user_main(argc, argv); }
