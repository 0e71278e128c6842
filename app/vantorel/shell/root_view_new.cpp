// The three ways a main window's root view is built: the first window from the settings and the previous
// run's files, a new secondary window, and a secondary window restored from its saved layout. None fails:
// a source that cannot be read gives its default.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "agent/turn/model_roles.hpp"
#include "base/env.hpp"
#include "engine/cli_session_files.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "shell/kept_document.hpp"
#include "shell/kept_planner_edits.hpp"
#include "shell/key_dispatch.hpp"
#include "shell/open_windows.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "state/shortcut_labels.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/theme.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::shell {

namespace {

using vantorel_core::AgentRole;

// The Codex models offered when the agent's own cache gives none.
const std::vector<std::string> kFallbackCodexModels = {"gpt-5.5", "gpt-5.4", "gpt-5.4-mini", "default"};

// The number goes into the window id beside the process id and the clock reading, so two windows
// made at the same clock reading still get different ids. fetch_add hands out the old value: 0,
// then 1.
std::atomic<std::uint64_t>& window_id_counter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// The constructor takes the incremented value, so the first view gets key 1 and the next one 2.
// save_state sends the key with its snapshot as window_key.
std::atomic<std::uint64_t>& save_key_counter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// The error_code overload turns a deleted or unreadable working directory into none instead of an
// exception. Each caller has its own default: "." in the constructor, an empty text in
// become_new_window.
std::optional<std::string> working_directory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    return cwd.string();
}

// The project a folder is (`project_key`); none for a folder without a last component ("/", ".", "..").
std::optional<std::string> folder_project(std::string_view folder) {
    const std::string name = vantorel_core::path_basename(folder);
    // The search also gives npos for an empty name, so an empty text and one made only of
    // separators are refused by the same test.
    if (name.find_first_not_of("/\\") == std::string::npos || name == "." || name == "..") return std::nullopt;
    return vantorel_core::project_key(folder);
}

// "logic" and "architect" by name; every other text is flow.
AgentRole role_from_name(std::string_view name) {
    if (name == "logic") return AgentRole::Logic;
    if (name == "architect") return AgentRole::Architect;
    return AgentRole::Flow;
}

// Reverses permission_mode_name of the saves. "acceptEdits" and any unknown or misspelled name
// give 0, so a damaged setting cannot turn into mode 2. The constructor casts the number straight
// to agent::ApprovalMode, so the numbers here have to keep matching that enum.
std::uint8_t permission_mode_from_name(std::string_view name) {
    if (name == "plan") return 1;
    if (name == "bypassPermissions") return 2;
    return 0;
}

// No HOME, an unreadable cache file and a cache that does not parse all end in the same fallback
// list, so the caller has no failure to handle.
std::vector<std::string> read_codex_models() {
    std::optional<std::string> home = vantorel_core::env_var("HOME");
    if (!home) return kFallbackCodexModels;
    vantorel_core::WholeFile file =
        vantorel_core::read_file_text(std::filesystem::path(*home) / ".codex" / "models_cache.json");
    if (!file.ok()) return kFallbackCodexModels;
    std::optional<std::vector<std::string>> models = vantorel_core::parse_codex_models_cache(file.contents);
    if (!models) return kFallbackCodexModels;
    // The fallback list ends with "default" too, so that choice is offered either way: a cache
    // with two models gives three entries, and an empty one gives just "default".
    models->push_back("default");
    return *models;
}

