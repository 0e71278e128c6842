// The device scale a desktop's settings ask for, and a window drawn at it: the same layout in logical pixels
// at every scale, a raster of device pixels, text as many device pixels taller, clicks landing on what is
// drawn under them.

#include "platform/ui/display_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "testing/temp_dir.hpp"
#include "platform/ui/paint.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

// The table fixes the precedence: a usable GDK_SCALE is the answer by itself, otherwise Xft.dpi /
// 96 times GDK_DPI_SCALE, rounded to a quarter and held between 1 and 4. 110 dpi gives 1.146,
// nearest quarter 1.25; 72 dpi gives 0.75, raised to 1. A setting that is empty, zero, negative or
// not a number counts as absent, so GDK_SCALE "two" beside 144 dpi falls through to 1.5.
TEST(DesktopScale, ComesFromGdkScaleElseXftDpiTimesGdkDpiScale) {
    struct Case {
        const char* name;
        // Filled by position in the cases: GDK_SCALE, GDK_DPI_SCALE, then the resource text.
        // Reordering the fields of DesktopDensity would silently swap the two GDK strings, as they
        // have the same type.
        DesktopDensity density;
        float scale;
    };
    auto resources = [](const char* text) { return std::optional<std::string>(text); };
    // With GDK_SCALE "2" and 192 dpi the answer is 2, not 4: the two describe the same enlargement
    // and are not multiplied. Without GDK_SCALE, 192 dpi and a GDK_DPI_SCALE of 0.75 do multiply,
    // 2 * 0.75 = 1.5.
    const std::vector<Case> cases = {
        {"nothing set", {}, 1},
        {"96 dpi", {std::nullopt, std::nullopt, resources("Xft.dpi: 96\n")}, 1},
        {"192 dpi", {std::nullopt, std::nullopt, resources("Xft.dpi: 192\n")}, 2},
        {"120 dpi", {std::nullopt, std::nullopt, resources("Xft.dpi:\t120\n")}, 1.25f},
        {"144 dpi", {std::nullopt, std::nullopt, resources("Xft.antialias: 1\nXft.dpi: 144\n")}, 1.5f},
        {"168 dpi", {std::nullopt, std::nullopt, resources("Xft.dpi: 168\n")}, 1.75f},
        {"110 dpi rounds to the nearest quarter", {std::nullopt, std::nullopt, resources("Xft.dpi: 110")}, 1.25f},
        {"100 dpi rounds down to 1", {std::nullopt, std::nullopt, resources("Xft.dpi: 100")}, 1},
        {"72 dpi stays at 1", {std::nullopt, std::nullopt, resources("Xft.dpi: 72")}, 1},
        {"960 dpi is held at 4", {std::nullopt, std::nullopt, resources("Xft.dpi: 960")}, 4},
        {"GDK_SCALE alone", {"2", std::nullopt, std::nullopt}, 2},
        {"GDK_SCALE names the scale beside a raised Xft.dpi", {"2", std::nullopt, resources("Xft.dpi: 192")}, 2},
        {"GDK_SCALE fractional", {"1.5", std::nullopt, std::nullopt}, 1.5f},
        {"GDK_SCALE with GDK_DPI_SCALE undoing doubled fonts", {"2", "0.5", resources("Xft.dpi: 192")}, 2},
        {"GDK_DPI_SCALE on 96 dpi", {std::nullopt, "1.5", std::nullopt}, 1.5f},
        {"GDK_DPI_SCALE on 192 dpi", {std::nullopt, "0.75", resources("Xft.dpi: 192")}, 1.5f},
        {"GDK_SCALE empty is not set", {"", std::nullopt, resources("Xft.dpi: 144")}, 1.5f},
        {"GDK_SCALE not a number", {"two", std::nullopt, resources("Xft.dpi: 144")}, 1.5f},
        {"GDK_SCALE zero", {"0", std::nullopt, resources("Xft.dpi: 192")}, 2},
        {"GDK_SCALE negative", {"-2", std::nullopt, std::nullopt}, 1},
        {"GDK_DPI_SCALE not a number", {std::nullopt, "lots", resources("Xft.dpi: 192")}, 2},
        {"Xft.dpi not a number", {std::nullopt, std::nullopt, resources("Xft.dpi: high")}, 1},
    };
    for (const Case& c : cases) {
        // Exact float comparison holds because quarters have an exact binary form; a scale left
        // unrounded, such as 110 / 96, would fail here.
        EXPECT_EQ(desktop_scale(c.density), c.scale) << c.name;
    }
}

