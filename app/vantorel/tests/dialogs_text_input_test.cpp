// The text input: its fingerprint, the empty input with placeholder and caret bar, the selection highlight,
// the caret overlay, the press that places the caret, and the one-entry layout cache.

#include "widgets/text_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <cmath>

#include <cstdint>
#include <string>
#include <vector>

#include "handlers/text_input_handlers.hpp"
#include "platform/ui/paint.hpp"
#include "root_view_element_host.hpp"
#include "style/theme_color.hpp"
#include "widgets/caret.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::dialogs::render_text_input;
using vantorel::dialogs::text_fingerprint;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::first_node;
using vantorel::testing::RecordingPaint;
using vantorel::testing::RootViewElementHost;
using Kind = ui::ElementNode::Kind;

constexpr const char* kPlaceholder = "Ask anything…";

// The input inside a box 360 px wide, the way the composer wraps it.
vantorel::testing::RootRender input_in_box(std::string placeholder = kPlaceholder) {
    return [placeholder](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
        return ui::div().p(ui::px(10)).child(
            ui::div().id("composer-input").w(ui::px(360)).child(render_text_input(view, placeholder, window, cx, vantorel::handlers::place_input_cursor)));
    };
}

void set_input(RootView& view, std::string text, std::size_t start, std::size_t end, bool focused) {
    view.input = std::move(text);
    view.input_selection_start = start;
    view.input_selection_end = end;
    view.input_focused = focused;
}

// A point just right of where the layout puts `offset`, halfway down its line: its nearest offset.
ui::Point point_at(const ui::TextLayout& layout, std::size_t offset) {
    std::optional<ui::CaretPosition> caret = layout.position_for_index(offset);
    EXPECT_TRUE(caret.has_value()) << "offset " << offset;
    if (!caret) return {};
    return {caret->origin.x + 1.0f, caret->origin.y + caret->line_height / 2};
}

TEST(TextFingerprint, ReadsTheLengthAndFiveBytes) {
    struct Case {
        std::string text;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"a", 0x6161616e2343},
        {"ab", 0x6261627ce586},
        {"abc", 0x6361634fa7c9},
        {"abcd", 0x6462645e680c},
        {"abcdefgh", 0x6763681f7318},
        {"é", 0xa9c3a9b74786},      // 2 bytes
        {"한", 0x9ced9cb82bc9},     // 3 bytes
        {"😀", 0x809f80a5f90c},     // 4 bytes
        {"가나", 0x82b098b06792},   // 6 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(text_fingerprint(c.text), c.expected) << "text \"" << c.text << "\"";
    // The bytes it does not read do not change it: the cache must not rely on it alone.
    EXPECT_EQ(text_fingerprint("abcdefgh"), text_fingerprint("axcdefgh"));
}

