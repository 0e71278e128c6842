// The pairing dialog's QR code: the encoder at level M and the grid of modules it is drawn with, read back
// by a real decoder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/lookup.hpp"
#include "root_view_host.hpp"
#include "testing/child.hpp"
#include "testing/temp_dir.hpp"
#include "widget_test_support.hpp"
#include "widgets/qr_code_grid.hpp"
#include "widgets/qr_encoder.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::dialogs::encode_qr;
using vantorel::dialogs::qr_code_box;
using vantorel::dialogs::qr_module_rows;
using vantorel::shell::RootView;
using vantorel::testing::pixel_at;
using vantorel::testing::RootViewHost;

// Tests the QR code in three stages: the encoder's sizes and errors, the drawn modules by bounds
// and pixels, and the finished picture through the zbarimg decoder. encode_qr turns a text into a
// width and width times width module bytes, qr_module_rows turns rows of such bytes into elements,
// and qr_code_box goes from a text to the finished white box. showing puts the element under test
// 10 px inside a window and gives it the id "qr", by which the tests find it. It calls make again
// at each render, so make must build a new element each time.
RootViewHost::ViewRender showing(std::function<ui::Div()> make) {
    return [make](RootView&, ui::Context<RootView>&, ui::Window&) {
        return ui::div().flex().flex_col().items_start().p(ui::px(10)).child(make().id("qr"));
    };
}

// Draws hand-made rows, even ones no encoder gives, such as a single row of five. The 24 px
// padding adds 48 px to each dimension.
ui::Div white_box(std::vector<std::vector<std::uint8_t>> rows) {
    return ui::div().flex().flex_col().bg(ui::rgb(0xffffff)).p(ui::px(24)).children(qr_module_rows(std::move(rows)));
}

TEST(QrEncoder, TakesTheSmallestVersionThatHoldsTheBytesAtLevelM) {
    struct Case {
        std::size_t bytes;
        std::size_t width;
    };
    // Level M holds 14 bytes in version 1 (21 modules), 26 in version 2 and 2331 in version 40 (177).
    for (const Case& c : {Case{1, 21}, Case{14, 21}, Case{15, 25}, Case{26, 25}, Case{27, 29}, Case{2331, 177}}) {
        // A lower-case letter is outside QR's alphanumeric set, so the text is stored as bytes,
        // one per character. Digits or capitals would pack tighter and move the limits.
        auto code = encode_qr(std::string(c.bytes, 'a'));
        ASSERT_TRUE(code.ok()) << c.bytes << " bytes: " << code.error().message;
        EXPECT_EQ(code->width, c.width) << c.bytes << " bytes";
        ASSERT_EQ(code->modules.size(), c.width * c.width) << c.bytes << " bytes";
        for (std::uint8_t module : code->modules) ASSERT_LE(module, 1) << "only the colour bit is kept";
    }
}

TEST(QrEncoder, ATextNoVersionHoldsIsAnError) {
    // 2332 is one byte more than version 40 holds at level M, the first length that must fail.
    for (std::size_t bytes : {std::size_t{2332}, std::size_t{10000}}) {
        auto code = encode_qr(std::string(bytes, 'a'));
        EXPECT_FALSE(code.ok()) << bytes << " bytes";
    }
    // An empty text is an error as well, not a code without content.
    EXPECT_FALSE(encode_qr("").ok());
}

TEST(QrModuleRows, EveryNonZeroByteIsBlackAndZeroIsWhite) {
    RootViewHost host;
    // The value 2 has its lowest bit clear and must still be black, so the drawing has to test for
    // non-zero and not for that one bit.
    auto shown = host.show_first(showing([] { return white_box({{1, 0xC1, 0, 2, 0xFF}}); }));
    const ui::ElementInfo box = shown.window->element({"qr"});
    // Five modules of 6 px and the padding on both sides: 30 + 48 = 78 wide, and 6 + 48 = 54 high.
    EXPECT_EQ(box.bounds.size.width, 5 * 6 + 48.0f);
    EXPECT_EQ(box.bounds.size.height, 6 + 48.0f);

    const ui::Pixmap pixels = shown.window->pixels();
    const std::vector<std::uint32_t> expected = {0x000000, 0x000000, 0xffffff, 0x000000, 0x000000};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Module i starts 24 + 6 * i px from the box's left edge, so the white one, i = 2, covers
        // offsets 36 to 41.
        const int x = static_cast<int>(box.bounds.left()) + 24 + 6 * static_cast<int>(i);
        const int y = static_cast<int>(box.bounds.top()) + 24;
        // Both corners of the module: a module is the whole 6 px square, with no gap to the next.
        EXPECT_EQ(pixel_at(pixels, x, y), expected[i]) << "module " << i;
        EXPECT_EQ(pixel_at(pixels, x + 5, y + 5), expected[i]) << "module " << i;
    }
}

