/*
 * Keeps the window's copy of the waiting server questions in step with the shared consent object,
 * and finds and answers the one for the active pane's folder. An answer is settled in the consent
 * first, then the copy is refreshed, and last the answer is remembered on a worker thread.
 */
#include "handlers/mcp_consent.hpp"

#include <algorithm>
#include <filesystem>

#include "state/root_view.hpp"
#include "state/window_services.hpp"

namespace vantorel::handlers {

namespace {

// A pane without a folder of its own, or an index past the list, falls back to the project's
// folder.
std::string active_folder(const shell::RootView& view) {
    const std::size_t pane = view.active_pane;
    return pane < view.pane_roots.size() && view.pane_roots[pane] ? *view.pane_roots[pane] : view.project_root;
}

// Links and dot segments are resolved before comparing, so /p/app and /p/x/../app match where x is
// a plain folder.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::weakly_canonical(a, error).lexically_normal() ==
           std::filesystem::weakly_canonical(b, error).lexically_normal();
}

}  // namespace

bool take_mcp_questions(shell::RootView& view) {
    if (!view.mcp_consent)
        return false;
    // The version is read before the questions, so a change arriving in between is picked up by
    // the next call instead of being missed.
    const std::uint64_t version = view.mcp_consent->version();
    if (version == view.mcp_questions_version)
        return false;
    view.mcp_questions_version = version;
    view.mcp_questions = view.mcp_consent->questions();
    return true;
}

const agent::McpProjectServers* shown_mcp_question(const shell::RootView& view) {
    const std::string folder = active_folder(view);
    for (const agent::McpProjectServers& question : view.mcp_questions)
        if (same_folder(question.root, folder))
            return &question;
    return nullptr;
}

void answer_mcp_question(shell::RootView& view, bool allow) {
    const agent::McpProjectServers* question = shown_mcp_question(view);
    if (question == nullptr || !view.mcp_consent)
        return;
    // Copied because the question points into the window's list, which the refresh below replaces.
    const std::filesystem::path root = question->root;
    const std::string fingerprint = question->fingerprint;
    // The consent takes the answer at once for this window's turns; the book is written on a worker.
    view.mcp_consent->settle(root, fingerprint, allow);
    take_mcp_questions(view);
    // The task owns its copies and holds no reference to the window, since it may run after this
    // call has returned.
    auto remember = [consent = view.mcp_consent, root, fingerprint, allow] {
        (void)consent->remember(root, fingerprint, allow);
    };
    const auto& start = shell::installed_window_services().start_thread;
    if (start)
        start(std::move(remember));
    else
        remember();
}

}  // namespace vantorel::handlers