TEST(CaretColor, BlinksEverySixTicksWhilePermitted) {
    using vantorel::dialogs::CaretPermission;
    struct Case {
        CaretPermission permission;
        std::uint64_t tick;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {CaretPermission::Allowed, 0, 14},  {CaretPermission::Allowed, 5, 14},  {CaretPermission::Allowed, 6, 1},
        {CaretPermission::Allowed, 11, 1},  {CaretPermission::Allowed, 12, 14}, {CaretPermission::Denied, 0, 1},
        {CaretPermission::Denied, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vantorel::dialogs::caret_theme_color(c.permission, vantorel::dialogs::caret_blink_at(c.tick)),
                  c.expected)
            << "tick " << c.tick;
}

TEST(RoundedPx, TakesHalvesAwayFromZero) {
    struct Case {
        float font_size, factor, expected;
    };
    const std::vector<Case> cases = {
        {14, 1.25f, 18}, {15, 1.25f, 19}, {12, 1.25f, 15}, {22, 1.25f, 28}, {15, 1.5f, 23}, {11, 1.5f, 17}, {24, 1.5f, 36},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vantorel::dialogs::rounded_px(c.font_size, c.factor), c.expected)
            << c.font_size << " × " << c.factor;
}

TEST(CaretOverlay, PaintsNothingForATextThatWasNeverLaidOut) {
    RootViewElementHost host(input_in_box());
    ui::StyledText never_drawn("abc");
    ui::Div overlay = vantorel::dialogs::caret_overlay(never_drawn.layout(), 1, theme_color(14));
    RecordingPaint paint(host.ui_window());
    overlay.node().canvas->paint({{0, 0}, {100, 20}}, paint);
    EXPECT_TRUE(paint.fills.empty());
}

class EmptyInputTest : public ::testing::Test {
  protected:
    RootViewElementHost host{input_in_box()};

    // The element for this state, built as a frame would build it.
    // The colour the caret bar paints in at its place: a canvas reads the blink as it paints.
    ui::Color painted_color(const ui::ElementNode& bar) {
        RecordingPaint paint(host.ui_window());
        bar.canvas->paint({{0, 0}, {1.5f, 19}}, paint);
        return paint.fills.size() == 1 ? paint.fills[0].color : ui::Color{};
    }

    ui::Div build(bool focused, std::uint64_t tick, std::string placeholder = kPlaceholder, float font_size = 15) {
        return host.with_view([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
            set_input(view, "", 0, 0, focused);
            // The tick and its blink half, as the update loop moves them on together.
            view.tick = tick;
            view.caret_blink.set(vantorel::dialogs::caret_blink_at(tick));
            view.font_size = font_size;
            return render_text_input(view, placeholder, window, cx, vantorel::handlers::place_input_cursor);
        });
    }
};

TEST_F(EmptyInputTest, WithoutFocusShowsOnlyThePlaceholder) {
    ui::Div element = build(false, 0);
    const ui::ElementNode& row = element.node();
    ASSERT_EQ(row.children.size(), 1u);
    const ui::ElementNode& block = *row.children[0];
    EXPECT_EQ(block.text_style.color, theme_color(9));
    ASSERT_EQ(block.children.size(), 1u);
    EXPECT_EQ(block.children[0]->kind, Kind::Text);
    EXPECT_EQ(block.children[0]->text, kPlaceholder);
    EXPECT_FALSE(row.handlers);
}

TEST_F(EmptyInputTest, WithFocusPutsTheBlinkingCaretBarBeforeThePlaceholder) {
    struct Case {
        std::uint64_t tick;
        float font_size;
        std::size_t color;
        float height;
    };
    const std::vector<Case> cases = {{0, 15, 14, 19}, {5, 15, 14, 19}, {6, 15, 1, 19},
                                     {11, 14, 1, 18}, {12, 14, 14, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        ui::Div element = build(true, c.tick, kPlaceholder, c.font_size);
        const ui::ElementNode& row = element.node();
        EXPECT_EQ(row.style.align_items, platform::layout::AlignItems::Center);
        ASSERT_EQ(row.children.size(), 2u);
        const ui::ElementNode& bar = *row.children[0];
        EXPECT_EQ(bar.style.width, ui::px(1.5f));
        EXPECT_EQ(bar.style.height, ui::px(c.height));
        ASSERT_EQ(bar.kind, Kind::Canvas);
        EXPECT_EQ(painted_color(bar), theme_color(c.color));
        EXPECT_EQ(bar.style.shrink, 0);
        EXPECT_EQ(row.children[1]->children[0]->text, kPlaceholder);
        EXPECT_FALSE(row.handlers);
    }
}

TEST_F(EmptyInputTest, AnEmptyPlaceholderLeavesTheCaretBarAlone) {
    ui::Div element = build(true, 0, "");
    const ui::ElementNode& row = element.node();
    ASSERT_EQ(row.children.size(), 2u);
    EXPECT_EQ(painted_color(*row.children[0]), theme_color(14));
    EXPECT_EQ(row.children[1]->children[0]->text, "");
    // The painted caret bar: a column of accent in front of nothing.
    host.change([](RootView& view) { set_input(view, "", 0, 0, true), view.tick = 0; });
    host.set_render(input_in_box(""));
    ui::ElementInfo box = host.window().element({"composer-input"});
    EXPECT_EQ(box.text, "");
}

// A canvas that draws a caret: the overlay that only keeps a selection's moving end in view is none.
const ui::ElementNode* caret_node(const ui::ElementNode& node) {
    if (node.kind == Kind::Canvas && !(node.id && node.id->name == vantorel::dialogs::kSelectionEndRevealId)) return &node;
    for (const auto& child : node.children)
        if (const ui::ElementNode* found = caret_node(*child)) return found;
    return nullptr;
}

TEST(TextInput, SelectionIsHighlightedAndOnlyAFocusedInputTakesPresses) {
    // "가나다 abc": Korean characters are three bytes each.
    const std::string text = "가나다 abc";
    struct Case {
        bool focused;
        std::size_t press_at;
        std::size_t expected_start, expected_end;
    };
    const std::vector<Case> cases = {{false, 3, 3, 10}, {true, 6, 6, 6}, {true, 11, 11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused ? "focused" : "not focused");
        ui::TextLayout shown;
        bool has_caret = true;
        bool has_listener = false;
        std::vector<ui::TextRun> runs;
        RootViewElementHost host([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
            ui::Div element = input_in_box()(view, window, cx);
            const ui::ElementNode* styled = first_node(element.node(), Kind::StyledText);
            if (!styled) return element;
            shown = styled->styled_text.layout();
            runs = styled->styled_text.runs();
            has_caret = caret_node(element.node()) != nullptr;
            const ui::ElementNode& container = *element.node().children[0]->children[0];
            has_listener = container.handlers && !container.handlers->mouse_down.empty();
            return element;
        });
        host.change([&](RootView& view) { set_input(view, text, 3, 10, c.focused); });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].start, 3u);
        EXPECT_EQ(runs[0].end, 10u);
        EXPECT_EQ(runs[0].color, theme_color(15));
        EXPECT_EQ(runs[0].background, theme_color(14));
        EXPECT_FALSE(has_caret);
        EXPECT_EQ(has_listener, c.focused);

        host.window().mouse_down(point_at(shown, c.press_at));
        host.window().run_until_idle();
        EXPECT_EQ(host.view().input_selection_start, c.expected_start);
        EXPECT_EQ(host.view().input_selection_end, c.expected_end);
        EXPECT_EQ(host.view().input_focused, c.focused);
    }
}

