/*
 * Draws the planner's calendar for the month that holds today, as one virtual list: the month page
 * with the day summary, a heading, then a row for each of the month's events. A render takes the
 * store now shown, brings the cached month up to date with it, and hands both to the list's row
 * builder as shared pointers, because rows are built later, during layout. The cached month holds
 * positions in the store's event list, so it is meaningful only beside the store it was made from.
 * Clicks go through a weak root handle to the planner handlers, and those on an event carry its
 * position together with its identity.
 */
#include "planner/calendar_tab.hpp"

#include <algorithm>
#include <mutex>
#include <string>

#include "listeners/listener_frame.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/shown_planner_store.hpp"
#include "platform/ui/list.hpp"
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

// Position 0 heads the first column, which the page colours as Sunday, so this order has to match
// the columns of the month grid.
constexpr std::array<std::string_view, 7> kWeekdayKeys = {
    "calendar.weekday.0", "calendar.weekday.1", "calendar.weekday.2", "calendar.weekday.3",
    "calendar.weekday.4", "calendar.weekday.5", "calendar.weekday.6",
};

// Goes with the index into each event listener: by the time of a click the list may have changed,
// and the index alone would then name whichever event has moved into that place.
handlers::EventIdentity identity_of(const CalendarEvent& event) { return {event.date, event.time, event.title}; }

// The button is there in each case, the text box only once a summary exists. A summary that is set
// but empty still draws its box.
Div summary_section(const std::string& button, const std::optional<std::string>& summary,
                    const handlers::RootHandle& root) {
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
                           root, Redraw::Yes,
                           [](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                               handlers::refresh_day_summary(v);
                           }))
                       .child(text(button)));
    if (summary) {
        // The summary's own line breaks are kept, so it can run over several lines.
        section = std::move(section).child(div()
                                               .id("day-summary")
                                               .p(rems(0.5f))
                                               .rounded(rems(0.375f))
                                               .bg(theme_color(slot::selected))
                                               .text_size(rems(0.75f))
                                               .text_color(theme_color(slot::text_muted))
                                               .child(outside_text(*summary, vantorel_core::LineBreaks::Keep)));
    }
    return section;
}

}  // namespace

// The returned views do not own their characters. The calendar tab copies them into a row builder
// that runs after the render, so the looked-up texts have to outlive it.
std::array<std::string_view, 7> weekday_names(vantorel_core::Language language) {
    std::array<std::string_view, 7> names;
    for (std::size_t d = 0; d < names.size(); ++d)
        names[d] = vantorel_core::i18n_lookup(language, kWeekdayKeys[d]);
    return names;
}

// Each event is paired with its position in `events`, which sorting does not alter, so callers can
// still address the store. An event whose date cannot be parsed is left out.
std::vector<std::pair<std::size_t, CalendarEvent>> this_month_events(const std::vector<CalendarEvent>& events,
                                                                     Date today) {
    std::vector<std::pair<std::size_t, CalendarEvent>> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto date = vantorel_core::parse_date(events[i].date);
        if (date && date->year == today.year && date->month == today.month) out.emplace_back(i, events[i]);
    }
    // A stable sort, so events with the same date and time keep the store's order and do not swap
    // places between renders.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // Dates are compared as stored text, which follows the calendar while days are
        // zero-padded: "09" sorts before "10", but a bare "9" would sort after it.
        if (a.second.date != b.second.date) return a.second.date < b.second.date;
        // An event without a time counts as "" and so comes before the timed ones of its day;
        // "09:00" then comes before "14:30".
        return a.second.time.value_or("") < b.second.time.value_or("");
    });
    return out;
}

namespace {

// This month's events in list order and the day counts of the cells, worked out again only when the store
// or the month changed.
const shell::PlannerMonth& planner_month(shell::PlannerLists& lists,
                                         const std::shared_ptr<const vantorel_core::WorkspaceStore>& store,
                                         Date today) {
    auto& cached = lists.month;
    // The store is compared by pointer, not by content, so a change is noticed only when it
    // arrives as a new store object. The cache holds a share of its store, which keeps that
    // address from being reused for a new one. The day is no part of the test, since the counts do
    // not depend on it; the mark on today is drawn from `today` itself.
    if (cached && cached->of == store && cached->year == today.year && cached->month == today.month) return *cached;
    // Built as a new object and swapped in at the end, so row builders that still hold the old
    // month see it unchanged.
    auto month = std::make_shared<shell::PlannerMonth>();
    month->of = store;
    month->year = today.year;
    month->month = today.month;
    // Only positions are kept, in sorted order; the rows read the events from the store.
    for (const auto& [index, event] : this_month_events(store->events, today)) month->events.push_back(index);
    for (const CalendarEvent& event : store->events) {
        const auto date = vantorel_core::parse_date(event.date);
        // The day of the month is the index itself: two events on the 5th leave event_days[5] at
        // 2.
        if (date && date->year == today.year && date->month == today.month) ++month->event_days[date->day];
    }
    for (const TodoItem& todo : store->todos) {
        // To-dos without a due date have no cell to count in. The others count by due date alone,
        // whatever else is set on them.
        if (!todo.due) continue;
        const auto date = vantorel_core::parse_date(*todo.due);
        if (date && date->year == today.year && date->month == today.month) ++month->todo_days[date->day];
    }
    cached = std::move(month);
    return *cached;
}

}  // namespace

