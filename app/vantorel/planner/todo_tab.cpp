#include "planner/todo_tab.hpp"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <string>
#include <tuple>

#include "listeners/listener_frame.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/shown_planner_store.hpp"
#include "platform/ui/list.hpp"
#include "state/window_text.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/today_local.hpp"
#include "style/status_chip_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

using namespace platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using vantorel_core::Date;
using vantorel_core::TodoItem;

namespace {

// 0 (no priority) sorts after P1 to P3.
int priority_rank(std::uint8_t priority) { return priority == 0 ? 9 : priority; }

// `act` needs nothing but the view, so the clear and hide handlers can be passed directly; the
// listener wraps it to fit the click signature and owns it from then on.
Div header_button(const char* id, std::string label, Color hover_text, std::function<void(shell::RootView&)> act,
                  const handlers::RootHandle& root) {
    return div()
        .id(id)
        .flex_none()
        .whitespace_nowrap()
        .padding_y(rems(0.25f))
        .padding_x(rems(0.5f))
        .rounded(rems(0.375f))
        .text_size(rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .hover(StyleRefinement{.background = theme_color(slot::hover), .text_color = hover_text})
        .on_click(handlers::listener<ClickEvent>(
            root, Redraw::Yes,
            [act = std::move(act)](shell::RootView& v, const ClickEvent&, Window&, RootContext&) { act(v); }))
        .child(text(std::move(label)));
}

using TodoChange = void (*)(shell::RootView&, std::size_t, const std::string&);

// A click listener that acts on the todo at `index` while it still has `text`.
std::function<void(const ClickEvent&, Window&)> on_todo(const handlers::RootHandle& root, TodoChange change,
                                                         std::size_t index, const std::string& text) {
    return handlers::listener<ClickEvent>(
        root, Redraw::Yes, [change, index, text](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
            change(v, index, text);
        });
}

Div priority_marker(std::uint8_t priority) {
    std::string label = "·";
    Color color = theme_color(slot::text_faint);
    switch (priority) {
        case 1:
            label = "P1", color = theme_color(slot::danger);
            break;
        case 2: label = "P2", color = rgb(0xF5A623); break;
        case 3: label = "P3", color = rgb(0x3E63DD); break;
        default: break;
    }
    return div().w(px(20)).flex_none().text_size(rems(0.75f)).font_weight(FontWeight::Semibold).text_color(color)
        .child(text(std::move(label)));
}

}  // namespace

std::vector<std::size_t> todo_display_order(const std::vector<TodoItem>& todos, bool hide_done) {
    std::vector<std::size_t> order(todos.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(todos[a].done, priority_rank(todos[a].priority)) <
               std::tuple(todos[b].done, priority_rank(todos[b].priority));
    });
    // Erasing keeps the remaining order and the index values, so the example above becomes 2, 1.
    if (hide_done) std::erase_if(order, [&](std::size_t i) { return todos[i].done; });
    return order;
}

bool is_overdue(const TodoItem& todo, Date today) {
    if (todo.done || !todo.due) return false;
    auto due = vantorel_core::parse_date(*todo.due);
    // Text that is not a readable date can't be compared, so it never counts as overdue.
    if (!due) return false;
    return std::tuple(due->year, due->month, due->day) < std::tuple(today.year, today.month, today.day);
}

Div render_todo_tab(shell::RootView& view, Context<shell::RootView>& cx) {
    const std::shared_ptr<const vantorel_core::WorkspaceStore> store = shown_planner_store(view);
    const std::vector<TodoItem>& todos = store->todos;
    // The order is sorted again only when the store or the hidden flag changed.
    shell::PlannerLists& lists = view.planner_lists;
    if (lists.todo_order_of != store || lists.todo_order_hides_done != view.hide_done_todos) {
        // A fresh vector is made and the old one is not edited, because a row builder from an
        // earlier frame may still share it.
        lists.todo_order = std::make_shared<const std::vector<std::size_t>>(todo_display_order(todos, view.hide_done_todos));
        // The store and the flag are recorded with the order they produced; without them the next
        // frame would sort again or miss a change.
        lists.todo_order_of = store;
        lists.todo_order_hides_done = view.hide_done_todos;
    }
    const auto done = static_cast<std::size_t>(std::count_if(todos.begin(), todos.end(), [](const TodoItem& t) {
        return t.done;
    }));
    // Read once for the render, so all rows built from it judge their due dates against the same
    // day.
    const Date today = handlers::today_local();
    const handlers::RootHandle root = cx.weak_entity();

    // The header is the list's first row; only the rows in view are built, each a quarter rem apart.
    struct HeaderTexts {
        std::string progress;
        std::optional<std::string> clear_done;
        std::string hide_done;
    };
    HeaderTexts texts{vantorel_core::i18n_lookup_with2(view.language, "todo.progress", std::to_string(done),
                                                       std::to_string(todos.size())),
                      std::nullopt,
                      std::string(vantorel_core::i18n_lookup(view.language, view.hide_done_todos ? "todo.show_done"
                                                                                                 : "todo.hide_done"))};
    if (done > 0) texts.clear_done = vantorel_core::i18n_lookup_with(view.language, "todo.clear_done", std::to_string(done));
    // Called each time the list builds row 0, so it makes a new element from its captured texts
    // and leaves them in place for the next call.
    auto header = [texts = std::move(texts), root] {
        Div buttons = div().flex().flex_none().items_center().gap(rems(0.25f));
        if (texts.clear_done)
            buttons = std::move(buttons).child(header_button("todo-clear-done", *texts.clear_done,
                                                             theme_color(slot::danger), handlers::clear_done_todos, root));
        buttons = std::move(buttons).child(header_button("todo-hide-done", texts.hide_done,
                                                         theme_color(slot::text_secondary),
                                                         handlers::toggle_hide_done_todos, root));
        return div()
            .flex()
            .items_center()
            .justify_between()
            .gap(rems(0.5f))
            .child(truncate(div()).text_size(rems(0.75f)).text_color(theme_color(slot::text_faint)).child(text(texts.progress)))
            .child(std::move(buttons));
    };
    lists.todos.resize(lists.todo_order->size() + 1);
    return div()
        .id("todo-scroll")
        .flex()
        .flex_col()
        .flex_1()
        .min_h(px(0))
        // The rows keep the room's side margins inside them, so the list's thumb runs in the right one.
        .child(list(lists.todos.state,
                    [store, order = lists.todo_order, header = std::move(header), today, root,
                     untitled = shell::window_text(view, "planner.untitled")](std::size_t row) -> Div {
                        // The header takes row 0 and has to be dealt with first, as `row - 1`
                        // below would wrap round for it. It also adds the top margin that the
                        // other rows do without.
                        if (row == 0)
                            return div().flex_none().w_full().flex().flex_col().padding({.left = rems(1), .right = rems(1), .top = rems(1), .bottom = rems(0.25f)}).child(header());
                        return div()
                            .flex_none().w_full().flex().flex_col()
                            .padding({.left = rems(1), .right = rems(1), .bottom = rems(0.25f)})
                            .child(todo_row(untitled, (*order)[row - 1], store->todos, today, root));
                    })
                   .flex_1()
                   .min_h(px(0))
                   .overflow_y_scroll());
}