// What the settings toast says of a `keybinds` entry the window does not use: the entry as written, its
// action, and why, with the form to write where it only lacks the primary modifier ("cmd+s" for "ctrl+s").
std::string refused_keybind_text(vantorel_core::Language language, const vantorel_core::RefusedKeybind& refused) {
    using Reason = vantorel_core::RefusedKeybind::Reason;
    // An action name that is not known has no label key, so the name as the user wrote it stands
    // in for the label.
    const std::optional<vantorel_core::ShortcutAction> action = vantorel_core::ShortcutAction::from_name(refused.action);
    const std::string action_label =
        action ? std::string(vantorel_core::i18n_lookup(language, action->label_key())) : refused.action;
    if (refused.reason == Reason::UnknownAction)
        return vantorel_core::i18n_lookup_with(language, "toast.keybind_unknown_action", refused.action);
    if (refused.reason == Reason::UnreadableChord)
        return vantorel_core::i18n_lookup_with2(language, "toast.keybind_unreadable", refused.chord, action_label);
    // What is left is a chord refused for its use, not its spelling. It is parsed again because
    // chord_refusal_text at the end needs the binding and not the text.
    std::optional<vantorel_core::KeyBinding> chord = vantorel_core::KeyBinding::parse(refused.chord);
    if (!chord) return {};
    vantorel_core::ChordRefusal why = refused.taken;
    if (why.reason == vantorel_core::ChordRefusal::Reason::NoModifier) {
        // The chord as labels write it ("Ctrl+S") with the primary modifier: offered as the form to write,
        // unless it is taken too; then that is said.
        vantorel_core::KeyBinding meant = vantorel_core::meant_chord(refused.chord);
        meant.cmd = true;
        const auto also_taken = action ? vantorel_core::chord_refusal(*action, meant, {}) : std::nullopt;
        if (!also_taken)
            return vantorel_core::fill_first_placeholder(
                vantorel_core::i18n_lookup_with2(language, "toast.keybind_no_modifier", refused.chord, action_label),
                meant.to_text());
        // Chord and reason are replaced together, so the last message explains why the suggested
        // form is taken, while it still quotes the entry as the user wrote it.
        chord = meant;
        why = *also_taken;
    }
    return vantorel_core::fill_first_placeholder(
        vantorel_core::i18n_lookup_with2(language, "toast.keybind_taken", refused.chord, action_label),
        chord_refusal_text(language, *chord, why));
}

// A file that is missing or cannot be queried gives none through the error code, so the
// constructor can record a workspace file that does not exist yet.
std::optional<std::filesystem::file_time_type> modification_time(const std::filesystem::path& path) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// An empty text is blank as well, because the search finds nothing in it. become_new_window uses
// this to treat a folder of spaces like no folder.
bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