// One caret stands where typed text goes: a focused composer shows none while a layer's field (the palette's
// query, the project tree's name field) takes the typing, with text or without.
TEST(TextInput, OnlyTheFieldThatTakesTheTypingShowsACaret) {
    struct Case {
        const char* name;
        std::function<void(RootView&)> open;
        bool caret;
    };
    const Case cases[] = {
        {"the composer alone", [](RootView&) {}, true},
        {"the palette open", [](RootView& v) { v.palette_open = true; }, false},
        {"the name field open", [](RootView& v) { v.rename = vantorel::shell::RenameField{"", false, "a"}; }, false},
    };
    for (const Case& c : cases) {
        for (const std::string text : {"hello", ""}) {
            SCOPED_TRACE(std::string(c.name) + (text.empty() ? ", empty" : ", with text"));
            bool has_caret = false;
            RootViewElementHost host([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
                ui::Div element = input_in_box()(view, window, cx);
                const ui::ElementNode& input = *element.node().children[0]->children[0];
                // With text the caret is a painted overlay; an empty input's is the bar before the placeholder.
                has_caret = text.empty() ? input.children.size() == 2u : first_node(input, Kind::Canvas) != nullptr;
                return element;
            });
            host.change([&](RootView& view) {
                set_input(view, text, text.size(), text.size(), true);
                c.open(view);
            });
            EXPECT_EQ(has_caret, c.caret);
        }
    }
}

TEST(TextInput, ARightPressLeavesTheCaretWhereItIs) {
    ui::TextLayout shown;
    RootViewElementHost host([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
        ui::Div element = input_in_box()(view, window, cx);
        if (const ui::ElementNode* styled = first_node(element.node(), Kind::StyledText))
            shown = styled->styled_text.layout();
        return element;
    });
    host.change([](RootView& view) { set_input(view, "hello", 5, 5, true); });
    host.window().mouse_down(point_at(shown, 1), ui::MouseButton::Right);
    EXPECT_EQ(host.view().input_selection_start, 5u);
}

