#pragma once
// The dashboard's figures drawn as native cards, for when the dashboard page gave no picture: one 220 px card
// per figure with its title, its value and, by the card's shape, a note and a line chart or a row of bars.

#include <vector>

#include "dashboard/dashboard_data.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dashboard {

// The height of a card's chart and of its bar row, in px.
inline constexpr float kCardChartHeight = 36.0f;
// A bar is never lower than this, so a zero or negative day still shows.
inline constexpr float kMinBarHeight = 2.0f;

// One card element per entry, in the list's order. Every text is copied; a line chart keeps its own copy of
// the series, so it never reads the record while it paints.
std::vector<platform::ui::Element> render_dashboard_cards(const std::vector<DashboardCard>& cards);

// The height in px of each bar for a series: 36 × v / m with m the largest value (at least 1e-9), never
// below 2 px; a value that is not a number gets 2 px.
std::vector<float> dashboard_bar_heights(const std::vector<double>& series);

}  // namespace vantorel::dashboard
