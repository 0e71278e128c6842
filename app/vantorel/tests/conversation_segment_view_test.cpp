// The timeline's segments drawn in a root view's window: copy buttons, tool cards, long-text windows, the
// selection by pointer, link clicks and the caches behind the texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "conversation/message_parser.hpp"
#include "conversation/selection_copy.hpp"
#include "conversation/table_grid.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "timeline/segment_view.hpp"
#include "timeline/timeline_copy.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
namespace seg = vantorel::conversation::segment;
using vantorel::conversation::Segment;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// The segments each pane draws, by message index; the panes' message lists get one placeholder message per
// entry so the last-message rule sees the same count, or the text in `texts` the segments were read from.
struct Timeline {
    // Pane number to messages to segments. The positions in the two vectors are the message and
    // segment indexes that the element ids are built from.
    std::map<std::uint64_t, std::vector<std::vector<Segment>>> panes;
    // Keyed by pane and message index. A message without an entry keeps the placeholder "x".
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> texts;

    RootViewHost::ViewRender render() {
        // The callback holds a pointer to this Timeline and reads the panes anew on each draw. A
        // test can therefore add messages later and just redraw, but the Timeline has to stay at
        // its address while the window lives.
        return [this](RootView& root, ui::Context<RootView>& cx, ui::Window&) {
            ui::Div row = ui::div().flex().flex_row().size_full();
            for (auto& [pane, messages] : panes) {
                // The pane id puts each column under its own path, so tests can tell apart cards
                // with the same number in two panes. The zero minimum width lets a column shrink
                // below the width of its content, so long lines do not push the other pane aside.
                ui::Div column = ui::div().id(ui::ElementId("pane", pane)).flex().flex_col().flex_1().min_w(ui::px(0));
                for (std::uint64_t m = 0; m < messages.size(); ++m)
                    for (std::uint64_t s = 0; s < messages[m].size(); ++s)
                        column = std::move(column).child(
                            vantorel::conversation::render_message_segments(root, pane, m, s, messages[m][s], cx));
                row = std::move(row).child(std::move(column));
            }
            return row;
        };
    }

    // Message lists with as many messages as the timeline draws.
    void fill(RootView& view) const {
        for (const auto& [pane, messages] : panes) {
            std::vector<ChatMessage> list(messages.size(), ChatMessage{ChatRole::Assistant, "x"});
            for (std::uint64_t m = 0; m < list.size(); ++m)
                if (const auto text = texts.find({pane, m}); text != texts.end()) list[m].text = text->second;
            // The view keeps the active pane's messages in a list of its own and those of the
            // other panes in pane_messages, indexed by pane number.
            if (pane == view.active_pane) {
                view.messages = list;
            } else {
                // Grows the list but never shrinks it. Panes are visited in ascending order, and
                // skipped numbers get empty lists.
                if (view.pane_messages.size() <= pane) view.pane_messages.resize(pane + 1);
                view.pane_messages[pane] = list;
            }
        }
    }
};

// A window showing one Timeline. Members are destroyed in reverse order, so the shown view goes
// before the timeline its callback points to, and the host goes last.
struct Scene {
    RootViewHost host;
    Timeline timeline;
    RootViewHost::Shown shown;

    explicit Scene(Timeline t, ui::Size size = {900, 700}) : timeline(std::move(t)) {
        // The callback is taken from the member, not from the parameter t, which is gone after the
        // constructor while the callback is still in use.
        shown = host.show_first(timeline.render(), size);
        // The view exists only after show_first, so its message lists are filled in a second step.
        // Running until idle then lets the redraw finish before a test looks at the elements.
        change(shown.view, [&](RootView& v) { timeline.fill(v); });
        w().run_until_idle();
    }
    ui::TestWindow& w() { return *shown.window; }
    const RootView& view() { return shown.view.read(); }
    std::optional<std::string> clipboard() { return host.backend().fake_services().clipboard; }
};

ui::ElementId seltext(std::uint64_t pane, std::uint64_t message, std::uint64_t segment) {
    // The number combines pane, message and segment, so an id finds its text without a path
    // through the pane.
    return ui::ElementId("seltext", vantorel::conversation::selectable_text_number(pane, message, segment));
}

// --- Copy buttons -------------------------------------------------------------------------------------------