// The value must be one plain positive decimal with nothing but blanks around it. Exponents, hex
// and "inf" are refused although strtof accepts them, so a parser resting on strtof alone would
// fail these cases. A missing colon or a trailing unit also yields no value.
TEST(DesktopScale, XftDpiIsReadFromTheResourceDatabasesText) {
    struct Case {
        const char* resources;
        // nullopt means the text names no usable dpi, which desktop_scale treats like 96 dpi.
        std::optional<float> dpi;
    };
    const std::vector<Case> cases = {
        {"Xft.dpi: 192\n", 192},
        {"Xft.dpi:192", 192},
        {"Xft.dpi:   144.5  \n", 144.5f},
        {"! a comment\nXft.hinting: 1\nXft.dpi: 168\nXcursor.size: 48\n", 168},
        {"*dpi: 120\n", 120},  // a wildcard that names it too
        {"Xft*dpi: 120\n", 120},
        {"Xft.dpi: 96\nXft.dpi: 192\n", 192},  // the last line wins, as in xrdb
        {"Xcursor.size: 48\n", std::nullopt},
        {"", std::nullopt},
        {"Xft.dpi:\n", std::nullopt},
        {"Xft.dpi: -96\n", std::nullopt},
        {"Xft.dpi: 0\n", std::nullopt},
        {"Xft.dpi: 1e3\n", std::nullopt},
        {"Xft.dpi: 0x60\n", std::nullopt},
        {"Xft.dpi: inf\n", std::nullopt},
        {"Xft.dpi: 9.6.1\n", std::nullopt},
        {"Xft.dpi: 96 dpi\n", std::nullopt},
        {"Xft.dpi\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xft_dpi(c.resources), c.dpi) << c.resources;
    }
}

// Any program on the display can set the resources: a directive naming a file is not followed.
TEST(DesktopScale, AnIncludeDirectiveInTheResourcesOpensNoFile) {
    // The named file exists and holds a valid entry, so a parser that followed the directive would
    // return 288 rather than fail to open it and pass by accident.
    testing_support::TempDir dir;
    const std::filesystem::path included = dir.path() / "more-resources";
    {
        // The inner scope closes the stream, which flushes the entry to disk before the text
        // naming the file is parsed.
        std::ofstream out(included);
        out << "Xft.dpi: 288\n";
    }
    EXPECT_EQ(xft_dpi("#include \"" + included.string() + "\"\n"), std::nullopt);
    // The directive comes last and is indented. As the last entry wins, following it would turn
    // 144 into 288, so this also covers a directive placed after a good value.
    EXPECT_EQ(xft_dpi("Xft.dpi: 144\n  #include \"" + included.string() + "\"\n"), 144.0f);
}

// ---- A window at a scale. ----

// Three rows: a heading, a wrapped paragraph, and a row of four buttons that each count their clicks.
struct Board {
    // The click handlers hold a pointer to this Board, so it has to outlive the Harness that draws
    // it; the tests declare the board first for that reason.
    int clicks[4] = {0, 0, 0, 0};
    // Builds the whole tree anew on each call, while the counts stay in the Board. Many lengths
    // are odd, so at fractional scales their edges fall between device pixels: the 9 px padding
    // ends at 13.5 device pixels at 1.5.
    Div render() {
        Div buttons = div().flex_row().gap(px(6));
        const Color colours[4] = {rgb(0xd02020), rgb(0x20a040), rgb(0x2060d0), rgb(0xc09000)};
        // The index is captured by value, so each handler keeps its own button after the loop
        // ends. The row is moved through child() and assigned back, which leaves `buttons` holding
        // the row built so far.
        for (int i = 0; i < 4; ++i) {
            buttons = std::move(buttons).child(div()
                                                   .id(ElementId("button", static_cast<std::uint64_t>(i)))
                                                   .w(px(i == 3 ? 13 : 37))
                                                   .h(px(i == 3 ? 11 : 25))
                                                   .bg(colours[i])
                                                   .rounded(px(4))
                                                   .on_click([this, i](const ClickEvent&, Window&) { ++clicks[i]; }));
        }
        return div()
            .id("root")
            .flex_col()
            .size_full()
            .p(px(9))
            .gap(px(7))
            .bg(rgb(0xffffff))
            .text_color(rgb(0x101828))
            .text_size(px(15))
            .child(div().id("heading").font_weight(FontWeight::Bold).child(text("Ship the scaled window")))
            .child(div()
                       .id("paragraph")
                       .w(px(203))
                       .border(1, rgb(0x98a2b3))
                       .p(px(3))
                       .child(text("Every length is logical, and the raster is in device pixels: this line wraps "
                                   "where it wraps at one device pixel per pixel.")))
            .child(std::move(buttons));
    }
};

// The bounds found at scale 1 are the baseline for the other scales, so 1.0 has to stay first in
// the list: a later baseline would leave at_1x empty when it is first indexed.
TEST(ScaledWindow, LaysOutInTheSameLogicalPixelsAtEveryScale) {
    Board board;
    std::vector<Bounds> at_1x;
    // Each entry is an id path of one step. The order matters, as at_1x is filled and read by the
    // same index.
    const std::vector<std::vector<ElementId>> ids = {{ElementId("heading")}, {ElementId("paragraph")},
                                                     {ElementId("button", 0)}, {ElementId("button", 3)}};
    for (float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        Harness h([&](Window&) { return board.render(); }, {320, 200}, scale);
        const Pixmap pixels = h.window->pixels();
        // The raster is the logical size times the scale, rounded to whole pixels: 320 x 200
        // becomes 400 x 250 at 1.25 and 560 x 350 at 1.75.
        EXPECT_EQ(pixels.width, static_cast<int>(std::lround(320 * scale))) << scale;
        EXPECT_EQ(pixels.height, static_cast<int>(std::lround(200 * scale))) << scale;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Bounds b = h.window->element(ids[i]).bounds;
            if (scale == 1) {
                at_1x.push_back(b);
            } else {
                // Compared exactly, without a tolerance: text measured at the device size could
                // wrap the paragraph elsewhere and move the buttons below it.
                EXPECT_EQ(b, at_1x[i]) << ids[i].back().name << " at " << scale;
            }
        }
    }
}

