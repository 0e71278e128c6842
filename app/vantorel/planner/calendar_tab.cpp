#include "planner/calendar_tab.hpp"

#include <algorithm>
#include <mutex>
#include <string>

#include "listeners/listener_frame.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/scrolling_body.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/today_local.hpp"
#include "state/window_text.hpp"
#include "style/status_chip_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

using namespace platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using vantorel_core::CalendarEvent;
using vantorel_core::Date;
using vantorel_core::TodoItem;

namespace {

constexpr std::array<std::string_view, 7> kWeekdayKeys = {
    "calendar.weekday.0", "calendar.weekday.1", "calendar.weekday.2", "calendar.weekday.3",
    "calendar.weekday.4", "calendar.weekday.5", "calendar.weekday.6",
};

std::size_t events_on(const std::vector<CalendarEvent>& events, Date day) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const CalendarEvent& e) {
        return vantorel_core::parse_date(e.date) == std::optional<Date>(day);
    }));
}

handlers::EventIdentity identity_of(const CalendarEvent& event) { return {event.date, event.time, event.title}; }

Div summary_section(const shell::RootView& view, Context<shell::RootView>& cx) {
    Div section =
        div()
            .flex()
            .flex_col()
            .gap(rems(0.5f))
            .child(div()
                       .id("day-summary-btn")
                       .self_align(platform::layout::AlignSelf::Start)
                       .padding_y(rems(0.25f))
                       .padding_x(rems(0.5f))
                       .rounded(rems(0.375f))
                       .text_size(rems(0.75f))
                       .text_color(theme_color(slot::text_secondary))
                       .bg(theme_color(slot::selected))
                       .cursor(Cursor::PointingHand)
                       .hover(StyleRefinement{.background = theme_color(slot::hover)})
                       .on_click(handlers::listener<ClickEvent>(
                           cx, Redraw::Yes,
                           [](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                               handlers::refresh_day_summary(v);
                           }))
                       .child(text(shell::window_text(view, "summary.today"))));
    if (view.day_summary) {
        section = std::move(section).child(div()
                                               .id("day-summary")
                                               .p(rems(0.5f))
                                               .rounded(rems(0.375f))
                                               .bg(theme_color(slot::selected))
                                               .text_size(rems(0.75f))
                                               .text_color(theme_color(slot::text_muted))
                                               .child(text(*view.day_summary)));
    }
    return section;
}

}  // namespace

std::array<std::string_view, 7> weekday_names(vantorel_core::Language language) {
    std::array<std::string_view, 7> names;
    for (std::size_t d = 0; d < names.size(); ++d)
        names[d] = vantorel_core::i18n_lookup(language, kWeekdayKeys[d]);
    return names;
}

std::vector<std::pair<std::size_t, CalendarEvent>> this_month_events(const std::vector<CalendarEvent>& events,
                                                                     Date today) {
    std::vector<std::pair<std::size_t, CalendarEvent>> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto date = vantorel_core::parse_date(events[i].date);
        if (date && date->year == today.year && date->month == today.month) out.emplace_back(i, events[i]);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.second.date != b.second.date) return a.second.date < b.second.date;
        return a.second.time.value_or("") < b.second.time.value_or("");
    });
    return out;
}

Div render_calendar_tab(shell::RootView& view, Context<shell::RootView>& cx) {
    std::vector<TodoItem> todos;
    std::vector<CalendarEvent> events;
    {
        std::lock_guard lock(view.workspace->mutex);
        todos = view.workspace->store.todos;
        events = view.workspace->store.events;
    }
    const Date today = handlers::today_local();
    const std::vector<std::uint32_t> cells = vantorel_core::month_grid(today.year, today.month);

    const auto names = weekday_names(view.language);
    Div weekdays = div().flex();
    for (std::size_t d = 0; d < names.size(); ++d) weekdays = std::move(weekdays).child(weekday_header_cell(names[d], d == 0));

    Div month = div()
                    .flex()
                    .flex_col()
                    .gap(rems(0.5f))
                    .child(div()
                               .text_size(rems(0.875f))
                               .font_weight(FontWeight::Semibold)
                               .text_color(theme_color(slot::text))
                               .child(text(vantorel_core::format_calendar_label(view.language, today.year,
                                                                                today.month))))
                    .child(std::move(weekdays));
    for (std::size_t w = 0; w + 7 <= cells.size(); w += 7) {
        month = std::move(month).child(calendar_grid(cells.data() + w, today, todos, events, cx));
    }

    Div body = div().flex().flex_col().gap(rems(0.75f)).p(rems(1)).child(std::move(month)).child(summary_section(view, cx));
    const auto listed = this_month_events(events, today);
    if (!listed.empty()) {
        Div list = div()
                       .flex()
                       .flex_col()
                       .gap(rems(0.25f))
                       .child(div()
                                  .text_size(rems(0.75f))
                                  .text_color(theme_color(slot::text_faint))
                                  .child(text(shell::window_text(view, "calendar.this_month"))));
        for (const auto& [index, event] : listed) list = std::move(list).child(calendar_event_row(view, index, event, cx));
        body = std::move(body).child(std::move(list));
    }
    return scrolling_body("cal-scroll", std::move(body));
}