// Each button copies its segment of the message as the message holds it.
TEST(SegmentCopyButtons, HiddenUntilTheGroupIsHoveredAndTheClickCopiesTheKindsText) {
    struct Case {
        std::string text;  // the message; its second segment carries the button
        const char* button;
        std::string copied;
    };
    // The expected texts differ by kind. Prose keeps its markers, while lists and quotes lose
    // them. A tool card gives its header, with repeated names counted as "×2", then a line feed
    // and the output, so a card without output ends in a bare line feed.
    const std::vector<Case> cases = {
        {"```\npad\n```\nsome **bold** text", "seg-copy", "some **bold** text"},
        {"pad\n🔧 read_file, read_file, bash\n⟦tool_out⟧42 lines⟦/tool_out⟧", "tool-copy", "🔧 read_file ×2, bash\n42 lines"},
        {"pad\n🔧 bash", "tool-copy", "🔧 bash\n"},
        {"pad\n⟦tool_err⟧disk full⟦/tool_err⟧", "alert-copy", "⚠️ disk full"},
        {"pad\n| a | b |\n|---|---|\n| 1 | 2 |", "tbl-copy", vantorel::conversation::render_table_segment({"a", "b"}, {{"1", "2"}})},
        {"pad\n\n  - **done**", "list-copy", "  • done"},
        {"pad\n> a **quoted** line", "quote-copy", "a quoted line"},
        {"pad⟦think⟧let me think⟦/think⟧", "think-copy", "let me think"},
        {"pad\n```\nfn main() {}\n```", "code-copy", "fn main() {}"},
    };
    for (const Case& c : cases) {
        Timeline t;
        const std::vector<Segment> segments = vantorel::conversation::parse_segments(c.text);
        // Segment 1 is drawn and clicked below, so a text that parses to fewer than two segments
        // has to stop the test.
        ASSERT_GE(segments.size(), 2u) << c.button;
        // The message under test comes second, which leaves message 0 as a place to rest the
        // pointer outside the button's group.
        t.panes[0] = {{seg::Text{"first"}}, segments};
        // The source text is stored along with the segments, so that the view's message and the
        // drawn segments agree when the button copies.
        t.texts[{0, 1}] = c.text;
        Scene scene(t);
        auto& w = scene.w();
        // Segment 1 of message 1. In message 0 the number is the bare segment index, as in the
        // tests below.
        const std::vector<ui::ElementId> button = {ui::ElementId(c.button, 100001)};
        // Resting on the other message first makes sure that the zero opacity is seen without any
        // hover on the group.
        w.hover({seltext(0, 0, 0)});
        EXPECT_EQ(w.element(button).opacity, 0.0f) << c.button;
        // 30 pixels left of the button is still inside the segment but off the button itself, so
        // the button has to appear because of its group.
        w.mouse_move({w.element(button).bounds.left() - 30, w.element(button).bounds.top() + 3});
        w.run_until_idle();
        EXPECT_EQ(w.element(button).opacity, 1.0f) << c.button << ": its group is hovered";

        w.click(button);
        EXPECT_EQ(scene.clipboard(), std::optional<std::string>(c.copied)) << c.button;
        EXPECT_EQ(scene.view().toast, vantorel_core::i18n_lookup(scene.view().language, "toast.copied"));
        EXPECT_EQ(scene.view().toast_frames, 40u);
    }
}

TEST(SegmentCopyButtons, ToolOutputHasNone) {
    Timeline t;
    t.panes[0] = {{seg::ToolOutputBlock{"done in 3s"}}};
    Scene scene(t);
    // These are the button names from the test above, now with number 0 because the segment is the
    // first of message 0.
    for (const char* name : {"seg-copy", "tool-copy", "alert-copy", "tbl-copy", "list-copy", "quote-copy",
                             "think-copy", "code-copy"})
        EXPECT_TRUE(scene.w().find({ui::ElementId(name, 0)}).empty()) << name;
    // The segment itself is drawn, so the missing buttons are not down to an empty window.
    EXPECT_EQ(scene.w().element({seltext(0, 0, 0)}).text, "↳ done in 3s");
}

// --- Tool cards ---------------------------------------------------------------------------------------------

