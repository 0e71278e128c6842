/*
 * Draws the whole left sidebar: a header, a scrolling middle and a bottom bar. Each render first
 * brings the session lists up to date, at most once per interval for the stored ones, and only
 * then reads the view to build the open panes, the command-line section and the project tree. The
 * rows know their project, session or pane by position, and their listeners carry these positions,
 * with the label where needed, to the handlers that change the RootView. Each listener asks for a
 * redraw, which runs the same path again with the changed state.
 */
#include "sidebar/left_sidebar.hpp"

#include <algorithm>
#include <fmt/core.h>
#include <utility>

#include "engine/cli_session_files.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/cli_session_rows.hpp"
#include "state/session_registry.hpp"
#include "state/shortcut_labels.hpp"
#include "style/row_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

namespace {

// Built on each call and not kept as a constant, so the theme colour is looked up afresh at every
// render.
ui::StyleRefinement hover_wash() {
    return {.background = theme_color(slot::hover)};
}

// A menu or pane row: glyph and text in one centred line, with the rows' padding, corners and type size.
ui::Div row_box(ui::Div d) {
    // The element is taken over by value and returned, so callers can go on chaining; whatever
    // they set afterwards, such as a row's text colour, comes on top of this shared base.
    return std::move(d)
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.875f));
}

ui::Div header(const RootView& view, const RootContext& cx) {
    // The key hint is looked up through the view at each render, so it is not tied to a fixed key
    // in this code.
    const std::string hint =
        fmt::format("({})", shell::shortcut_label(view, vantorel_core::ShortcutAction::LeftPanel));
    return ui::div()
        .flex()
        .flex_row()
        .justify_end()
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .child(ui::div()
                   .id("collapse-left")
                   .flex()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.25f))
                   .padding_x(ui::rems(0.25f))
                   .rounded(ui::rems(0.375f))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .hover({.background = theme_color(slot::hover),
                           .text_color = theme_color(slot::text_secondary)})
                   .child(ui::text("◀"))
                   .child(ui::div().text_color(theme_color(slot::text_faint)).child(ui::text(hint)))
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                           handlers::toggle_left_panel(v);
                       })));
}

// Draws a title with the name of the split layout, then one row for each pane that the layout
// shows. PaneRows does the counting and the row building; this method only appends what it hands
// out.
ui::Div open_panes_section(const RootView& view, const RootContext& cx) {
    // The layout's pane count and the number of stored folders can differ, and the smaller one
    // wins: four panes with three stored folders list three rows. The iterator range below relies
    // on this bound to stay inside pane_roots.
    const std::size_t listed = std::min(view.split_layout.pane_count(), view.pane_roots.size());
    ui::Div section = ui::div()
                          .flex()
                          .flex_col()
                          .gap(ui::rems(0.25f))
                          .padding({ui::px(0), ui::px(0), ui::px(0), ui::rems(0.5f)})
                          .mb(ui::rems(0.25f))
                          .border_widths({.bottom = 1})
                          .border_color(theme_color(slot::divider))
                          .child(ui::div()
                                     .padding_x(ui::rems(0.5f))
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint))
                                     .child(ui::text(vantorel_core::i18n_lookup_with(
                                         view.language, "sidebar.open_panes",
                                         layout_label(view.split_layout, view.language)))));
    // The folders are copied into the row source, and it gets a weak handle to the root view, so
    // its listeners do not keep that view alive.
    PaneRows rows({view.pane_roots.begin(), view.pane_roots.begin() + static_cast<std::ptrdiff_t>(listed)},
                  view.active_pane, cx.weak_entity(), view.language);
    // Each call hands out the next row, and an empty optional ends the loop.
    while (std::optional<ui::Div> row = rows.render_pane_row())
        section = std::move(section).child(std::move(*row));
    return section;
}