Div render_calendar_tab(shell::RootView& view, Context<shell::RootView>& cx) {
    const std::shared_ptr<const vantorel_core::WorkspaceStore> store = shown_planner_store(view);
    const Date today = handlers::today_local();
    shell::PlannerLists& lists = view.planner_lists;
    // Called for its effect on lists.month; the line below takes a share of the result, so the row
    // builder keeps this month even if a later render replaces the cached one.
    planner_month(lists, store, today);
    const std::shared_ptr<const shell::PlannerMonth> month = lists.month;
    const handlers::RootHandle root = cx.weak_entity();

    const auto names = weekday_names(view.language);
    // The month page and the summary are the list's first row, the heading of the events its second; only
    // the rows in view are built.
    auto top = [names, today, month, root, heading = vantorel_core::format_calendar_label(view.language, today.year, today.month),
                button = shell::window_text(view, "summary.today"), summary = view.day_summary] {
        // Cells are read in weeks of seven with 0 for a blank: a month that starts on a Wednesday
        // opens with 0, 0, 0, 1, 2, 3, 4.
        const std::vector<std::uint32_t> cells = vantorel_core::month_grid(today.year, today.month);
        Div weekdays = div().flex();
        for (std::size_t d = 0; d < names.size(); ++d)
            weekdays = std::move(weekdays).child(weekday_header_cell(names[d], d == 0));
        Div page = div()
                       .flex()
                       .flex_col()
                       .gap(rems(0.5f))
                       .child(div()
                                  .text_size(rems(0.875f))
                                  .font_weight(FontWeight::Semibold)
                                  .text_color(theme_color(slot::text))
                                  .child(text(heading)))
                       .child(std::move(weekdays));
        // Takes whole weeks only, so calendar_grid can read seven values from its pointer: 35
        // cells give the starts 0, 7, 14, 21 and 28.
        for (std::size_t w = 0; w + 7 <= cells.size(); w += 7)
            page = std::move(page).child(calendar_grid(cells.data() + w, today, *month, root));
        return div()
            .flex()
            .flex_col()
            .gap(rems(0.75f))
            .padding({.top = rems(1), .bottom = rems(0.75f)})
            .child(std::move(page))
            .child(summary_section(button, summary, root));
    };
    const bool listed = !month->events.empty();
    // This count has to agree with the row builder below. Three events make five rows, the page
    // and the heading included; with no events the page stands alone, without a heading.
    lists.calendar.resize(listed ? month->events.size() + 2 : 1);
    return div()
        .id("cal-scroll")
        .flex()
        .flex_col()
        .flex_1()
        .min_h(px(0))
        // The rows keep the room's side margins inside them, so the list's thumb runs in the right one.
        .child(list(lists.calendar.state,
                    [store, month, top = std::move(top), root, this_month = shell::window_text(view, "calendar.this_month"),
                     untitled = shell::window_text(view, "planner.untitled")](std::size_t row) -> Div {
                        // The page is built afresh whenever the list asks for row 0, so `top` owns
                        // copies of what it draws and must stay callable more than once.
                        if (row == 0) return div().flex_none().w_full().flex().flex_col().padding_x(rems(1)).child(top());
                        if (row == 1)
                            return div()
                                .flex_none().w_full().flex().flex_col()
                                .padding({.left = rems(1), .right = rems(1), .bottom = rems(0.25f)})
                                .text_size(rems(0.75f))
                                .text_color(theme_color(slot::text_faint))
                                .child(text(this_month));
                        // Rows 0 and 1 have returned above, so the subtraction cannot wrap: row 2
                        // is the first event. The value found is a position in the store, valid
                        // because `month` was worked out from this same `store`.
                        const std::size_t index = month->events[row - 2];
                        return div()
                            .flex_none().w_full().flex().flex_col()
                            .padding({.left = rems(1), .right = rems(1), .bottom = rems(0.25f)})
                            .child(calendar_event_row(untitled, index, store->events[index], root));
                    })
                   .flex_1()
                   .min_h(px(0))
                   .overflow_y_scroll());
}

Div weekday_header_cell(std::string_view name, bool sunday) {
    return div().flex_1().text_size(rems(0.75f)).text_color(theme_color(sunday ? slot::danger : slot::text_faint)).child(text(std::string(name)));
}

