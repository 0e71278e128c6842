// The chat timeline in a root view's window: message rows (bubbles, the assistant column, the segment cache,
// the fade-in, the copy button), the timeline items with the search highlight, and the chat panel's chips
// and popover rows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "agent/bridge/event_text.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "handlers/chat_actions.hpp"
#include "platform/ui/list.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "timeline/chat_message.hpp"
#include "timeline/segment_view.hpp"
#include "timeline/timeline_copy.hpp"
#include "timeline/timeline_item.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"
#include "composer/chip_clicks.hpp"
#include "widgets/chat_chips.hpp"

namespace {

namespace ui = platform::ui;
namespace conv = vantorel::conversation;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

ChatMessage user(std::string text) { return {ChatRole::User, std::move(text)}; }
ChatMessage assistant(std::string text) { return {ChatRole::Assistant, std::move(text)}; }

// The active pane's timeline, and pane 1's beside it when it has messages, drawn as the agent pane draws
// them (items of the pane's message list, the active one with the search highlight).
ui::Div timelines(RootView& root, ui::Context<RootView>& cx, ui::Window&) {
    // Worked out once per draw and handed to the active pane's items. Pane 1's items below get no
    // such value, which is why they can't show the highlight.
    const auto highlighted = conv::highlighted_search_message(root);
    // The pane's id is part of the path to its rows. Both panes have a "copy-msg" 0, so a test
    // that shows two panes must put the pane id first to reach one of them. The zero minimum width
    // lets a column shrink below the width of its content, so that two fit side by side.
    ui::Div active = ui::div().id(ui::ElementId("pane", root.active_pane)).flex().flex_col().flex_1().min_w(ui::px(0));
    for (std::size_t i = 0; i < root.messages.size(); ++i)
        active = std::move(active).child(conv::render_timeline_item(root, i, highlighted, cx));
    ui::Div row = ui::div().flex().flex_row().size_full().child(std::move(active));
    // The active pane's messages come from root.messages, not from its slot in pane_messages, so
    // pane 1 is left out here when it is the active one; otherwise it would be drawn twice.
    if (root.pane_messages.size() > 1 && !root.pane_messages[1].empty() && root.active_pane != 1) {
        ui::Div other = ui::div().id(ui::ElementId("pane", 1)).flex().flex_col().flex_1().min_w(ui::px(0));
        for (std::size_t i = 0; i < root.pane_messages[1].size(); ++i)
            other = std::move(other).child(conv::render_pane_timeline_item(root, i, 1, cx));
        row = std::move(row).child(std::move(other));
    }
    return row;
}

// One window with a RootView on a fake clock and fake services. Tests change the view through
// edit, then look up elements by id path or text. The host is declared before the handle to what
// it shows, so it is destroyed after it.
struct Scene {
    RootViewHost host;
    RootViewHost::Shown shown;

