/*
 * Keeps the state of each window as its own JSON file in a "windows" folder under the data
 * directory, next to an index file listing the registered window ids. Registering and
 * unregistering change the index by loading it, editing the list and writing it back, all while
 * holding a lock file. The state files are loaded and saved without that lock. Functions that take
 * an id from a caller check its form before using it, since the id becomes part of a file name.
 */
#include "vantorel_core/store/window_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel_core {
namespace {

constexpr std::string_view kIndexTag = "winidx";
constexpr std::string_view kWindowTag = "win";
constexpr std::size_t kMaxHexDigits = 16;  // one unsigned 64-bit number

// Creating the folder up front lets the lock file be made on the first try; a failure shows up later.
void create_windows_dir_quietly() {
    std::error_code ignored;
    std::filesystem::create_directories(windows_dir(), ignored);
}

Status create_windows_dir() {
    std::error_code error;
    std::filesystem::create_directories(windows_dir(), error);
    if (error)
        return Error{"create " + windows_dir().string() + ": " + error.message()};
    return Status::success();
}

// Takes 1 to 16 digits, the most a 64-bit number needs in hex. Capitals are refused because
// make_window_id writes lowercase: "1f" passes, "1F" does not.
bool is_lower_hex_group(std::string_view group) {
    if (group.empty() || group.size() > kMaxHexDigits)
        return false;
    return std::all_of(group.begin(), group.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// An absent text is written as null rather than skipped, so every later entry keeps its position:
// "/a", absent, "/b" becomes ["/a", null, "/b"].
Json optional_texts_to_json(const std::vector<std::optional<std::string>>& texts) {
    Json out = Json::array();
    for (const std::optional<std::string>& text : texts)
        out.push_back(text ? Json(*text) : Json(nullptr));
    return out;
}

Json texts_to_json(const std::vector<std::string>& texts) {
    Json out = Json::array();
    for (const std::string& text : texts)
        out.push_back(text);
    return out;
}

// The reverse of optional_texts_to_json: null becomes an absent text, while an empty string stays
// a present one.
std::optional<std::string> decode_optional_text(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    return decode_string(value);
}

// Only a plain non-negative integer: the parser keeps "-0" as a signed number and "1.0" or "1e2" as
// floating point, and all of those are refused.
std::uint64_t decode_pane_index(const Json& value) {
    if (!value.is_number_unsigned())
        throw DecodeError("expected an unsigned whole number");
    return value.get<std::uint64_t>();
}

// A key that is not found leaves the field at the value WindowState gave it. An exception from
// `decode` is not caught here, so one value of the wrong type ends the decoding of the whole
// window.
template <class T, class Decode>
void read_field(const RecordReader& record, std::string_view key, T& field, Decode&& decode) {
    if (const Json* value = record.find(key))
        field = decode(*value);
}

}  // namespace

// Writes the three numbers in lowercase hex without padding, so 255, 4096 and 1 give "wff-1000-1".
// The form must stay in step with is_window_id, or new windows could be neither registered nor
// saved.
std::string make_window_id(std::uint64_t process_id, std::uint64_t unix_nanos, std::uint64_t counter) {
    return fmt::format("w{:x}-{:x}-{:x}", process_id, unix_nanos, counter);
}

// Accepts exactly "w" and three hex groups joined by dashes. No slash or dot can pass, so an
// accepted id names a file directly inside the windows folder, and the leading "w" keeps it apart
// from "_index.json".
bool is_window_id(std::string_view id) {
    if (!id.starts_with('w'))
        return false;
    id.remove_prefix(1);
    for (int group = 0; group < 3; ++group) {
        std::size_t dash = id.find('-');
        if (group < 2 && dash == std::string_view::npos)
            return false;
        // The last group takes all that is left, so an extra dash lands among its digits and is
        // refused: "w1-2-3-4" leaves "3-4" here.
        std::string_view digits = group < 2 ? id.substr(0, dash) : id;
        if (!is_lower_hex_group(digits))
            return false;
        if (group < 2)
            id.remove_prefix(dash + 1);
    }
    return true;
}

std::filesystem::path windows_dir() {
    return data_dir() / "windows";
}
std::filesystem::path window_index_path() {
    return windows_dir() / "_index.json";
}
std::filesystem::path window_index_lock_path() {
    return windows_dir() / "_index.lock";
}
// Does not check the id itself; callers run is_window_id first.
std::filesystem::path window_file_path(std::string_view id) {
    return windows_dir() / (std::string(id) + ".json");
}

void register_window(std::string_view id) {
    if (!is_window_id(id))
        return;
    create_windows_dir_quietly();
    // The lock has to cover both the load and the save. Otherwise two processes that each read the
    // same list and added their own id would overwrite one another, and one id would be lost.
    FileLock lock = acquire_file_lock(window_index_lock_path());
    if (!lock.held())
        return;
    std::vector<std::string> ids = load_window_index();
    // Registering an id twice leaves a single entry, though the index is written again either way.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.emplace_back(id);
    (void)save_window_index(ids);  // the caller has no use for a failed index write
}

// Unlike register_window, this goes on when the lock is not held: the index is then left as it is,
// but the window's state file is still removed.
void unregister_window(std::string_view id) {
    if (!is_window_id(id))
        return;
    create_windows_dir_quietly();
    {
        // The inner block limits the lock to the index update; the state file is removed after it
        // ends.
        FileLock lock = acquire_file_lock(window_index_lock_path());
        if (lock.held()) {
            std::vector<std::string> ids = load_window_index();
            std::erase(ids, id);
            (void)save_window_index(ids);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(window_file_path(id), ignored);
}

std::vector<std::string> load_window_index() {
    std::function<std::vector<std::string>(const Json&)> decode = [](const Json& value) {
        return decode_array<std::string>(value, decode_string);
    };
    // An index that yields no value counts as an empty list, so the first window to register needs
    // no special case.
    std::vector<std::string> ids =
        read_json_file(window_index_path(), decode).value_or(std::vector<std::string>{});
    // A tampered entry must never name a file; it is dropped and so vanishes at the next index write.
    std::erase_if(ids, [](const std::string& id) { return !is_window_id(id); });
    return ids;
}

// Takes no lock of its own. A caller that changes the list must hold the index lock from its
// load_window_index call through this one.
Status save_window_index(const std::vector<std::string>& ids) {
    if (Status created = create_windows_dir(); !created)
        return created;
    return write_json_atomic(window_index_path(), texts_to_json(ids), kIndexTag);
}

std::optional<WindowState> load_window_state(std::string_view id) {
    // A malformed id gives the same empty result as a file that yields no state, and no path is
    // built from it.
    if (!is_window_id(id))
        return std::nullopt;
    std::function<WindowState(const Json&)> decode = decode_window_state;
    return read_json_file(window_file_path(id), decode);
}

Status save_window_state(std::string_view id, const WindowState& state) {
    if (!is_window_id(id))
        return Error{"not a window id: " + std::string(id)};
    if (Status created = create_windows_dir(); !created)
        return created;
    return write_json_atomic(window_file_path(id), window_state_to_json(state), kWindowTag);
}

Json window_state_to_json(const WindowState& state) {
    Json panes_messages = Json::array();
    for (const std::vector<ChatMessage>& messages : state.panes_messages)
        panes_messages.push_back(chat_messages_to_json(messages));
    Json out = Json::object();
    out["split_layout"] = state.split_layout;
    out["pane_roots"] = optional_texts_to_json(state.pane_roots);
    out["split_show_all"] = state.split_show_all;
    out["left_panel_open"] = state.left_panel_open;
    out["side_panel_open"] = state.side_panel_open;
    out["pane_cli_session"] = optional_texts_to_json(state.pane_cli_session);
    out["pane_mode"] = texts_to_json(state.pane_mode);
    out["pane_model_mode"] = texts_to_json(state.pane_model_mode);
    out["workspace_tabs"] = texts_to_json(state.workspace_tabs);
    out["workspace_tab"] = state.workspace_tab;
    out["mode"] = state.mode;
    out["active_pane"] = state.active_pane;
    out["panes_messages"] = std::move(panes_messages);
    // The later lists are written only when they hold something; decoding leaves them empty when
    // the key is absent, so the round trip is unchanged.
    if (!state.pane_drafts.empty())
        out["pane_drafts"] = texts_to_json(state.pane_drafts);
    if (!state.pane_session_labels.empty())
        out["pane_session_labels"] = texts_to_json(state.pane_session_labels);
    if (state.kept_planner_edits.is_object())
        out["kept_planner_edits"] = state.kept_planner_edits;
    return out;
}

WindowState decode_window_state(const Json& value) {
    // Three keys written by window_state_to_json are not in this list: the pane drafts, the
    // session labels and the kept planner edits. They are looked up by name further down, and only
    // when the value is an object.
    const RecordReader record(
        value, {"split_layout", "pane_roots", "split_show_all", "left_panel_open", "side_panel_open",
                "pane_cli_session", "pane_mode", "pane_model_mode", "workspace_tabs", "workspace_tab", "mode",
                "active_pane", "panes_messages"});
    const auto optional_texts = [](const Json& v) {
        return decode_array<std::optional<std::string>>(v, decode_optional_text);
    };
    const auto texts = [](const Json& v) { return decode_array<std::string>(v, decode_string); };
    WindowState state;
    read_field(record, "split_layout", state.split_layout, decode_string);
    read_field(record, "pane_roots", state.pane_roots, optional_texts);
    read_field(record, "split_show_all", state.split_show_all, decode_bool);
    read_field(record, "left_panel_open", state.left_panel_open, decode_bool);
    read_field(record, "side_panel_open", state.side_panel_open, decode_bool);
    read_field(record, "pane_cli_session", state.pane_cli_session, optional_texts);
    read_field(record, "pane_mode", state.pane_mode, texts);
    read_field(record, "pane_model_mode", state.pane_model_mode, texts);
    read_field(record, "workspace_tabs", state.workspace_tabs, texts);
    read_field(record, "workspace_tab", state.workspace_tab, decode_string);
    read_field(record, "mode", state.mode, decode_string);
    read_field(record, "active_pane", state.active_pane, decode_pane_index);
    read_field(record, "panes_messages", state.panes_messages,
               [](const Json& v) { return decode_array<std::vector<ChatMessage>>(v, decode_chat_messages); });
    // The per-pane lists added later have no place in the positional form.
    if (value.is_object()) {
        if (auto v = value.find("pane_drafts"); v != value.end())
            state.pane_drafts = texts(*v);
        if (auto v = value.find("pane_session_labels"); v != value.end())
            state.pane_session_labels = texts(*v);
        // A value that is not an object is passed over without an error, whereas drafts or labels
        // of the wrong type fail the whole decode.
        if (auto v = value.find("kept_planner_edits"); v != value.end() && v->is_object())
            state.kept_planner_edits = *v;
    }
    return state;
}

}  // namespace vantorel_core
