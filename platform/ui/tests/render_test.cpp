// A sample window rendered headless and compared with a reference picture a person has looked at.
// Set VANTOREL_UPDATE_REFERENCE=1 to write a new reference (then look at it before checking it in).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "harness.hpp"
#include "platform/ui/paint.hpp"
#include "testing/reference_picture.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

std::shared_ptr<const Image> gradient_image() {
    auto image = std::make_shared<Image>();
    image->width = 48;
    image->height = 32;
    image->format = PixelFormat::Rgba8;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            image->pixels.push_back(static_cast<std::uint8_t>(x * 255 / 47));
            image->pixels.push_back(static_cast<std::uint8_t>(y * 255 / 31));
            image->pixels.push_back(160);
            image->pixels.push_back(255);
        }
    }
    return image;
}

std::shared_ptr<const Path> star_path() {
    auto p = std::make_shared<Path>();
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 == 0 ? 22.0f : 9.0f;
        float a = static_cast<float>(M_PI) * (static_cast<float>(i) / 5.0f - 0.5f);
        Point pt{24 + r * std::cos(a), 24 + r * std::sin(a)};
        if (i == 0) {
            p->move_to(pt);
        } else {
            p->line_to(pt);
        }
    }
    p->close();
    p->move_to({4, 46}).curve_to({16, 30}, {32, 62}, {46, 46});
    return p;
}

Div sample_window() {
    StyledText styled("Styled 굵게 red 日本語 ไทย Привет 😀 wavy",
                      {TextRun{7, 13, std::nullopt, FontWeight::Bold, std::nullopt, std::nullopt, false, std::nullopt},
                       TextRun{14, 17, rgb(0xd02020), std::nullopt, rgba(0xffe08080), std::nullopt, false, std::nullopt},
                       TextRun{56, 60, std::nullopt, std::nullopt, std::nullopt,
                               Underline{rgb(0x2060e0), 1, true}, false, std::nullopt}});
    auto card = [](const char* title, Color accent) {
        return div()
            .flex_col()
            .gap(px(6))
            .p(px(12))
            .w(px(150))
            .bg(rgb(0xffffff))
            .rounded(px(10))
            .border(1, rgb(0xd0d4dc))
            .shadow({rgba(0x00000040), {0, 4}, 12, 0})
            .child(div().h(px(6)).w_full().bg(accent).rounded_full())
            .child(div().font_weight(FontWeight::Semibold).child(text(title)))
            .child(div().text_size(px(12)).text_color(rgb(0x667085)).child(text("안녕하세요, world")));
    };
    return div()
        .flex_col()
        .size_full()
        .bg(rgb(0xf2f4f7))
        .p(px(20))
        .gap(px(18))
        .text_size(px(14))
        .text_color(rgb(0x101828))
        .child(div()
                   .flex_row()
                   .gap(px(20))
                   .child(card("First", rgb(0x2e90fa)))
                   .child(card("Second", rgb(0x12b76a)))
                   .child(div()
                              .size(px(80))
                              .self_align(layout::AlignSelf::Center)
                              .bg(rgba(0xf7900980))
                              .rounded(px(40))
                              .border_widths({4, 4, 4, 4})
                              .border_color(rgb(0xb54708))))
        .child(div()
                   .flex_row()
                   .items_center()
                   .gap(px(16))
                   .p(px(10))
                   .bg(rgb(0x1d2939))
                   .rounded(px(8))
                   .text_color(rgb(0xf2f4f7))
                   .child(img(gradient_image()).w(px(96)).h(px(64)).rounded(px(6)))
                   .child(path(star_path(), PathStyle{rgb(0xfdb022), rgb(0xffffff), 2}).size(px(48)))
                   .child(div().flex_1().child(styled_text(styled))))
        .child(div()
                   .flex_row()
                   .gap(px(8))
                   .child(div()
                              .p(px(6))
                              .bg(rgb(0xeaecf0))
                              .rounded(px(4))
                              .font_family(FontFamily::Mono)
                              .child(text("mono() -> 42")))
                   .child(div().p(px(6)).line_through().child(text("struck")))
                   .child(div()
                              .w(px(90))
                              .p(px(6))
                              .bg(rgb(0xffffff))
                              .text_ellipsis()
                              .child(text("an ellipsis at the end"))));
}

TEST(Render, SampleWindowMatchesTheReferencePicture) {
    Harness h([](Window&) { return sample_window(); }, {560, 360});
    EXPECT_TRUE(testing_support::matches_reference_picture(
        h.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "sample_window.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "sample_window.actual.png"));
}

TEST(Render, ShadowsAreBlurredAndNotDrawnUnderTheirBox) {
    Harness h(
        [](Window&) {
            return div()
                .bg(rgb(0xffffff))
                .p(px(40))
                .child(div().size(px(40)).bg(rgba(0x00000000)).shadow({rgb(0x000000), {0, 0}, 16, 0}));
        },
        {120, 120});
    Pixmap p = h.window->pixels();
    auto red = [&](int x, int y) { return int(p.bytes[static_cast<std::size_t>(y) * p.stride + x * 4 + 2]); };
    EXPECT_EQ(red(60, 60), 255) << "inside the transparent box: no shadow";
    int near = red(38, 60), far = red(28, 60), outside = red(5, 60);
    EXPECT_LT(near, far) << "darker close to the box";
    EXPECT_LT(far, outside);
    EXPECT_GT(near, 0) << "blurred, not a hard edge";
    EXPECT_EQ(outside, 255);
}

}  // namespace
}  // namespace platform::ui