// Draws a single week, not the whole month: `week` must point to at least seven day numbers.
Div calendar_grid(const std::uint32_t* week, Date today, const shell::PlannerMonth& month,
                  const handlers::RootHandle& root) {
    Div row = div().flex();
    for (std::size_t d = 0; d < 7; ++d) {
        const std::uint32_t day = week[d];
        // A day beyond the count tables shows as 0 instead of reading past their end. Blank cells
        // look up slot 0, and calendar_day_cell drops the result.
        row = std::move(row).child(calendar_day_cell(day, today, day < month.event_days.size() ? month.event_days[day] : 0,
                                                     day < month.todo_days.size() ? month.todo_days[day] : 0, root));
    }
    return row;
}

namespace {

// The outer size every cell of a week shares, so blank cells line up with the day cells beside and below them:
// at least 44 px, taller when the lines of a cell need it (the week's cells stretch alike).
Div cell_box() { return div().block().flex_1().min_w(px(0)).min_h(px(44)).p(rems(0.25f)).m(px(1)).border(1, Color{}); }

// One line of a day cell, cut with "…" where the cell is narrower than it.
Div cell_line(const char* id, std::uint32_t day, std::string line, Color colour) {
    // The id pairs the line's name with the day, so the same line in different cells stays
    // distinct.
    return truncate(div()).id({id, day}).whitespace_nowrap().text_size(rems(0.75f)).text_color(colour).child(text(std::move(line)));
}

}  // namespace

Div calendar_day_cell(std::uint32_t day, Date today, std::size_t event_count, std::size_t todo_count,
                      const handlers::RootHandle& root) {
    if (day == 0) return cell_box();  // drawn empty: no colour, no listener
    // The page shows today's month, so the year and month come from `today`; for the same reason
    // comparing the day alone is enough to find today. The date is captured by value, as the click
    // comes long after this call.
    const Date date{today.year, today.month, day};
    const bool is_today = day == today.day;

    // The border has the same 1 px width as the one in cell_box and differs in colour, so day
    // cells and blank ones keep one size.
    Div cell = cell_box()
                   .id({"cal-day", day})
                   .rounded(rems(0.375f))
                   .border(1, theme_color(is_today ? slot::accent : slot::divider))
                   .cursor(Cursor::PointingHand)
                   .when(is_today, [](Div d) { return std::move(d).bg(theme_color(slot::selected)); })
                   .hover(StyleRefinement{.background = theme_color(slot::hover),
                                          .border_color = theme_color(slot::accent)})
                   .on_click(handlers::listener<ClickEvent>(
                       root, Redraw::Yes,
                       [date](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::prefill_event_date(v, date.year, date.month, date.day);
                       }))
                   .child(cell_line("cal-day-num", day, std::to_string(day), theme_color(is_today ? slot::text : slot::text_muted)));
    // Zero counts add no line. A day with two events and one to-do shows "◆ 2" above "● 1".
    if (event_count > 0)
        cell = std::move(cell).child(cell_line("cal-day-events", day, "◆ " + std::to_string(event_count), theme_color(slot::accent)));
    if (todo_count > 0)
        cell = std::move(cell).child(cell_line("cal-day-todos", day, "● " + std::to_string(todo_count), theme_color(slot::text_muted)));
    return cell;
}

// `index` is the event's position in the store, not its row in the list; the element ids and both
// click listeners use it.
Div calendar_event_row(std::string_view untitled, std::size_t index, const CalendarEvent& event,
                       const handlers::RootHandle& root) {
    // Copied out of the event, because the listeners outlive this call and must not depend on the
    // reference.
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
                       root, Redraw::Yes,
                       [index, identity](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::cycle_event_label(v, index, identity);
                       }))
                   .child(handlers::status_chip_style(event.label)))
        // As wide as a date and a time in its text size, so the titles beside line up; a date stored in another
        // form shows as stored, cut to that width.
        .child(truncate(div())
                   .id({"ev-when", index})
                   .w(rems(6.5f))
                   .flex_none()
                   .whitespace_nowrap()
                   .text_size(rems(0.75f))
                   .text_color(theme_color(slot::accent))
                   .child(text(shown_item_title(untitled, event.time ? event.date + " " + *event.time : event.date))))
        .child(truncate(div().flex_1())
                   .text_size(rems(0.875f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(text(shown_item_title(untitled, event.title))))
        .child(div()
                   .id({"cal-del", index})
                   .flex_none()
                   .padding_x(rems(0.25f))
                   .text_size(rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .hover(StyleRefinement{.text_color = theme_color(slot::danger)})
                   .on_click(handlers::listener<ClickEvent>(
                       root, Redraw::Yes,
                       [index, identity](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           // A deletion can shift the events behind it to lower positions, which
                           // is where the identity sent along matters most: a second click from an
                           // old frame would carry an index that now belongs to a neighbour.
                           handlers::delete_calendar_event(v, index, identity);
                       }))
                   .child(text("✕")));
}

}  // namespace vantorel::planner
