// The window's projects and sessions: new sessions and their titles, the sidebar's project list, pane
// roots, workspace tabs, the split layout and the shell command waiting for approval.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "base/utf8.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/store/project_keys.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

constexpr std::string_view kTitleCutMark = "…";

std::string new_session_label(std::size_t number) {
    return std::string(kNewSessionLabelPrefix) + std::to_string(number);
}

// Whether `label` is listed in `sessions`, not counting the entry at `except`.
bool is_listed(const std::vector<std::string>& sessions, std::string_view label,
               std::optional<std::size_t> except = std::nullopt) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i] == label && i != except)
            return true;
    }
    return false;
}

// The first line of a message, without the carriage return of a CR LF line end.
std::string_view first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string session_title(std::string_view line) {
    std::string_view title = trim(line);
    if (char_count(title) <= kSessionTitleMaxChars)
        return std::string(title);
    return std::string(first_chars(title, kSessionTitleMaxChars)) + std::string(kTitleCutMark);
}

// path_basename gives a path made only of separators back unchanged; such a folder names no project.
bool names_a_project(std::string_view base_name) {
    return base_name.find_first_not_of("/\\") != std::string_view::npos;
}

}  // namespace

std::string shown_session_label(std::string_view label, Language language) {
    if (!label.starts_with(kNewSessionLabelPrefix))
        return std::string(label);
    const std::string_view number = label.substr(kNewSessionLabelPrefix.size());
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(label);
    return i18n_lookup_with(language, "session.default_label", number);
}

void AppState::new_session() {
    session_label = add_new_session_label(active_pane);
    messages.clear();
    older_messages.clear();
}

void add_stored_session_labels(std::vector<std::string>& labels, const std::vector<SessionMeta>& index,
                               std::string_view project) {
    // The place of a label in the project's part of the index: the higher, the newer. A label the index does not
    // hold (a session not stored yet) counts as the newest.
    std::vector<std::string_view> stored;
    for (const SessionMeta& meta : index)
        if (meta.project == project) stored.push_back(meta.label);
    const auto age = [&](std::string_view label) {
        const auto found = std::find(stored.begin(), stored.end(), label);
        return found == stored.end() ? stored.size() : static_cast<std::size_t>(found - stored.begin());
    };
    for (std::size_t place = 0; place < stored.size(); ++place) {
        const std::string_view label = stored[place];
        if (is_listed(labels, label)) continue;
        // In front of the first listed session that is older.
        auto at = std::find_if(labels.begin(), labels.end(), [&](const std::string& listed) { return age(listed) < place; });
        labels.insert(at, std::string(label));
    }
}

std::string AppState::add_new_session_label(std::size_t pane) {
    std::optional<std::size_t> project;
    if (pane < pane_roots.size() && pane_roots[pane])
        project = find_or_add_project(project_key(*pane_roots[pane]));
    else if (!projects.empty())
        project = 0;

    std::string label;
    if (project) {
        SidebarProject& owner = projects[*project];
        const std::size_t first = owner.sessions.size() + 1;
        label = free_session_label(
            owner.name, {}, [&](std::size_t attempt) { return new_session_label(first + attempt); },
            [&](std::string_view candidate) { return label_in_use(owner, candidate, std::nullopt); });
        owner.sessions.insert(owner.sessions.begin(), label);
        owner.expanded = true;
    } else {
        label = new_session_label(1);
    }
    return label;
}

bool AppState::label_in_use(const SidebarProject& project, std::string_view label,
                            std::optional<std::size_t> except) const {
    return is_listed(project.sessions, label, except) ||
           (session_open_anywhere && session_open_anywhere(project.name, label));
}

