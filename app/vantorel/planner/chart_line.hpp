#pragma once
// The line of a dashboard card's small chart: the card's value series as one stroked polyline across the
// canvas, the smallest value 2 px above the bottom edge and the largest 2 px below the top edge.

#include <vector>

#include "platform/ui/element.hpp"

namespace vantorel::planner {

// The dashboard chart's line colour.
inline constexpr std::uint32_t kChartLineRgb = 0x6AA7FF;

// The canvas's paint step for `values` (first at the left edge, last at the right one) in `bounds`. Paints
// nothing for fewer than 2 values or when a point would not be a finite position.
void paint_chart_line(const std::vector<double>& values, platform::ui::Color color, platform::ui::Bounds bounds,
                      platform::ui::PaintContext& paint);

}  // namespace vantorel::planner
