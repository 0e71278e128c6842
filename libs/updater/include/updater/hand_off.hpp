#pragma once
// The hand-off to a staged release: a small shell script, started detached, that waits for this process
// to end, unpacks the archive into a new folder beside the per-user program folder, swaps it in by rename
// once tar succeeded and the new program is there, starts the program and removes the archive; meanwhile
// the window stops its agents and the application quits. A failed update keeps the old folder, writes one
// line to the failure note, which the next start logs and removes, and starts the old program.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "updater/update_status.hpp"

namespace updater {

// The per-user program folder below $HOME that an update installs into.
inline constexpr std::string_view program_folder_below_home = ".local/opt/Vantorel";
// The script's file name in the staging folder.
inline constexpr std::string_view swap_script_name = "swap.sh";
// The failure note's file name, beside the settings file.
inline constexpr std::string_view update_failure_note_name = "update-failed.txt";

// `text` as one single-quoted shell word.
std::string shell_quoted(std::string_view text);

// The script text (LF line ends) that waits at most 60 s for `wait_for_pid` to end, extracts `archive`
// beside the program folder, swaps it in, starts `app_name` from there detached and removes the archive;
// on a failure it writes one line to `failure_note` instead of swapping.
std::string swap_script_text(const std::filesystem::path& archive, std::string_view app_name, int wait_for_pid,
                             const std::filesystem::path& failure_note);

// Where the failure note goes: beside the settings file.
std::filesystem::path update_failure_note_path();
// At start-up: logs the line a failed update left in the note (a warning) and removes the note. Gives the
// line; none when there was no note.
std::optional<std::string> log_update_failure_note(const std::filesystem::path& note = update_failure_note_path());

// Starts "/bin/sh <script>" in its own process group with its streams on the null device, not waited for.
vantorel_core::Status start_swap_script(const std::filesystem::path& script);

// What the window does around the script.
struct HandOffSteps {
    std::function<void()> save_state;   // starts the background save, not waited for
    std::function<void()> stop_agents;  // sets every pane's cancel flag and stops every command-line session
    std::function<void()> quit;         // the application's quit
    std::function<void(UpdateStatus)> set_update_message;  // replaces the window's status
    std::function<void()> redraw;       // asks the window to redraw
};

struct HandOffEnvironment {
    std::filesystem::path temp_folder;  // empty: the system's temporary folder
    int process_id = 0;                 // 0: this process
    std::function<vantorel_core::Status(const std::filesystem::path& script)> start_script = start_swap_script;
    std::filesystem::path failure_note;  // empty: update_failure_note_path()
};

// Applies the staged install (a copy of the window's pending-install slot): nothing without one; otherwise
// saves, stops the agents, writes and starts the script and quits. When the script cannot be written or
// started, the status reads "재시작 실패: …", the window is redrawn and stays open with its agents stopped.
void write_swap_script(const std::optional<PendingInstall>& pending, const HandOffSteps& steps,
                       HandOffEnvironment environment = {});

}  // namespace updater