// The rows of the picture with ink darker than the background in the columns [left, right).
struct InkRows {
    // Inclusive row numbers; -1 in both means that no ink was found.
    int first = -1, last = -1;
    // Both ends count, so ink from row 12 to row 21 is 10 rows high, and no ink is 0 rather than
    // 1.
    int height() const { return first < 0 ? 0 : last - first + 1; }
};
// A row counts once one pixel has its three colour channels below 128. The text colour 0x101828
// passes, white does not, and faint antialiased edges are left out. Light rows between the first
// and the last ink still count towards the height.
InkRows ink_rows(const Pixmap& p, int left, int right, int top, int bottom) {
    InkRows rows;
    // Clamped to the picture, so a band computed from scaled bounds cannot read outside the bytes.
    for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(p.width, right); ++x) {
            // Rows are `stride` bytes apart and pixels 4 bytes, so the offset must use the stride
            // and not width * 4.
            const std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4];
            if (px[0] < 128 && px[1] < 128 && px[2] < 128) {
                if (rows.first < 0) rows.first = y;
                rows.last = y;
                break;
            }
        }
    }
    return rows;
}

TEST(ScaledWindow, TextIsDrawnAsManyDevicePixelsTallerAsTheScale) {
    Board board;
    Harness one([&](Window&) { return board.render(); }, {320, 200}, 1);
    // Logical bounds serve directly as pixel rows here because the scale is 1; below, they are
    // multiplied by the scale first.
    const Bounds heading = one.window->element({ElementId("heading")}).bounds;
    const InkRows at_1x = ink_rows(one.window->pixels(), 0, 320, static_cast<int>(heading.top()),
                                   static_cast<int>(heading.bottom()));
    // Stops the test when the heading was not drawn, since a height of 0 would make the
    // proportional checks below meaningless.
    ASSERT_GT(at_1x.height(), 8);
    for (float scale : {1.5f, 2.0f}) {
        Harness h([&](Window&) { return board.render(); }, {320, 200}, scale);
        const InkRows scaled = ink_rows(h.window->pixels(), 0, static_cast<int>(320 * scale),
                                        static_cast<int>(heading.top() * scale),
                                        static_cast<int>(heading.bottom() * scale));
        // Two device pixels of slack absorb the rounding of glyph edges. With 11 rows at 1x, scale
        // 2 must give 20 to 24, so a heading drawn at its old size fails.
        EXPECT_NEAR(scaled.height(), at_1x.height() * scale, 2.0) << scale;
        EXPECT_NEAR(scaled.first, at_1x.first * scale, 2.0) << scale;
    }
}