Div weekday_header_cell(std::string_view name, bool sunday) {
    return div().flex_1().text_size(rems(0.75f)).text_color(theme_color(sunday ? slot::danger : slot::text_faint)).child(text(std::string(name)));
}

Div calendar_grid(const std::uint32_t* week, Date today, const std::vector<TodoItem>& todos,
                  const std::vector<CalendarEvent>& events, Context<shell::RootView>& cx) {
    Div row = div().flex();
    for (std::size_t d = 0; d < 7; ++d) row = std::move(row).child(calendar_day_cell(week[d], today, todos, events, cx));
    return row;
}

namespace {

// The outer size every cell of a week shares, so blank cells line up with the day cells beside and below them.
Div cell_box() { return div().block().flex_1().h(px(44)).p(rems(0.25f)).m(px(1)).border(1, Color{}); }

}  // namespace

Div calendar_day_cell(std::uint32_t day, Date today, const std::vector<TodoItem>& todos,
                      const std::vector<CalendarEvent>& events, Context<shell::RootView>& cx) {
    if (day == 0) return cell_box();  // drawn empty: no colour, no listener
    const Date date{today.year, today.month, day};
    const std::size_t event_count = events_on(events, date);
    const std::size_t todo_count = vantorel_core::todos_due_on(todos, date.year, date.month, date.day).size();
    const bool is_today = day == today.day;

    Div cell = cell_box()
                   .id({"cal-day", day})
                   .rounded(rems(0.375f))
                   .border(1, theme_color(is_today ? slot::accent : slot::divider))
                   .cursor(Cursor::PointingHand)
                   .when(is_today, [](Div d) { return std::move(d).bg(theme_color(slot::selected)); })
                   .hover(StyleRefinement{.background = theme_color(slot::hover),
                                          .border_color = theme_color(slot::accent)})
                   .on_click(handlers::listener<ClickEvent>(
                       cx, Redraw::Yes,
                       [date](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::prefill_event_date(v, date.year, date.month, date.day);
                       }))
                   .child(div()
                              .text_size(rems(0.75f))
                              .text_color(theme_color(is_today ? slot::text : slot::text_muted))
                              .child(text(std::to_string(day))));
    if (event_count > 0) {
        cell = std::move(cell).child(div()
                                         .text_size(rems(0.75f))
                                         .text_color(theme_color(slot::accent))
                                         .child(text("◆ " + std::to_string(event_count))));
    }
    if (todo_count > 0) {
        cell = std::move(cell).child(div()
                                         .text_size(rems(0.75f))
                                         .text_color(theme_color(slot::text_muted))
                                         .child(text("● " + std::to_string(todo_count))));
    }
    return cell;
}

Div calendar_event_row(const shell::RootView& view, std::size_t index, const CalendarEvent& event,
                       Context<shell::RootView>& cx) {
    const handlers::EventIdentity identity = identity_of(event);
    return div()
        .id({"ev-row", index})
        .flex()
        .items_center()
        .gap(rems(0.5f))
        .padding_x(rems(0.5f))
        .padding_y(rems(0.25f))
        .rounded(rems(0.375f))
        .hover(StyleRefinement{.background = theme_color(slot::hover)})
        .child(div()
                   .id({"ev-label", index})
                   .flex_none()
                   .flex()
                   .items_center()
                   .justify_center()
                   .cursor(Cursor::PointingHand)
                   .on_click(handlers::listener<ClickEvent>(
                       cx, Redraw::Yes,
                       [index, identity](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::cycle_event_label(v, index, identity);
                       }))
                   .child(handlers::status_chip_style(event.label)))
        // As wide as a date and a time in its text size, so the titles beside line up.
        .child(div()
                   .w(rems(6.5f))
                   .flex_none()
                   .whitespace_nowrap()
                   .text_size(rems(0.75f))
                   .text_color(theme_color(slot::accent))
                   .child(text(event.time ? event.date + " " + *event.time : event.date)))
        .child(truncate(div().flex_1())
                   .text_size(rems(0.875f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(text(shown_item_title(view, event.title))))
        .child(div()
                   .id({"cal-del", index})
                   .flex_none()
                   .padding_x(rems(0.25f))
                   .text_size(rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .hover(StyleRefinement{.text_color = theme_color(slot::danger)})
                   .on_click(handlers::listener<ClickEvent>(
                       cx, Redraw::Yes,
                       [index, identity](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::delete_calendar_event(v, index, identity);
                       }))
                   .child(text("✕")));
}

}  // namespace vantorel::planner
