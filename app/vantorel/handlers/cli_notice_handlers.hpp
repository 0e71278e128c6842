#pragma once
// What the composer's command-line notices do: the resume button of a stopped pane, and the update and
// dismiss buttons of an outdated agent's row.

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// The reply the resume button sends in the user's name.
inline constexpr const char* kCliResumeText = "계속 이어서 해줘";

// "cli-resume": a Claude or Codex active pane is no longer marked stopped and its agent gets the resume
// reply as the user's next message. Any other pane is left as it is.
void resume_cli_pane(shell::RootView& view);

// The install command of the newest version of agent `kind` (0 Claude, 1 Codex); none for another kind.
std::optional<std::string> cli_update_command(std::uint8_t kind);

// ("cli-update", kind): the install command runs in the window's terminal and the agent's rows go.
void update_cli_agent(shell::RootView& view, std::uint8_t kind);
// ("cli-update-x", kind): the agent's rows go; the others keep their order.
void dismiss_cli_update(shell::RootView& view, std::uint8_t kind);

}  // namespace vantorel::handlers
