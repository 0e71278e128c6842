// The dashboard chart's line: where its points go in the canvas, its stroke, and series that paint nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "planner/chart_line.hpp"
#include "root_view_element_host.hpp"

namespace vantorel::testing {
namespace {

// Stands in for a real paint context and keeps what the chart line draws, so tests can examine
// geometry and style without comparing pixels. It refers to the window without owning it, so the
// window must outlive it.
class StrokeRecorder : public ui::PaintContext {
  public:
    explicit StrokeRecorder(ui::Window& window) : window_(window) {}
    struct Stroke {
        ui::Path path;
        ui::PathStyle style;
    };
    // Holds copies of path and style, because the painter passes them by reference and they may be
    // gone once painting ends.
    std::vector<Stroke> strokes;
    // Counts fills of rectangles and paths, which a chart line should not produce.
    int other_paints = 0;

    void fill_rect(ui::Bounds, ui::Color, ui::Corners<float>) override { ++other_paints; }
    void stroke_path(const ui::Path& path, const ui::PathStyle& style) override { strokes.push_back({path, style}); }
    void fill_path(const ui::Path&, ui::Color) override { ++other_paints; }
    void handle_input(const ui::FocusHandle&, ui::Bounds, std::shared_ptr<ui::InputHandler>) override {}
    ui::Window& window() override { return window_; }

  private:
    ui::Window& window_;
};

// Reads a path back as its points and checks that it is one unbroken line: a move to the first
// point, then straight lines. A second move would mean a gap. A wrong verb fails the test, but its
// point is still collected.
std::vector<ui::Point> points_of(const ui::Path& path) {
    std::vector<ui::Point> out;
    for (std::size_t i = 0; i < path.commands().size(); ++i) {
        const auto& command = path.commands()[i];
        EXPECT_EQ(command.verb, i == 0 ? ui::Path::Verb::Move : ui::Path::Verb::Line);
        out.push_back(command.points[0]);
    }
    return out;
}

class ChartLineTest : public ::testing::Test {
  protected:
    RootViewElementHost host{[](shell::RootView&, ui::Window&, ui::Context<shell::RootView>&) { return ui::div(); }};

    // Paints into a fresh recorder on each call, so strokes of earlier calls do not mix in, and
    // checks for every series that nothing but strokes was drawn.
    std::vector<StrokeRecorder::Stroke> paint(const std::vector<double>& values, ui::Bounds bounds) {
        StrokeRecorder recorder(host.ui_window());
        planner::paint_chart_line(values, ui::rgb(planner::kChartLineRgb), bounds, recorder);
        EXPECT_EQ(recorder.other_paints, 0);
        return recorder.strokes;
    }
};

TEST_F(ChartLineTest, PointsSpanTheCanvasTwoPixelsInsideTopAndBottom) {
    struct Case {
        const char* name;
        std::vector<double> values;
        ui::Bounds bounds;
        std::vector<ui::Point> points;
    };
    // In a canvas 36 high the lowest value lies at 34 and the highest at 2, leaving 32 pixels
    // between. For -10, 0, -5 the last value is halfway up the range: 34 - 0.5 * 32 = 18. The
    // offset canvas adds its origin, giving 22 and 54. A flat series has no range and lies on the
    // bottom line.
    const std::vector<Case> cases = {
        {"two values", {3, 5}, {{0, 0}, {100, 36}}, {{0, 34}, {100, 2}}},
        {"offset canvas", {5, 3}, {{10, 20}, {100, 36}}, {{10, 22}, {110, 54}}},
        {"flat series", {4, 4, 4}, {{0, 0}, {100, 36}}, {{0, 34}, {50, 34}, {100, 34}}},
        {"negatives", {-10, 0, -5}, {{0, 0}, {100, 36}}, {{0, 34}, {50, 2}, {100, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto strokes = paint(c.values, c.bounds);
        // Must hold before strokes[0] is read.
        ASSERT_EQ(strokes.size(), 1u);
        const auto points = points_of(strokes[0].path);
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.points[i].x, 1e-3) << "point " << i;
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-3) << "point " << i;
        }
    }
}

TEST_F(ChartLineTest, ThirtyOneValuesLieAThirtiethOfTheWidthApart) {
    std::vector<double> values;
    // The values repeat 0, 1, 2, so the horizontal spacing is shown not to depend on them.
    for (int i = 0; i < 31; ++i) values.push_back(i % 3);
    auto strokes = paint(values, {{0, 0}, {300, 36}});
    ASSERT_EQ(strokes.size(), 1u);
    const auto points = points_of(strokes[0].path);
    ASSERT_EQ(points.size(), 31u);
    // 31 points have 30 gaps, so a width of 300 puts them 10 apart, from 0 to 300. Dividing by the
    // number of values instead would end the line short of the right edge.
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, 10.0f * static_cast<float>(i), 1e-3);
}

TEST_F(ChartLineTest, StrokeIsOneAndAHalfPixelsInTheLineColour) {
    auto strokes = paint({1, 2}, {{0, 0}, {100, 36}});
    ASSERT_EQ(strokes.size(), 1u);
    const ui::PathStyle& style = strokes[0].style;
    ASSERT_TRUE(style.stroke.has_value());
    // Colour channels are stored as fractions of 255, so each byte of the line's colour is divided
    // before comparing.
    EXPECT_FLOAT_EQ(style.stroke->r, 0x6A / 255.0f);
    EXPECT_FLOAT_EQ(style.stroke->g, 0xA7 / 255.0f);
    EXPECT_FLOAT_EQ(style.stroke->b, 0xFF / 255.0f);
    EXPECT_FLOAT_EQ(style.stroke->a, 1.0f);
    // A fill would also colour the area between the line and its ends.
    EXPECT_FALSE(style.fill.has_value());
    EXPECT_FLOAT_EQ(style.stroke_width, 1.5f);
    EXPECT_EQ(style.join, ui::LineJoin::Miter);
    EXPECT_FLOAT_EQ(style.miter_limit, 4.0f);
    EXPECT_EQ(style.cap, ui::LineCap::Butt);
    EXPECT_FLOAT_EQ(style.tolerance, 0.1f);
}

// A line needs two points, so none or one paints nothing. A single value that is not finite drops
// the whole series, even with good values on both sides; it does not leave a gap in the line.
TEST_F(ChartLineTest, SeriesThatMakeNoLinePaintNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, std::vector<double>>> cases = {
        {"empty", {}},
        {"one value", {3}},
        {"a value that is not a number", {1, nan, 3}},
        {"an infinite value", {1, inf}},
        {"only values that are not numbers", {nan, nan}},
    };
    for (const auto& [name, values] : cases) {
        EXPECT_TRUE(paint(values, {{0, 0}, {100, 36}}).empty()) << name;
    }
}

}  // namespace
}  // namespace vantorel::testing
