#pragma once
// The workspace's calendar tab: the month of today under its heading and a row of weekday names, a button
// that summarises today's commits, and this month's events with their label dots and delete buttons.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "listeners/listener_frame.hpp"
#include "state/planner_lists.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// Sunday to Saturday in the language, from the text tables ("calendar.weekday.0" is Sunday).
std::array<std::string_view, 7> weekday_names(vantorel_core::Language language);

// (store index, event) of the events whose date starts with a date in today's year and month, by date text,
// then time text (no time first), stable on ties.
std::vector<std::pair<std::size_t, vantorel_core::CalendarEvent>> this_month_events(
    const std::vector<vantorel_core::CalendarEvent>& events, vantorel_core::Date today);

// The body: a virtual list of the month page with the summary, the events' heading and this month's events
// (`shown_planner_store`), only the rows in view built.
platform::ui::Div render_calendar_tab(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

// One weekday name of the header row; Sunday in the error colour.
platform::ui::Div weekday_header_cell(std::string_view name, bool sunday);

// One week row of seven cells (0: blank) of today's month, with the month's day counts.
platform::ui::Div calendar_grid(const std::uint32_t* week, vantorel_core::Date today, const shell::PlannerMonth& month,
                                const handlers::RootHandle& root);
// A day's cell: its number, then "◆ n" events and "● n" due todos when there are any; the cell grows to
// hold its lines and cuts each with "…" where it is narrow.
platform::ui::Div calendar_day_cell(std::uint32_t day, vantorel_core::Date today, std::size_t event_count,
                                    std::size_t todo_count, const handlers::RootHandle& root);

// The row of the event at `index` of the store; its controls act on it while it keeps its date, time and
// title. The title shows as `shown_item_title` gives it.
platform::ui::Div calendar_event_row(std::string_view untitled, std::size_t index,
                                     const vantorel_core::CalendarEvent& event, const handlers::RootHandle& root);

}  // namespace vantorel::planner
