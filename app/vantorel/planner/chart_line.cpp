/*
 * Scales a series to its own smallest and largest value and strokes it as one polyline. A first
 * pass finds the range, a second turns each value into a point, and the stroke comes last, so an
 * early return leaves the canvas untouched.
 */
#include "planner/chart_line.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/image.hpp"

namespace vantorel::planner {

using namespace platform::ui;

void paint_chart_line(const std::vector<double>& values, Color color, Bounds bounds, PaintContext& paint) {
    const std::size_t n = values.size();
    if (n < 2) return;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        // NaN is kept out of the range, but its own point below is still NaN, so one such value
        // drops the whole line.
        if (std::isnan(v)) continue;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // A flat series would divide by zero.
    const double range = std::max(max - min, 1e-9);

    Path path;
    for (std::size_t k = 0; k < n; ++k) {
        const float ratio = static_cast<float>(k) / static_cast<float>(n - 1);
        const float x = bounds.origin.x + ratio * bounds.size.width;
        const auto value_ratio = static_cast<float>((values[k] - min) / range);
        // y grows downwards, so the ratio is subtracted: at a height of 36, ratio 0 lands at 34
        // and ratio 1 at 2.
        const float y = bounds.origin.y + bounds.size.height - 2.0f - value_ratio * (bounds.size.height - 4.0f);
        // A point that is no finite position makes the whole line unbuildable: nothing is painted.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (k == 0) {
            path.move_to({x, y});
        } else {
            path.line_to({x, y});
        }
    }
    PathStyle style;
    style.stroke = color;
    style.stroke_width = 1.5f;
    style.join = LineJoin::Miter;
    style.miter_limit = 4;
    style.cap = LineCap::Butt;
    style.tolerance = 0.1f;
    paint.stroke_path(path, style);
}

}  // namespace vantorel::planner
