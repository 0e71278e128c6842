#include "shell/open_windows.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <filesystem>
#include <string>

#include "handlers/editor_close.hpp"
#include "handlers/follow_ups.hpp"
#include "platform/ui/app.hpp"
#include "shell/kept_document.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

namespace {

constexpr std::chrono::milliseconds kQuitAgainAfter{100};

}  // namespace

void remember_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view) {
    register_root_view(window, std::move(view));
}

std::vector<platform::ui::Entity<RootView>> open_root_views(platform::ui::App& app, const RootView* except) {
    return registered_root_views(app, except);
}

namespace {

// The quit's question concerns every window at once, so the documents it named are the application's to
// remember: the asking window's refusal (`DiscardAttempt`, action "quit") says when it was asked, and this
// says what it named. Used on the UI thread only.
struct QuitQuestion {
    const RootView* asking = nullptr;
    std::vector<std::string> named;  // full paths, in the order the windows were opened
};

QuitQuestion& quit_question() {
    static QuitQuestion question;
    return question;
}

// The documents the quit's last question in `view` named; none when its refusal is no longer the quit's.
std::vector<std::string> named_by_quit(const RootView& view) {
    const QuitQuestion& question = quit_question();
    if (question.asking != &view || !view.discard_attempt || view.discard_attempt->action != handlers::kQuitAction)
        return {};
    return question.named;
}

}  // namespace

bool may_quit_every_window(RootView& asking, platform::ui::App& app) {
    auto holds_unsaved = [](const RootView& view) {
        return view.open_file && handlers::holds_unsaved_text(*view.open_file);
    };
    // Every window's unsaved document, in the order the windows were opened, the asking one among them.
    std::vector<std::string> named, names;
    std::vector<platform::ui::Entity<RootView>> holders;
    bool all_shown = true;
    for (const platform::ui::Entity<RootView>& view : open_root_views(app, nullptr)) {
        const RootView& holder = view.read();
        if (!holds_unsaved(holder)) continue;
        named.push_back(holder.open_file->full_path);
        names.push_back(std::filesystem::path(holder.open_file->rel_path).filename().string());
        all_shown = all_shown && holder.show_workbench;
        holders.push_back(view);
    }
    if (named.empty()) {
        asking.discard_attempt.reset();
        return true;
    }
    // The quit asked for again goes ahead when it drops nothing the question did not name, all of it in view.
    const std::vector<std::string> asked = named_by_quit(asking);
    const auto was_named = [&](const std::string& path) {
        return std::find(asked.begin(), asked.end(), path) != asked.end();
    };
    const std::optional<DiscardAttempt>& last = asking.discard_attempt;
    if (all_shown && !asked.empty() && std::all_of(named.begin(), named.end(), was_named) &&
        asking.tick >= last->tick && asking.tick - last->tick <= handlers::kDiscardRepeatSteps) {
        asking.discard_attempt.reset();
        quit_question() = {};
        return true;
    }
    asking.discard_attempt = DiscardAttempt{std::string(handlers::kQuitAction), asking.tick, named.front()};
    quit_question() = QuitQuestion{&asking, named};
    // The editor shows in the workbench only: a document hidden behind the planner is brought into view.
    for (const platform::ui::Entity<RootView>& holder : holders) {
        if (&holder.read() == &asking) {
            asking.show_workbench = true;
            continue;
        }
        holder.update([](RootView& v, platform::ui::Context<RootView>& cx) {
            v.show_workbench = true;
            cx.notify();
        });
    }
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
    handlers::show_toast_text(asking, vantorel_core::i18n_lookup_with(asking.language, "editor.unsaved_discard", listed));
    return false;
}

bool save_named_document(RootView& view, platform::ui::Context<RootView>& cx) {
    const bool own_unsaved = view.open_file && handlers::holds_unsaved_text(*view.open_file);
    std::vector<std::string> named = named_by_quit(view);
    // Another refusal in this window (closing the window, say) named one document: that one, maybe another
    // window's, is what Ctrl+S saves.
    if (named.empty() && view.discard_attempt && !view.discard_attempt->document_path.empty())
        named = {view.discard_attempt->document_path};
    const bool own_named = own_unsaved && std::find(named.begin(), named.end(), view.open_file->full_path) != named.end();
    // Without a question naming other documents, the window's own document is the one saved.
    if (own_unsaved && !own_named) {
        view.save_editor_file(cx);
        return true;
    }
    if (named.empty()) return false;
    bool saved = false;
    if (own_named) {
        view.save_editor_file(cx);
        saved = true;
    }
    for (const platform::ui::Entity<RootView>& other : open_root_views(cx.app(), &view)) {
        const RootView& holder = other.read();
        if (!holder.open_file || !handlers::holds_unsaved_text(*holder.open_file) ||
            std::find(named.begin(), named.end(), holder.open_file->full_path) == named.end())
            continue;
        other.update([](RootView& v, platform::ui::Context<RootView>& other_cx) { v.save_editor_file(other_cx); });
        saved = true;
    }
    // The question is answered: a quit asked for again asks anew about what is still unsaved.
    if (saved) view.discard_attempt.reset();
    return saved;
}

namespace {

// A quit nobody can answer keeps the edits: the document is written unless the file changed on disk since
// it was opened or saved (a warned save counts for nothing here: nobody answers it), and what is not
// written (that change, a refused write) is kept for the next start.
void save_unsaved_document(RootView& view, platform::ui::Context<RootView>& cx) {
    if (view.open_file && handlers::holds_unsaved_text(*view.open_file))
        view.save_editor_file(cx, RootView::SaveFrom::WayOut);
    keep_unwritten_document(view);
}

}  // namespace

void quit_every_window(RootView& asking, platform::ui::Context<RootView>& cx, QuitFrom from) {
    platform::ui::App& app = cx.app();
    // A way out under way (a window closing while it waits for the planner file) ends first; the quit is
    // asked for again a moment later.
    const std::vector<platform::ui::Entity<RootView>> views = open_root_views(app, nullptr);
    if (std::any_of(views.begin(), views.end(), [](const auto& view) { return view.read().leaving; })) {
        app.set_timeout(kQuitAgainAfter, [&app, from] { quit_from_active_window(app, from); });
        return;
    }
    if (from == QuitFrom::Window) {
        if (!may_quit_every_window(asking, app))
            return;
    } else {
        for (const platform::ui::Entity<RootView>& other : open_root_views(app, &asking))
            other.update(save_unsaved_document);
        save_unsaved_document(asking, cx);
    }
    asking.quit_saving(app, from == QuitFrom::Window);
}

void quit_from_active_window(platform::ui::App& app, QuitFrom from) {
    std::vector<platform::ui::Entity<RootView>> views = open_root_views(app, nullptr);
    if (views.empty()) {
        end_every_turn(app, nullptr);
        app.quit();
        return;
    }
    const platform::ui::Window* active = app.active_window();
    std::size_t asking = 0;
    if (active != nullptr) {
        std::optional<platform::ui::Entity<RootView>> view = registered_root_view_of(app, active->window_id());
        for (std::size_t i = 0; view && i < views.size(); ++i)
            if (&views[i].read() == &view->read())
                asking = i;
    }
    views[asking].update([from](RootView& view, platform::ui::Context<RootView>& cx) {
        quit_every_window(view, cx, from);
    });
}

}  // namespace vantorel::shell