bool AppState::auto_title_session() {
    // Only labels made by new_session are replaced; a label the user chose stays.
    if (!session_label.starts_with(kNewSessionLabelPrefix))
        return false;
    auto first_user = std::find_if(messages.begin(), messages.end(),
                                   [](const ChatMessage& message) { return message.role == ChatRole::User; });
    if (first_user == messages.end() || trim(first_user->text).empty())
        return false;
    std::string_view line = first_line(first_user->text);
    if (trim(line).empty())
        return false;
    std::string title = session_title(line);

    // The sidebar entry of the old label: in the active pane's project first, else anywhere.
    std::optional<std::size_t> owner;
    std::optional<std::size_t> entry;
    std::optional<std::size_t> active_project;
    if (active_pane < pane_roots.size() && pane_roots[active_pane]) {
        std::string root_name = project_key(*pane_roots[active_pane]);
        auto found = std::find_if(projects.begin(), projects.end(),
                                  [&](const SidebarProject& project) { return project.name == root_name; });
        if (found != projects.end()) {
            active_project = static_cast<std::size_t>(found - projects.begin());
            auto at = std::find(found->sessions.begin(), found->sessions.end(), session_label);
            if (at != found->sessions.end()) {
                owner = active_project;
                entry = static_cast<std::size_t>(at - found->sessions.begin());
            }
        }
    }
    for (std::size_t p = 0; !entry && p < projects.size(); ++p) {
        auto at = std::find(projects[p].sessions.begin(), projects[p].sessions.end(), session_label);
        if (at != projects[p].sessions.end()) {
            owner = p;
            entry = static_cast<std::size_t>(at - projects[p].sessions.begin());
        }
    }

    // A (project, label) pair names one stored session, so a title another conversation has would make this
    // one overwrite it when it is saved: the first free one of the title, "title 2", "title 3", … is taken.
    std::optional<std::size_t> title_project = owner ? owner : active_project;
    if (title_project) {
        const SidebarProject& project = projects[*title_project];
        title = free_session_label(
            project.name, session_label,
            [&](std::size_t attempt) { return attempt == 0 ? title : title + " " + std::to_string(attempt + 1); },
            [&](std::string_view candidate) { return label_in_use(project, candidate, entry); });
    }
    if (entry)
        projects[*owner].sessions[*entry] = title;
    session_label = std::move(title);
    return true;
}

std::size_t AppState::find_or_add_project(std::string_view name) {
    auto found = std::find_if(projects.begin(), projects.end(),
                              [&](const SidebarProject& project) { return project.name == name; });
    if (found != projects.end())
        return static_cast<std::size_t>(found - projects.begin());
    projects.push_back(SidebarProject{std::string(name), {}, true});
    return projects.size() - 1;
}

void AppState::remove_project(std::size_t project_index) {
    if (project_index < projects.size())
        projects.erase(projects.begin() + static_cast<std::ptrdiff_t>(project_index));
}

void AppState::remove_session(std::size_t project_index, std::size_t session_index) {
    if (project_index >= projects.size() || session_index >= projects[project_index].sessions.size())
        return;
    SidebarProject& project = projects[project_index];
    std::string label = std::move(project.sessions[session_index]);
    project.sessions.erase(project.sessions.begin() + static_cast<std::ptrdiff_t>(session_index));
    delete_session(project.name, label);
}

std::optional<std::string> AppState::project_path_by_name(std::string_view name) const {
    for (const std::optional<std::string>& root : pane_roots) {
        if (root && project_key(*root) == name)
            return *root;
    }
    return std::nullopt;
}

void AppState::prune_projects() {
    std::unordered_set<std::string> shown;
    for (const std::optional<std::string>& root : pane_roots) {
        if (root)
            shown.insert(project_key(*root));
    }
    // A window whose panes show no folder keeps its sidebar as it is.
    if (shown.empty())
        return;
    std::erase_if(projects, [&](const SidebarProject& project) { return !shown.contains(project.name); });
}

void AppState::set_pane_root(std::size_t pane, std::string_view folder) {
    if (pane < pane_roots.size()) {
        // The composer's file chips name files of the active pane's project, by their paths inside it: in
        // another folder they would name other files, or none, so they go with the old folder.
        if (pane == active_pane && pane_roots[pane] != folder) mentioned_files.clear();
        pane_roots[pane] = std::string(folder);
    }
    if (names_a_project(path_basename(folder)))
        find_or_add_project(project_key(folder));
}

void AppState::toggle_workspace_tab(WorkspaceTab tab) {
    auto shown = std::find(workspace_tabs.begin(), workspace_tabs.end(), tab);
    if (shown != workspace_tabs.end()) {
        workspace_tabs.erase(shown);
        if (tab == workspace_tab && !workspace_tabs.empty())
            workspace_tab = workspace_tabs.front();
        return;
    }
    std::size_t rank = workspace_tab_display_rank(tab);
    auto later = std::find_if(workspace_tabs.begin(), workspace_tabs.end(),
                              [&](WorkspaceTab listed) { return workspace_tab_display_rank(listed) > rank; });
    workspace_tabs.insert(later, tab);
}

void AppState::set_split_layout(SplitLayout layout) {
    split_layout = layout;
    // Never shortened: roots of panes beyond a smaller layout come back when the larger one returns.
    if (pane_roots.size() < layout.pane_count())
        pane_roots.resize(layout.pane_count());
    if (active_pane >= layout.pane_count())
        active_pane = 0;
}

void AppState::resolve_pending_command(CommandDecision decision) {
    if (!pending_command)
        return;
    std::string command = std::move(*pending_command);
    pending_command.reset();
    const std::string_view key = decision == CommandDecision::Approved ? "perm.note.approved" : "perm.note.denied";
    // The note is one line: a command's own lines or markers would read as more of the conversation.
    messages.push_back(ChatMessage{ChatRole::Assistant, i18n_lookup_with(language, key, single_line_label(command))});
}

}  // namespace vantorel_core