    explicit Scene(RootViewHost::ViewRender render = timelines, ui::Size size = {900, 700}) {
        shown = host.show_first(std::move(render), size);
        // Runs before any test edit, because tests index per-pane state such as pane_busy[0] and
        // queued_text[0] directly.
        change(shown.view, [](RootView& v) { v.ensure_pane_slots(); });
        settle();
    }
    ui::TestWindow& w() { return *shown.window; }
    // Gives a mutable reference because calls such as cached_segments need one. Changes that must
    // show in the window go through edit, which also moves the clock on.
    RootView& view() { return const_cast<RootView&>(shown.view.read()); }
    // Settling afterwards moves the clock by 400 ms, well past the 220 ms fade-in, so tests find
    // rows fully opaque. A test that looks at the fade itself must call change and run_until_idle
    // instead.
    void edit(const std::function<void(RootView&)>& f) {
        change(shown.view, f);
        settle();
    }
    // Lets running fade-ins end under the fake clock.
    void settle() { w().advance_clock(std::chrono::milliseconds(400)); }
    std::optional<std::string> clipboard() { return host.backend().fake_services().clipboard; }
};

// Builds the id of one selectable text from its pane, message and segment, packed into one number
// by the function the selection code uses. Segments count from 0 within a message; a user bubble
// has kWholeMessageSegment instead, as its text is not split up.
ui::ElementId seltext(std::uint64_t pane, std::uint64_t message, std::uint64_t segment) {
    return ui::ElementId("seltext", conv::selectable_text_number(pane, message, segment));
}

// --- Rows ---------------------------------------------------------------------------------------------------

TEST(ChatMessageRow, AUserBubbleSitsAtTheRowsEnd) {
    Scene scene;
    scene.edit([](RootView& v) { v.messages = {user("short question")}; });
    const ui::ElementInfo row = scene.w().element({ui::ElementId("chat-msg", 0)});
    const ui::ElementInfo text = scene.w().element({seltext(0, 0, conv::kWholeMessageSegment)});
    // The bubble's inner padding is 0.75 of the font size, so the text's right edge plus that
    // padding must meet the row's right edge.
    const float padding = 0.75f * scene.view().font_size;
    EXPECT_NEAR(text.bounds.right() + padding, row.bounds.right(), 1.0f) << "justified to the end";
    EXPECT_GT(text.bounds.left(), row.bounds.left() + row.bounds.size.width / 2) << "a short text stays narrow";
    EXPECT_EQ(text.text, "short question");
}

// A user text that is empty or consists wholly of a context or reminder block shows no body, while
// a block in the middle of other words is shown as typed. The row and its copy button exist in
// both situations, so message indexes and row ids stay in step.
TEST(ChatMessageRow, HiddenUserTextsLeaveTheRowAndItsCopyButton) {
    struct Case {
        std::string text;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"  <environment_context>cwd</environment_context>", false},
        {"", false},
        {"<system-reminder>only a reminder</system-reminder>", false},
        {"look <system-reminder>keep me</system-reminder> here", true},
    };
    for (const Case& c : cases) {
        // A new scene per case, so the pointer left over the button by the case before can't make
        // it visible at the start.
        Scene scene;
        scene.edit([&](RootView& v) { v.messages = {user(c.text)}; });
        auto& w = scene.w();
        ASSERT_EQ(w.find({ui::ElementId("chat-msg", 0)}).size(), 1u) << c.text;
        const auto body = w.find({seltext(0, 0, conv::kWholeMessageSegment)});
        if (!c.shown) {
            EXPECT_TRUE(body.empty()) << c.text;
            EXPECT_EQ(w.element({ui::ElementId("chat-msg", 0)}).text, "") << c.text;
        } else {
            ASSERT_EQ(body.size(), 1u) << c.text;
            EXPECT_EQ(body[0].text, c.text) << "the tag block stays visible";
        }
        const std::vector<ui::ElementId> copy = {ui::ElementId("copy-msg", 0)};
        ASSERT_EQ(w.find(copy).size(), 1u) << c.text;
        // The button is in the element tree all along and is hidden by opacity alone. That is why
        // find returns it before the hover, and why the test checks opacity rather than presence.
        EXPECT_EQ(w.element(copy).opacity, 0.0f);
        w.hover(copy);
        EXPECT_EQ(w.element(copy).opacity, 1.0f) << c.text << ": revealed under the pointer";
    }
}

// The role label stays "Assistant" in all eight languages, while the copy button follows the
// view's language. The row's text equals the label exactly, so the button's own label is not
// counted in it, and an empty answer adds nothing below the label.
TEST(ChatMessageRow, TheAssistantLabelIsTheSameInEveryLanguageAndStandsAloneForAnEmptyText) {
    for (std::size_t lang = 0; lang < 8; ++lang) {
        Scene scene;
        scene.edit([&](RootView& v) {
            v.language = vantorel_core::Language::from_index(lang);
            v.messages = {assistant("")};
        });
        const ui::ElementInfo label = scene.w().element_with_text("Assistant");
        EXPECT_EQ(scene.w().element({ui::ElementId("chat-msg", 0)}).text, "Assistant") << lang;
        EXPECT_FLOAT_EQ(label.font_size, 0.75f * scene.view().font_size);
        EXPECT_EQ(label.font_weight, ui::FontWeight::Medium);
        EXPECT_EQ(label.text_color, theme_color(9));
        EXPECT_EQ(scene.w().element({ui::ElementId("copy-msg", 0)}).text,
                  vantorel_core::i18n_lookup(scene.view().language, "common.copy"));
    }
}

TEST(ChatMessageRow, EqualTextsAreParsedOnceAndShareTheirSegments) {
    Scene scene;
    const std::string text = "Intro **bold**\n\n```\ncode\n```\n";
    // Two equal answers and one user text leave a single cache entry: the key is the text, not the
    // message index, and user texts are not parsed into segments.
    scene.edit([&](RootView& v) { v.messages = {assistant(text), user("hm"), assistant(text)}; });
    EXPECT_EQ(scene.view().segment_cache.size(), 1u);
    // Segment 0 is the intro paragraph and segment 1 the fenced block, so message 2 draws its code
    // from the entry that message 0 made.
    EXPECT_EQ(scene.w().element({seltext(0, 2, 1)}).text, "code");
    // Both calls return shared pointers, so equality here means the very same list, not two lists
    // with equal content.
    const auto first = conv::cached_segments(scene.view(), text);
    EXPECT_EQ(first, conv::cached_segments(scene.view(), text)) << "one shared list";
    EXPECT_EQ(first->size(), 2u);
}