// Runs for every kind of window; become_new_window and become_restored_window then overwrite what
// differs. The order of the steps matters: the language is set before any toast, the pane roots
// before the sidebar projects, and the previous conversations before restore_pane_texts, which
// compares them with the stored sessions.
RootView::RootView(BuildKey, platform::ui::Window& window) : focus_handle(window.new_focus_handle()) {
    key_down_handler = &handle_key_down;
    // The view holds this callback and the callback holds the view's address, so a moved or copied
    // view would carry one that still points at the old object.
    session_open_anywhere = [this](std::string_view project, std::string_view label) {
        return shell::session_open_anywhere(*this, project, label);
    };
    const WindowServices& services = installed_window_services();
    const Instant now = window.app().clock().now();
    save_key = ++save_key_counter();

    show_project(working_directory().value_or("."));

    settings_path = vantorel_core::settings_path();
    // Besides the values, this read tells which keys fell back, were repeated or were refused; the
    // toast further down is built from that. `settings` is a reference into it, so both have to
    // live to the end of the constructor.
    const vantorel_core::SettingsRead read_settings = vantorel_core::settings_read(settings_path);
    const vantorel_core::Settings& settings = read_settings.settings;
    vantorel_core::set_theme(settings.theme);
    // Read back from current_theme and not copied from the settings, so it records the theme in
    // force whatever name the file held.
    caches_theme = vantorel_core::current_theme();
    mode = role_from_name(settings.mode);

    notifications = settings.notifications;
    sound = settings.sound;
    usage_analytics = settings.usage_analytics;
    remote_access = settings.remote_access;
    claude_enabled = settings.claude_enabled;
    codex_enabled = settings.codex_enabled;
    services.set_usage_analytics(settings.usage_analytics);

    apply_workspace_tabs(settings.workspace_tabs, settings.workspace_tab);
    // Any other text leaves show_workbench at the value it was initialised with.
    if (settings.active_shell == "workspace") {
        show_workbench = false;
    } else if (settings.active_shell == "workbench") {
        show_workbench = true;
    }
    // Has to be set before restore_pane_texts and the settings toast, which look their texts up in
    // this language.
    language = vantorel_core::Language::from_code(settings.lang);
    split_show_all = settings.split_show_all;
    left_panel_open = settings.left_panel_open;
    side_panel_open = settings.side_panel_open;
    permission_mode = permission_mode_from_name(settings.permission_mode);
    // The built-in agent's turns read the mode from the window's gate: it starts in the saved mode, so a
    // window saved in plan mode never runs its first turn with edits allowed.
    agent_control->set_mode(static_cast<agent::ApprovalMode>(permission_mode));

    // Pane 0 starts on the current project so that it has a folder when the settings name none; a
    // saved root for index 0 replaces it in the loop below.
    set_pane_root(0, project_root);
    // A setting that fell back may hold a default that from_name accepts, so a successful parse
    // alone does not show that the user's own layout was read.
    const bool layout_fell_back = std::find(read_settings.fallen_back.begin(), read_settings.fallen_back.end(),
                                            "split_layout") != read_settings.fallen_back.end();
    const auto layout = vantorel_core::SplitLayout::from_name(settings.split_layout);
    if (layout) set_split_layout(*layout);
    if ((!layout || layout_fell_back) && pane_roots.size() < settings.pane_roots.size()) {
        // A layout that could not be read says nothing of how many panes the user had: every saved folder
        // (and with it its pane's slots and modes) is kept. One pane shows; the others come back with a
        // larger layout, and the next save writes them back.
        pane_roots.resize(settings.pane_roots.size());
    }
    // An entry without a folder is skipped but still counts as an index, so each later folder
    // stays with its own pane: with entries for panes 0 and 2 and none for pane 1, exactly those
    // two are set.
    for (std::size_t i = 0; i < settings.pane_roots.size(); ++i) {
        if (settings.pane_roots[i]) set_pane_root(i, *settings.pane_roots[i]);
    }

    // Both paths have to be set before restore_previous_panes reads them. fill_sidebar_projects
    // takes its project names from the pane roots set above.
    messages_path = vantorel_core::legacy_session_path();
    panes_path = vantorel_core::legacy_sessions_path();
    fill_sidebar_projects();
    restore_previous_panes();
    load_workspace();

    account = services.make_account_client();
    // An account client without a base URL counts as signed in, and the stored account is not
    // looked up in that case.
    signed_in = account.base_url.empty() || services.has_stored_account(account);

    ensure_pane_slots();
    // Comes after restore_previous_panes because each saved label is checked against the messages
    // its pane shows; a label whose stored session does not contain them is dropped.
    restore_pane_texts(settings.pane_session_labels, settings.pane_drafts);
    // Every pane first gets the window's saved mode. apply_pane_roles at the end replaces it for
    // the panes the settings name a role for, so a short list leaves the others on this one.
    std::fill(pane_model_mode.begin(), pane_model_mode.end(), mode);
    const std::size_t panes = std::max<std::size_t>(pane_roots.size(), 1);
    pane_cli_session = settings.pane_cli_session;
    // Fits the saved list to the panes: with two panes, a list of five loses its last three
    // entries, and a list of one gains an empty one.
    pane_cli_session.resize(panes);
    archived_cli_sessions = {settings.archived_cli_sessions.begin(), settings.archived_cli_sessions.end()};
    pinned_cli_sessions = {settings.pinned_cli_sessions.begin(), settings.pinned_cli_sessions.end()};

    // Due at once: the first update step looks at the planner file.
    refresh_mark = now - std::chrono::seconds(3600);
    sidebar_mark = now;

    // An entry takes effect when both its action and its chord can be read; otherwise
    // shortcut_binding goes on giving the default. A later entry for the same action replaces an
    // earlier one.
    for (const auto& [action_name, key_text] : settings.keybinds) {
        auto action = vantorel_core::ShortcutAction::from_name(action_name);
        auto binding = vantorel_core::KeyBinding::parse(key_text);
        if (action && binding) key_bindings[*action] = *binding;
    }
    codex_models = read_codex_models();
    // The test asks for a size inside the limits, not for one outside them, so a NaN, which fails
    // every such comparison, also ends at 15.
    font_size = settings.font_size >= vantorel_core::kMinFontSize && settings.font_size <= vantorel_core::kMaxFontSize
                    ? settings.font_size
                    : 15.0f;
    // The window says what it could not read, naming the keys that fell back; with analytics off it says
    // where the crash reports it did not send are.
    crash_reports_waiting = services.crash_reports_waiting && services.crash_reports_waiting();
    // At most one of these three toasts is shown. An unreadable file comes first, then the notes
    // on single keys, and the kept crash reports are mentioned when neither applies.
    if (read_settings.unreadable) {
        handlers::show_toast_text(
            *this,
            read_settings.kept_as
                ? vantorel_core::i18n_lookup_with(language, "toast.settings_unreadable_kept",
                                                  read_settings.kept_as->string())
                : vantorel_core::i18n_lookup_with(language, "toast.settings_unreadable", settings_path.string()),
            handlers::kLongToastFrames);
    } else if (!read_settings.fallen_back.empty() || !read_settings.refused_keybinds.empty() ||
               !read_settings.repeated.empty()) {
        std::vector<std::string> notes;
        if (!read_settings.fallen_back.empty()) {
            std::string keys;
            // The separator is left out before the first key, so two keys read "split_layout,
            // mode"; the count then picks the plural text below.
            for (const std::string& key : read_settings.fallen_back) keys += (keys.empty() ? "" : ", ") + key;
            const std::string_view text_key =
                read_settings.fallen_back.size() == 1 ? "toast.settings_fell_back" : "toast.settings_fell_back_many";
            notes.push_back(vantorel_core::i18n_lookup_with(language, text_key, keys));
        }
        if (!read_settings.repeated.empty()) {
            std::string keys;
            for (const std::string& key : read_settings.repeated) keys += (keys.empty() ? "" : ", ") + key;
            notes.push_back(vantorel_core::i18n_lookup_with(language, "toast.settings_repeated", keys));
        }
        for (const vantorel_core::RefusedKeybind& refused : read_settings.refused_keybinds)
            notes.push_back(refused_keybind_text(language, refused));
        // All notes share one toast: the fallen-back keys, the repeated keys, then one note for
        // each refused keybind. Two fallen-back keys and one refused keybind make two notes with
        // one " · " between them.
        std::string text;
        for (const std::string& note : notes) text += (text.empty() ? "" : " · ") + note;
        handlers::show_toast_text(*this, text, handlers::kLongToastFrames);
    } else if (!usage_analytics && crash_reports_waiting) {
        handlers::show_toast(*this, "toast.crash_reports_kept");
    }
    // Needs the workspace_path that load_workspace has set.
    workspace_mtime = modification_time(workspace_path);

    health = services.spawn_health_sampler(agent::gateway_base_url());
    // Both threads capture copies of the service function and of the result slots and not `this`,
    // so they do not reach into the view if its window closes before they finish.
    services.start_thread([check = services.check_updates_daily, slot = release_info, checked = update_check] {
        check(slot, checked);
    });
    services.start_thread([check = services.check_cli_versions, slot = cli_versions] { check(slot); });

    onboarding_shown = settings.onboarding_shown;
    pane_nav_hint_shown = settings.pane_nav_hint_shown;
    // The two secondary-window setups set this back to false, so the onboarding does not open
    // there even when it was never shown.
    onboarding_open = !settings.onboarding_shown;

    // Panes that ran a command-line agent go back to it, showing the session they had.
    engine::refill_cli_panes(*this, settings.pane_mode);
    apply_pane_roles(settings.pane_model_mode);
    open_active_pane_folder();
}

