#include "shell/open_windows.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "handlers/editor_close.hpp"
#include "platform/ui/app.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"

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

bool may_quit_every_window(RootView& asking, platform::ui::App& app) {
    auto holds_unsaved = [](const RootView& view) {
        return view.open_file && handlers::holds_unsaved_text(*view.open_file);
    };
    // The windows in the order they were opened, the asking one among them; the question is about the first
    // unsaved document. Another window is reached in an update of its own (it may be brought into view).
    std::vector<platform::ui::Entity<RootView>> views = open_root_views(app, nullptr);
    const auto first =
        std::find_if(views.begin(), views.end(),
                     [&](const platform::ui::Entity<RootView>& view) { return holds_unsaved(view.read()); });
    if (first == views.end() || &first->read() == &asking)
        return handlers::may_drop_document(asking, holds_unsaved(asking) ? &asking : nullptr, handlers::kQuitAction);
    bool may = false;
    first->update([&](RootView& holder, platform::ui::Context<RootView>& cx) {
        may = handlers::may_drop_document(asking, &holder, handlers::kQuitAction);
        cx.notify();
    });
    return may;
}

bool save_named_document(RootView& view, platform::ui::Context<RootView>& cx) {
    if (view.open_file && handlers::holds_unsaved_text(*view.open_file)) {
        view.save_editor_file(cx);
        return true;
    }
    if (!view.discard_attempt || view.discard_attempt->document_path.empty()) return false;
    const std::string& named = view.discard_attempt->document_path;
    for (const platform::ui::Entity<RootView>& other : open_root_views(cx.app(), &view)) {
        const RootView& holder = other.read();
        if (!holder.open_file || holder.open_file->full_path != named || !handlers::holds_unsaved_text(*holder.open_file))
            continue;
        other.update([](RootView& v, platform::ui::Context<RootView>& other_cx) { v.save_editor_file(other_cx); });
        // The refusal is answered: a quit asked for again asks anew.
        view.discard_attempt.reset();
        return true;
    }
    return false;
}

namespace {

// A quit nobody can answer keeps the edits: the document is written as Ctrl+S writes it.
void save_unsaved_document(RootView& view, platform::ui::Context<RootView>& cx) {
    if (view.open_file && handlers::holds_unsaved_text(*view.open_file))
        view.save_editor_file(cx);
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