// A sweep comes when a new text meets a cache of 4096 or more entries. It drops entries not used
// since the sweep before and clears the marks of the rest, so an entry lives on just by being
// asked for between two sweeps.
TEST(ChatMessageRow, TheSegmentCacheSweepKeepsWhatWasUsedSinceTheLastSweep) {
    Scene scene;
    RootView& v = scene.view();
    const auto text = [](int i) { return "message " + std::to_string(i); };
    // Holding the pointers keeps swept lists alive. Without that a newly parsed list could get the
    // address of a freed one, and the EXPECT_NE at the end could fail by chance.
    std::vector<std::shared_ptr<const std::vector<conv::Segment>>> made;
    for (int i = 0; i < 4096; ++i) made.push_back(conv::cached_segments(v, text(i)));
    conv::cached_segments(v, text(4096));
    EXPECT_EQ(v.segment_cache.size(), 4097u) << "all were used: the sweep removed none";
    EXPECT_EQ(conv::cached_segments(v, text(7)), made[7]) << "used again since the sweep";
    // This insertion sweeps again. Used since the last sweep are text 7 and text 4096, which was
    // added by the call that swept; with the new text 4097 that makes three entries.
    conv::cached_segments(v, text(4097));
    EXPECT_EQ(v.segment_cache.size(), 3u);
    EXPECT_EQ(conv::cached_segments(v, text(7)), made[7]);
    EXPECT_NE(conv::cached_segments(v, text(8)), made[8]) << "swept, so parsed anew";
}

TEST(ChatMessageRow, ARowFadesInOverItsDurationOnce) {
    Scene scene;
    auto& w = scene.w();
    // Uses change rather than edit, since settling would run the clock past the whole fade.
    // run_until_idle then draws the row with the clock standing still, at opacity 0.
    change(scene.shown.view, [](RootView& v) { v.messages = {assistant("hello")}; });
    w.run_until_idle();
    const std::vector<ui::ElementId> row = {ui::ElementId("chat-msg", 0)};
    EXPECT_FLOAT_EQ(w.element(row).opacity, 0.0f);
    struct Step {
        int to_ms;  // since the row first showed
        float opacity;
    };
    int at = 0;
    // The fade lasts 220 ms along 1 - (1 - t)^3. At 55 ms t is 0.25, giving 1 - 0.421875, about
    // 0.58; at 110 ms t is 0.5, giving 0.875. The step at 600 ms checks that the finished fade
    // does not start over.
    for (const Step s : {Step{55, 1 - 0.75f * 0.75f * 0.75f}, Step{110, 0.875f}, Step{220, 1.0f}, Step{600, 1.0f}}) {
        // Steps are given as times since the row first showed, but the clock moves by differences:
        // 55, 55, 110 and then 380 ms.
        w.advance_clock(std::chrono::milliseconds(s.to_ms - at));
        at = s.to_ms;
        EXPECT_NEAR(w.element(row).opacity, s.opacity, 0.02f) << s.to_ms << " ms";
    }
    // A later row fades in on its own; the first stays opaque.
    change(scene.shown.view, [](RootView& v) { v.messages.push_back(user("next")); });
    w.run_until_idle();
    EXPECT_FLOAT_EQ(w.element({ui::ElementId("chat-msg", 1)}).opacity, 0.0f);
    EXPECT_FLOAT_EQ(w.element(row).opacity, 1.0f);
}

TEST(ChatMessageRow, FadeInCurveIsCubicEaseOut) {
    for (const auto& [t, expected] : std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 0.875f}, {1, 1}})
        EXPECT_FLOAT_EQ(conv::row_fade_in(t), expected) << t;
}