// Names that are not known are dropped, and an unknown active name leaves workspace_tab as it was.
// If the tabs read are not empty and lack the active one, the first of them becomes active; with
// an empty list the active tab is not checked.
void RootView::apply_workspace_tabs(const std::vector<std::string>& tab_names, std::string_view active_name) {
    std::vector<vantorel_core::WorkspaceTab> tabs;
    for (const std::string& name : tab_names) {
        if (auto tab = vantorel_core::workspace_tab_from_name(name)) tabs.push_back(*tab);
    }
    workspace_tabs = std::move(tabs);
    if (auto tab = vantorel_core::workspace_tab_from_name(active_name)) workspace_tab = *tab;
    if (!workspace_tabs.empty() &&
        std::find(workspace_tabs.begin(), workspace_tabs.end(), workspace_tab) == workspace_tabs.end()) {
        workspace_tab = workspace_tabs.front();
    }
}

void RootView::fill_sidebar_projects() {
    std::vector<std::string> names;
    for (const auto& root : pane_roots) {
        if (!root) continue;
        auto name = folder_project(*root);
        if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
    }
    // Comes before the index is loaded, so the session labels below are taken from the index as
    // the migration left it.
    vantorel_core::migrate_legacy_sessions();
    const std::vector<vantorel_core::SessionMeta> index = vantorel_core::load_session_index();
    // Reached when no pane folder names a project, for example with a single pane on "/". Then
    // each project in the index gets a row, once, however many sessions it has.
    if (names.empty()) {
        for (const auto& entry : index)
            if (std::find(names.begin(), names.end(), entry.project) == names.end()) names.push_back(entry.project);
    }
    for (const std::string& name : names) {
        const std::size_t row = find_or_add_project(name);
        vantorel_core::add_stored_session_labels(projects[row].sessions, index, name);
    }
    prune_projects();
    // The previous run's conversation files stay: the next step reads them, and secondary windows leave
    // them to the first window.
}