TEST(TextInput, CaretIsPaintedWhereTheLayoutPutsItsOffset) {
    struct Case {
        std::string text;
        std::size_t caret;
        bool on_a_later_line;
    };
    const std::vector<Case> cases = {
        {"abc", 3, false},          // after the last character
        {"한글😀", 10, false},       // after a four-byte emoji
        {"한글😀", 6, false},        // between two characters
        {"line\n", 5, true},        // after a final "\n": the start of the empty line below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.caret));
        std::shared_ptr<ui::CanvasCallbacks> overlay;
        ui::TextLayout shown;
        RootViewElementHost host([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
            ui::Div element = input_in_box()(view, window, cx);
            if (const ui::ElementNode* styled = first_node(element.node(), Kind::StyledText))
                shown = styled->styled_text.layout();
            const ui::ElementNode* canvas = first_node(element.node(), Kind::Canvas);
            overlay = canvas ? canvas->canvas : nullptr;
            return element;
        });
        host.change([&](RootView& view) {
            set_input(view, c.text, c.caret, c.caret, true);
            view.tick = 0;
        });
        ASSERT_TRUE(overlay);
        std::optional<ui::CaretPosition> expected = shown.position_for_index(c.caret);
        std::optional<ui::CaretPosition> first = shown.position_for_index(0);
        ASSERT_TRUE(expected && first);
        RecordingPaint paint(host.ui_window());
        overlay->paint(shown.bounds(), paint);
        ASSERT_EQ(paint.fills.size(), 1u);
        // On the whole pixel nearest the layout's offset, so it is never drawn blurred between two.
        EXPECT_EQ(paint.fills[0].bounds.origin, (ui::Point{std::round(expected->origin.x), expected->origin.y}));
        EXPECT_EQ(paint.fills[0].bounds.size, (ui::Size{1.5f, expected->line_height}));
        EXPECT_EQ(paint.fills[0].color, theme_color(14));
        EXPECT_EQ(expected->origin.y > first->origin.y, c.on_a_later_line);
        if (c.caret > 0 && !c.on_a_later_line) {
            EXPECT_GT(expected->origin.x, first->origin.x);
        }
    }
}

// A caret blink is a repaint of the caret alone: the window's update loop takes the caret into its other
// half without a new frame, repainting a few pixels, and the picture then equals a whole frame of the same
// state. A change elsewhere in the step of a blink (a toast) draws a whole frame.
TEST(TextInput, TheCaretBlinksByRepaintingItselfAlone) {
    using namespace std::chrono_literals;
    for (const std::string text : {"hello", ""}) {
        SCOPED_TRACE(text.empty() ? "empty" : "with text");
        RootViewElementHost host(input_in_box());
        host.change([&](RootView& view) {
            set_input(view, text, text.size(), text.size(), true);
            view.warmup_frames = 0;  // the root view's own frame counts them down; this window draws the input
        });
        ui::Window& window = host.ui_window();
        // The first frames' own redraws (a late frame) are over after a few seconds.
        host.window().advance_clock(3s);
        host.window().repaint();
        const ui::Bounds input = host.window().element({"composer-input"}).bounds;
        // Steps until the caret enters its other half; false when it does not within a whole blink.
        auto next_blink = [&] {
            const vantorel::shell::CaretBlink blink = host.view().caret_blink.get();
            for (int step = 0; step <= static_cast<int>(vantorel::dialogs::kCaretBlinkTicks); ++step) {
                host.window().advance_clock(50ms);
                if (host.view().caret_blink.get() != blink) return true;
            }
            return false;
        };
        for (int blink = 0; blink < 3; ++blink) {
            SCOPED_TRACE("blink " + std::to_string(blink));
            const std::uint64_t frames = window.frame_count(), repaints = window.repaint_count();
            ASSERT_TRUE(next_blink());
            EXPECT_EQ(window.frame_count(), frames);
            EXPECT_EQ(window.repaint_count() - repaints, 1u);
            const std::vector<ui::PixelRect> damage = host.window().repaint();
            ASSERT_FALSE(damage.empty());
            for (const ui::PixelRect& r : damage) {
                EXPECT_GE(r.x, static_cast<int>(input.left()) - 2);
                EXPECT_LE(r.x + r.width, static_cast<int>(input.right()) + 2);
                EXPECT_LE(r.width, 6) << "the bar and its anti-aliased edge";
            }
            const ui::Pixmap kept = host.window().pixels();
            window.refresh();
            host.window().run_until_idle();
            EXPECT_TRUE(kept.bytes == ui::rasterize(window.scene(), window.viewport_size()).bytes)
                << "the repainted picture differs from a whole frame";
        }
        host.window().repaint();
        const std::uint64_t frames = window.frame_count();
        host.with_view([](RootView& view, ui::Window&, ui::Context<RootView>&) {
            view.toast = "복사됨";
            view.toast_frames = 1;
        });
        ASSERT_TRUE(next_blink());
        EXPECT_GT(window.frame_count(), frames) << "the toast's step draws a whole frame";
    }
}