TEST(ToolCards, WithoutOutputTheCardShowsASpaceAndIgnoresClicks) {
    Timeline t;
    t.panes[0] = {{seg::Tool{"bash", std::nullopt, false}}};
    Scene scene(t);
    const std::vector<ui::ElementId> header = {ui::ElementId("toolcard", 0)};
    // The space stands where the arrow would be, and no result mark follows the name.
    EXPECT_EQ(scene.w().element(header).text, " 🔧bash");
    scene.w().click(header);
    // The set of expanded cards stays empty too, so the click leaves no state that could open the
    // card once output arrives.
    EXPECT_TRUE(scene.view().expanded_tool_cards.empty());
    EXPECT_EQ(scene.w().element(header).text, " 🔧bash");
}

TEST(ToolCards, TwoClicksRestoreTheCardAndTheStateSurvivesNewMessages) {
    struct Case {
        bool is_error;
        const char* mark;
        const char* body_key;
    };
    // Both outcomes go through the same steps; only the mark behind the name differs.
    for (const Case c : {Case{false, "✓", "tool.result"}, Case{true, "✗", "tool.error"}}) {
        Timeline t;
        t.panes[0] = {{seg::Text{"hi"}, seg::Tool{"bash", std::string("out"), c.is_error}}};
        Scene scene(t);
        auto& w = scene.w();
        // The card is the second segment of message 0, hence number 1.
        const std::vector<ui::ElementId> header = {ui::ElementId("toolcard", 1)};
        EXPECT_EQ(w.element(header).text, std::string("▸🔧bash") + c.mark);
        // A collapsed card does not build its body at all, so the lookup finds no element rather
        // than a hidden one.
        EXPECT_TRUE(w.find({seltext(0, 0, 1)}).empty()) << "collapsed: no body";

        w.click(header);
        EXPECT_EQ(w.element(header).text, std::string("▾🔧bash") + c.mark);
        ASSERT_EQ(w.find({seltext(0, 0, 1)}).size(), 1u);
        EXPECT_EQ(w.element({seltext(0, 0, 1)}).text, "out");

        // A new message below keeps the card open.
        scene.timeline.panes[0].push_back({seg::Text{"later"}});
        // The draw callback already sees the new segment. Filling the lists again keeps the view's
        // message count equal to what is drawn, and the change triggers the redraw.
        change(scene.shown.view, [&](RootView& v) { scene.timeline.fill(v); });
        w.run_until_idle();
        EXPECT_EQ(w.element(header).text, std::string("▾🔧bash") + c.mark);

        w.click(header);
        EXPECT_EQ(w.element(header).text, std::string("▸🔧bash") + c.mark);
        // Closing removes the card's entry instead of storing it as closed, so the set returns to
        // its first state.
        EXPECT_TRUE(scene.view().expanded_tool_cards.empty());
        (void)c.body_key;
    }
}

TEST(ToolCards, EachPaneKeepsItsOwnCardState) {
    Timeline t;
    t.panes[0] = {{seg::Tool{"bash", std::string("left out"), false}}};
    t.panes[1] = {{seg::Tool{"bash", std::string("right out"), false}}};
    Scene scene(t);
    auto& w = scene.w();
    const auto header_in = [](std::uint64_t pane) {
        // Both cards have number 0, so the path has to start at the pane to name one of them.
        return std::vector<ui::ElementId>{ui::ElementId("pane", pane), ui::ElementId("toolcard", 0)};
    };
    // The click below goes to pane 1, which says something about separate state only while pane 0
    // is the active one.
    ASSERT_EQ(scene.view().active_pane, 0u);
    w.click(header_in(1));
    EXPECT_EQ(w.element(header_in(1)).text, "▾🔧bash✓") << "the clicked card opens";
    EXPECT_EQ(w.element(header_in(0)).text, "▸🔧bash✓") << "the active pane's card stays closed";
    ASSERT_EQ(w.find({seltext(1, 0, 0)}).size(), 1u) << "the body is registered under the drawn pane";
    EXPECT_EQ(w.element({seltext(1, 0, 0)}).text, "right out");
    EXPECT_TRUE(w.find({seltext(0, 0, 0)}).empty());
}

// --- Long texts ---------------------------------------------------------------------------------------------