// The file with all panes wins; the single-conversation file is read when that one gives nothing.
// `messages` is the window's own copy of the active pane's list, so it is set along with
// pane_messages.
void RootView::restore_previous_panes() {
    std::vector<std::vector<vantorel_core::ChatMessage>> panes = vantorel_core::read_panes_file(panes_path);
    if (!panes.empty()) {
        pane_messages = std::move(panes);
        if (active_pane < pane_messages.size()) messages = pane_messages[active_pane];
        return;
    }
    std::vector<vantorel_core::ChatMessage> saved = vantorel_core::read_messages_file(messages_path);
    if (saved.empty()) return;
    // The single conversation belongs to pane 0. It is copied here before the next line moves it,
    // and it is shown at once if pane 0 is the active one.
    pane_messages = {saved};
    if (active_pane == 0) messages = std::move(saved);
}

void RootView::load_workspace() {
    workspace_path = vantorel_core::workspace_json_path();
    vantorel_core::WorkspaceStore store =
        vantorel_core::load_workspace_store(workspace_path).value_or(vantorel_core::WorkspaceStore{});
    // This copy has to be made before the move below empties `store`. Afterwards workspace_saved
    // and the shared store hold the same content; the shared one is replaced under its lock.
    workspace_saved = store;
    std::lock_guard lock(workspace->mutex);
    workspace->store = std::move(store);
}

// Sets the panes that both lists reach and leaves the rest: one name with three panes changes pane
// 0. The window's mode then follows the active pane, so this has to run after active_pane is
// settled.
void RootView::apply_pane_roles(const std::vector<std::string>& role_names) {
    const std::size_t count = std::min(role_names.size(), pane_model_mode.size());
    for (std::size_t i = 0; i < count; ++i) pane_model_mode[i] = role_from_name(role_names[i]);
    if (active_pane < pane_model_mode.size()) mode = pane_model_mode[active_pane];
}

void RootView::open_active_pane_folder() {
    if (active_pane >= pane_roots.size() || !pane_roots[active_pane]) return;
    const std::string folder = *pane_roots[active_pane];
    // The first steps scanned the working directory already; a pane on that same folder needs no second scan.
    if (folder == project_root) return;
    show_project(folder);
}

// The constructor has already loaded the first window's settings and conversations into this view,
// so each per-pane list is emptied here. is_secondary is set first because it makes
// save_ui_settings write this window's layout record and not the shared settings file.
void RootView::become_new_window(std::optional<std::string> folder) {
    const WindowServices& services = installed_window_services();
    is_secondary = true;
    onboarding_open = false;

    std::string id = vantorel_core::make_window_id(services.process_id(), services.unix_nanos(),
                                                   window_id_counter().fetch_add(1));
    vantorel_core::register_window(id);
    // persist_window_layout at the end writes nothing for a view without a window_id, so the id
    // has to be in place by then. The move comes after register_window has used the text.
    window_id = std::move(id);

    set_split_layout(vantorel_core::SplitLayout::Single);
    ensure_pane_slots();
    for (auto& session : pane_cli) session.reset();
    for (auto& session : pane_cli_session) session.reset();
    std::fill(pane_agent.begin(), pane_agent.end(), PaneAgent::Builtin);
    for (auto& list : pane_messages) list.clear();
    messages.clear();
    // Two empty lists clear every pane's draft, session label and older messages, and with them
    // the input field.
    restore_pane_texts({}, {});

    // A missing or blank folder gives way to the working directory. If that cannot be read either,
    // the pane roots from the constructor stay.
    std::string chosen = folder && !is_blank(*folder) ? *folder : working_directory().value_or("");
    if (!chosen.empty()) {
        // Replaces all the roots taken from the settings with this one, so the pane slots have to
        // be fitted to the new count again.
        pane_roots = {chosen};
        ensure_pane_slots();
        set_pane_root(0, chosen);
        active_pane = 0;
        show_project(chosen);
    }
    persist_window_layout(*this);
}

