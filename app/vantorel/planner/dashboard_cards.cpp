/*
 * Turns each dashboard figure into a fixed-width card. The shape held in the variant picks one of
 * three builders, which share one frame and the same title and value styles. The line shape adds a
 * canvas painted later from its own copy of the series; the bars shape adds plain boxes whose
 * heights are worked out up front.
 */
#include "planner/dashboard_cards.hpp"

#include <algorithm>
#include <cmath>

#include "planner/chart_line.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dashboard {

namespace slot = frame::slot;

namespace {

using namespace platform::ui;
using frame::theme_color;

Div title_text(const std::string& title) {
    return div().text_size(rems(0.75f)).text_color(theme_color(slot::text_muted)).child(text(title));
}

Div value_text(const std::string& value) {
    return div()
        .text_size(rems(1.25f))
        .font_weight(FontWeight::Bold)
        .text_color(theme_color(slot::text))
        .child(text(value));
}

Div card_frame() {
    return div()
        .flex()
        .flex_col()
        .flex_none()
        .w(px(220))
        .gap(rems(0.25f))
        .p(rems(0.75f))
        .rounded(rems(0.75f))
        .bg(theme_color(slot::selected))
        .border(1, theme_color(slot::divider));
}

Div line_card(const DashboardCard::Line& card) {
    Div head = div().flex().items_center().justify_between().child(title_text(card.title));
    // The note is a second child of a justify_between row, so it sits at the right edge; without
    // it the title stays at the left.
    if (card.note) {
        head = std::move(head).child(
            div().text_size(rems(0.75f)).text_color(theme_color(slot::text_faint)).child(text(*card.note)));
    }
    Div out = card_frame().child(std::move(head)).child(value_text(card.value));
    // The painter draws nothing for fewer than two values, so the canvas is left out as well and
    // the card keeps no blank 36 px strip.
    if (card.series.size() >= 2) {
        out = std::move(out).child(
            canvas(nullptr,
                   [series = card.series](Bounds bounds, PaintContext& paint) {
                       planner::paint_chart_line(series, rgb(planner::kChartLineRgb), bounds, paint);
                   })
                .id("dash-chart")
                .w_full()
                .h(px(kCardChartHeight))
                .flex_none());
    }
    return out;
}

Div bars_card(const DashboardCard::Bars& card) {
    Div out = card_frame().child(title_text(card.title)).child(value_text(card.value));
    if (card.series.empty()) return out;
    // Bars are aligned to the row's bottom edge and share its width equally. The row is as high as
    // the tallest possible bar, so none sticks out.
    Div row = div().id("dash-bars").flex().items_end().w_full().h(px(kCardChartHeight)).flex_none();
    const std::vector<float> heights = dashboard_bar_heights(card.series);
    for (std::size_t k = 0; k < heights.size(); ++k) {
        row = std::move(row).child(
            div().id({"dash-bar", k}).flex_1().h(px(heights[k])).bg(rgb(planner::kChartLineRgb)));
    }
    return std::move(out).child(std::move(row));
}

Div figure_card(const DashboardCard::Figure& card) {
    return card_frame().child(title_text(card.title)).child(value_text(card.value));
}

}  // namespace

// Bars are scaled against the largest value from a base of zero, not against the series' own
// minimum as the line chart is: {0, 5, 10} gives 2, 18 and 36 px.
std::vector<float> dashboard_bar_heights(const std::vector<double>& series) {
    double largest = 0;
    for (double v : series) {
        if (!std::isnan(v)) largest = std::max(largest, v);
    }
    // When no value is above zero, largest is still 0 here. The tiny divisor keeps the division
    // defined: {0, 0} gives 0 / 1e-9 = 0, and both bars then take the 2 px floor.
    largest = std::max(largest, 1e-9);
    std::vector<float> heights;
    heights.reserve(series.size());
    for (double v : series) {
        const float height = kCardChartHeight * static_cast<float>(v / largest);
        // NaN compares false, so it takes the floor as well.
        heights.push_back(height >= kMinBarHeight ? height : kMinBarHeight);
    }
    return heights;
}

std::vector<Element> render_dashboard_cards(const std::vector<DashboardCard>& cards) {
    std::vector<Element> out;
    out.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const DashboardCard& card = cards[i];
        Div built = std::visit(
            [](const auto& shape) -> Div {
                using Shape = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<Shape, DashboardCard::Line>) {
                    return line_card(shape);
                } else if constexpr (std::is_same_v<Shape, DashboardCard::Bars>) {
                    return bars_card(shape);
                } else {
                    // Every shape not named above lands here, so a new alternative of the variant
                    // needs its own branch unless it can be passed as a Figure.
                    return figure_card(shape);
                }
            },
            card.shape);
        // The id follows the card's position, not its figure, so a reordered list hands the ids to
        // other cards.
        out.push_back(std::move(built).id({"dash-card", i}));
    }
    return out;
}

}  // namespace vantorel::dashboard