Div todo_row(std::string_view untitled, std::size_t index, const std::vector<TodoItem>& todos, Date today,
             const handlers::RootHandle& root) {
    const TodoItem& todo = todos[index];
    // The listener is attached before the look is chosen, so the same click handler serves both a
    // ticked and an empty box.
    Div check = div()
                    .id({"todo-check", index})
                    .flex_none()
                    .size(px(16))
                    .flex()
                    .items_center()
                    .justify_center()
                    .rounded(rems(0.375f))
                    .border(1, theme_color(slot::border))
                    .cursor(Cursor::PointingHand)
                    .hover(StyleRefinement{.border_color = theme_color(slot::accent)})
                    .on_click(on_todo(root, handlers::toggle_todo_done, index, todo.text));
    if (todo.done) {
        check =
            std::move(check)
                .bg(theme_color(slot::accent))
                .child(
                    div().text_size(rems(0.75f)).text_color(theme_color(slot::accent_text)).child(text("✓")));
    } else {
        check = std::move(check).child(div());
    }

    // The whole row only reacts to hovering; clicks belong to the check box, label, priority and
    // delete button, each with its own id and handler.
    Div row = div()
                  .id({"todo-row", index})
                  .flex()
                  .items_center()
                  .gap(rems(0.5f))
                  .padding_x(rems(0.5f))
                  .padding_y(rems(0.25f))
                  .rounded(rems(0.375f))
                  .hover(StyleRefinement{.background = theme_color(slot::hover)})
                  .child(std::move(check))
                  .child(div()
                             .id({"todo-label", index})
                             .flex_none()
                             .flex()
                             .items_center()
                             .cursor(Cursor::PointingHand)
                             .on_click(on_todo(root, handlers::cycle_todo_label, index, todo.text))
                             .child(handlers::status_chip_style(todo.label)))
                  .child(std::move(priority_marker(todo.priority))
                             .id({"todo-pri", index})
                             .cursor(Cursor::PointingHand)
                             .on_click(on_todo(root, handlers::cycle_todo_priority, index, todo.text)))
                  .child(truncate(div().flex_1())
                             .text_size(rems(0.875f))
                             .text_color(theme_color(todo.done ? slot::text_faint : slot::text_secondary))
                             .when(todo.done, [](Div d) { return std::move(d).line_through(); })
                             .child(text(shown_item_title(untitled, todo.text))));
    // Without a due date the element is left out entirely. The overdue test governs only the
    // colour, so a date that can't be read still appears, in the faint one.
    if (todo.due) {
        // A due date stored in another form shows as stored, cut to a date's width.
        row = std::move(row).child(truncate(div())
                                       .id({"todo-due", index})
                                       .flex_none()
                                       .max_w(rems(8))
                                       .whitespace_nowrap()
                                       .text_size(rems(0.75f))
                                       .text_color(theme_color(is_overdue(todo, today) ? slot::danger : slot::text_faint))
                                       .child(text("📅 " + shown_item_title(untitled, *todo.due))));
    }
    return std::move(row).child(div()
                                    .id({"todo-del", index})
                                    .flex_none()
                                    .padding_x(rems(0.25f))
                                    .text_size(rems(0.75f))
                                    .text_color(theme_color(slot::text_faint))
                                    .hover(StyleRefinement{.text_color = theme_color(slot::danger)})
                                    .on_click(on_todo(root, handlers::delete_todo, index, todo.text))
                                    .child(text("✕")));
}

}  // namespace vantorel::planner
