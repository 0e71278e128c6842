#include "planner/todo_tab.hpp"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <string>
#include <tuple>

#include "listeners/listener_frame.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/scrolling_body.hpp"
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

Div header_button(const char* id, std::string label, Color hover_text, std::function<void(shell::RootView&)> act,
                  Context<shell::RootView>& cx) {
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
            cx, Redraw::Yes,
            [act = std::move(act)](shell::RootView& v, const ClickEvent&, Window&, RootContext&) { act(v); }))
        .child(text(std::move(label)));
}

using TodoChange = void (*)(shell::RootView&, std::size_t, const std::string&);

// A click listener that acts on the todo at `index` while it still has `text`.
std::function<void(const ClickEvent&, Window&)> on_todo(Context<shell::RootView>& cx, TodoChange change,
                                                         std::size_t index, const std::string& text) {
    return handlers::listener<ClickEvent>(
        cx, Redraw::Yes, [change, index, text](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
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
    if (hide_done) std::erase_if(order, [&](std::size_t i) { return todos[i].done; });
    return order;
}

bool is_overdue(const TodoItem& todo, Date today) {
    if (todo.done || !todo.due) return false;
    auto due = vantorel_core::parse_date(*todo.due);
    if (!due) return false;
    return std::tuple(due->year, due->month, due->day) < std::tuple(today.year, today.month, today.day);
}

Div render_todo_tab(shell::RootView& view, Context<shell::RootView>& cx) {
    std::vector<TodoItem> todos;
    {
        std::lock_guard lock(view.workspace->mutex);
        todos = view.workspace->store.todos;
    }
    const auto done = static_cast<std::size_t>(std::count_if(todos.begin(), todos.end(), [](const TodoItem& t) {
        return t.done;
    }));
    const Date today = handlers::today_local();

    Div buttons = div().flex().flex_none().items_center().gap(rems(0.25f));
    if (done > 0) {
        buttons = std::move(buttons).child(header_button(
            "todo-clear-done",
            vantorel_core::i18n_lookup_with(view.language, "todo.clear_done", std::to_string(done)),
            theme_color(slot::danger), handlers::clear_done_todos, cx));
    }
    buttons = std::move(buttons).child(
        header_button("todo-hide-done",
                      std::string(vantorel_core::i18n_lookup(
                          view.language, view.hide_done_todos ? "todo.show_done" : "todo.hide_done")),
                      theme_color(slot::text_secondary), handlers::toggle_hide_done_todos, cx));

    Div body = div()
                   .flex()
                   .flex_col()
                   .gap(rems(0.25f))
                   .p(rems(1))
                   .child(div()
                              .flex()
                              .items_center()
                              .justify_between()
                              .gap(rems(0.5f))
                              .child(truncate(div())
                                         .text_size(rems(0.75f))
                                         .text_color(theme_color(slot::text_faint))
                                         .child(text(vantorel_core::i18n_lookup_with2(
                                             view.language, "todo.progress", std::to_string(done),
                                             std::to_string(todos.size())))))
                              .child(std::move(buttons)));
    for (std::size_t index : todo_display_order(todos, view.hide_done_todos)) {
        body = std::move(body).child(todo_row(view, index, todos, today, cx));
    }
    return scrolling_body("todo-scroll", std::move(body));
}

Div todo_row(const shell::RootView& view, std::size_t index, const std::vector<TodoItem>& todos, Date today,
             Context<shell::RootView>& cx) {
    const TodoItem& todo = todos[index];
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
                    .on_click(on_todo(cx, handlers::toggle_todo_done, index, todo.text));
    if (todo.done) {
        check =
            std::move(check)
                .bg(theme_color(slot::accent))
                .child(
                    div().text_size(rems(0.75f)).text_color(theme_color(slot::accent_text)).child(text("✓")));
    } else {
        check = std::move(check).child(div());
    }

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
                             .on_click(on_todo(cx, handlers::cycle_todo_label, index, todo.text))
                             .child(handlers::status_chip_style(todo.label)))
                  .child(std::move(priority_marker(todo.priority))
                             .id({"todo-pri", index})
                             .cursor(Cursor::PointingHand)
                             .on_click(on_todo(cx, handlers::cycle_todo_priority, index, todo.text)))
                  .child(truncate(div().flex_1())
                             .text_size(rems(0.875f))
                             .text_color(theme_color(todo.done ? slot::text_faint : slot::text_secondary))
                             .when(todo.done, [](Div d) { return std::move(d).line_through(); })
                             .child(text(shown_item_title(view, todo.text))));
    if (todo.due) {
        row = std::move(row).child(div()
                                       .flex_none()
                                       .whitespace_nowrap()
                                       .text_size(rems(0.75f))
                                       .text_color(theme_color(is_overdue(todo, today) ? slot::danger : slot::text_faint))
                                       .child(text("📅 " + *todo.due)));
    }
    return std::move(row).child(div()
                                    .id({"todo-del", index})
                                    .flex_none()
                                    .padding_x(rems(0.25f))
                                    .text_size(rems(0.75f))
                                    .text_color(theme_color(slot::text_faint))
                                    .hover(StyleRefinement{.text_color = theme_color(slot::danger)})
                                    .on_click(on_todo(cx, handlers::delete_todo, index, todo.text))
                                    .child(text("✕")));
}

}  // namespace vantorel::planner
