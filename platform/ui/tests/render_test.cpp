// A sample window rendered headless and compared with a reference picture a person has looked at.
// Set VANTOREL_UPDATE_REFERENCE=1 to write a new reference (then look at it before checking it in).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "platform/ui/paint.hpp"
#include "testing/reference_picture.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

// Builds a 48 × 32 picture in memory, row by row from the top, so no file is read and the colour
// at each spot can be worked out from its position. Red grows to the right and green grows
// downwards, which makes a flipped or transposed drawing show up against the reference picture.
std::shared_ptr<const Image> gradient_image() {
    auto image = std::make_shared<Image>();
    image->width = 48;
    image->height = 32;
    image->format = PixelFormat::Rgba8;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // Pixels are pushed as red, green, blue, alpha. The divisor is the last column's
            // index, so the ramp covers the full byte range: x = 0 gives 0, x = 23 gives 124 and x
            // = 47 gives 255.
            image->pixels.push_back(static_cast<std::uint8_t>(x * 255 / 47));
            // The same ramp over the 32 rows: y = 0 gives 0 and y = 31 gives 255.
            image->pixels.push_back(static_cast<std::uint8_t>(y * 255 / 31));
            image->pixels.push_back(160);
            image->pixels.push_back(255);
        }
    }
    return image;
}

// Traces a five-pointed star from ten corners around (24, 24), then adds a separate curve below
// it. Everything fits the 48 × 48 box in which sample_window shows the path.
std::shared_ptr<const Path> star_path() {
    auto p = std::make_shared<Path>();
    for (int i = 0; i < 10; ++i) {
        // Even corners are the tips at radius 22, odd ones the notches at radius 9.
        float r = i % 2 == 0 ? 22.0f : 9.0f;
        // Corners are 36 degrees apart, and the half turn taken off puts the first one at -90
        // degrees. With y growing downwards, corner 0 lands at (24, 2), the top tip, and corner 5
        // at (24, 33), the bottom notch.
        float a = static_cast<float>(M_PI) * (static_cast<float>(i) / 5.0f - 0.5f);
        Point pt{24 + r * std::cos(a), 24 + r * std::sin(a)};
        // A contour has to start with a move; the later corners are joined to it by lines.
        if (i == 0) {
            p->move_to(pt);
        } else {
            p->line_to(pt);
        }
    }
    // The star is closed before the second contour begins, while the curve stays open, so one path
    // covers both a closed and an open outline.
    p->close();
    p->move_to({4, 46}).curve_to({16, 30}, {32, 62}, {46, 46});
    return p;
}

