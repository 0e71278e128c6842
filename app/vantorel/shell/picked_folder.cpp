// The pane header's folder buttons: the platform's folder dialog, and what its answer changes.

#include "shell/picked_folder.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "engine/pane_agent_switch.hpp"
#include "file_tree/file_tree.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::shell {
namespace {

// A folder made only of separators ("/") has no base name to name a project by.
bool names_a_project(std::string_view name) { return name.find_first_not_of("/\\") != std::string_view::npos; }

// The labels of the project's stored sessions that its sidebar entry does not list yet, newest first.
void add_stored_session_labels(RootView& view, const std::string& project_name) {
    const std::size_t row = view.find_or_add_project(project_name);
    vantorel_core::migrate_legacy_sessions();
    vantorel_core::add_stored_session_labels(view.projects[row].sessions, vantorel_core::load_session_index(),
                                             project_name);
}

void apply_folder(RootView& view, std::size_t pane, const std::string& folder) {
    const bool same_folder = pane < view.pane_roots.size() && view.pane_roots[pane] == folder;

    view.save_state();
    view.switch_pane(pane);
    // The pane's turn belongs to the old folder's session: it is stopped there (a shell command it runs ends
    // too) before the pane moves on, and the message queued behind it comes back into the composer.
    if (!same_folder) view.leave_turn_session(pane, LeaveTurn::Stop);

    view.set_pane_root(pane, folder);
    view.show_project(folder);

    const std::string project_name = vantorel_core::project_key(folder);
    if (names_a_project(project_name)) add_stored_session_labels(view, project_name);
    view.prune_projects();

    if (!same_folder) {
        view.new_session();
        if (pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin) {
            // The agent starts afresh in the new folder: the old folder's session is not resumed.
            if (pane < view.pane_cli_session.size()) view.pane_cli_session[pane].reset();
            if (pane < view.pane_cli.size()) view.pane_cli[pane].reset();
            engine::switch_pane_agent(view, pane, view.pane_agent[pane]);
        }
    }

    view.save_ui_settings();
    view.save_state();
}

}  // namespace

void apply_picked_folder(const platform::ui::WeakEntity<RootView>& view, std::size_t pane,
                         std::optional<std::string> answer) {
    if (!answer || answer->empty()) return;
    const std::string folder = vantorel_core::to_valid_utf8(*answer);
    view.update([&](RootView& root, platform::ui::Context<RootView>& cx) {
        apply_folder(root, pane, folder);
        cx.notify();
    });
}

void RootView::pick_folder(std::size_t pane, platform::ui::Context<RootView>& cx) {
    platform::ui::FolderPickerRequest request;
    request.prompt = std::string(vantorel_core::i18n_lookup(language, "folder.pick"));
    if (pane < pane_roots.size() && pane_roots[pane]) {
        request.start_folder = *pane_roots[pane];
    } else {
        const auto first = std::find_if(pane_roots.begin(), pane_roots.end(),
                                        [](const std::optional<std::string>& root) { return root.has_value(); });
        if (first != pane_roots.end()) request.start_folder = **first;
    }
    cx.app().services().pick_folder(request, [weak = cx.weak_entity(), pane](std::optional<std::string> answer) {
        apply_picked_folder(weak, pane, std::move(answer));
    });
}

}  // namespace vantorel::shell