TEST(ChatMessageRow, CopyMsgCopiesTheStoredTextOfItsOwnPaneWithoutAToast) {
    Scene scene;
    // The think markers and the asterisks are not shown as such in the window, so a copy taken
    // from the drawn text instead of the message would differ from this string.
    const std::string stored = "⟦think⟧plan⟦/think⟧The **answer**";
    scene.edit([&](RootView& v) {
        v.messages = {user("q"), assistant(stored)};
        v.pane_messages.resize(2);
        v.pane_messages[1] = {assistant("other pane's reply")};
    });
    auto& w = scene.w();
    // Both panes show a "copy-msg" button numbered from 0, so the pane id has to lead the path.
    const std::vector<ui::ElementId> copy = {ui::ElementId("pane", 0), ui::ElementId("copy-msg", 1)};
    EXPECT_EQ(w.element(copy).opacity, 0.0f);
    w.hover({ui::ElementId("pane", 0), seltext(0, 1, 0)});
    EXPECT_EQ(w.element(copy).opacity, 1.0f) << "hovering the row reveals its button";
    EXPECT_EQ(w.element({ui::ElementId("pane", 0), ui::ElementId("copy-msg", 0)}).opacity, 0.0f);
    w.click(copy);
    EXPECT_EQ(scene.clipboard(), stored) << "markers and markup as stored";
    EXPECT_EQ(scene.view().toast_frames, 0u);
    EXPECT_EQ(scene.view().toast, "");

    w.click({ui::ElementId("pane", 1), ui::ElementId("copy-msg", 0)});
    EXPECT_EQ(scene.clipboard(), "other pane's reply") << "a row of the other pane copies its own message";

    struct Case {
        std::uint64_t pane;
        std::size_t index;
        bool copies;
    };
    // One valid index, then an index just past the end of pane 0, one past the end of pane 1, and
    // a pane that doesn't exist. The last three return false and must leave the clipboard as it
    // was.
    for (const Case c : {Case{0, 0, true}, Case{0, 2, false}, Case{1, 1, false}, Case{7, 0, false}}) {
        // Set anew for each case, so the "q" copied by the first one can't be mistaken for the
        // result of a later one.
        scene.host.backend().fake_services().clipboard = "before";
        scene.shown.view.update([&](RootView& v, ui::Context<RootView>&) {
            EXPECT_EQ(vantorel::handlers::copy_message_text(v, w.window(), c.pane, c.index), c.copies);
        });
        EXPECT_EQ(scene.clipboard(), c.copies ? "q" : "before") << c.pane << "/" << c.index;
    }
}

// An answer cut to its tail keeps the marker as stored; the window shows it in its own language, on the
// top of the tail and once "Show earlier" shows the whole, and a selection copies what is shown.
TEST(ChatMessageRow, TheCutMarkerIsShownInTheWindowsLanguage) {
    // 20000 bytes are more than the long-text window of a single segment, so the segment first
    // shows just its end and the "seg-more-top" button has to be clicked to reach the marker.
    const std::string tail(20000, 'x');
    const std::string stored = std::string(agent::kOutputCutMarker) + tail;
    const vantorel_core::Language languages[] = {vantorel_core::Language::English, vantorel_core::Language::Korean,
                                                 vantorel_core::Language::from_code("de")};
    for (const vantorel_core::Language language : languages) {
        Scene scene;
        scene.edit([&](RootView& v) {
            v.language = language;
            v.messages = {user("q"), assistant(stored)};
        });
        auto& w = scene.w();
        const std::string marker = std::string(vantorel_core::i18n_lookup(language, "timeline.cut_marker")) + "\n";
        const std::uint64_t number = conv::selectable_text_number(0, 1, 0);
        w.click({ui::ElementId("seg-more-top", number)});
        const std::string shown = w.element({seltext(0, 1, 0)}).text;
        EXPECT_EQ(shown, marker + tail) << language.code();
        if (language != vantorel_core::Language::Korean) {
            EXPECT_EQ(shown.find("앞부분 생략"), std::string::npos) << language.code();
        }
        scene.edit([&](RootView& v) {
            // The two ends are message 1, segment 0, from offset 0 to the marker's byte length.
            // Offsets count in the text as shown, so the length is taken from the translated
            // marker with its line feed; the stored marker may have another length.
            v.timeline_selection = conv::TimelineSelection{0, {1, 0, 0}, {1, 0, marker.size()}};
        });
        scene.shown.view.update([&](RootView& v, ui::Context<RootView>&) {
            EXPECT_TRUE(conv::copy_timeline_selection(v, w.window()));
        });
        EXPECT_EQ(scene.clipboard(), marker) << language.code();
        EXPECT_EQ(scene.view().messages[1].text, stored) << "kept as stored";
    }
}

