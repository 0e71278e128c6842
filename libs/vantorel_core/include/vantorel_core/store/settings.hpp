#pragma once
// The user's settings and the main window's last UI state: 27 keys in "settings.json" in the configuration
// directory, read key by key and written whole, and two per-pane lists written only when not empty.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/text/taken_chords.hpp"

namespace vantorel_core {

// The text sizes the window can show; a stored size outside them is not used.
inline constexpr float kMinFontSize = 11.0f;
inline constexpr float kMaxFontSize = 24.0f;

struct Settings {
    std::string mode = "flow";
    std::string theme = "dark";
    std::string lang = "en";
    float font_size = 15.0f;
    bool notifications = true;
    bool sound = false;
    bool usage_analytics = true;
    std::string split_layout = "single";
    std::vector<std::optional<std::string>> pane_roots;
    bool split_show_all = false;
    bool remote_access = false;
    bool pane_nav_hint_shown = false;
    bool onboarding_shown = false;
    std::string permission_mode = "acceptEdits";
    bool left_panel_open = true;
    bool side_panel_open = true;
    std::vector<std::optional<std::string>> pane_cli_session;
    std::vector<std::string> pane_mode;
    std::vector<std::string> pane_model_mode;
    std::vector<std::string> archived_cli_sessions;
    std::vector<std::string> pinned_cli_sessions;
    bool claude_enabled = true;
    bool codex_enabled = true;
    std::vector<std::string> workspace_tabs = {"calendar", "todo", "kanban", "dashboard"};
    std::string workspace_tab = "calendar";
    std::string active_shell = "workbench";
    std::vector<std::pair<std::string, std::string>> keybinds;
    // Per pane: the composer text not sent yet, and the label of the built-in conversation. Both are
    // written only when they hold something and read only from the object form; a file without them reads
    // as empty lists.
    std::vector<std::string> pane_drafts;
    std::vector<std::string> pane_session_labels;
    // Planner edits a way out could not write, for the next start to carry onto the planner file (an object
    // the application reads; null when there are none). Written only when set, read only from the object form.
    Json kept_planner_edits;

    bool operator==(const Settings&) const = default;
};

// Whether `name` is a split layout the window knows ("single", "left_right", …).
bool is_split_layout_name(std::string_view name);

// XDG_CONFIG_HOME, else $HOME/.config, else ./.config; then vantorel/settings.json.
std::filesystem::path settings_path();
// What a read found: the settings, the keys whose stored value had a wrong type or value and so fell back
// alone to their defaults (a privacy switch, usage analytics or remote access, to off), and whether the
// file did not read at all (then every key is a default, both privacy switches off). A file that is not
// read whole is kept aside (see `read_json_file_kept`).
// An entry of `keybinds` the window does not use, as written, and why: its action or chord does not read, or
// the chord is one a binding may not take (see `chord_refusal`).
struct RefusedKeybind {
    enum class Reason { UnknownAction, UnreadableChord, Taken };
    std::string action;
    std::string chord;
    Reason reason = Reason::UnknownAction;
    ChordRefusal taken;  // for Taken

    friend bool operator==(const RefusedKeybind&, const RefusedKeybind&) = default;
};

struct SettingsRead {
    Settings settings;
    std::vector<std::string> fallen_back;
    // Left out of `settings.keybinds`; the file is kept aside as for a fallen-back key.
    std::vector<RefusedKeybind> refused_keybinds;
    // Keys the file holds more than once in one object: each took its last value.
    std::vector<std::string> repeated;
    bool unreadable = false;
    // Where the file's bytes were kept aside, when they were.
    std::optional<std::filesystem::path> kept_as;
};
SettingsRead settings_read(const std::filesystem::path& path);
// Never fails: `settings_read`'s settings; a missing file gives the defaults.
Settings settings_load(const std::filesystem::path& path);
// Writes through "settings.<pid>.tmp"; the error names the failed step.
Status settings_save(const Settings& settings, const std::filesystem::path& path);

Json settings_to_json(const Settings& settings);
Settings decode_settings(const Json& value);
SettingsRead decode_settings_keys(const Json& value);

}  // namespace vantorel_core
