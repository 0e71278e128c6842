#include "updater/hand_off.hpp"

#include <unistd.h>

#include <optional>
#include <utility>

#include "base/utf8.hpp"

#include "platform/files/private_file.hpp"
#include "platform/process/command.hpp"
#include "platform/process/self.hpp"
#include "updater/installer.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/whole_file.hpp"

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

std::string swap_script_text(const std::filesystem::path& archive, std::string_view app_name, int wait_for_pid,
                             const std::filesystem::path& failure_note) {
    const std::string folder = "/" + std::string(program_folder_below_home);
    const std::string archive_word = shell_quoted(archive.string());
    // What the swap leaves behind goes with it: the archive, this script ("$0") and their staging folder
    // once empty.
    const std::string leftovers = "rm -f -- " + archive_word + " \"$0\"; rmdir -- " +
                                  shell_quoted(archive.parent_path().string()) + " 2>/dev/null\n";
    const std::string pid = std::to_string(wait_for_pid);
    const std::string app = shell_quoted("/" + std::string(app_name));
    std::string script;
    script += "#!/bin/sh\n";
    // The old instance must be gone first: the new one would otherwise hand its start to it through the
    // single-instance guard and end with it.
    script += "waited=0\n";
    script += "while kill -0 " + pid + " 2>/dev/null && [ \"$waited\" -lt " + std::to_string(wait_limit_seconds) +
              " ]; do sleep 1; waited=$((waited + 1)); done\n";
    // The new release is unpacked beside the program folder and swapped in only once it is whole.
    script += "dest=" + below_home(folder) + "\n";
    script += "new=" + below_home(folder + ".new") + "\n";
    script += "old=" + below_home(folder + ".old") + "\n";
    // Any failure: the old folder stays (put back when it was moved), one line goes to the note, the old
    // program starts again and the archive is removed.
    script += "fail() {\n";
    script += "  [ -d \"$old\" ] && [ ! -e \"$dest\" ] && mv -- \"$old\" \"$dest\"\n";
    script += "  rm -rf -- \"$new\"\n";
    script += "  mkdir -p -- " + shell_quoted(failure_note.parent_path().string()) + "\n";
    script += "  printf '%s\\n' \"$1\" > " + shell_quoted(failure_note.string()) + "\n";
    script += "  [ -x \"$dest\"" + app + " ] && \"$dest\"" + app + " </dev/null >/dev/null 2>&1 &\n";
    script += "  " + leftovers;
    script += "  exit 1\n";
    script += "}\n";
    // A swap cut short earlier may have left the program only in the old folder: put it back first.
    script += "[ ! -e \"$dest\" ] && [ -d \"$old\" ] && mv -- \"$old\" \"$dest\"\n";
    // A folder the user made read-only (mode 555) cannot be emptied as it is: it is made writable first. A
    // folder left in the old one's place would take the program folder inside it at the move below.
    script += "chmod -R u+w -- \"$new\" \"$old\" 2>/dev/null\n";
    script += "rm -rf -- \"$new\" \"$old\"\n";
    script += "[ -e \"$old\" ] && fail \"이전 프로그램 폴더를 지우지 못함: $old\"\n";
    script += "[ -e \"$new\" ] && fail \"업데이트 폴더를 지우지 못함: $new\"\n";
    script += "mkdir -p -- \"$new\" || fail '업데이트 폴더 생성 실패'\n";
    script += "tar -xzf " + archive_word + " -C \"$new\" || fail \"업데이트 압축 해제 실패(tar 종료 코드 $?)\"\n";
    script += "[ -f \"$new\"" + app + " ] && [ -x \"$new\"" + app + " ] || fail '업데이트에 실행 파일 없음'\n";
    script += "if [ -e \"$dest\" ]; then mv -- \"$dest\" \"$old\" || fail '기존 프로그램 폴더 이동 실패'; fi\n";
    script += "mv -- \"$new\" \"$dest\" || fail '새 프로그램 폴더 이동 실패'\n";
    script += "chmod -R u+w -- \"$old\" 2>/dev/null\n";
    script += "rm -rf -- \"$old\"\n";
    script += "\"$dest\"" + app + " </dev/null >/dev/null 2>&1 &\n";
    script += leftovers;
    return script;
}

std::filesystem::path update_failure_note_path() {
    return vantorel_core::settings_path().parent_path() / std::string(update_failure_note_name);
}

std::optional<std::string> log_update_failure_note(const std::filesystem::path& note) {
    const vantorel_core::WholeFile file = vantorel_core::read_file_bytes(note);
    if (!file.ok()) return std::nullopt;
    ::unlink(note.c_str());
    std::string line = vantorel_core::to_valid_utf8(file.contents);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    vantorel_core::log::warn("vantorel::updater", "지난 업데이트 실패: {}", line);
    return line;
}

Status start_swap_script(const std::filesystem::path& script) {
    using platform::process::Stdio;
    platform::process::Command command("/bin/sh");
    command.arg(script.string())
        .standard_input(Stdio::Null)
        .standard_output(Stdio::Null)
        .standard_error(Stdio::Null)
        .process_group(platform::process::ProcessGroup::Own)
        .lifetime(platform::process::Lifetime::Independent);  // it restarts the program once this one ended
    // The child is not waited for: dropping it leaves it running, and the process reaper collects it
    // should it end before this program does.
    auto child = command.spawn();
    if (!child) return Error{update_failure_text("update.fail.helper_start"), {child.error().message}};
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
        const std::filesystem::path note =
            environment.failure_note.empty() ? update_failure_note_path() : environment.failure_note;
        auto written = platform::files::write_private_file(
            script, swap_script_text(install.installer, install.app_name, pid, note),
            platform::files::PrivateFileMode::ReadWriteExecute);
        if (!written) return Error{update_failure_text("update.fail.script_write"), {written.error().message}};
        auto start = environment.start_script ? environment.start_script : start_swap_script;
        return start(script);
    }();
    if (outcome) {
        if (steps.quit) steps.quit();
        return;
    }
    if (steps.set_update_message)
        steps.set_update_message(UpdateStatus::failed(update_failure_text("update.fail.restart", outcome.error().message)));
    if (steps.redraw) steps.redraw();
}

}  // namespace updater