// An answer longer than the pane bound is kept whole and shows its tail: the marker, the fence the cut
// fell into opened again, and a "Show earlier" button that shows the whole answer from then on, also to a
// selection's copy.
TEST(ChatMessageRow, ALongAnswerShowsItsTailUntilShowEarlierShowsItWhole) {
    std::string rows;
    // A row is 19 characters plus the number twice, from 21 bytes for value_0 to 27 for
    // value_1399, which makes 35580 bytes in all. The numbers make each row unique, so the test
    // can tell which end of the block is drawn.
    for (int i = 0; i < 1400; ++i) rows += "value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ")\n";
    const std::string whole = "Intro prose.\n\n```python\n" + rows + "```\n\nClosing prose line.\n";
    Scene scene;
    scene.edit([&](RootView& v) { v.messages = {user("q"), assistant(whole)}; });
    auto& w = scene.w();
    const std::string marker(vantorel_core::i18n_lookup(scene.view().language, "timeline.cut_marker"));
    // In the tail, segment numbers count from the cut: 0 is the marker, 1 the reopened code block
    // and 2 the closing line. Before the cut, the intro paragraph would have been segment 0.
    EXPECT_EQ(w.element({seltext(0, 1, 0)}).text, marker);
    const std::string first_code = w.element({seltext(0, 1, 1)}).text;
    EXPECT_EQ(first_code.find("```"), std::string::npos) << first_code.substr(0, 80);
    EXPECT_TRUE(first_code.ends_with("value_1399 = compute(1399)")) << "the tail of the block is drawn as code";
    EXPECT_EQ(w.element({seltext(0, 1, 2)}).text, "Closing prose line.");
    // The offset in the whole answer where the shown tail starts. It lies after the plain size
    // limit, because the cut moves forward to a line start, so the tail is shorter than the bound
    // and never opens with half a row.
    const std::optional<std::size_t> tail = conv::shown_tail_line(whole);
    ASSERT_TRUE(tail);
    EXPECT_GT(*tail, whole.size() - agent::kPaneMessageTailBytes);
    const ui::ElementInfo button = w.element({ui::ElementId("msg-more-top", 1)});
    // The button names the hidden part in units of 1024 bytes, rounded down: a tail starting at
    // byte 20000 would show 19.
    EXPECT_EQ(button.text, vantorel_core::i18n_lookup_with(scene.view().language, "timeline.more_before",
                                                           std::to_string(*tail >> 10)));

    w.click({ui::ElementId("msg-more-top", 1)});
    scene.settle();
    EXPECT_EQ(w.element({seltext(0, 1, 0)}).text, "Intro prose.");
    EXPECT_TRUE(w.find({ui::ElementId("msg-more-top", 1)}).empty());
    // The same position now means the intro paragraph, so bytes 0 to 5 are "Intro". If the copy
    // still worked from the tail, it would give the start of the marker instead.
    scene.edit([&](RootView& v) { v.timeline_selection = conv::TimelineSelection{0, {1, 0, 0}, {1, 0, 5}}; });
    scene.shown.view.update([&](RootView& v, ui::Context<RootView>&) {
        EXPECT_TRUE(conv::copy_timeline_selection(v, w.window()));
    });
    EXPECT_EQ(scene.clipboard(), "Intro");
    EXPECT_EQ(scene.view().messages[1].text, whole) << "the message itself is never cut";
}

// A reply that grows while it streams is drawn from cached pieces of its earlier frames; what shows must be
// what the same text shows when drawn with every cache empty, including past the long-text window.
TEST(ChatMessageRow, AGrowingReplyShowsWhatTheSameReplyDrawnFreshShows) {
    Scene scene;
    const auto shown_texts = [&](std::size_t message) {
        std::vector<std::string> texts;
        for (std::uint64_t segment = 0; segment < 8; ++segment) {
            const auto found = scene.w().find({seltext(0, message, segment)});
            texts.push_back(found.empty() ? "<none>" : found.front().text);
        }
        return texts;
    };
    // Empties all the caches that drawing a message can fill. If one were left out, the fresh
    // drawing could reuse its stale pieces and agree with a wrong result.
    const auto empty_caches = [](RootView& v) {
        v.segment_cache.clear();
        v.markdown_cache.clear();
        v.selectable_text_cache.clear();
        v.table_cache.clear();
    };
    // Paragraph, code block and table are complete from the start, so the growing text is a fourth
    // segment after three that stay the same. Links, bold and code in the added text make a piece
    // cut at a bad place visible.
    std::string reply = "Intro with **bold** and `code`.\n\n```\nlet x = 1;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
    scene.edit([&](RootView& v) { v.messages = {user("go"), assistant(reply)}; });
    const std::string chunk = "more **streamed** words with a link https://example.test/x and `code`; ";
    for (int step = 0; step < 12; ++step) {
        for (int i = 0; i < 16; ++i) reply += chunk;  // about 1.2 KB a step, past the 12 KB window
        scene.edit([&](RootView& v) { v.messages[1].text = reply; });
        // Must be read before the caches are emptied, as the next edit redraws the same text from
        // nothing. That drawing fills the caches again for the next, longer step.
        const auto grown = shown_texts(1);
        scene.edit(empty_caches);
        EXPECT_EQ(grown, shown_texts(1)) << "step " << step << ", " << reply.size() << " bytes";
    }
    EXPECT_GT(reply.size(), conv::kLongTextWindowBytes);
}