TEST(LongTexts, EarlierMessagesShowTheHeadAndLastMessagesTheTail) {
    struct Case {
        std::size_t length;
        std::uint64_t message;  // of 2 messages
        const char* button;
        std::string label;
        std::size_t shown;
    };
    // The window is 12288 bytes and the label gives the hidden rest in whole KB, rounded down.
    // 20000 - 12288 = 7712 bytes is 7KB, and a single byte too many is 0KB but still gets a
    // button. A text of exactly 12288 bytes is shown whole.
    const std::vector<Case> cases = {
        {12289, 0, "seg-more", "⌄ Show more (0KB more)", 12288},
        {20000, 0, "seg-more", "⌄ Show more (7KB more)", 12288},
        {20000, 1, "seg-more-top", "⌃ Show earlier (7KB)", 12288},
        {12288, 1, nullptr, "", 12288},
    };
    for (const Case& c : cases) {
        Timeline t;
        t.panes[0] = {{seg::Code{"a"}}, {seg::Code{"b"}}};
        // Replaces the one-letter code of the message under test. The other message stays short,
        // so just one text in the window can be cut.
        t.panes[0][c.message][0] = seg::Code{std::string(c.length, 'x')};
        Scene scene(t);
        auto& w = scene.w();
        // The button and the text share this number, which is why both are found with it below.
        const std::uint64_t number = vantorel::conversation::selectable_text_number(0, c.message, 0);
        EXPECT_EQ(w.element({seltext(0, c.message, 0)}).text.size(), c.shown) << c.length;
        if (!c.button) {
            EXPECT_TRUE(w.find({ui::ElementId("seg-more", number)}).empty());
            continue;
        }
        EXPECT_EQ(w.element({ui::ElementId(c.button, number)}).text, c.label);
        // One click brings the whole text, not a further window, and the button goes away with it.
        w.click({ui::ElementId(c.button, number)});
        EXPECT_EQ(w.element({seltext(0, c.message, 0)}).text.size(), c.length) << "whole after the click";
        EXPECT_TRUE(w.find({ui::ElementId(c.button, number)}).empty());
    }
}

TEST(LongTexts, AnotherPaneShowsItsOwnLastMessagesTail) {
    Timeline t;
    t.panes[0] = {{seg::Code{"a"}}, {seg::Code{"b"}}, {seg::Code{"c"}}};
    // Message 0 is the last one here but would be an early one in pane 0, which has three. Judged
    // by the active pane's count, this text would show its head.
    t.panes[1] = {{seg::Code{std::string(8000, 'h') + std::string(12000, 't')}}};
    Scene scene(t);
    const std::string shown = scene.w().element({seltext(1, 0, 0)}).text;
    // The tail leaves out the first 20000 - 12288 = 7712 bytes, so 288 of the 8000 h remain in
    // front of the 12000 t.
    ASSERT_EQ(shown.size(), 12288u);
    EXPECT_EQ(shown.front(), 'h');
    EXPECT_EQ(shown.back(), 't');
    // This button belongs to the tail view; a text showing its head has "seg-more" instead.
    EXPECT_EQ(scene.w().element({ui::ElementId("seg-more-top", vantorel::conversation::selectable_text_number(1, 0, 0))}).text,
              "⌃ Show earlier (7KB)");
}

// --- Selection and links ------------------------------------------------------------------------------------

ui::Point point_at(ui::TestWindow& w, const ui::ElementId& id, std::size_t) {
    const ui::ElementInfo info = w.element({id});
    // Two pixels inside the top left corner is on the first line, at the start of the text.
    return {info.bounds.left() + 2, info.bounds.top() + 2};
}

