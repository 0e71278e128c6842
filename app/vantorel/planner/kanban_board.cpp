/*
 * Builds the kanban tab as a tree of elements, from the board down to columns and cards. One
 * snapshot of the store feeds the whole render: the board sizes a list for each column from it,
 * and each column passes the same snapshot to a row builder that makes card elements when the list
 * asks for them. Clicks and drops do not touch the snapshot; their listeners carry a column, an
 * index and mostly a card id to handlers that work on the live view. Sizes and rows must come from
 * the same snapshot, or a row index could point past the cards.
 */
#include "planner/kanban_board.hpp"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/shown_planner_store.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/status_chip_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/make_kanban_drag_preview.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

using namespace platform::ui;
using frame::theme_color;
using handlers::KanbanDragPayload;
using handlers::Redraw;
using handlers::RootContext;
using vantorel_core::KanbanCard;
using vantorel_core::KanbanColumn;

namespace {

using CardChange = void (*)(shell::RootView&, std::size_t, std::size_t, std::uint64_t);

// A click listener that acts on the card at (column, index) while it is still the card with `card_id`.
std::function<void(const ClickEvent&, Window&)> on_card(const handlers::RootHandle& root, CardChange change,
                                                         std::size_t column, std::size_t index,
                                                         std::uint64_t card_id) {
    // Everything is captured by value because the click arrives after the render has returned. The
    // id goes along with the position since the snapshot may be older than the store by then, and
    // a position alone could name another card.
    return handlers::listener<ClickEvent>(
        root, Redraw::Yes, [=](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
            change(v, column, index, card_id);
        });
}

// The id pairs a fixed name with the card's number, so the same kind of button on two cards gets
// two different ids. The glyph is faint until the pointer is over it, then takes `hover_text`.
Div card_button(const char* id, std::uint64_t number, const char* glyph, Color hover_text,
                std::function<void(const ClickEvent&, Window&)> on_click) {
    return div()
        .id({id, number})
        .flex_none()
        .padding_x(rems(0.25f))
        .text_size(rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .hover(StyleRefinement{.text_color = hover_text})
        .on_click(std::move(on_click))
        .child(text(glyph));
}

// A new board's columns are stored under their Korean default titles, which the store and the agents' tools
// rely on; the window shows those three in its own language and every other title as it was written.
std::string shown_column_title(const shell::RootView& view, const std::string& title) {
    // The whole title has to match: "완료" is shown through the key "kanban.column.done", while "완료
    // 2" falls through the loop and stays as stored. The comparison is by text, so a column
    // renamed to one of these three is shown translated too.
    static constexpr std::pair<std::string_view, std::string_view> kStoredDefaults[] = {
        {"할 일", "kanban.column.todo"}, {"진행 중", "kanban.column.doing"}, {"완료", "kanban.column.done"}};
    for (const auto& [stored, key] : kStoredDefaults)
        if (title == stored)
            return shell::window_text(view, key);
    return title;
}

}  // namespace

// Expects to run once for each frame, before the lists draw, because it brings their row counts in
// line with the cards.
Div render_kanban_board(shell::RootView& view, Context<shell::RootView>& cx) {
    // Held as a shared pointer, so `columns` below stays valid through the render and the row
    // builders can keep the snapshot after it.
    const std::shared_ptr<const vantorel_core::WorkspaceStore> store = shown_planner_store(view);
    const std::vector<KanbanColumn>& columns = store->kanban.columns;
    std::vector<shell::PlannerList>& lists = view.planner_lists.kanban_columns;
    // One list per column has to exist before the loop reads `lists[c]`. The lists live in the
    // view and not in this call, so their state carries over from frame to frame.
    lists.resize(columns.size());
    // Looked up once here because the row builders have no view to ask for the window's language.
    const CardText card_text{shell::window_text(view, "planner.untitled")};
    // The columns share the board's width and take its whole height, each scrolling its own cards.
    Div board = div().flex().gap(rems(0.5f)).p(rems(1)).w_full().flex_1().min_h(px(0));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The row count is taken from the snapshot that the row builder will index, so with 4
        // cards the builder is asked for rows 0 to 3.
        lists[c].resize(columns[c].cards.size());
        // `child` consumes the element it is called on, so the result has to be assigned back to
        // `board` at each step.
        board = std::move(board).child(kanban_column(c, store, shown_column_title(view, columns[c].title),
                                                     lists[c].state, card_text, cx.weak_entity()));
    }
    return board;
}

