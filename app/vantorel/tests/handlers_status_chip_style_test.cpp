// The label dot of the planner rows: filled in the label's colour for the six labels, otherwise an empty ring
// in the theme's second border colour.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "style/status_chip_style.hpp"
#include "style/theme_color.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;

// Builds the dot for each label and reads the style straight from its element node, without a
// window. Size, shrink and rounding are checked for every case; fill and border depend on whether
// the case expects a colour.
TEST(StatusChipStyle, FilledForTheSixLabelsAndARingOtherwise) {
    struct Case {
        std::optional<std::uint8_t> label;
        std::optional<std::uint32_t> fill;  // 0xRRGGBB
    };
    // Labels 0 to 5 have a colour. 6 is the first value past them, 255 the largest the type can
    // hold, and a missing label is treated like both.
    const std::vector<Case> cases = {
        {0, 0xE5484D}, {1, 0xF5A623}, {2, 0x30A46C}, {3, 0x3E63DD}, {4, 0x8B8D98}, {5, 0x8E4EC6},
        {6, std::nullopt}, {255, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label ? std::to_string(*c.label) : std::string("none"));
        ui::Div dot = handlers::status_chip_style(c.label);
        const ui::Style& style = dot.node().style;
        EXPECT_EQ(style.width, ui::px(11));
        EXPECT_EQ(style.height, ui::px(11));
        EXPECT_EQ(style.shrink, 0.0f) << "the dot never shrinks";
        // A radius far above half of the 11 px side makes the square a full circle.
        EXPECT_EQ(style.corner_radii.top_left, ui::px(9999));
        if (c.fill) {
            ASSERT_TRUE(style.background.has_value());
            EXPECT_TRUE(same_color(*style.background, ui::rgb(*c.fill)));
            EXPECT_EQ(style.border_widths, (ui::Sides<float>{0, 0, 0, 0}));
        } else {
            EXPECT_FALSE(style.background.has_value());
            EXPECT_EQ(style.border_widths, (ui::Sides<float>{1, 1, 1, 1}));
            EXPECT_TRUE(same_color(style.border_color, frame::theme_color(11)));
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