TEST(TimelineSelectionByPointer, ADragAcrossMessagesSelectsThemAndShiftExtendsInTheSamePane) {
    Timeline t;
    t.panes[0] = {{seg::Text{"zero"}}, {seg::Text{"one"}}, {seg::Text{"two"}}, {seg::Text{"three"}},
                  {seg::Text{"four"}}, {seg::Text{"five"}}};
    t.panes[1] = {{seg::Text{"other"}}};
    Scene scene(t);
    auto& w = scene.w();
    const ui::Point from = point_at(w, seltext(0, 3, 0), 0);
    const ui::Point to = point_at(w, seltext(0, 5, 0), 0);
    w.mouse_down(from);
    // The move has to report the left button as held, otherwise it is a hover and not a drag.
    w.mouse_move(to, {.left = true});
    w.mouse_up(to);
    w.run_until_idle();
    // The selection is read through the optional next, so a missing one has to stop the test here.
    ASSERT_TRUE(scene.view().timeline_selection);
    EXPECT_EQ(scene.view().timeline_selection->pane, 0u);
    EXPECT_EQ(scene.view().timeline_selection->anchor.message, 3u);
    EXPECT_EQ(scene.view().timeline_selection->focus.message, 5u);

    // Shift in the same pane keeps the anchor; in another pane a new selection starts.
    w.mouse_down(point_at(w, seltext(0, 1, 0), 0), ui::MouseButton::Left, {.shift = true});
    w.mouse_up(point_at(w, seltext(0, 1, 0), 0), ui::MouseButton::Left, {.shift = true});
    EXPECT_EQ(scene.view().timeline_selection->anchor.message, 3u);
    // The focus may lie before the anchor: the range now runs backwards from message 3 to message
    // 1.
    EXPECT_EQ(scene.view().timeline_selection->focus.message, 1u);
    w.mouse_down(point_at(w, seltext(1, 0, 0), 0), ui::MouseButton::Left, {.shift = true});
    EXPECT_EQ(scene.view().timeline_selection->pane, 1u);
    // Pressing alone starts the new selection, as an empty one with both ends at the same point.
    EXPECT_EQ(scene.view().timeline_selection->anchor, scene.view().timeline_selection->focus);
}

TEST(TimelineSelectionByPointer, APlainClickOnALinkOpensItAndADragEndingOnItOpensNothing) {
    Timeline t;
    t.panes[0] = {{seg::Text{"https://example.test/page"}}, {seg::Text{"plain words here"}}};
    Scene scene(t);
    auto& w = scene.w();
    const ui::Point link = point_at(w, seltext(0, 0, 0), 0);
    w.click(link);
    ASSERT_EQ(scene.host.backend().fake_services().opened_urls, std::vector<std::string>{"https://example.test/page"});
    // The press may set an anchor, but a click without movement must not leave a selection behind.
    EXPECT_FALSE(scene.view().timeline_selection);

    // The drag starts in plain text and is released on the link, so the release happens on a
    // target that a click would open.
    w.mouse_down(point_at(w, seltext(0, 1, 0), 0));
    w.mouse_move(link, {.left = true});
    w.mouse_up(link);
    // The one URL is still that of the first click.
    EXPECT_EQ(scene.host.backend().fake_services().opened_urls.size(), 1u) << "a drag opens nothing";
    EXPECT_TRUE(scene.view().timeline_selection);
}

// Where the pointer goes to press at byte `offset` of a shown text.
ui::Point point_for(ui::TestWindow& w, const ui::ElementId& id, std::size_t offset) {
    const ui::ElementInfo info = w.element({id});
    EXPECT_TRUE(info.text_layout.has_value());
    const auto caret = info.text_layout->position_for_index(offset);
    EXPECT_TRUE(caret.has_value()) << offset;
    // A quarter pixel to the right of the caret and halfway down its line, so that the point falls
    // on this offset and line and not on the border to a neighbour.
    return {caret->origin.x + 0.25f, caret->origin.y + caret->line_height / 2};
}

// The parts of a text run that the tests compare. Weight is left out, but a bold run still shows
// up as an entry of its own.
struct RunView {
    std::size_t start, end;
    std::optional<ui::Color> color, background;
    bool underline;
    bool operator==(const RunView&) const = default;
};
// GoogleTest prints a RunView with this when a comparison fails. Colours are reduced to whether
// there is a background.
std::ostream& operator<<(std::ostream& out, const RunView& r) {
    return out << "[" << r.start << "," << r.end << ")" << (r.background ? " bg" : "") << (r.underline ? " u" : "");
}
std::vector<RunView> runs_of(ui::TestWindow& w, const ui::ElementId& id) {
    std::vector<RunView> out;
    for (const ui::TextRun& run : w.element({id}).runs)
        out.push_back({run.start, run.end, run.color, run.background, run.underline.has_value()});
    return out;
}
RunView selected(std::size_t start, std::size_t end) {
    // A selected range is one run with colour 15 on background 14 and no underline, so a link
    // inside it loses its underline as well.
    return {start, end, theme_color(15), theme_color(14), false};
}

