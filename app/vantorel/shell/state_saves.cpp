// The window's three saves: the conversations (in the background), the UI state into the settings file,
// and a secondary window's layout record. A failed write is said by the window (every store write reports
// to one place); what it held stays in the window and the next save writes it again.

#include <algorithm>
#include <utility>

#include "handlers/follow_ups.hpp"
#include "shell/kept_planner_edits.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/theme.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::shell {

namespace {

// A per-pane list with the active pane's entry replaced by what the window shows (the list extended with
// empty entries when it does not reach the active pane).
template <class T>
std::vector<T> with_active_entry(std::vector<T> list, std::size_t active_pane, const T& shown) {
    if (list.size() < active_pane + 1)
        list.resize(active_pane + 1);
    list[active_pane] = shown;
    return list;
}

bool turn_running(const RootView& view, std::size_t pane) {
    const bool builtin = pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
    return builtin && pane < view.pane_busy.size() && view.pane_busy[pane] && view.pane_busy[pane]->load();
}

// A turn or compaction still running is stored as an end of the program without a way out (a kill, a power
// cut) would leave it: its answer so far, closed by the interrupted note. Its own end stores the real text
// over it; a start after such an end shows the note, not an empty answer or a compaction that never ends.
std::vector<vantorel_core::ChatMessage> as_stored(std::vector<vantorel_core::ChatMessage> messages, bool running,
                                                  vantorel_core::Language language) {
    if (!running) return messages;
    if (messages.empty() || messages.back().role != vantorel_core::ChatRole::Assistant)
        messages.push_back({vantorel_core::ChatRole::Assistant, std::string()});
    messages.back().text += "\n" + std::string(vantorel_core::i18n_lookup(language, "turn.interrupted")) + "\n";
    return messages;
}

std::vector<vantorel_core::ChatMessage> pane_as_stored(const RootView& view, std::size_t pane,
                                                       const std::vector<vantorel_core::ChatMessage>& messages) {
    return as_stored(messages, turn_running(view, pane), view.language);
}

std::vector<std::vector<vantorel_core::ChatMessage>> panes_with_active(const RootView& view) {
    std::vector<std::vector<vantorel_core::ChatMessage>> panes =
        with_active_entry(view.pane_messages, view.active_pane, view.messages);
    for (std::size_t pane = 0; pane < panes.size(); ++pane)
        if (turn_running(view, pane)) panes[pane] = pane_as_stored(view, pane, panes[pane]);
    return panes;
}

std::vector<std::string> drafts_with_active(const RootView& view) {
    return with_active_entry(view.pane_drafts, view.active_pane, view.input);
}

std::vector<std::string> session_labels_with_active(const RootView& view) {
    return with_active_entry(view.pane_session_labels, view.active_pane, view.session_label);
}

// The per-pane texts as the saved window state keeps them: none at all when every one is empty, so a window
// with nothing to keep writes its file as it always did.
std::vector<std::string> texts_to_keep(std::vector<std::string> texts) {
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return text.empty(); }))
        texts.clear();
    return texts;
}

bool is_builtin_pane(const RootView& view, std::size_t pane) {
    return pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
}

// The whole conversation a save stores under a session: the older messages, then the visible ones.
std::vector<vantorel_core::ChatMessage> whole_conversation(const std::vector<vantorel_core::ChatMessage>& older,
                                                          const std::vector<vantorel_core::ChatMessage>& shown) {
    std::vector<vantorel_core::ChatMessage> whole;
    whole.reserve(older.size() + shown.size());
    whole.insert(whole.end(), older.begin(), older.end());
    whole.insert(whole.end(), shown.begin(), shown.end());
    return whole;
}

// Where the kept copy `shown` starts in `stored` when the stored session is that copy followed by later
// messages; none when it is not (another conversation, or the copy as it is).
std::optional<std::size_t> kept_copy_start(const std::vector<vantorel_core::ChatMessage>& stored,
                                           const std::vector<vantorel_core::ChatMessage>& shown) {
    if (shown.empty() || stored.size() <= shown.size()) return std::nullopt;
    for (std::size_t at = stored.size() - shown.size(); at-- > 0;)
        if (std::equal(shown.begin(), shown.end(), stored.begin() + static_cast<std::ptrdiff_t>(at))) return at;
    return std::nullopt;
}