// `column` must be a valid index into the store's columns, and `cards` must already have been
// resized to that column's card count.
Div kanban_column(std::size_t column, std::shared_ptr<const vantorel_core::WorkspaceStore> store,
                  const std::string& title, const ListState& cards, const CardText& card_text,
                  const handlers::RootHandle& root) {
    // Read before the element chain, which moves `store` into the row builder and leaves the
    // parameter empty.
    const std::size_t count = store->kanban.columns[column].cards.size();
    // The title stays above the cards, which scroll under it; only the cards in view are built.
    return div()
        .id({"kb-col", column})
        .flex()
        .flex_col()
        .flex_1()
        .min_w(px(0))
        .min_h(px(0))
        .gap(rems(0.25f))
        // No margin on the right: the cards keep it inside them, so the list's thumb runs in it.
        .padding({.left = rems(0.5f), .top = rems(0.5f), .bottom = rems(0.5f)})
        .rounded(rems(0.5f))
        .bg(theme_color(slot::surface))
        .on_drop<KanbanDragPayload>(handlers::drop_listener<KanbanDragPayload>(
            root, Redraw::Yes,
            [column](shell::RootView& v, const KanbanDragPayload& dragged, Window&, RootContext&) {
                // A drop on the column needs no card id, as no card in it is the target. `dragged`
                // brings the source column, index and id recorded when the card was drawn.
                handlers::drop_card_on_column(v, column, dragged);
            }))
        .child(truncate(div())
                   .id({"kb-col-title", column})
                   .flex_none()
                   .padding({.right = rems(0.5f), .bottom = rems(0.25f)})
                   .text_size(rems(0.75f))
                   .font_weight(FontWeight::Semibold)
                   .text_color(theme_color(slot::text_muted))
                   .child(text(title + " (" + std::to_string(count) + ")")))
        .child(list(cards,
                    [store = std::move(store), column, card_text, root](std::size_t index) {
                        // Runs when the list builds a row, possibly after the render, so it reads
                        // through its own captured pointer. The number of columns is passed on for
                        // the card to decide about its right arrow.
                        const auto& columns = store->kanban.columns;
                        // Each card keeps a quarter rem under it, the gap the column's cards leave between them.
                        return div()
                            .flex_none().w_full().flex().flex_col()
                            .padding({.right = rems(0.5f), .bottom = rems(0.25f)})
                            .child(kanban_card(column, index, columns[column].cards[index], columns.size(),
                                               card_text, root));
                    })
                   .id({"kb-cards", column})
                   .flex_1()
                   .min_h(px(0))
                   .overflow_y_scroll());
}

Div kanban_card(std::size_t column, std::size_t index, const KanbanCard& card, std::size_t column_count,
                const CardText& card_text, const handlers::RootHandle& root) {
    // The column sits in the upper 32 bits and the index in the lower ones, so card 5 of column 2
    // gets 8589934597. Two cards of one board therefore never share a number as long as the index
    // stays below 2^32.
    const std::uint64_t number = kanban_card_number(column, index);
    // Copied out of `card`, since the listeners below outlive the reference.
    const std::uint64_t id = card.id;
    // The bounded title serves both the drag preview and the label, so a huge stored title burdens
    // neither of them.
    const std::string title = shown_item_title(card_text.untitled, card.title);
    Div out =
        div()
            .id({"kb-card", number})
            .flex()
            .items_center()
            .gap(rems(0.25f))
            .padding_x(rems(0.5f))
            .padding_y(rems(0.25f))
            .rounded(rems(0.375f))
            .bg(theme_color(slot::selected))
            .border_widths({.left = 2})
            .border_color(handlers::status_label_color(card.label).value_or(theme_color(slot::selected)))
            .on_drag<KanbanDragPayload>(KanbanDragPayload{column, index, id},
                                        handlers::make_kanban_drag_preview(title))
            .on_drop<KanbanDragPayload>(handlers::drop_listener<KanbanDragPayload>(
                root, Redraw::Yes,
                [column, index, id](shell::RootView& v, const KanbanDragPayload& dragged, Window&,
                                    RootContext&) {
                    // `index` and `id` describe the card under the pointer, whereas `dragged`
                    // describes the one being moved. Both carry an id because either position may
                    // have shifted since this frame was drawn.
                    handlers::drop_card_on_card(v, column, index, id, dragged);
                }))
            .flex_none()
            .child(div()
                       .id({"kb-label", number})
                       .flex_none()
                       .flex()
                       .items_center()
                       .justify_center()
                       .cursor(Cursor::PointingHand)
                       .on_click(on_card(root, handlers::cycle_card_label, column, index, id))
                       .child(handlers::status_chip_style(card.label)))
            .child(truncate(div().flex_1())
                       .id({"kb-title", number})
                       .text_size(rems(0.75f))
                       .text_color(theme_color(slot::text_secondary))
                       .child(text(title)));
    // The first column has nothing to its left, so its cards get no left arrow.
    if (column > 0) {
        out = std::move(out).child(card_button("kb-l", number, "◀", theme_color(slot::text_secondary),
                                               on_card(root, handlers::shift_card_left, column, index, id)));
    }
    // The last column gets no right arrow: with 3 columns, column 2 gives 3 < 3, which is false.
    // Adding to `column` instead of subtracting from the unsigned count keeps a count of 0 from
    // wrapping round.
    if (column + 1 < column_count) {
        out = std::move(out).child(card_button("kb-r", number, "▶", theme_color(slot::text_secondary),
                                               on_card(root, handlers::shift_card_right, column, index, id)));
    }
    // The delete button is added last, so it stays at the right end whether a card has one arrow,
    // two or none.
    return std::move(out).child(card_button("kb-del", number, "✕", theme_color(slot::danger),
                                            on_card(root, handlers::delete_kanban_card, column, index, id)));
}

}  // namespace vantorel::planner