// Lays the saved record over the view the constructor built. Pane roots, messages and the active
// pane have to be in place before restore_pane_texts, which uses all three to decide which session
// labels can be taken back.
void RootView::become_restored_window(std::string id, const vantorel_core::WindowState& state) {
    is_secondary = true;
    onboarding_open = false;
    window_id = std::move(id);

    if (auto layout = vantorel_core::SplitLayout::from_name(state.split_layout)) set_split_layout(*layout);
    pane_roots = state.pane_roots;
    // A window always shows at least one pane; a record without pane roots gets one empty slot.
    if (pane_roots.empty()) pane_roots.emplace_back();
    ensure_pane_slots();
    split_show_all = state.split_show_all;
    left_panel_open = state.left_panel_open;
    side_panel_open = state.side_panel_open;
    if (auto tab = vantorel_core::workspace_tab_from_name(state.workspace_tab)) workspace_tab = *tab;
    mode = role_from_name(state.mode);

    // Copies up to the shorter of the two lists, so a record with more entries than this window
    // has panes does not write past the end.
    const std::size_t sessions = std::min(pane_cli_session.size(), state.pane_cli_session.size());
    for (std::size_t i = 0; i < sessions; ++i) pane_cli_session[i] = state.pane_cli_session[i];
    pane_messages = state.panes_messages;

    const std::size_t last = pane_roots.size() - 1;
    // A saved index past the last pane is pulled back to it: 5 with two panes gives 1. The
    // comparison is made in 64 bits, before the cast, so a huge value is not cut to a small one
    // first. pane_roots has at least one entry here, so `last` does not wrap.
    const std::size_t active = static_cast<std::size_t>(std::min<std::uint64_t>(state.active_pane, last));
    if (active < pane_roots.size()) active_pane = active;
    messages = active_pane < pane_messages.size() ? pane_messages[active_pane]
                                                  : std::vector<vantorel_core::ChatMessage>{};
    restore_pane_texts(state.pane_session_labels, state.pane_drafts);
    take_kept_planner_edits(*this, state.kept_planner_edits);
    take_kept_document(*this);

    engine::refill_cli_panes(*this, state.pane_mode);
    apply_pane_roles(state.pane_model_mode);
    if (active_pane < pane_roots.size() && pane_roots[active_pane]) show_project(*pane_roots[active_pane]);
}

// The part the three ways share. It does not start the refresh loop: each caller does that after
// its own changes are in, so the loop starts on a finished view.
platform::ui::Entity<RootView> RootView::build(platform::ui::Window& window) {
    auto entity = window.app().new_entity<RootView>(BuildKey{}, window);
    remember_root_view(window, entity.downgrade());
    // Scrolling the timeline to its top pages in older messages; the handler reaches the view weakly.
    entity.update([](RootView& view, platform::ui::Context<RootView>& cx) {
        view.timeline_list_state.set_scroll_handler(handlers::list_scroll_listener(
            cx, handlers::Redraw::Yes,
            [](RootView& root, const platform::ui::ListScrollEvent& event, handlers::RootContext&) {
                root.on_timeline_scroll(event);
            }));
    });
    return entity;
}

platform::ui::Entity<RootView> RootView::create(platform::ui::Window& window) {
    auto entity = build(window);
    // Planner edits the last run's way out could not write are the first window's to carry onto the file.
    entity.update([](RootView& view, platform::ui::Context<RootView>&) {
        // Done here and not in the constructor, which also runs for secondary windows; those would
        // otherwise pick up the first window's edits as well.
        take_kept_planner_edits(view, vantorel_core::settings_load(view.settings_path).kept_planner_edits);
        take_kept_document(view);
        view.say_last_update_failure();
    });
    // The loop gets a weak handle, so it does not keep the view of a closed window alive.
    spawn_ui_refresh_loop(window.app(), entity.downgrade());
    return entity;
}

platform::ui::Entity<RootView> RootView::new_for_window(platform::ui::Window& window,
                                                        std::optional<std::string> folder) {
    auto entity = build(window);
    // `folder` is captured by reference, which holds only because it outlives the update call; the
    // closure must not be kept for later.
    entity.update([&](RootView& view, platform::ui::Context<RootView>&) { view.become_new_window(folder); });
    spawn_ui_refresh_loop(window.app(), entity.downgrade());
    return entity;
}

platform::ui::Entity<RootView> restore_window_view(platform::ui::Window& window, std::string window_id,
                                                   const vantorel_core::WindowState& state) {
    auto entity = RootView::build(window);
    entity.update([&](RootView& view, platform::ui::Context<RootView>&) {
        // The id is moved out of the captured parameter, so this closure can run only once.
        view.become_restored_window(std::move(window_id), state);
    });
    spawn_ui_refresh_loop(window.app(), entity.downgrade());
    return entity;
}

}  // namespace vantorel::shell