TEST(TextInput, CacheIsKeptWhileUnselectedAndUntouchedWhileSelecting) {
    RootViewElementHost host(input_in_box());
    host.change([](RootView& view) { set_input(view, "abcdefgh", 8, 8, true); });
    const auto first = host.view().input_text_cache.value;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "abcdefgh");
    EXPECT_EQ(static_cast<std::uint64_t>(host.view().input_text_cache.key), text_fingerprint("abcdefgh"));
    const std::size_t shaped = host.ui_window().text_shape_count();

    // Unselected frames: the same entry, shaped once.
    host.change([](RootView& view) { view.tick += 1; });
    host.change([](RootView& view) { view.input_selection_start = view.input_selection_end = 2; });
    EXPECT_EQ(host.view().input_text_cache.value, first);
    EXPECT_EQ(host.ui_window().text_shape_count(), shaped);

    // A frame with a selection neither reads nor replaces the entry, even for another text.
    host.change([](RootView& view) { set_input(view, "zzz", 0, 2, true); });
    EXPECT_EQ(host.view().input_text_cache.value, first);
    EXPECT_EQ(static_cast<std::uint64_t>(host.view().input_text_cache.key), text_fingerprint("abcdefgh"));

    // Emptying the text keeps the entry.
    host.change([](RootView& view) { set_input(view, "", 0, 0, true); });
    EXPECT_EQ(host.view().input_text_cache.value, first);
}

TEST(TextInput, SameLengthEditThatKeepsTheFingerprintShowsTheNewText) {
    ui::TextLayout shown;
    std::string shown_text;
    RootViewElementHost host([&](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
        ui::Div element = input_in_box()(view, window, cx);
        const ui::ElementNode* styled = first_node(element.node(), Kind::StyledText);
        if (!styled) return element;
        shown = styled->styled_text.layout();
        shown_text = styled->styled_text.text();
        return element;
    });
    host.change([](RootView& view) { set_input(view, "abcdefgh", 8, 8, true); });
    // Select the character at offset 1 and type "x" over it.
    host.change([](RootView& view) {
        view.input_selection_start = 1;
        view.input_selection_end = 2;
    });
    host.change([](RootView& view) { set_input(view, "axcdefgh", 2, 2, true); });
    EXPECT_EQ(shown_text, "axcdefgh");
    EXPECT_EQ(host.view().input_text_cache.value->text(), "axcdefgh");
    ui::ElementInfo box = host.window().element({"composer-input"});
    EXPECT_EQ(box.text, "axcdefgh");
}

TEST(FocusInput, TakesTheFocusFromTheEditor) {
    RootViewElementHost host(input_in_box());
    host.change([](RootView& view) {
        view.input_focused = false;
        view.editor_focused = true;
        vantorel::handlers::focus_input(view);
    });
    EXPECT_TRUE(host.view().input_focused);
    EXPECT_FALSE(host.view().editor_focused);
}

}  // namespace