TEST(TimelineSelectionByPointer, TheSelectedRangeShowsTextOnAccentOverAccentAndHidesOtherStyling) {
    // Display texts: "bold start" (bold run), "see https://x.test here" (link), "last words" (bold run).
    Timeline t;
    t.panes[0] = {{seg::Text{"zero"}}, {seg::Text{"one"}}, {seg::Text{"two"}}, {seg::Text{"**bold** start"}},
                  {seg::Text{"see https://x.test here"}}, {seg::Text{"last **words**"}}};
    struct Case {
        const char* name;
        bool backwards;
    };
    for (const Case c : {Case{"forwards", false}, Case{"backwards", true}}) {
        // A new scene for each direction, so that neither the selection nor an opened URL carries
        // over.
        Scene scene(t);
        auto& w = scene.w();
        // Without a run here beforehand, the later check that the link run is gone would prove
        // nothing.
        ASSERT_GT(runs_of(w, seltext(0, 4, 0)).size(), 0u) << "the link is drawn before the selection";
        const ui::Point in_three = point_for(w, seltext(0, 3, 0), 2);
        const ui::Point in_five = point_for(w, seltext(0, 5, 0), 4);
        const ui::Point from = c.backwards ? in_five : in_three, to = c.backwards ? in_three : in_five;
        w.mouse_down(from);
        // The stop halfway makes this a drag with several moves, as from a real pointer, rather
        // than one jump.
        w.mouse_move({from.x, (from.y + to.y) / 2}, {.left = true});
        w.mouse_move(to, {.left = true});
        w.mouse_up(to);
        w.run_until_idle();
        // The list has to hold just this run. The bold run [0,4) is gone completely, even for
        // bytes 0 and 1, which lie outside the selection.
        EXPECT_EQ(runs_of(w, seltext(0, 3, 0)), std::vector<RunView>{selected(2, 10)}) << c.name;
        // The message in the middle is selected from end to end: 4 + 14 + 5 = 23 bytes, with the
        // address as the 14.
        EXPECT_EQ(runs_of(w, seltext(0, 4, 0)), std::vector<RunView>{selected(0, 23)}) << c.name << ": no link run";
        // The selection ends at byte 4, behind "last", and the bold run of "words" is hidden
        // although it is not selected.
        EXPECT_EQ(runs_of(w, seltext(0, 5, 0)), std::vector<RunView>{selected(0, 4)}) << c.name;
        EXPECT_EQ(runs_of(w, seltext(0, 2, 0)), std::vector<RunView>{}) << c.name << ": before the selection";

        EXPECT_TRUE(scene.host.backend().fake_services().opened_urls.empty()) << c.name << ": a drag opens no link";
    }
}

TEST(SearchMatches, ShowOnlyWhileTheSearchBarIsOpenOutsideTerminalMode) {
    struct Case {
        const char* name;
        bool open, terminal;
        std::vector<std::pair<std::size_t, std::size_t>> matches;
    };
    // Offsets in the displayed text "find the needle, NEEDLE now": the words start at bytes 9 and
    // 17 and are six bytes long.
    const std::vector<Case> cases = {
        {"open", true, false, {{9, 15}, {17, 23}}},
        {"terminal mode", true, true, {}},
        {"closed", false, false, {}},
    };
    for (const Case& c : cases) {
        Timeline t;
        t.panes[0] = {{seg::Text{"find the needle, NEEDLE **now**"}}};
        Scene scene(t);
        change(scene.shown.view, [&](RootView& v) {
            v.search_open = c.open;
            v.search_in_terminal = c.terminal;
            // The spaces around the query and its capital letter must not matter: it has to match
            // both "needle" and "NEEDLE".
            v.search_query = " Needle ";
        });
        scene.w().run_until_idle();
        std::vector<std::pair<std::size_t, std::size_t>> shown;
        bool bold_kept = false;
        for (const RunView& run : runs_of(scene.w(), seltext(0, 0, 0))) {
            // Matches are recognised by their colours, the same pair that a selection uses.
            if (run.background == theme_color(14) && run.color == theme_color(15)) shown.emplace_back(run.start, run.end);
            // "now" without its markers is at [24,27), right behind the second match, so the two
            // runs must not merge or displace each other.
            if (run.start == 24 && run.end == 27) bold_kept = true;
        }
        EXPECT_EQ(shown, c.matches) << c.name;
        EXPECT_TRUE(bold_kept) << c.name << ": the bold run outside the matches stays";
    }
}