// --- Items --------------------------------------------------------------------------------------------------

TEST(TimelineItems, AnIndexPastTheEndGivesAnEmptyItem) {
    // Draws the items outside a list, at an index equal to the message count, at item 3 of a pane
    // with one message, and in pane 9 of two. The renderers must return an empty element of no
    // height for these, not read past the end.
    Scene scene([](RootView& root, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div()
            .flex_col()
            .child(ui::div().id("past").child(conv::render_timeline_item(root, root.messages.size(), 0, cx)))
            .child(ui::div().id("pane-past").child(conv::render_pane_timeline_item(root, 3, 1, cx)))
            .child(ui::div().id("no-pane").child(conv::render_pane_timeline_item(root, 0, 9, cx)));
    });
    scene.edit([](RootView& v) {
        v.messages = {user("a")};
        v.pane_messages.resize(2);
        v.pane_messages[1] = {user("b")};
    });
    for (const char* id : {"past", "pane-past", "no-pane"}) {
        const ui::ElementInfo slot = scene.w().element({id});
        EXPECT_EQ(slot.text, "") << id;
        EXPECT_EQ(slot.bounds.size.height, 0) << id;
    }
}

TEST(TimelineItems, TheSearchHitIsHighlightedOnlyInTheActivePaneWhileTheBarIsOpen) {
    Scene scene;
    scene.edit([](RootView& v) {
        // The hits in the active pane are messages 1, 3 and 4; "NEEDLE" counts, so case is
        // ignored. Selection 5 lies past these three and lands on message 4, while selection 1
        // further down is message 3.
        v.messages = {user("plain"), assistant("a needle"), user("nothing"), assistant("needle two"),
                      user("third NEEDLE")};
        v.pane_messages.resize(2);
        // Pane 1 holds hits too, so a highlight drawn from the text alone, without regard to the
        // active pane, would fail here.
        v.pane_messages[1] = {assistant("needle here too"), assistant("needle")};
        v.search_open = true;
        v.search_query = "needle";
        v.search_selection = 5;
    });
    auto& w = scene.w();
    const auto item = [&](std::uint64_t pane, std::size_t i) {
        return w.element({ui::ElementId("pane", pane), ui::ElementId("timeline-item", i)});
    };
    struct Case {
        std::size_t index;
        bool highlighted;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{4, true}}) {
        const ui::ElementInfo info = item(0, c.index);
        EXPECT_EQ(info.background.has_value(), c.highlighted) << c.index;
        if (c.highlighted) {
            EXPECT_EQ(info.background, theme_color(4));
            EXPECT_EQ(info.border_color, theme_color(14));
            EXPECT_EQ(info.border_widths, (ui::Sides<float>{2, 0, 0, 0}));
        }
    }
    for (std::size_t i : {0u, 1u}) EXPECT_FALSE(item(1, i).background.has_value()) << "pane 1, item " << i;

    scene.edit([](RootView& v) { v.search_in_terminal = true; });
    EXPECT_FALSE(item(0, 4).background.has_value()) << "the bar searches the terminal";
    scene.edit([](RootView& v) {
        v.search_in_terminal = false;
        v.search_selection = 1;
    });
    EXPECT_TRUE(item(0, 3).background.has_value());
    scene.edit([](RootView& v) { v.search_open = false; });
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(item(0, i).background.has_value()) << "closed bar, item " << i;
}

