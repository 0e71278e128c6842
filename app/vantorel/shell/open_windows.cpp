#include "shell/open_windows.hpp"

#include <algorithm>
#include <cstdint>

#include "handlers/editor_close.hpp"
#include "platform/ui/app.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

struct KnownView {
    platform::ui::App* app = nullptr;
    std::uint64_t window_id = 0;
    platform::ui::WeakEntity<RootView> view;
};

std::vector<KnownView>& known_views() {
    static std::vector<KnownView> views;
    return views;
}

}  // namespace

void remember_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view) {
    std::vector<KnownView>& views = known_views();
    std::erase_if(views, [](const KnownView& known) { return !known.view.upgrade(); });
    views.push_back({&window.app(), window.window_id(), std::move(view)});
}

std::vector<platform::ui::Entity<RootView>> open_root_views(platform::ui::App& app, const RootView* except) {
    std::vector<platform::ui::Entity<RootView>> open;
    for (const KnownView& known : known_views()) {
        if (known.app != &app || !app.window(platform::ui::WindowHandle(known.window_id)))
            continue;
        std::optional<platform::ui::Entity<RootView>> view = known.view.upgrade();
        if (view && &view->read() != except)
            open.push_back(std::move(*view));
    }
    return open;
}

bool may_quit_every_window(RootView& asking, platform::ui::App& app) {
    const vantorel_core::EditorDoc* unsaved = nullptr;
    auto holds_unsaved = [](const RootView& view) {
        return view.open_file && handlers::holds_unsaved_text(*view.open_file);
    };
    // The windows in the order they were opened, the asking one among them.
    std::vector<platform::ui::Entity<RootView>> views = open_root_views(app, nullptr);
    const auto first =
        std::find_if(views.begin(), views.end(),
                     [&](const platform::ui::Entity<RootView>& view) { return holds_unsaved(view.read()); });
    if (first != views.end()) {
        unsaved = &*first->read().open_file;
    } else if (holds_unsaved(asking)) {
        unsaved = &*asking.open_file;
    }
    return handlers::may_drop_document(asking, unsaved, handlers::kQuitAction);
}

}  // namespace vantorel::shell