// Makes both forms of bottom button: the one that grows takes the free width and shows a text
// label, the others keep the size of their icon. The action is a plain function pointer, so the
// lambdas passed in must not capture anything; whatever they need comes through the view and the
// context.
ui::Div bottom_button(const char* id, std::string label, bool grows, const RootContext& cx,
                      void (*action)(RootView&, RootContext&)) {
    return ui::div()
        .id(id)
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .when(grows,
              [](ui::Div d) {
                  // One line, cut with "…" where a long translation does not fit beside the two icons.
                  return ui::truncate(std::move(d))
                      .flex_grow(1)
                      .flex_basis(ui::px(0))
                      .text_size(ui::rems(0.875f))
                      .text_color(theme_color(slot::text_secondary))
                      .hover(hover_wash());
              })
        .when(!grows,
              [](ui::Div d) {
                  // This branch and the one above exclude each other, so exactly one of the two
                  // styles is applied.
                  return std::move(d)
                      .flex_none()
                      .text_color(theme_color(slot::muted_solid))
                      .hover({.background = theme_color(slot::hover),
                              .text_color = theme_color(slot::text_secondary)});
              })
        .child(ui::text(std::move(label)))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [action](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) { action(v, rcx); }));
}

// Does not shrink, so the scrolling part above it gives way when the window is low. Only the
// project button grows, which leaves the two icon buttons at the right edge.
ui::Div bottom_bar(const RootView& view, const RootContext& cx) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.25f))
        .flex_none()
        .p(ui::rems(0.5f))
        .border_widths({.top = 1})
        .border_color(theme_color(slot::divider))
        .child(bottom_button("open-project",
                             std::string(vantorel_core::i18n_lookup(view.language, "project.open")), true, cx,
                             [](RootView& v, RootContext& rcx) { handlers::open_project_folder(v, rcx); }))
        .child(bottom_button("open-pair", "📱", false, cx,
                             [](RootView& v, RootContext&) { handlers::open_pairing_dialog(v); }))
        .child(bottom_button("open-settings", "⚙", false, cx,
                             [](RootView& v, RootContext&) { handlers::open_settings_panel(v); }));
}

// The popup for one project, with at most two entries. It is placed absolutely, so it depends on
// render_project_item making its wrapper the positioned parent; otherwise the offsets below would
// count from some element further out.
ui::Div action_menu(const RootView& view, std::size_t ix, const vantorel_core::SidebarProject& project,
                    const RootContext& cx) {
    // Captures by reference, which is fine only because the helper is called within this method
    // and never stored. The project's position is part of each id, so the same entry in two
    // projects' menus has different ids.
    auto item = [&](const char* id, std::string_view glyph, std::string_view key) {
        std::string_view label = vantorel_core::i18n_lookup(view.language, key);
        // A label that starts with the entry's own icon shows it once, in the icon column.
        if (label.starts_with(glyph)) label = vantorel_core::trim(label.substr(glyph.size()));
        return row_box(ui::div().id({id, ix}))
            .text_color(theme_color(slot::text_secondary))
            .hover(hover_wash())
            .child(ui::div().text_color(theme_color(slot::text_faint)).child(ui::text(std::string(glyph))))
            .child(ui::text(std::string(label)));
    };
    ui::Div panel = menu_shadows(ui::div()
                                     .absolute()
                                     .top(ui::px(28))
                                     .left(ui::px(8))
                                     .min_w(ui::px(160))
                                     .flex()
                                     .flex_col()
                                     .p(ui::rems(0.25f))
                                     .bg(theme_color(slot::panel))
                                     .border(1, theme_color(slot::border))
                                     .rounded(ui::rems(0.375f)));
    // The reveal entry appears only when the view knows a folder for the project's name, as its
    // listener needs that path. The remove entry needs just the position and is always there.
    if (std::optional<std::string> folder = view.project_path_by_name(project.name)) {
        panel = std::move(panel).child(
            item("project-reveal", "📁", "folder.open")
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes,
                    [folder = std::move(*folder)](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                        handlers::reveal_project_folder(v, folder, rcx);
                    })));
    }
    panel = std::move(panel).child(item("project-unregister", "✕", "project.remove")
                                       .on_click(handlers::listener<ui::ClickEvent>(
                                           cx, Redraw::Yes,
                                           [ix](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                               // Names the project by its position in view.projects
                                               // at the time of this render, like the "✕" button of
                                               // the project's row.
                                               handlers::unregister_project(v, ix);
                                           })));
    return ui::deferred(std::move(panel), 0);
}

}  // namespace