// A built-in conversation with messages and a folder but no label yet gets a new one, so that this save
// already stores it: a conversation without a label would be in no session when the pane moves on.
void label_unlabelled_conversations(RootView& view) {
    for (std::size_t pane = 0; pane < view.pane_count(); ++pane) {
        if (!is_builtin_pane(view, pane) || !view.pane_project(pane))
            continue;
        const bool active = pane == view.active_pane;
        if (!active && pane >= view.pane_session_labels.size())
            continue;
        std::string& label = active ? view.session_label : view.pane_session_labels[pane];
        const bool has_messages = active
                                      ? !view.messages.empty()
                                      : pane < view.pane_messages.size() && !view.pane_messages[pane].empty();
        if (label.empty() && has_messages) {
            label = view.add_new_session_label(pane);
            view.note_session_renamed(*view.pane_project(pane), std::string(), label);
        }
    }
}

// The conversations the save stores: every built-in pane's with a label and a folder, each under its own
// session, the active pane's first; a session shown in two panes is stored from the first of them. A pane
// not shown holds what it had when it was left, plus what its running turn wrote since; one without
// messages has nothing the store lacks.
std::vector<StoredConversation> conversations_to_store(const RootView& view) {
    std::vector<StoredConversation> stored;
    auto add = [&](std::size_t pane) {
        if (!is_builtin_pane(view, pane))
            return;
        const std::optional<std::string> project = view.pane_project(pane);
        const bool active = pane == view.active_pane;
        if (!project || (!active && pane >= view.pane_session_labels.size()))
            return;
        const std::string& label = active ? view.session_label : view.pane_session_labels[pane];
        if (label.empty())
            return;
        const bool listed = std::any_of(stored.begin(), stored.end(), [&](const StoredConversation& session) {
            return session.project == *project && session.label == label;
        });
        if (listed)
            return;
        static const std::vector<vantorel_core::ChatMessage> none;
        if (active) {
            stored.push_back(
                {*project, label, whole_conversation(view.older_messages, pane_as_stored(view, pane, view.messages))});
        } else if (pane < view.pane_messages.size() && !view.pane_messages[pane].empty()) {
            const auto& older = pane < view.pane_older_messages.size() ? view.pane_older_messages[pane] : none;
            stored.push_back(
                {*project, label, whole_conversation(older, pane_as_stored(view, pane, view.pane_messages[pane]))});
        }
    };
    add(view.active_pane);
    for (std::size_t pane = 0; pane < view.pane_count(); ++pane)
        if (pane != view.active_pane)
            add(pane);
    // A turn that went on for a session no pane shows is stored under that session.
    for (const DetachedTurn& turn : view.detached_turns) {
        const bool listed = std::any_of(stored.begin(), stored.end(), [&](const StoredConversation& session) {
            return session.project == turn.origin.project && session.label == turn.origin.session;
        });
        const bool running = turn.busy && turn.busy->load();
        if (!listed && !turn.origin.session.empty())
            stored.push_back({turn.origin.project, turn.origin.session,
                              whole_conversation(turn.older, as_stored(turn.messages, running, view.language))});
    }
    return stored;
}

std::string_view permission_mode_name(std::uint8_t mode) {
    switch (mode) {
        case 1:
            return "plan";
        case 2:
            return "bypassPermissions";
        default:
            return "acceptEdits";
    }
}

std::vector<std::string> pane_agent_names(const RootView& view) {
    std::vector<std::string> names;
    for (std::size_t pane = 0; pane < view.pane_agent.size(); ++pane) {
        const bool kept = pane < view.pane_agent_kept.size() && view.pane_agent_kept[pane];
        names.emplace_back(pane_agent_name(kept ? *view.pane_agent_kept[pane] : view.pane_agent[pane]));
    }
    return names;
}

std::vector<std::string> pane_role_names(const RootView& view) {
    std::vector<std::string> names;
    for (vantorel_core::AgentRole role : view.pane_model_mode) names.emplace_back(vantorel_core::agent_role_name(role));
    return names;
}

std::vector<std::string> workspace_tab_names(const RootView& view) {
    std::vector<std::string> names;
    for (vantorel_core::WorkspaceTab tab : view.workspace_tabs) names.emplace_back(vantorel_core::workspace_tab_name(tab));
    return names;
}

}  // namespace