// Builds the tree that the reference tests draw, with no input but constants, so the same picture
// comes out at each call. A change here, even of a single colour or gap, means that the reference
// pictures for the three scales have to be written again and looked at.
Div sample_window() {
    // Run bounds are byte offsets in the UTF-8 text, not character counts. "Styled " takes 7 bytes
    // and the two Hangul syllables 3 each, so the bold run is 7 to 13; "red" is 14 to 17. The
    // Japanese, Thai, Cyrillic and emoji words push "wavy" to 56 to 60. Editing the text means
    // counting these bounds again.
    StyledText styled("Styled 굵게 red 日本語 ไทย Привет 😀 wavy",
                      {TextRun{7, 13, std::nullopt, FontWeight::Bold, std::nullopt, std::nullopt, false, std::nullopt},
                       TextRun{14, 17, rgb(0xd02020), std::nullopt, rgba(0xffe08080), std::nullopt, false, std::nullopt},
                       TextRun{56, 60, std::nullopt, std::nullopt, std::nullopt,
                               Underline{rgb(0x2060e0), 1, true}, false, std::nullopt}});
    // The cards differ in title and accent bar alone; the Hangul and Latin line at the bottom
    // makes each card mix scripts within one text.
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
    // The column holds three bands: boxes with shadows and borders, then picture, path and styled
    // text on a dark ground, then monospaced, struck-through and shortened text. The size and
    // colour set here are inherited by texts that set none of their own. The round shape in the
    // first band is an 80-pixel box with a corner radius of 40, and the picture is shown at twice
    // its own size.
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
    // The view ignores its window and returns the same tree, so the picture depends on the size
    // and on the drawing code.
    Harness h([](Window&) { return sample_window(); }, {560, 360});
    // The first path is the reference kept with the tests, the second a place in the build
    // directory for the picture drawn now, so the source tree is not where the new picture goes.
    EXPECT_TRUE(testing_support::matches_reference_picture(
        h.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "sample_window.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "sample_window.actual.png"));
}

// The same window on screens of 2 and 1.5 device pixels per pixel: drawn at the device pixels, not scaled up.
TEST(Render, SampleWindowAt2xAnd1_5xMatchesItsReferencePictures) {
    // The name serves for both the reference and the drawn picture, so the two scales do not
    // overwrite each other's files or that of the plain test.
    for (const auto& [scale, name] : {std::pair{2.0f, "sample_window_2x"}, std::pair{1.5f, "sample_window_1_5x"}}) {
        // The size stays in logical pixels while the scale changes: 560 × 360 becomes 1120 × 720
        // device pixels at 2 and 840 × 540 at 1.5. The uneven scale matters because edges then
        // fall between device pixels.
        Harness h([](Window&) { return sample_window(); }, {560, 360}, scale);
        EXPECT_TRUE(testing_support::matches_reference_picture(
            h.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (std::string(name) + ".png"),
            std::filesystem::path(VANTOREL_BINARY_DIR) / (std::string(name) + ".actual.png")))
            << name;
    }
}

// Samples one row of pixels through a transparent box with a black shadow on white. Since the box
// hides nothing, a shadow painted beneath it would be seen in the middle.
TEST(Render, ShadowsAreBlurredAndNotDrawnUnderTheirBox) {
    Harness h(
        [](Window&) {
            // Padding of 40 puts the 40 × 40 box at 40 to 80 on both axes of the 120 × 120 window.
            // The shadow has no offset and no spread, so whatever is seen outside the box comes
            // from the blur of 16.
            return div()
                .bg(rgb(0xffffff))
                .p(px(40))
                .child(div().size(px(40)).bg(rgba(0x00000000)).shadow({rgb(0x000000), {0, 0}, 16, 0}));
        },
        {120, 120});
    Pixmap p = h.window->pixels();
    // Pixels are four bytes in the order blue, green, red, alpha, hence the offset of 2. On a
    // white ground 255 means no shadow and lower values mean a darker one.
    auto red = [&](int x, int y) { return int(p.bytes[static_cast<std::size_t>(y) * p.stride + x * 4 + 2]); };
    EXPECT_EQ(red(60, 60), 255) << "inside the transparent box: no shadow";
    // All three points lie left of the box's edge at x = 40: 2 pixels away, 12 pixels away, and 35
    // pixels away, where a blur of 16 no longer reaches.
    int near = red(38, 60), far = red(28, 60), outside = red(5, 60);
    EXPECT_LT(near, far) << "darker close to the box";
    EXPECT_LT(far, outside);
    EXPECT_GT(near, 0) << "blurred, not a hard edge";
    EXPECT_EQ(outside, 255);
}

// Empty when the pictures are equal; otherwise how many pixels differ and where the first one is.
std::string difference(const Pixmap& a, const Pixmap& b) {
    // The sizes are compared first because the loops below take their bounds from the first
    // picture and read the second at the same places.
    if (a.width != b.width || a.height != b.height) {
        return "sizes differ";
    }
    int count = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // One offset, worked out from the stride of the first picture, is used in both, so
            // callers must pass pictures with the same stride.
            std::size_t at = static_cast<std::size_t>(y) * a.stride + static_cast<std::size_t>(x) * 4;
            if (std::memcmp(&a.bytes[at], &b.bytes[at], 4) != 0) {
                // Rows are walked from the top and each from the left, so the position kept is the
                // first in reading order. The count goes on after it, to tell one stray pixel from
                // a wholly different picture.
                if (count++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    }
    // Equality gives an empty string rather than a bool, so a test that expects "" prints the
    // count and the position when it fails.
    if (count == 0) {
        return "";
    }
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first_x) + ", " +
           std::to_string(first_y) + ")";
}

// What the kept-picture test window shows; each edit changes one thing a person would see change.
struct Shown {
    // When false the caret's box stays in the layout and turns transparent, so a blink changes
    // pixels without moving anything.
    bool caret = true;
    std::string figure = "412 ms";
    // Measured in pixels from the left and not a whole number in one edit (17.5), where the box's
    // edges fall between pixels.
    float box_x = 10;
    float shadow_blur = 12;
    // Must be at least 2 while extra_row is set, because the extra row is inserted at index 2.
    int rows = 6;
    bool extra_row = false;
    // Opacity of the styled text's box: 1 is opaque, 0.5 half faded.
    float faded = 1;
    Color run_color = rgb(0xd02020);
    bool popover = false;
    bool gone_card = false;
};

// Turns the state into a tree and keeps nothing between calls. Two calls with equal state
// therefore describe the same window, which the test for an unchanged frame depends on.
Div kept_picture_window(const Shown& s) {
    // Offsets count UTF-8 bytes: "red run" is 0 to 7, and the two Hangul syllables after the space
    // are 8 to 14.
    StyledText styled("red run 굵게 and more",
                      {TextRun{0, 7, s.run_color, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
                       TextRun{8, 14, std::nullopt, FontWeight::Bold, rgba(0xffe08080), std::nullopt, false, std::nullopt}});
    std::vector<Element> rows;
    for (int i = 0; i < s.rows; ++i) {
        // The id comes from the row's number, not from its place in the list, so a row keeps its
        // identity when another is inserted above it.
        rows.push_back(div()
                           .id({"row", static_cast<std::uint64_t>(i)})
                           .flex_row()
                           .gap(px(6))
                           .p(px(4))
                           .bg(i % 2 ? rgb(0xffffff) : rgb(0xf9fafb))
                           .hover({.background = rgb(0xdbeafe)})
                           .child(text("row " + std::to_string(i)))
                           .child(div().size(px(10)).rounded_full().bg(rgb(0x2e90fa)))
                           .into_element());
    }
    if (s.extra_row) {
        // Goes in after rows 0 and 1 and pushes the later ones down, so rows that did not change
        // themselves have to be repainted at a new place.
        rows.insert(rows.begin() + 2, text("an inserted row").into_element());
    }
    // The first three children are laid out in a column. The translucent box and the status bar
    // are placed absolutely against the root, so a move of the box or a new figure shifts none of
    // the others.
    Div root = div()
                   .flex_col()
                   .size_full()
                   .bg(rgb(0xf2f4f7))
                   .p(px(12))
                   .gap(px(8))
                   .text_size(px(13))
                   .relative_position()
                   .child(div()
                              .flex_row()
                              .gap(px(12))
                              .when(!s.gone_card,
                                    [&](Div d) {
                                        // With the card left out, its place in the row closes up
                                        // and the styled text moves left, so both the old and the
                                        // new place need repainting.
                                        return std::move(d).child(div()
                                                                      .p(px(10))
                                                                      .bg(rgb(0xffffff))
                                                                      .rounded(px(8))
                                                                      .shadow({rgba(0x00000050), {0, 3}, s.shadow_blur, 0})
                                                                      .child(text("card")));
                                    })
                              .child(div().opacity(s.faded).p(px(6)).child(styled_text(styled))))
                   .child(div()
                              .id("scroller")
                              .flex_col()
                              .h(px(90))
                              .overflow_y_scroll()
                              .border(1, rgb(0xd0d4dc))
                              .children(std::move(rows)))
                   .child(div()
                              .flex_row()
                              .items_center()
                              .h(px(22))
                              .child(text("composer"))
                              .child(div().w(px(2)).h(px(16)).bg(s.caret ? rgb(0x101828) : rgba(0x00000000))))
                   .child(div().absolute().left(px(s.box_x)).bottom(px(28)).size(px(24)).bg(rgba(0x12b76aa0)).rounded(px(5)))
                   .child(div()
                              .absolute()
                              .right(px(0))
                              .bottom(px(0))
                              .left(px(0))
                              .h(px(20))
                              .bg(rgb(0x1d2939))
                              .text_color(rgb(0xf2f4f7))
                              .flex_row()
                              .justify_end()
                              .padding_x(px(8))
                              .child(text(s.figure)));
    if (s.popover) {
        // Being deferred, the popover is painted over the rest of the window. Its shadow reaches
        // beyond its box, so closing it must also restore the pixels around it.
        root = std::move(root).child(deferred(div()
                                                  .absolute()
                                                  .left(px(60))
                                                  .top(px(30))
                                                  .p(px(8))
                                                  .bg(rgb(0xffffff))
                                                  .border(1, rgb(0x98a2b3))
                                                  .shadow({rgba(0x00000060), {0, 6}, 16, 2})
                                                  .child(text("a popover"))));
    }
    return root;
}

// The kept picture, repainted only where each frame differs from the one before, equals a whole repaint of
// the frame after every edit of a sequence.
TEST(Render, AKeptPictureRepaintedWhereItChangedEqualsAWholeRepaint) {
    Shown shown;
    // The view holds the state by reference, so an edit of it is seen at the next render.
    Harness h([&shown](Window&) { return kept_picture_window(shown); }, {320, 260});
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    // The edits build on one another: the inserted row comes when five rows are left, and the
    // later ones run with the text already faded. Their order is part of the test. The last three
    // change the window's own scroll and hover state through input instead of the struct.
    const std::vector<Edit> edits = {
        {"the caret hides", [&] { shown.caret = false; }},
        {"the caret shows", [&] { shown.caret = true; }},
        {"a status figure changes", [&] { shown.figure = "97 ms"; }},
        {"a box moves by a few pixels", [&] { shown.box_x = 17.5f; }},
        {"a shadow blurs more", [&] { shown.shadow_blur = 20; }},
        {"a row goes", [&] { shown.rows = 5; }},
        {"a row comes in the middle", [&] { shown.extra_row = true; }},
        {"a text fades", [&] { shown.faded = 0.5f; }},
        {"a run changes colour", [&] { shown.run_color = rgb(0x2060e0); }},
        {"a popover opens", [&] { shown.popover = true; }},
        {"the popover closes", [&] { shown.popover = false; }},
        {"a card goes and the others move up to it", [&] { shown.gone_card = true; }},
        {"the list scrolls", [&] { h.window->scroll_wheel({100, 90}, {0, -13}); }},
        {"a row is hovered", [&] { h.window->mouse_move({100, 80}); }},
        {"the pointer leaves", [&] { h.window->mouse_move({-10, -10}); }},
    };
    auto compare = [&](const char* what) {
        // The left side is the picture kept and patched from frame to frame; the right side paints
        // the present display list from nothing. A repaint area that was too small leaves stale
        // pixels, which are counted here.
        Window& window = h.window->window();
        EXPECT_EQ(difference(h.window->pixels(), rasterize(window.scene(), window.viewport_size())), "") << what;
    };
    // Checks the starting picture too, so a difference found later can be blamed on the edit named
    // with it.
    compare("the first frame");
    for (const Edit& edit : edits) {
        edit.apply();
        // The window cannot see a change made to the plain struct, so it is told to draw again;
        // running until idle lets that frame finish before the pictures are compared.
        h.window->window().refresh();
        h.window->run_until_idle();
        compare(edit.what);
    }
}

// A frame that shows what the last one showed repaints nothing; a caret blink repaints the caret's
// neighbourhood only.
TEST(Render, AnUnchangedFrameRepaintsNothingAndACaretBlinkOnlyTheCaret) {
    Shown shown;
    Harness h([&shown](Window&) { return kept_picture_window(shown); }, {320, 260});
    // Takes the repaint left over from the first frame, so the next call reports nothing but what
    // changed since.
    h.window->repaint();
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_TRUE(h.window->repaint().empty());

    shown.caret = false;
    h.window->window().refresh();
    h.window->run_until_idle();
    const std::vector<PixelRect> damage = h.window->repaint();
    // Without this an empty list would pass the loop below without a single check.
    ASSERT_FALSE(damage.empty());
    // The caret: 2 × 16 pixels right of "composer", in the third row of the column.
    const Bounds composer = h.window->element_with_text("composer").bounds;
    for (const PixelRect& r : damage) {
        // The caret starts at the text's right edge and is 2 pixels wide. The bounds leave 2
        // pixels of room on its left and 4 on its right for rounding and softened edges.
        EXPECT_GE(r.x, static_cast<int>(composer.right()) - 2);
        EXPECT_LE(r.x + r.width, static_cast<int>(composer.right()) + 6);
        EXPECT_GE(r.y, static_cast<int>(composer.top()) - 4);
        EXPECT_LE(r.y + r.height, static_cast<int>(composer.bottom()) + 4);
    }
}

// The kept-picture window with canvases that paint a bar in the colour a paint cell holds: one in a box that
// clips it and fades it, one in an overlay painted after everything else.
Div window_with_cell_readers(const Shown& shown, const PaintCell<Color>& ink, bool readers) {
    // The paint function holds its own copy of the cell, yet the test sets the original and
    // expects these canvases to repaint, so it relies on copies of a cell sharing one value.
    auto bar = [&ink] {
        // The colour is read while painting, through the paint context, and not while the tree is
        // built. That ties the cell to the canvas, so a change can repaint it without a render.
        return canvas({}, [ink](Bounds b, PaintContext& paint) { paint.fill_rect(b, paint.read(ink), {1, 1, 1, 1}); });
    };
    Div root = kept_picture_window(shown);
    if (!readers) {
        return root;
    }
    // The first bar would span x 220 to 236, but its box ends at 230, so 10 × 18 pixels of it
    // show, faded to 0.6. The second is 3 × 16 pixels at (20, 150) and comes after the rest as an
    // overlay.
    return std::move(root)
        .child(div()
                   .absolute()
                   .left(px(200))
                   .top(px(40))
                   .size(px(30))
                   .overflow_hidden()
                   .opacity(0.6f)
                   .child(bar().absolute().left(px(20)).top(px(4)).w(px(16)).h(px(18))))
        .child(deferred(div().absolute().left(px(20)).top(px(150)).child(bar().w(px(3)).h(px(16)))));
}

// A change of a paint cell repaints the canvases that read it and nothing else: no render, the pixels where
// they paint, and the kept picture then equals a whole frame of the same state. A change elsewhere in the
// same step draws a whole frame; a cell that nothing read, or that no longer has readers, draws nothing.
TEST(Render, APaintCellChangeRepaintsTheCanvasesThatReadIt) {
    Shown shown;
    PaintCell<Color> ink(rgb(0x101828));
    // Starts with the same colour as the other cell but is never handed to a canvas, so setting it
    // must cause no work.
    PaintCell<Color> unread(rgb(0x101828));
    bool readers = true;
    int renders = 0;
    Harness h(
        [&](Window&) {
            // Counts calls of the view, which tells a repaint from kept paint functions apart from
            // a full render.
            ++renders;
            return window_with_cell_readers(shown, ink, readers);
        },
        {320, 260});
    // Clears what the first frame left to repaint, so the first step sees its own damage alone.
    h.window->repaint();
    struct Step {
        const char* what;
        std::function<void()> apply;
        // What the step should cause: a new frame with one render, or a repaint of the reading
        // canvases without one. With both false, nothing may be drawn.
        bool whole_frame;
        bool repaint;
    };
    const std::vector<Step> steps = {
        {"the cell changes", [&] { ink.set(rgb(0x2e90fa)); }, false, true},
        {"the same value again", [&] { ink.set(rgb(0x2e90fa)); }, false, false},
        {"a cell nothing read changes", [&] { unread.set(rgb(0xd02020)); }, false, false},
        {"the cell and a figure change in one step",
         [&] {
             // The figure needs a new frame, and that frame reads the new ink as well. One frame
             // and no separate repaint is expected, so the two changes are not drawn twice.
             ink.set(rgb(0xd02020));
             shown.figure = "12 ms";
             h.window->window().refresh();
         },
         true, false},
        {"the cell changes back", [&] { ink.set(rgb(0x101828)); }, false, true},
        {"the readers leave the frame",
         [&] {
             // The next frame has no canvas that reads the cell, so the step after this one must
             // find no reader left from earlier frames.
             readers = false;
             h.window->window().refresh();
         },
         true, false},
        {"the cell changes without readers", [&] { ink.set(rgb(0x2e90fa)); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Window& window = h.window->window();
        // Counters are read afresh in each step, because the check at the end of a step draws a
        // further frame that must not count towards the next one.
        const std::uint64_t frames = window.frame_count(), repaints = window.repaint_count();
        const int rendered = renders;
        step.apply();
        h.window->run_until_idle();
        EXPECT_EQ(window.frame_count() - frames, step.whole_frame ? 1u : 0u);
        EXPECT_EQ(renders - rendered, step.whole_frame ? 1 : 0);
        EXPECT_EQ(window.repaint_count() - repaints, step.repaint ? 1u : 0u);
        const std::vector<PixelRect> damage = h.window->repaint();
        if (step.repaint) {
            // Only the bars' pixels (and the one around each for the anti-aliased edge).
            ASSERT_FALSE(damage.empty());
            for (const PixelRect& r : damage) {
                // A rectangle lies inside the limit when cutting it to the limit leaves it
                // unchanged. The limits hold the visible parts of the two bars with a margin of at
                // least one pixel.
                const bool first = intersect(r, {219, 43, 12, 21}) == r;
                const bool second = intersect(r, {19, 149, 5, 18}) == r;
                EXPECT_TRUE(first || second) << r.x << "," << r.y << " " << r.width << "×" << r.height;
            }
        }
        if (step.whole_frame) {
            // The new figure stays in the state, so this holds for the later step that draws a
            // whole frame as well.
            EXPECT_EQ(h.window->find_text("12 ms").size(), 1u) << "the figure changed in the same step shows";
        }
        // The picture is copied before the refresh, since the frame drawn next could put right
        // what the partial repaint had missed.
        const Pixmap kept = h.window->pixels();
        window.refresh();
        h.window->run_until_idle();
        EXPECT_EQ(difference(kept, rasterize(window.scene(), window.viewport_size())), "");
    }
}

}  // namespace
}  // namespace platform::ui