// Picks a translation key for the layout and looks it up in the given language. The language is a
// parameter, so the method needs no view.
std::string_view layout_label(vantorel_core::SplitLayout layout, vantorel_core::Language language) {
    using vantorel_core::SplitLayout;
    // The starting key covers Single and also any value the switch does not list, so the lookup
    // always has a key.
    std::string_view key = "layout.single";
    switch (layout.value()) {
        case SplitLayout::Single:
            break;
        case SplitLayout::LeftRight:
            key = "layout.left_right";
            break;
        case SplitLayout::TopBottom:
            key = "layout.top_bottom";
            break;
        case SplitLayout::Quad:
            key = "layout.quad";
            break;
        case SplitLayout::LeftStackRight:
            key = "layout.left_stack_right";
            break;
        case SplitLayout::ThreeColumn:
            key = "layout.three_column";
            break;
    }
    return vantorel_core::i18n_lookup(language, key);
}

// Makes each project's session labels agree with the stored index: labels missing from the index
// go, stored ones are added, and then the project list is pruned. It is called on every render, so
// the time check comes first and keeps the disk work to one pass per interval.
void sync_sidebar_sessions(RootView& view, shell::Instant now) {
    // A time before the mark counts as zero elapsed and not as a negative span. The cast drops
    // fractions of a millisecond, so 999.9 ms count as 999.
    const auto elapsed = now < view.sidebar_mark
                             ? std::chrono::milliseconds(0)
                             : std::chrono::duration_cast<std::chrono::milliseconds>(now - view.sidebar_mark);
    if (elapsed < kSessionSyncInterval) return;
    // Set before the work starts, so the interval runs from the start of one pass to the start of
    // the next, however long the pass takes.
    view.sidebar_mark = now;
    // The index is read after the migration, so whatever the migration changes there is already
    // seen in this pass.
    vantorel_core::migrate_legacy_sessions();
    const std::vector<vantorel_core::SessionMeta> index = vantorel_core::load_session_index();
    for (vantorel_core::SidebarProject& project : view.projects) {
        // Project and label must both match, since two projects can have sessions with the same
        // label. If the index holds A for project p and B for project q, a label B listed under p
        // is removed.
        std::erase_if(project.sessions, [&](const std::string& label) {
            return std::none_of(index.begin(), index.end(), [&](const vantorel_core::SessionMeta& meta) {
                return meta.project == project.name && meta.label == label;
            });
        });
        // Uses the same loaded index as the removal above, so both steps judge by one state of the
        // store even if the files change meanwhile.
        vantorel_core::add_stored_session_labels(project.sessions, index, project.name);
    }
    // Runs after the loop, because it works on view.projects while the loop holds references into
    // that list, and because the session lists are only now up to date.
    view.prune_projects();
}

// Owns its folders, handle and language, so the rows it makes do not refer back to the caller's
// data. The vector's length alone decides how many rows there are.
PaneRows::PaneRows(std::vector<std::optional<std::string>> folders, std::size_t active_pane,
                   handlers::RootHandle root, vantorel_core::Language language)
    : folders_(std::move(folders)), active_pane_(active_pane), root_(std::move(root)), language_(language) {}

// Hands out one row per call and remembers its place in next_. Once the folders are used up it
// returns none, and goes on doing so.
std::optional<ui::Div> PaneRows::render_pane_row() {
    if (next_ >= folders_.size()) return std::nullopt;
    // Moves on before the row is built; the copy i is what the listener keeps, as next_ will have
    // changed by the time of a click.
    const std::size_t i = next_++;
    const bool active = i == active_pane_;
    const std::optional<std::string>& folder = folders_[i];
    // Shows only the last part of the folder's path; a pane without a folder still gets a row,
    // with the translated text for an empty pane.
    std::string label = folder ? fmt::format("📂 {}", vantorel_core::path_basename(*folder))
                               : std::string(vantorel_core::i18n_lookup(language_, "sidebar.empty_pane"));
    // The number shown counts from 1 while the id and the listener use the position from 0: the
    // row marked "3" selects pane 2.
    return row_box(ui::div().id({"pane-row", i}))
        .text_color(theme_color(active ? slot::text : slot::text_muted))
        .when(active, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
        .hover(hover_wash())
        .child(ui::div()
                   .w(ui::px(16))
                   .flex_none()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(std::to_string(i + 1))))
        .child(fill_ellipsis(ui::div()).child(ui::outside_text(std::move(label))))
        .on_click(handlers::listener<ui::ClickEvent>(
            root_, Redraw::Yes, [i](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                handlers::select_pane_row(v, i, rcx);
            }));
}