std::optional<std::string> RootView::pane_project(std::size_t pane) const {
    if (pane >= pane_roots.size() || !pane_roots[pane]) return std::nullopt;
    return vantorel_core::project_key(*pane_roots[pane]);
}

void RootView::save_state() {
    label_unlabelled_conversations(*this);
    StateSnapshot snapshot;
    snapshot.window_key = save_key;
    snapshot.messages_path = messages_path;
    snapshot.panes_path = panes_path;
    snapshot.messages = pane_as_stored(*this, active_pane, messages);
    snapshot.panes = panes_with_active(*this);
    snapshot.sessions = conversations_to_store(*this);
    snapshot.retired = std::exchange(retired_sessions, {});
    snapshot.is_secondary = is_secondary;
    // The saved window state names the session of each pane's conversation; it is written with the
    // conversations whenever a label changed, so a restart finds every conversation under its own session.
    std::vector<std::string> labels = session_labels_with_active(*this);
    const bool labels_changed = labels != recorded_session_labels;
    recorded_session_labels = std::move(labels);
    if (is_secondary) {
        persist_window_layout(*this);
    } else if (labels_changed) {
        save_ui_settings();
    }
    state_writer().submit(std::move(snapshot));
}

bool RootView::title_active_session() {
    const std::string old_label = session_label;
    if (!auto_title_session())
        return false;
    if (const std::optional<std::string> project = pane_project(active_pane);
        project && old_label != session_label) {
        retired_sessions.emplace_back(*project, old_label);
        note_session_renamed(*project, old_label, session_label);
    }
    return true;
}

void RootView::restore_pane_texts(const std::vector<std::string>& labels,
                                  const std::vector<std::string>& drafts) {
    ensure_pane_slots();
    std::string taken_elsewhere;
    for (std::size_t pane = 0; pane < pane_drafts.size(); ++pane)
        pane_drafts[pane] = pane < drafts.size() ? drafts[pane] : std::string();
    for (std::size_t pane = 0; pane < pane_session_labels.size(); ++pane) {
        std::string label = pane < labels.size() ? labels[pane] : std::string();
        // A label is taken back only for the conversation stored under it: one recorded before a later
        // change that was never saved would store this pane's conversation over another session.
        const std::optional<std::string> project = pane_project(pane);
        const std::vector<vantorel_core::ChatMessage> none;
        const std::vector<vantorel_core::ChatMessage>& shown =
            pane < pane_messages.size() ? pane_messages[pane] : none;
        // The stored session holds the older messages the pane showed no more in front of its list; they
        // come back as its older history.
        std::vector<vantorel_core::ChatMessage> stored;
        if (!label.empty() && project) stored = vantorel_core::load_session_messages(*project, label);
        bool ends_with_shown =
            stored.size() >= shown.size() && (!shown.empty() || stored.empty()) &&
            std::equal(shown.begin(), shown.end(), stored.end() - static_cast<std::ptrdiff_t>(shown.size()));
        if (!label.empty() && project && !ends_with_shown && pane < pane_messages.size()) {
            // Another window went on with the session after this one kept its copy (a window closed while
            // others stayed): the pane shows the session as it is now. Shown as the copy, unlabelled, a send
            // would store it as a session of its own without the later exchanges.
            if (const std::optional<std::size_t> at = kept_copy_start(stored, shown)) {
                pane_messages[pane].assign(stored.begin() + static_cast<std::ptrdiff_t>(*at), stored.end());
                if (pane == active_pane) messages = pane_messages[pane];
                ends_with_shown = true;
            }
        }
        if (!label.empty() && (!project || !ends_with_shown))
            label.clear();
        // One session is shown in one pane of the program: a pane restored with a session another window (or
        // an earlier pane of this one) already shows starts a new session instead, or both would store over
        // each other's exchanges.
        bool shown_before = false;
        for (std::size_t earlier = 0; earlier < pane && !label.empty(); ++earlier)
            shown_before = shown_before || (pane_session_labels[earlier] == label && pane_project(earlier) == project);
        if (!label.empty() && project && (shown_before || session_shown_elsewhere(*this, *project, label))) {
            if (taken_elsewhere.empty()) taken_elsewhere = label;
            label.clear();
            if (pane < pane_messages.size()) pane_messages[pane].clear();
            if (pane == active_pane) messages.clear();
        }
        pane_older_messages[pane].clear();
        if (!label.empty())
            pane_older_messages[pane].assign(stored.begin(), stored.end() - static_cast<std::ptrdiff_t>(shown.size()));
        pane_session_labels[pane] = std::move(label);
    }
    session_label =
        active_pane < pane_session_labels.size() ? pane_session_labels[active_pane] : std::string();
    older_messages =
        active_pane < pane_older_messages.size() ? pane_older_messages[active_pane] : std::vector<vantorel_core::ChatMessage>{};
    set_input(active_pane < pane_drafts.size() ? pane_drafts[active_pane] : std::string());
    recorded_session_labels = session_labels_with_active(*this);
    if (!taken_elsewhere.empty())
        handlers::show_toast_text(
            *this, vantorel_core::i18n_lookup_with(language, "toast.restored_session_shown_elsewhere", taken_elsewhere),
            handlers::kLongToastFrames);
}