TEST(ToolCards, OnlyACardWithOutputShowsThePointerAndOnlyAnOpenFailedCardHasTheDangerBorder) {
    Timeline t;
    t.panes[0] = {{seg::Tool{"bash", std::nullopt, false}, seg::Tool{"bash", std::string("boom"), true},
                   seg::Tool{"read", std::string("fine"), false}}};
    Scene scene(t, {600, 400});
    auto& w = scene.w();
    const auto header = [](std::uint64_t s) { return std::vector<ui::ElementId>{ui::ElementId("toolcard", s)}; };
    // No cursor is set on a card that a click cannot open.
    EXPECT_EQ(w.element(header(0)).cursor, std::nullopt);
    EXPECT_EQ(w.element(header(1)).cursor, ui::Cursor::PointingHand);
    EXPECT_EQ(w.element(header(2)).cursor, ui::Cursor::PointingHand);

    // The card's top border runs above its header; the invisible copy button sits in the card's corner.
    const auto top_border = [&](std::uint64_t s) {
        const ui::ElementInfo copy = w.element({ui::ElementId("tool-copy", s)});
        const ui::ElementInfo head = w.element(header(s));
        const ui::Pixmap pixels = w.pixels();
        // The copy button starts just below the border, so one pixel above it is on the border
        // line. The middle of the header's width keeps the sample away from the rounded or drawn
        // corners.
        const int y = static_cast<int>(copy.bounds.top()) - 1;
        const int x = static_cast<int>(head.bounds.left() + head.bounds.size.width / 2);
        return vantorel::testing::pixel_at(pixels, x, y);
    };
    const auto rgb_of = [](ui::Color c) {
        // Turns components from 0 to 1 into 8 bits, rounding by the added 0.5, and packs them as
        // red, green, blue to compare with a pixel.
        return (std::uint32_t(c.r * 255 + 0.5f) << 16) | (std::uint32_t(c.g * 255 + 0.5f) << 8) |
               std::uint32_t(c.b * 255 + 0.5f);
    };
    const std::uint32_t border = rgb_of(theme_color(11)), danger = rgb_of(theme_color(16));
    // If the theme gave both the same colour, the steps below could not tell the borders apart.
    ASSERT_NE(border, danger);
    struct Step {
        std::uint64_t click;  // the card clicked before looking; 99: none
        std::uint32_t failed, fine;
    };
    // The clicks add up within one scene. Card 2 opens in the second step and stays open, with the
    // plain border since it did not fail. Card 1 gets the danger border when it opens and loses it
    // when the last step closes it.
    for (const Step s : {Step{99, border, border}, Step{2, border, border}, Step{1, danger, border},
                         Step{1, border, border}}) {
        if (s.click != 99) w.click(header(s.click));
        EXPECT_EQ(top_border(1), s.failed) << "after clicking " << s.click;
        EXPECT_EQ(top_border(2), s.fine) << "after clicking " << s.click;
    }
}

// --- Caches -------------------------------------------------------------------------------------------------

TEST(SegmentCaches, AnUnchangedFrameShapesNoTextAgain) {
    Timeline t;
    t.panes[0] = {{seg::Text{"hello **world**"}, seg::Code{"int x;"}, seg::Table{{"a"}, {}, {{"1"}}}}};
    Scene scene(t);
    auto& w = scene.w();
    const std::size_t entries = scene.view().selectable_text_cache.size();
    // One entry each for the prose, the code and the table cell or header text that can be
    // selected.
    EXPECT_EQ(entries, 3u);
    const std::size_t shaped = w.window().text_shape_count();
    // An empty change still asks for a redraw, so a new frame is drawn from the same content.
    change(scene.shown.view, [](RootView&) {});
    w.run_until_idle();
    // The count is a running total, so an equal number means that the new frame took its shaped
    // texts from the cache.
    EXPECT_EQ(w.window().text_shape_count(), shaped);
    EXPECT_EQ(scene.view().selectable_text_cache.size(), entries);

    // A new selection range is a new entry; the old one stays until a sweep.
    change(scene.shown.view, [](RootView& v) {
        // Pane 0, from message 0, segment 1, byte 0 to byte 3 of the same segment, which selects
        // "int" in the code.
        v.timeline_selection = vantorel::conversation::TimelineSelection{0, {0, 1, 0}, {0, 1, 3}};
    });
    w.run_until_idle();
    // Just the code's text has a new range, so one entry is added and the other segments are found
    // under their old keys.
    EXPECT_EQ(scene.view().selectable_text_cache.size(), entries + 1);
}