// Draws one session of one project. ix is the project's position and j the session's position
// within it; the label is what decides whether the row is current and what a click opens.
ui::Div render_session_row(std::size_t ix, std::size_t j, const std::string& label, const std::string& current_session,
                           bool active_project, bool waiting, vantorel_core::Language language, const RootContext& cx) {
    // The label alone is not enough: a session of the same name in another project must not light
    // up as well.
    const bool current = active_project && label == current_session;
    // Folds the two positions into the single number an element id takes: project 2, session 5
    // gives 2005. The numbers are distinct for j up to 999. The group name below keeps both
    // positions apart with a dash.
    const std::uint64_t number = static_cast<std::uint64_t>(ix) * 1000 + j;
    const std::string group = fmt::format("sess-{}-{}", ix, j);
    return ui::div()
        .id({"session", number})
        .group(group)
        .relative_position()
        .flex()
        .flex_row()
        .items_center()
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.875f))
        .text_color(theme_color(current ? slot::text : slot::text_muted))
        .when(current, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
        .hover(hover_wash())
        .child(fill_ellipsis(ui::div()).child(ui::outside_text(vantorel_core::shown_session_label(label, language))))
        // A turn of the session waits for the user's answer while no pane shows the request.
        .when(waiting,
              [number](ui::Div d) {
                  return std::move(d).child(ui::div()
                                                .id({"session-waiting", number})
                                                .flex_none()
                                                .text_size(ui::rems(0.75f))
                                                .text_color(theme_color(slot::accent))
                                                .child(ui::text("⏳")));
              })
        .child(shown_on_row_hover(row_button({"sess-archive", number}, "🗄"), group)
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes,
                       [ix, j, label](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                           // Without this the click would go on to the row's own listener and open
                           // the session that is being archived.
                           w.stop_propagation();
                           // Passes the label along with the two positions, so the handler has the
                           // session's name as well as its place at the time of this render.
                           handlers::archive_session(v, ix, j, label);
                       })))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes, [ix, label](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // Takes only the label and the project's position, since j can shift when the
                // session list is updated.
                handlers::open_session_in_active_pane(v, label, ix);
            }));
}

// Draws a project's header row and, below it in the same column, its sessions when expanded and
// its menu when open. A left click on the header folds or unfolds the project, a right click
// toggles the menu; both only change the view, and the next render draws the result.
ui::Div render_project_item(const RootView& view, std::size_t ix, const vantorel_core::SidebarProject& project,
                            const std::string& current_session, const std::optional<std::string>& current_project,
                            const RootContext& cx) {
    // A single value in the view says whose menu is open, so no two projects can show one at the
    // same time.
    const bool menu_open = view.project_menu == ix;
    // Without a current project no project is active, and then none of the session rows can be the
    // current one.
    const bool active_project = current_project && *current_project == project.name;
    const std::string group = fmt::format("proj-{}", ix);

    ui::Div row = ui::div()
                      .id({"project", ix})
                      .group(group)
                      .flex()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .padding_x(ui::rems(0.5f))
                      .padding_y(ui::rems(0.25f))
                      .rounded(ui::rems(0.375f))
                      .hover(hover_wash())
                      .child(ui::div()
                                 .text_size(ui::rems(0.75f))
                                 .text_color(theme_color(slot::text_faint))
                                 .child(ui::text(project.expanded ? "▾" : "▸")))
                      .child(fill_ellipsis(ui::div())
                                 .text_size(ui::rems(0.875f))
                                 .font_weight(ui::FontWeight::Medium)
                                 .text_color(theme_color(slot::text_secondary))
                                 .child(ui::outside_text(vantorel_core::shown_project_name(project.name))))
                      .child(shown_on_row_hover(row_button({"project-remove", ix}, "✕"), group)
                                 .on_click(handlers::listener<ui::ClickEvent>(
                                     cx, Redraw::Yes,
                                     [ix](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                                         // The header row folds or unfolds on a click, and this
                                         // keeps a click on "✕" from doing that too, at a position
                                         // that may by then belong to another project.
                                         w.stop_propagation();
                                         handlers::unregister_project(v, ix);
                                     })))
                      .on_click(handlers::listener<ui::ClickEvent>(
                          cx, Redraw::Yes,
                          [ix](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                              handlers::toggle_project_expanded(v, ix);
                          }))
                      .on_mouse_down(ui::MouseButton::Right,
                                     handlers::listener<ui::MouseDownEvent>(
                                         cx, Redraw::Yes,
                                         [ix](RootView& v, const ui::MouseDownEvent&, ui::Window&,
                                              RootContext&) { handlers::toggle_project_menu(v, ix); }));

    // The wrapper is the positioned parent for the menu's absolute offsets, and holds the sessions
    // too, so the menu lies over them instead of moving them.
    ui::Div item = ui::div().flex().flex_col().gap(ui::rems(0.25f)).relative_position().child(std::move(row));
    if (project.expanded) {
        // Looked up once for the project and not per session, and only when the rows that could
        // show it are drawn.
        std::optional<shell::WaitingRequest> waiting = shell::request_waiting_elsewhere(view);
        // A request that names an agent is dropped here, so it cannot put the "⏳" on a row whose
        // project and session happen to match it.
        if (waiting && !waiting->agent.empty()) waiting.reset();
        ui::Div sessions = ui::div().flex().flex_col().padding({ui::rems(1), ui::px(0), ui::px(0), ui::px(0)});
        // A row is marked as waiting only when both the project's name and the session's label
        // match the request, for the same reason as with the current session: labels may repeat
        // between projects.
        for (std::size_t j = 0; j < project.sessions.size(); ++j)
            sessions = std::move(sessions).child(
                render_session_row(ix, j, project.sessions[j], current_session, active_project,
                                   waiting && waiting->project == project.name && waiting->session == project.sessions[j],
                                   view.language, cx));
        item = std::move(item).child(std::move(sessions));
    }
    if (menu_open) item = std::move(item).child(action_menu(view, ix, project, cx));
    return item;
}