bool RootView::save_ui_settings() {
    if (is_secondary) return persist_window_layout(*this);
    vantorel_core::Settings settings = vantorel_core::settings_load(settings_path);
    settings.mode = vantorel_core::agent_role_name(mode);
    settings.theme = vantorel_core::THEMES[std::min(vantorel_core::current_theme(), vantorel_core::kThemeCount - 1)].id;
    settings.lang = language.code();
    settings.font_size = font_size;
    settings.notifications = notifications;
    settings.sound = sound;
    settings.usage_analytics = usage_analytics;
    settings.split_layout = split_layout.name();
    settings.pane_roots = pane_roots;
    settings.split_show_all = split_show_all;
    settings.remote_access = remote_access;
    settings.pane_nav_hint_shown = pane_nav_hint_shown;
    settings.onboarding_shown = onboarding_shown;
    settings.permission_mode = permission_mode_name(permission_mode);
    settings.left_panel_open = left_panel_open;
    settings.side_panel_open = side_panel_open;
    settings.pane_cli_session = pane_cli_session;
    settings.pane_mode = pane_agent_names(*this);
    settings.pane_model_mode = pane_role_names(*this);
    settings.archived_cli_sessions = {archived_cli_sessions.begin(), archived_cli_sessions.end()};
    settings.pinned_cli_sessions = {pinned_cli_sessions.begin(), pinned_cli_sessions.end()};
    settings.claude_enabled = claude_enabled;
    settings.codex_enabled = codex_enabled;
    settings.workspace_tabs = workspace_tab_names(*this);
    settings.workspace_tab = vantorel_core::workspace_tab_name(workspace_tab);
    settings.pane_drafts = texts_to_keep(drafts_with_active(*this));
    settings.pane_session_labels = texts_to_keep(session_labels_with_active(*this));
    settings.active_shell = show_workbench ? "workbench" : "workspace";
    settings.kept_planner_edits = kept_planner_edits_to_json(kept_planner_edits);
    settings.keybinds.clear();
    const std::vector<std::uint8_t> all_actions = {0, 1, 2, 3, 4, 5, 6, 7};
    std::size_t cursor = 0;
    while (auto entry = custom_bindings_next(cursor, all_actions, *this)) settings.keybinds.push_back(std::move(*entry));
    return vantorel_core::settings_save(settings, settings_path).ok();
}

bool persist_window_layout(const RootView& view) {
    if (!view.window_id) return true;
    vantorel_core::WindowState state;
    state.split_layout = view.split_layout.name();
    state.pane_roots = view.pane_roots;
    state.split_show_all = view.split_show_all;
    state.left_panel_open = view.left_panel_open;
    state.side_panel_open = view.side_panel_open;
    state.pane_cli_session = view.pane_cli_session;
    state.pane_mode = pane_agent_names(view);
    state.pane_model_mode = pane_role_names(view);
    state.workspace_tabs = workspace_tab_names(view);
    state.workspace_tab = vantorel_core::workspace_tab_name(view.workspace_tab);
    state.mode = vantorel_core::agent_role_name(view.mode);
    state.active_pane = view.active_pane;
    state.panes_messages = panes_with_active(view);
    state.pane_drafts = texts_to_keep(drafts_with_active(view));
    state.pane_session_labels = texts_to_keep(session_labels_with_active(view));
    state.kept_planner_edits = kept_planner_edits_to_json(view.kept_planner_edits);
    return vantorel_core::save_window_state(*view.window_id, state).ok();
}

}  // namespace vantorel::shell