TEST(QrModuleRows, NoRowsLeaveTheBarePadding) {
    EXPECT_TRUE(qr_module_rows({}).empty());
    RootViewHost host;
    auto shown = host.show_first(showing([] { return white_box({}); }));
    const ui::ElementInfo box = shown.window->element({"qr"});
    EXPECT_EQ(box.bounds.size.width, 48.0f);
    EXPECT_EQ(box.bounds.size.height, 48.0f);
}

TEST(QrCodeBox, A25ModuleCodeIsA150PxSquareInA198PxWhiteBox) {
    const std::string text = "vantorel:pair:1";  // 15 bytes: version 2
    ASSERT_EQ(encode_qr(text)->width, 25u);
    RootViewHost host;
    // 25 modules of 6 px make 150, and 24 px of padding on each side brings the box to 198.
    auto shown = host.show_first(showing([text] { return qr_code_box(text); }));
    const ui::ElementInfo box = shown.window->element({"qr"});
    EXPECT_EQ(box.bounds.size.width, 198.0f);
    EXPECT_EQ(box.bounds.size.height, 198.0f);
    EXPECT_EQ(box.background, ui::rgb(0xffffff));

    const ui::Pixmap pixels = shown.window->pixels();
    const int left = static_cast<int>(box.bounds.left()), top = static_cast<int>(box.bounds.top());
    // The finder patterns' outer corners are dark in every code; the padding is white up to them.
    EXPECT_EQ(pixel_at(pixels, left + 24, top + 24), 0x000000u);
    // Offset 149 is the last pixel of the 150 px grid. The bottom right corner is left out because
    // a QR code has no finder pattern there.
    EXPECT_EQ(pixel_at(pixels, left + 24 + 149, top + 24), 0x000000u);
    EXPECT_EQ(pixel_at(pixels, left + 24, top + 24 + 149), 0x000000u);
    EXPECT_EQ(pixel_at(pixels, left + 23, top + 24), 0xffffffu);
    // Offset 150 is the first pixel past the grid, so it must already be white, like the one at 23
    // just before it.
    EXPECT_EQ(pixel_at(pixels, left + 24 + 150, top + 24), 0xffffffu);
}

TEST(QrCodeBox, AnUnencodableTextLeavesAnEmptyElement) {
    RootViewHost host;
    // 3000 bytes are more than the 2331 that the largest version holds, so encoding fails.
    auto shown = host.show_first(showing([] { return qr_code_box(std::string(3000, 'x')); }));
    const ui::ElementInfo box = shown.window->element({"qr"});
    // Even the padding is gone: a box without rows would still measure 48 px and be white.
    EXPECT_EQ(box.bounds.size.width, 0.0f);
    EXPECT_EQ(box.bounds.size.height, 0.0f);
    EXPECT_FALSE(box.background.has_value());
}

TEST(QrCodeBox, ADecoderReadsTheDrawnCodeBackExactly) {
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is not set, and an empty string takes its place.
    const auto zbarimg = platform::process::find_executable("zbarimg", path ? path : "", std::filesystem::current_path());
    // Without the decoder the test fails instead of being skipped, so a machine running it needs
    // zbarimg installed.
    ASSERT_TRUE(zbarimg) << "zbarimg (zbar-tools) is not installed";

    const std::vector<std::string> texts = {
        "https://vantorel.app/pair?node=9f3c2a7e41b05d68c1e2f3a4b5c6d7e8&code=482913",
        "A longer text of the kind a pairing link could grow into, with several parameters: "
        "relay=quic://relay.example:4433&node=" + std::string(64, 'e') + "&code=000111&name=Workstation%20One&v=2",
    };
    testing_support::TempDir dir;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        RootViewHost host;
        const std::string text = texts[i];
        // A side of 700 px, less the 20 px around the box and its 48 px of padding, has room for
        // 105 modules, so the code is not cut off in the picture.
        auto shown = host.show_first(showing([text] { return qr_code_box(text); }), {700, 700});
        const std::filesystem::path png = dir / ("code-" + std::to_string(i) + ".png");
        ASSERT_TRUE(shown.window->write_png(png.string()).ok());

        // --raw prints the text without the symbol type in front of it, and -q leaves out the
        // summary, so the output can be compared exactly.
        const testing_support::ChildResult read = testing_support::run_child({zbarimg->string(), "--raw", "-q", png.string()});
        EXPECT_EQ(read.exit_status, 0) << read.err;
        // zbarimg ends each decoded text with a newline, which is added to the expected side.
        EXPECT_EQ(read.out, text + "\n") << "text " << i;
    }
}

}  // namespace