// Takes the view as mutable because the first two calls update it. They have to come before
// anything is built: they can change the lists whose positions go into ids and listeners, and the
// rows should show the updated state in this same render.
ui::Div render_sidebar(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    sync_sidebar_sessions(view, window.app().clock().now());
    engine::refresh_stale_cli_session_list(view);
    const std::string current_session = view.session_label;
    // Derived from the active pane's folder through project_key, which gives the form that project
    // names are compared with. It stays empty when the pane has no folder.
    std::optional<std::string> current_project;
    if (std::optional<std::string> folder = view.active_pane_root())
        current_project = vantorel_core::project_key(*folder);

    // A basis and a least height of zero let this part become smaller than its content, so that it
    // scrolls inside itself instead of pushing the bottom bar out of the window.
    ui::Div scroll = ui::div()
                         .id("sidebar-scroll")
                         .flex_grow(1)
                         .flex_shrink(1)
                         .flex_basis(ui::px(0))
                         .min_h(ui::px(0))
                         .overflow_y_scroll()
                         .flex()
                         .flex_col()
                         .gap(ui::rems(0.25f))
                         .p(ui::rems(0.5f));
    // With a single pane there is nothing to choose between, so the list of open panes is left
    // out.
    if (view.split_layout.pane_count() >= 2) scroll = std::move(scroll).child(open_panes_section(view, cx));
    // Gives none while the active pane runs the built-in agent, and the projects then follow
    // directly.
    if (std::optional<ui::Div> cli = render_cli_section(view, cx)) scroll = std::move(scroll).child(std::move(*cli));
    // Counts by position because the position itself is handed on to the row's id and to its
    // listeners.
    for (std::size_t i = 0; i < view.projects.size(); ++i)
        scroll = std::move(scroll).child(
            render_project_item(view, i, view.projects[i], current_session, current_project, cx));

    // The header and the bottom bar stand outside the scrolling element, so they stay in view
    // however long the lists are.
    return ui::div()
        .id("sidebar")
        .flex()
        .flex_col()
        // Narrower, down to its least width, where the window leaves the panes' column too little room.
        .flex_shrink(1)
        .w(ui::px(kSidebarWidthPx))
        .min_w(ui::px(kSidebarMinWidthPx))
        .h_full()
        .bg(theme_color(slot::bg))
        .border_widths({.right = 1})
        .border_color(theme_color(slot::divider))
        .child(header(view, cx))
        .child(std::move(scroll))
        .child(bottom_bar(view, cx));
}

}  // namespace vantorel::sidebar
