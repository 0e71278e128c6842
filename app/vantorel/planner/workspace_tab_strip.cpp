/*
 * Builds the clickable tabs of the workspace view as a flat list of elements, which the caller
 * places in its own row. A tab is drawn as active when its kind equals `view.workspace_tab`, and
 * only then gets its two arrows. Nothing is changed while building: the clicks run later through
 * listeners on the root view, which open or move a kind and ask for a redraw.
 */
#include "planner/workspace_tab_strip.hpp"

#include "listeners/listener_frame.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

namespace {

using namespace platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using vantorel_core::WorkspaceTab;

using MoveTab = void (*)(shell::RootView&, WorkspaceTab);

// "◀" or "▶": the click stops here, so the tab behind the arrow is not opened as well.
Div tab_arrow(const char* id, std::uint64_t position, const char* glyph, WorkspaceTab kind, MoveTab move,
              Context<shell::RootView>& cx) {
    // The id pairs the name with the tab's position, so "ws-tab-l" at 0 and at 1 are different
    // elements.
    return div()
        .id({id, position})
        .text_size(rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .hover(StyleRefinement{.text_color = theme_color(slot::text_secondary)})
        .on_click(handlers::listener<ClickEvent>(
            cx, Redraw::Yes,
            [kind, move](shell::RootView& view, const ClickEvent&, Window& window, RootContext&) {
                window.stop_propagation();
                move(view, kind);
            }))
        .child(text(glyph));
}

}  // namespace

std::vector<Element> workspace_tab_strip(const std::vector<WorkspaceTab>& tabs, const shell::RootView& view,
                                         Context<shell::RootView>& cx) {
    std::vector<Element> out;
    out.reserve(tabs.size());
    for (std::size_t p = 0; p < tabs.size(); ++p) {
        const WorkspaceTab kind = tabs[p];
        const bool active = kind == view.workspace_tab;
        Div tab =
            div()
                .id({"ws-tab", p})
                .flex_none()
                .whitespace_nowrap()
                .flex()
                .items_center()
                .gap(rems(0.25f))
                .padding_x(rems(0.75f))
                .padding_y(rems(0.25f))
                .rounded(rems(0.375f))
                .text_size(rems(0.875f))
                .text_color(theme_color(active ? slot::text : slot::text_muted))
                .when(active, [](Div d) { return std::move(d).bg(theme_color(slot::selected)); })
                .hover(StyleRefinement{.background = theme_color(slot::hover)})
                .on_click(handlers::listener<ClickEvent>(
                    cx, Redraw::Yes,
                    [kind](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                        // The listener captures the kind and not the position, so a click opens
                        // the tab that was drawn even if the list has been reordered since.
                        handlers::open_workspace_tab(v, kind);
                    }))
                .child(text(shell::window_text(view, handlers::workspace_tab_label_key(kind))));
        // Both arrows are added at the ends of the strip too; the position is not checked here.
        if (active) {
            tab = std::move(tab)
                      .child(tab_arrow("ws-tab-l", p, "◀", kind, handlers::move_workspace_tab_left, cx))
                      .child(tab_arrow("ws-tab-r", p, "▶", kind, handlers::move_workspace_tab_right, cx));
        }
        out.push_back(std::move(tab));
    }
    return out;
}

}  // namespace vantorel::planner
