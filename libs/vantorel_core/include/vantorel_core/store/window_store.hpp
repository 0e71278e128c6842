#pragma once
// The saved layouts of the secondary windows (every main window after the first), so the windows open
// at the end of one run reopen at the start of the next: `windows/_index.json` lists the window ids in
// registration order under the lock `windows/_index.lock`, and `windows/<id>.json` holds each window's
// `WindowState`. Called on the UI thread; nothing is shown to the user.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/store/chat_records.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// One window's saved layout. Every key is optional on reading and takes the empty value below when
// absent (unlike the first window's settings, whose defaults differ). The store writes every list as it
// is and checks neither the names inside nor the lengths of the per-pane lists.
struct WindowState {
    std::string split_layout;                            // a split-layout name
    std::vector<std::optional<std::string>> pane_roots;  // per pane: project folder, or none
    bool split_show_all = false;
    bool left_panel_open = false;
    bool side_panel_open = false;
    std::vector<std::optional<std::string>> pane_cli_session;  // per pane: "<kind>:<session id>", or none
    std::vector<std::string> pane_mode;                        // per pane: "claude", "codex" or "vantorel"
    std::vector<std::string> pane_model_mode;                  // per pane: "flow", "logic" or "architect"
    std::vector<std::string> workspace_tabs;                   // in display order
    std::string workspace_tab;
    std::string mode;
    std::uint64_t active_pane = 0;
    std::vector<std::vector<ChatMessage>> panes_messages;  // per pane, oldest first
    // Per pane: the composer text not sent yet, and the label of the built-in conversation. Written only
    // when not empty and read only from the object form.
    std::vector<std::string> pane_drafts;
    std::vector<std::string> pane_session_labels;
    // Planner edits a way out could not write (an object the application reads; null when there are none).
    // Written only when set, read only from the object form.
    Json kept_planner_edits;

    bool operator==(const WindowState&) const = default;
};

// A window id as the application shell makes it: "w", the process id, "-", the time in nanoseconds since
// the Unix epoch, "-", a per-process counter, each in lower-case hexadecimal without leading zeros.
std::string make_window_id(std::uint64_t process_id, std::uint64_t unix_nanos, std::uint64_t counter);
// True only for that shape ("w" and three groups of 1 to 16 lower-case hex digits joined by "-"). Ids
// become file names, so anything else read from the index, or passed in, is ignored.
bool is_window_id(std::string_view id);

std::filesystem::path windows_dir();
std::filesystem::path window_index_path();
std::filesystem::path window_index_lock_path();
std::filesystem::path window_file_path(std::string_view id);

// Appends the id to the index unless it is there already (the index is rewritten either way).
void register_window(std::string_view id);
// Removes every copy of the id from the index, then deletes the window's file.
void unregister_window(std::string_view id);
// The ids in registration order; empty when the index is missing or unreadable.
std::vector<std::string> load_window_index();
Status save_window_index(const std::vector<std::string>& ids);

// None when the window's file is missing, unreadable or not a `WindowState` in object or positional form.
std::optional<WindowState> load_window_state(std::string_view id);
Status save_window_state(std::string_view id, const WindowState& state);

// The JSON forms: an object with the 13 keys in field order (and the two per-pane lists after them when
// they hold something); reading also takes the positional array of the 13.
Json window_state_to_json(const WindowState& state);
WindowState decode_window_state(const Json& value);

}  // namespace vantorel_core