TEST(SegmentCaches, AnEmptyTextNeverTouchesTheCache) {
    Timeline t;
    t.panes[0] = {{seg::Code{""}, seg::Text{""}}};
    Scene scene(t);
    EXPECT_EQ(scene.view().selectable_text_cache.size(), 0u);
    // The element is still drawn and found by its id; it is just empty.
    EXPECT_EQ(scene.w().element({seltext(0, 0, 0)}).text, "");
}

TEST(SegmentCaches, TheTableCacheSweepsOnlyWhenFullAndSparesWhatWasDrawn) {
    RootViewHost host;
    // The view draws an empty div, so the table cache holds nothing but what the calls below put
    // into it.
    auto shown = host.show_first([](RootView&, ui::Context<RootView>&, ui::Window&) { return ui::div(); });
    change(shown.view, [](RootView& v) {
    const auto table = [](int i) { return seg::Table{{"h" + std::to_string(i)}, {}, {}}; };
    for (int i = 0; i < 512; ++i) vantorel::conversation::cached_table(v.table_cache, table(i));
    // This insert finds the cache full at 512 and sweeps. The sweep keeps each entry, as they were
    // all used, and clears their marks.
    vantorel::conversation::cached_table(v.table_cache, table(512));
    EXPECT_EQ(v.table_cache.size(), 513u) << "all 512 were used: none removed";
    vantorel::conversation::cached_table(v.table_cache, table(7));  // drawn again since the sweep
    vantorel::conversation::cached_table(v.table_cache, table(513));
    // The three are table 512, inserted after the first sweep, table 7, read since, and the new
    // table 513.
    EXPECT_EQ(v.table_cache.size(), 3u) << "the next insert removes the tables not drawn since";
    });
}

}  // namespace

namespace {

TEST(TimelineCopy, CopiesTheDraggedRangeAndNothingForACollapsedSelection) {
    struct Case {
        vantorel::conversation::TimelineSelection selection;
        bool copied;
        std::string text;
    };
    using P = vantorel::conversation::TimelinePoint;
    // The points are message, segment and byte offset in the displayed text. "first **text**"
    // displays as "first text", which from byte 2 on gives "rst text"; a line feed joins the next
    // message, and its first three bytes are "sec".
    const std::vector<Case> cases = {
        {{0, P{0, 0, 2}, P{1, 0, 3}}, true, "rst text\nsec"},
        {{0, P{1, 0, 3}, P{0, 0, 2}}, true, "rst text\nsec"},  // backwards: the same
        {{0, P{1, 0, 2}, P{1, 0, 2}}, false, ""},
        {{5, P{0, 0, 0}, P{1, 0, 9}}, false, ""},  // a pane that does not exist
    };
    for (const Case& c : cases) {
        RootViewHost host;
        auto shown = host.show_first([](RootView&, ui::Context<RootView>&, ui::Window&) { return ui::div(); });
        // A known content beforehand shows whether a refused copy left the clipboard alone, which
        // an empty clipboard could not.
        host.backend().fake_services().clipboard = "before";
        bool result = false;
        shown.view.update([&](RootView& v, ui::Context<RootView>&) {
            v.messages = {ChatMessage{ChatRole::Assistant, "first **text**"},
                          ChatMessage{ChatRole::Assistant, "second"}};
            // Set directly instead of by dragging, so that the case with a pane that does not
            // exist can be reached as well.
            v.timeline_selection = c.selection;
            result = vantorel::conversation::copy_timeline_selection(v, shown.window->window());
        });
        EXPECT_EQ(result, c.copied) << c.text;
        // When nothing is copied, the old content has to survive; an empty string written over it
        // would fail here.
        EXPECT_EQ(host.backend().fake_services().clipboard, std::optional<std::string>(c.copied ? c.text : "before"));
    }
}

}  // namespace