TEST(TimelineItems, TheListRenderersBorrowTheViewForEachItem) {
    // Declared before the scene, because the render closure holds a reference to it and is called
    // for as long as the scene lives.
    ui::ListState state(0, ui::ListAlignment::Bottom, 200);
    Scene scene([&](RootView& root, ui::Context<RootView>& cx, ui::Window&) {
        // The list knows just the count it was last given. Without this reset it would stay at 0
        // items after messages are added.
        if (state.item_count() != root.messages.size()) state.reset(root.messages.size());
        // The item renderer gets a weak handle to the view instead of the root reference, and
        // reads the message when the list asks for a row. No highlight is passed, as there is no
        // search here.
        return ui::div().flex_row().size_full().child(
            ui::list(state, conv::timeline_item_renderer(cx.weak_entity(), std::nullopt)).id("active").flex_1());
    });
    scene.edit([](RootView& v) {
        for (int i = 0; i < 40; ++i) v.messages.push_back(assistant("reply " + std::to_string(i)));
    });
    auto& w = scene.w();
    EXPECT_TRUE(w.find({ui::ElementId("chat-msg", 0)}).empty()) << "out of view at the top";
    ASSERT_EQ(w.find({ui::ElementId("chat-msg", 39)}).size(), 1u) << "bottom-aligned: the last row shows";
    w.click({ui::ElementId("copy-msg", 39)});
    EXPECT_EQ(scene.clipboard(), "reply 39");
}

// --- Chips and popover rows ---------------------------------------------------------------------------------

ui::Div chat_panel(RootView& root, ui::Context<RootView>& cx, ui::Window&) {
    // Draws the suggestion chips, file chips, mention rows and slash rows with the composer's real
    // click handlers, so a click in a test goes all the way to the view's state.
    ui::Div suggestions = ui::div().id("suggestions").flex().flex_row().gap(ui::rems(0.5f));
    for (std::size_t i = 0; i < root.suggestions.size(); ++i)
        suggestions = std::move(suggestions).child(conv::render_suggestion_chips(
                                        i, root.suggestions[i], vantorel::composer::send_suggestion_click(cx, root.suggestions[i])));
    ui::Div chips = ui::div().id("chips").flex().flex_row().gap(ui::rems(0.25f));
    for (std::size_t i = 0; i < root.mentioned_files.size(); ++i)
        chips = std::move(chips).child(conv::render_context_chips(i, root.mentioned_files[i],
                                                                   vantorel::composer::remove_reference_click(cx, i)));
    ui::Div mentions = ui::div().id("mentions").flex().flex_col();
    // A fixed list stands in for a file search: the rows appear as soon as the input has a mention
    // query, whatever its letters are.
    const std::vector<std::pair<std::string, std::string>> files = {{"src/main.cpp", "main.cpp"},
                                                                    {"src/map.hpp", "map.hpp"}};
    if (root.mention_query())
        for (std::size_t i = 0; i < files.size(); ++i)
            mentions = std::move(mentions).child(conv::render_mention_rows(
                i, files[i].first, vantorel::composer::insert_mention_click(cx, files[i].first)));
    ui::Div slash = ui::div().id("slash-rows").flex().flex_col();
    const std::vector<std::size_t> matches = root.slash_matches();
    // The selection is clamped to the last row. The subtraction is evaluated inside the loop
    // alone, so with no matches the unsigned size is not taken below zero.
    for (std::size_t i = 0; i < matches.size(); ++i)
        slash = std::move(slash).child(
            conv::render_slash_rows(i, matches[i], std::min(root.slash_selection, matches.size() - 1),
                                    root.language, vantorel::composer::run_slash_row_click(cx, i)));
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::px(10))
        .child(std::move(suggestions))
        .child(std::move(chips))
        .child(std::move(mentions))
        .child(std::move(slash));
}

TEST(ChatChips, OnlyTheFirstSuggestionShowsTheTabBadgeAndAClickSendsTheChipsText) {
    Scene scene(chat_panel);
    scene.edit([](RootView& v) {
        v.suggestions = {"first idea", "second idea", "third idea"};
        v.set_input("something typed");
        v.pane_busy[0]->store(true);  // a running turn: the send is queued
    });
    auto& w = scene.w();
    const auto badges = w.find_text("Tab");
    ASSERT_EQ(badges.size(), 1u);
    // The last id on the badge's path is its nearest element with an id, which ties the one badge
    // found to chip 0.
    EXPECT_EQ(badges[0].id_path.back(), ui::ElementId("suggest", 0));
    EXPECT_EQ(w.element({ui::ElementId("suggest", 1)}).text, "second idea");

    const std::vector<ui::ElementId> chip = {ui::ElementId("suggest", 1)};
    EXPECT_EQ(w.element(chip).border_color, theme_color(11));
    w.hover(chip);
    EXPECT_EQ(w.element(chip).border_color, theme_color(14));
    EXPECT_EQ(w.element(chip).background, theme_color(5));

    w.click(chip);
    ASSERT_TRUE(scene.view().queued_text[0].has_value());
    // The chip's text is queued, not what was typed. The input is emptied all the same, so the
    // typed words are gone after the click.
    EXPECT_EQ(*scene.view().queued_text[0], "second idea");
    EXPECT_EQ(scene.view().input, "");
}

