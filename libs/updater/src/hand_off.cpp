#include "updater/hand_off.hpp"

#include <optional>
#include <utility>

#include "platform/files/private_file.hpp"
#include "platform/process/command.hpp"
#include "platform/process/self.hpp"
#include "updater/installer.hpp"

namespace updater {

namespace {

using vantorel_core::Error;
using vantorel_core::Status;

// Longest wait, in one-second polls, for the running program to end before the archive is unpacked.
constexpr int wait_limit_seconds = 60;

// A path below $HOME: only the variable expands, the rest is one quoted word.
std::string below_home(std::string_view relative) { return "\"$HOME\"" + shell_quoted(relative); }

}  // namespace

std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string swap_script_text(const std::filesystem::path& archive, std::string_view app_name, int wait_for_pid) {
    const std::string folder = "/" + std::string(program_folder_below_home);
    const std::string program = below_home(folder + "/" + std::string(app_name));
    const std::string archive_word = shell_quoted(archive.string());
    const std::string pid = std::to_string(wait_for_pid);
    std::string script;
    script += "#!/bin/sh\n";
    // The old instance must be gone first: the new one would otherwise hand its start to it through the
    // single-instance guard and end with it.
    script += "waited=0\n";
    script += "while kill -0 " + pid + " 2>/dev/null && [ \"$waited\" -lt " + std::to_string(wait_limit_seconds) +
              " ]; do sleep 1; waited=$((waited + 1)); done\n";
    script += "mkdir -p -- " + below_home(folder) + "\n";
    script += "tar -xzf " + archive_word + " -C " + below_home(folder) + "\n";
    script += program + " </dev/null >/dev/null 2>&1 &\n";
    script += "rm -f -- " + archive_word + "\n";
    return script;
}

Status start_swap_script(const std::filesystem::path& script) {
    using platform::process::Stdio;
    platform::process::Command command("/bin/sh");
    command.arg(script.string())
        .standard_input(Stdio::Null)
        .standard_output(Stdio::Null)
        .standard_error(Stdio::Null)
        .process_group(platform::process::ProcessGroup::Own);
    // The child is not waited for: dropping it leaves it running, and the process reaper collects it
    // should it end before this program does.
    auto child = command.spawn();
    if (!child) return Error{"스왑 헬퍼 실행 실패", {child.error().message}};
    return Status::success();
}

void write_swap_script(const std::optional<PendingInstall>& pending, const HandOffSteps& steps,
                       HandOffEnvironment environment) {
    if (!pending) return;
    const PendingInstall& install = *pending;

    if (steps.save_state) steps.save_state();
    if (steps.stop_agents) steps.stop_agents();

    std::filesystem::path temp = environment.temp_folder.empty() ? system_temp_folder() : environment.temp_folder;
    int pid = environment.process_id != 0 ? environment.process_id : platform::process::current_process_id();
    std::filesystem::path script = staging_folder(temp, pid) / swap_script_name;

    Status outcome = [&]() -> Status {
        auto written = platform::files::write_private_file(script, swap_script_text(install.installer, install.app_name, pid),
                                                           platform::files::PrivateFileMode::ReadWriteExecute);
        if (!written) return Error{"스왑 스크립트 쓰기 실패", {written.error().message}};
        auto start = environment.start_script ? environment.start_script : start_swap_script;
        return start(script);
    }();
    if (outcome) {
        if (steps.quit) steps.quit();
        return;
    }
    if (steps.set_update_message)
        steps.set_update_message(UpdateStatus::failed("재시작 실패: " + outcome.error().message));
    if (steps.redraw) steps.redraw();
}

}  // namespace updater