// Clicks come in logical pixels: a click by id lands on its element, and the device pixels under the
// click are the element's own colour.
TEST(ScaledWindow, AClickLandsOnWhatIsDrawnUnderIt) {
    Board board;
    Harness h([&](Window&) { return board.render(); }, {320, 200}, 1.5f);
    const Pixmap pixels = h.window->pixels();
    // The board's colours with their bytes in the raster's order: 0xd02020 is stored as 20 20 d0.
    const std::uint8_t colours[4][3] = {{0x20, 0x20, 0xd0}, {0x40, 0xa0, 0x20}, {0xd0, 0x60, 0x20}, {0x00, 0x90, 0xc0}};
    for (int i = 0; i < 4; ++i) {
        const Point at = h.window->center_of({ElementId("button", static_cast<std::uint64_t>(i))});
        // Turns the logical centre into a device pixel by scaling, then flooring. The first button
        // starts at 9 and is 37 wide, so its centre 27.5 becomes 41.25, column 41.
        const std::uint8_t* px = &pixels.bytes[static_cast<std::size_t>(std::floor(at.y * 1.5f)) * pixels.stride +
                                               static_cast<std::size_t>(std::floor(at.x * 1.5f)) * 4];
        EXPECT_EQ(px[0], colours[i][0]) << "button " << i;  // B G R
        EXPECT_EQ(px[1], colours[i][1]) << "button " << i;
        EXPECT_EQ(px[2], colours[i][2]) << "button " << i;
        h.window->click({ElementId("button", static_cast<std::uint64_t>(i))});
        EXPECT_EQ(board.clicks[i], 1) << "button " << i;
    }
    // A click just past the small button's right edge, in the gap, reaches no button.
    const Bounds small = h.window->element({ElementId("button", 3)}).bounds;
    // Half a logical pixel is less than one device pixel at 1.5, so hit-testing that is slack by a
    // pixel would count a second click.
    h.window->click({small.right() + 0.5f, small.center().y});
    EXPECT_EQ(board.clicks[3], 1);
}

// At 1.5 every other logical edge falls inside a device pixel: a one-pixel border is still drawn in whole
// device columns of its own colour (two: 1.5 rounded), on whichever side of the box, none half covered.
TEST(ScaledWindow, AOnePixelBorderAt1_5xIsWholeDevicePixelsOfItsColour) {
    Board board;
    Harness h([&](Window&) { return board.render(); }, {320, 200}, 1.5f);
    const Pixmap pixels = h.window->pixels();
    const Bounds box = h.window->element({ElementId("paragraph")}).bounds;
    // The middle row keeps clear of the top and bottom borders, so the border pixels found on it
    // belong to the sides.
    const int row = static_cast<int>(box.center().y * 1.5f);
    // Counts the columns that have exactly the border colour and those that are neither border nor
    // white. A border edge blended into the background would show up as tinted.
    auto border_columns = [&](int from, int to) {
        int exact = 0, tinted = 0;
        for (int x = from; x < to; ++x) {
            const std::uint8_t* px = &pixels.bytes[static_cast<std::size_t>(row) * pixels.stride + static_cast<std::size_t>(x) * 4];
            if (px[0] == 0xb3 && px[1] == 0xa2 && px[2] == 0x98) {
                ++exact;
            } else if (px[0] != 0xff || px[1] != 0xff || px[2] != 0xff) {
                ++tinted;
            }
        }
        return std::pair{exact, tinted};
    };
    for (const float edge : {box.left(), box.right() - 1}) {
        const int device = static_cast<int>(std::floor(edge * 1.5f));
        // Five columns leave room for the border to be rounded either way. The left edge 9 scales
        // to 13.5, so columns 11 to 15 are read; the text starts 4 logical pixels inside the box,
        // at 19.5, and stays out of the count.
        const auto [exact, tinted] = border_columns(device - 2, device + 3);
        EXPECT_EQ(exact, 2) << "the border at x " << edge;
        EXPECT_EQ(tinted, 0) << "the border at x " << edge;
    }
}

TEST(ScaledWindow, MovingToAScreenOfAnotherScaleRedrawsAtItKeepingTheLayout) {
    Board board;
    Harness h([&](Window&) { return board.render(); }, {320, 200}, 1);
    const Bounds before = h.window->element({ElementId("paragraph")}).bounds;
    // Changes the scale of a live window, unlike the tests above, which build a new one for each
    // scale. The pixels are fetched afterwards, so they must come from a redraw at 2.
    h.window->set_scale_factor(2);
    const Pixmap pixels = h.window->pixels();
    EXPECT_EQ(pixels.width, 640);
    EXPECT_EQ(pixels.height, 400);
    EXPECT_EQ(h.window->element({ElementId("paragraph")}).bounds, before);
    // The viewport stays in logical pixels: the raster doubled, but the size that layout works
    // with did not.
    EXPECT_EQ(h.window->window().viewport_size(), (Size{320, 200}));
}

}  // namespace
}  // namespace platform::ui