TEST(ChatChips, RemovingAFileReferenceMovesTheNextUpAndAStaleIndexRemovesNothing) {
    Scene scene(chat_panel);
    scene.edit([](RootView& v) { v.mentioned_files = {"src/app/main.cpp", "README.md"}; });
    auto& w = scene.w();
    EXPECT_EQ(w.find({ui::ElementId("ctx-remove", 1)}).size(), 1u);
    w.click({ui::ElementId("ctx-remove", 0)});
    EXPECT_EQ(scene.view().mentioned_files, std::vector<std::string>{"README.md"});
    EXPECT_EQ(w.find({ui::ElementId("ctx-remove", 1)}).size(), 0u);
    EXPECT_EQ(w.element({"chips"}).text, "@README.md✕") << "the second is now at position 0";

    // Calls the handler with the index the removed row used to have, as a late click would. One
    // file is left, so index 1 is past the end and the list must stay as it is.
    scene.shown.view.update([](RootView& v, ui::Context<RootView>&) { vantorel::handlers::remove_file_reference(v, 1); });
    EXPECT_EQ(scene.view().mentioned_files, std::vector<std::string>{"README.md"});
}

TEST(ChatChips, TheChipShowsThePartAfterTheLastSlash) {
    struct Case {
        const char* path;
        const char* shown;
    };
    // A path without a slash is shown whole, and one that ends in a slash leaves an empty name, so
    // its chip is a bare "@".
    for (const Case c : {Case{"src/app/main.cpp", "@main.cpp"}, Case{"README.md", "@README.md"}, Case{"docs/", "@"}}) {
        Scene scene(chat_panel);
        scene.edit([&](RootView& v) { v.mentioned_files = {c.path}; });
        EXPECT_EQ(scene.w().find_text(c.shown).size(), 1u) << c.path;
        EXPECT_EQ(std::string("@") + std::string(conv::chip_file_name(c.path)), c.shown);
    }
}

TEST(ChatChips, AMentionRowClickInsertsTheMention) {
    Scene scene(chat_panel);
    scene.edit([](RootView& v) { v.set_input("look at @ma"); });
    auto& w = scene.w();
    // A row's text is the file name followed directly by its full path.
    EXPECT_EQ(w.element({ui::ElementId("at", 0)}).text, "main.cppsrc/main.cpp");
    w.click({ui::ElementId("at", 1)});
    // The started "@ma" is replaced by the short name and a space, while the full path goes to
    // mentioned_files.
    EXPECT_EQ(scene.view().input, "look at @map.hpp ");
    EXPECT_EQ(scene.view().mentioned_files, std::vector<std::string>{"src/map.hpp"});
}

TEST(ChatChips, TheHighlightedSlashRowIsTheLastWhenTheSelectionIsPastTheEndAndAClickRunsIt) {
    Scene scene(chat_panel);
    scene.edit([](RootView& v) {
        v.messages = {user("old question"), assistant("old answer")};
        v.set_input("/conv");  // "Compact conversation" and "Clear conversation"
        // Two commands match, so the last row is 1 and a selection of 5 is clamped to it. "/conv"
        // matches by the commands' titles, since the second one is called "/clear".
        v.slash_selection = 5;
    });
    auto& w = scene.w();
    ASSERT_EQ(w.find({ui::ElementId("slash", 2)}).size(), 0u);
    const ui::ElementInfo first = w.element({ui::ElementId("slash", 0)});
    const ui::ElementInfo second = w.element({ui::ElementId("slash", 1)});
    EXPECT_EQ(second.text, "/clearClear conversationReset the timeline");
    EXPECT_FALSE(first.background.has_value());
    EXPECT_EQ(first.border_color, theme_color(2));
    EXPECT_EQ(second.background, theme_color(4));
    EXPECT_EQ(second.border_color, theme_color(14));
    EXPECT_EQ(second.text_color, theme_color(6));

    // The click handler is bound to the row's position, so it must run the command drawn there;
    // the emptied message list shows that it was the second one.
    w.click({ui::ElementId("slash", 1)});
    EXPECT_TRUE(scene.view().messages.empty()) << "\"clear\" ran";
    EXPECT_TRUE(w.find({ui::ElementId("slash", 0)}).empty()) << "the popover closed with the command";
}

}  // namespace
