// The composer frame: the status row of the other busy panes, the send controls and the input box.

#include "composer/composer_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "composer_test_support.hpp"
#include "frame_host.hpp"
#include "handlers/text_input_handlers.hpp"
#include "style/theme_color.hpp"

namespace vantorel::composer {
namespace {

using testing::ComposerHost;
using shell::PaneAgent;
using shell::RootView;
namespace ui = platform::ui;

// Puts the composer into a given state, or drives it with clicks, keys and pastes, and checks the
// status text, the send controls and the text box. The tests of single states change fields of
// RootView through ComposerHost, then call composer_status_text or read the drawn elements. Those
// of pastes and of the caret use a FrameHost window, whose fake services hold the clipboard. There
// the window has to run until idle before the input or its layout is read, because both follow
// from the keys sent before.
TEST(ComposerStatusRow, NamesTheOtherBusyPanesGroupedInOrderOfFirstAppearance) {
    struct Case {
        const char* name;
        std::size_t active;
        std::vector<std::size_t> busy_builtin;
        std::optional<std::string> expected;
    };
    // Panes 1 and 3 run Claude (busy), pane 2 the built-in agent, pane 4 Codex without a session.
    ComposerHost h(5);
    // Panes 1 and 3 stay busy through all cases by their sessions, so a case lists only the busy
    // built-in panes.
    h.start_cli(1, PaneAgent::Claude, true);
    h.start_cli(3, PaneAgent::Claude, true);
    // A command-line pane without a session must not appear in any of the expected texts.
    h.change([](RootView& v) { v.pane_agent[4] = PaneAgent::Codex; });
    const Case cases[] = {
        {"Claude twice and the built-in agent", 0, {2}, "⟳ Claude responding ×2 · Vantorel responding"},
        {"only the others' Claude panes", 0, {}, "⟳ Claude responding ×2"},
        {"the active pane is left out", 1, {0}, "⟳ Vantorel responding · Claude responding"},
        {"two built-in panes", 3, {0, 2}, "⟳ Vantorel responding ×2 · Claude responding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.change([&](RootView& v) {
            v.active_pane = c.active;
            v.tick = 0;
            // Clears the flags left by the case before. The Claude panes are still reported
            // afterwards, which shows that their state does not come from this flag.
            for (std::size_t p = 0; p < v.pane_busy.size(); ++p) v.pane_busy[p]->store(false);
            for (std::size_t p : c.busy_builtin) v.pane_busy[p]->store(true);
        });
        // With pane 3 active and 0 and 2 busy, pane 0 opens the Vantorel group, pane 1 the Claude
        // group, and pane 2 joins the first: "Vantorel ×2 · Claude".
        EXPECT_EQ(composer_status_text(*h.view), c.expected);
    }
}

TEST(ComposerStatusRow, OnlyTheActivePaneBusyOrNoPaneRootsShowsNothingElse) {
    ComposerHost h(3);
    h.change([](RootView& v) { v.pane_busy[0]->store(true); });
    EXPECT_EQ(composer_status_text(*h.view), std::nullopt) << "only the active pane is busy";

    // Without pane roots the row looks at pane 0 alone.
    h.change([](RootView& v) {
        // Pane 2 is made busy as a decoy: the text must come from pane 0 alone, without a "×2",
        // and vanish when pane 0 stops although pane 2 goes on.
        v.pane_roots.clear();
        v.active_pane = 1;
        v.pane_busy[2]->store(true);
    });
    EXPECT_EQ(composer_status_text(*h.view), "⟳ Vantorel responding");
    h.change([](RootView& v) { v.pane_busy[0]->store(false); });
    EXPECT_EQ(composer_status_text(*h.view), std::nullopt);
}

TEST(ComposerStatusRow, DotsMoveEveryFourTicksAndTheTextFollowsTheLanguage) {
    ComposerHost h(2);
    h.change([](RootView& v) { v.pane_busy[1]->store(true); });
    // The number of dots is the tick divided by 4, modulo 4: tick 15 gives 3, tick 16 gives 0
    // again, and tick 21 gives 5 modulo 4, one dot. The pairs sit on both sides of the steps.
    const std::pair<std::uint64_t, const char*> steps[] = {
        {0, ""}, {3, ""}, {4, "·"}, {7, "·"}, {8, "··"}, {12, "···"}, {15, "···"}, {16, ""}, {21, "·"},
    };
    for (const auto& [tick, dots] : steps) {
        // Set without a redraw, since composer_status_text works out its text from the view on
        // each call.
        h.view->tick = tick;
        EXPECT_EQ(composer_status_text(*h.view), std::string("⟳ Vantorel responding") + dots) << "tick " << tick;
    }
    h.view->tick = 0;
    h.view->language = vantorel_core::Language::Korean;
    EXPECT_EQ(composer_status_text(*h.view), "⟳ Vantorel 응답 중");
    h.redraw();
    EXPECT_EQ(h.window().find({"composer-input"}).size(), 1u);
}

TEST(ComposerSendControls, WhichButtonsShowAndWhatTheyDo) {
    // The opacity also says whether a click may send: 0.4 marks the inert button, and the check
    // after the click relies on that.
    struct Case {
        const char* name;
        bool busy;
        std::string typed;
        std::optional<std::string> queued;
        bool send_now;
        std::string send_label;
        float send_opacity;
    };
    const Case cases[] = {
        {"idle, empty: inert send", false, "", std::nullopt, false, "Send", 0.4f},
        {"idle, blanks: inert send", false, "  \n ", std::nullopt, false, "Send", 0.4f},
        {"idle, text: live send", false, "hi", std::nullopt, false, "Send", 1.0f},
        {"busy, nothing: stop only", true, "", std::nullopt, false, "Stop", 1.0f},
        {"busy, text: send-now and stop", true, "more", std::nullopt, true, "Stop", 1.0f},
        {"busy, queued: send-now and stop", true, "", "Q", true, "Stop", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerHost h;
        h.change([&](RootView& v) {
            v.set_input(c.typed);
            v.queued_text[0] = c.queued;
            v.pane_busy[0]->store(c.busy);
        });
        EXPECT_EQ(h.exists("send-now"), c.send_now);
        ASSERT_TRUE(h.exists("send"));
        // Send and Stop are one element under the id "send"; its label, colour and effect change
        // with the pane's busy state.
        const ui::ElementInfo send = h.window().element({"send"});
        EXPECT_EQ(send.text, c.send_label);
        EXPECT_FLOAT_EQ(send.opacity, c.send_opacity);
        EXPECT_EQ(send.background, frame::theme_color(c.busy ? 16 : 14));
        if (c.send_now) {
            const ui::ElementInfo now = h.window().element({"send-now"});
            EXPECT_EQ(now.text, "Send Ctrl↵");
            EXPECT_LT(now.bounds.origin.x, send.bounds.origin.x) << "send-now comes before stop";
        }

        // The click comes last because it changes the state that the checks above describe.
        h.window().click({"send"});
        if (c.busy) {
            EXPECT_TRUE(h.view->pane_cancel[0]->load()) << "stop";
        } else {
            EXPECT_EQ(h.last_sent(), c.send_opacity < 1.0f ? "<none>" : "hi");
        }
    }
}

// Send-now does not start a turn itself. It trims " b ", adds it to the queued "a" on a line of
// its own, empties the input and asks the running turn to stop, so no job is there yet.
TEST(ComposerSendControls, SendNowJoinsTheQueueAndStops) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.set_input(" b ");
        v.queued_text[0] = "a";
        v.pane_busy[0]->store(true);
    });
    h.window().click({"send-now"});
    EXPECT_EQ(h.view->queued_text[0], "a\nb");
    EXPECT_EQ(h.view->input, "");
    EXPECT_TRUE(h.view->pane_cancel[0]->load());
    EXPECT_TRUE(h.jobs.empty());
}

TEST(ComposerSendControls, AWaitingQuestionTurnsTheBusyPanesControlsIntoSend) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Codex, true);
    // Makes sure the pane really has an open turn; without one the button would read "Send" anyway
    // and the test would show nothing.
    ASSERT_TRUE(h.view->pane_cli[0]->turn_open());
    h.change([](RootView& v) {
        // The card has one question and no options, so typed text is the way to answer it; the
        // answers list needs one empty slot to match.
        v.pane_question[0] = agent::BridgeEvent::Question{"q1", {agent::AskQuestion{"", "Which?", {}, false}}};
        v.pane_question_answers[0] = {std::nullopt};
        v.set_input("the blue one");
    });
    EXPECT_FALSE(h.exists("send-now"));
    EXPECT_EQ(h.text_of("send"), "Send");
    h.window().click({"send"});
    EXPECT_FALSE(h.view->pane_question[0]) << "the typed text answered the card";
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Which?: the blue one");
}

TEST(ComposerInput, ClickGivesTheComposerTheKeyboard) {
    ComposerHost h;
    // Starts from the opposite of the expected result, so the click has to move both flags.
    h.change([](RootView& v) {
        v.input_focused = false;
        v.editor_focused = true;
    });
    EXPECT_EQ(h.window().element({"composer-input"}).text, "Ask anything…");
    h.window().click({"composer-input"});
    EXPECT_TRUE(h.view->input_focused);
    EXPECT_FALSE(h.view->editor_focused);
}

TEST(ComposerInput, BorderFollowsTheFocusAndTheTextInputWaitsForOpenOverlays) {
    ComposerHost h;
    // The input row is the composer's last block while no popover shows.
    auto input_row_border = [&] {
        std::optional<ui::Color> border;
        // An empty change, made for the redraw that comes with it, so the border read is that of
        // the current state.
        h.change([](RootView&) {});
        border = h.input_row_border();
        return border;
    };
    h.change([](RootView& v) { v.input_focused = true; });
    EXPECT_EQ(input_row_border(), frame::theme_color(20));
    // Opens one overlay in each round and closes the other two. The border must keep its focused
    // colour throughout, as it follows input_focused and not the overlays.
    for (int overlay = 0; overlay < 3; ++overlay) {
        h.change([&](RootView& v) {
            v.palette_open = overlay == 0;
            v.search_open = overlay == 1;
            v.file_picker_open = overlay == 2;
        });
        EXPECT_EQ(input_row_border(), frame::theme_color(20)) << "overlay " << overlay;
    }
    // The last round left the file picker open, so it is closed before the unfocused colour is
    // checked.
    h.change([](RootView& v) {
        v.file_picker_open = false;
        v.input_focused = false;
    });
    EXPECT_EQ(input_row_border(), frame::theme_color(11));
}

}  // namespace
}  // namespace vantorel::composer

namespace vantorel::composer {
namespace {

// Ctrl+V of two megabytes of a log in the main window inserts them in one step, and the composer shows them
// whole; typing after it goes on at the caret. A clipboard that cannot be read leaves the input as it was
// and the toast says why.
TEST(ComposerInput, APasteOfTwoMegabytesArrivesWholeAndAFailedReadSaysWhy) {
    std::string log;
    // Adds whole lines until the size reaches 2 MiB, so the text ends a little above it. The
    // Korean word puts characters of several bytes all through the paste.
    for (int i = 0; log.size() < 2 * 1024 * 1024; ++i)
        log += "2024-05-01 12:00:" + std::to_string(i % 60) + " ERROR 요청 " + std::to_string(i) + " failed\n";
    log += "the end";
    vantorel::testing::FrameHost h;
    h.set([](RootView& v) { handlers::focus_input(v); });
    ui::FakeServices& services = h.backend->fake_services();
    services.clipboard = log;
    h.window->key_down("ctrl-v");
    h.window->run_until_idle();
    // Sizes are compared first, and the texts with EXPECT_TRUE, because EXPECT_EQ on the strings
    // would print megabytes when it fails.
    ASSERT_EQ(h.view().input.size(), log.size());
    EXPECT_TRUE(h.view().input == log);
    EXPECT_EQ(h.view().input_undo_stack.size(), 1u) << "one step";
    EXPECT_TRUE(h.element("composer-input").text == log);
    h.window->type_text("!");
    EXPECT_TRUE(h.view().input == log + "!");

    // The clipboard still holds the log here, so an unchanged input shows that the failure kept it
    // from being pasted again.
    services.clipboard_failure = "the program holding the clipboard did not answer";
    h.window->key_down("ctrl-v");
    h.window->run_until_idle();
    EXPECT_TRUE(h.view().input == log + "!");
    EXPECT_EQ(h.view().toast, "Couldn't read the clipboard: the program holding the clipboard did not answer");
}

// The composer's box holds a few lines and scrolls; after every edit and paste the caret's line is inside
// it, and between edits the wheel leaves it where it was put.
TEST(ComposerInput, TheBoxFollowsTheCaretThroughTypingAndPastes) {
    vantorel::testing::FrameHost h;
    h.set([](RootView& v) { handlers::focus_input(v); });
    // Where the caret's line stands against the box: 0 inside, -1 above it, 1 below it.
    auto caret_against_box = [&] {
        // Fetched anew on each call, since an edit or the wheel changes the layout and the place
        // of the text.
        const ui::ElementInfo box = h.element("composer-input");
        EXPECT_TRUE(box.text_layout);
        // 2 is none of the expected results, so a missing layout or caret also fails the
        // comparison in the caller.
        if (!box.text_layout) return 2;
        const std::optional<ui::CaretPosition> caret = box.text_layout->position_for_index(h.view().input_cursor());
        EXPECT_TRUE(caret);
        if (!caret) return 2;
        // Half a pixel of slack on either edge keeps rounding from counting as outside. The lower
        // edge is compared with the bottom of the caret's line, so a line cut in half is not
        // inside.
        if (caret->origin.y < box.bounds.origin.y - 0.5f) return -1;
        if (caret->origin.y + caret->line_height > box.bounds.origin.y + box.bounds.size.height + 0.5f) return 1;
        return 0;
    };
    h.window->type_text("line 1");
    for (int line = 2; line <= 14; ++line) {
        h.window->key_down("shift-enter");
        h.window->type_text("line " + std::to_string(line));
    }
    h.window->run_until_idle();
    // Thirteen breaks prove that Shift+Enter made 14 lines and sent nothing; a shorter text might
    // fit the box and need no scrolling.
    ASSERT_EQ(std::count(h.view().input.begin(), h.view().input.end(), '\n'), 13);
    EXPECT_EQ(caret_against_box(), 0) << "after 14 typed lines";

    // The distance is far more than the text is high, so the box ends at the top and the caret, on
    // the last line, lies below it.
    h.window->scroll_wheel(h.element("composer-input").bounds.center(), {0, 100000});
    h.window->run_until_idle();
    EXPECT_EQ(caret_against_box(), 1) << "the wheel moves the box away from the caret";
    h.window->type_text("!");
    h.window->run_until_idle();
    EXPECT_EQ(caret_against_box(), 0) << "typing brings the caret back";

    std::string pasted;
    // Each piece starts with a break, so the paste adds 100 lines below the caret's line.
    for (int i = 0; i < 100; ++i) pasted += "\npasted " + std::to_string(i);
    h.backend->fake_services().clipboard = pasted;
    h.window->key_down("ctrl-v");
    // Typed with no idle run after the paste, so the box has to follow both edits together.
    h.window->type_text(" more");
    h.window->run_until_idle();
    EXPECT_EQ(caret_against_box(), 0) << "after a paste of 100 lines and more typing";
    // Goes the other way, to offset 0, where the box has to scroll back up over more than 100
    // lines.
    h.window->key_down("ctrl-up");
    h.window->run_until_idle();
    EXPECT_EQ(h.view().input_cursor(), 0u);
    EXPECT_EQ(caret_against_box(), 0) << "the caret moved to the start";
}

// A selection made with Shift and the arrows is followed by its moving end: after 15 lines up from the end
// of 2,000 lines the line the selection reaches is in the box, and typing over it shows where it went.
TEST(ComposerInput, TheBoxFollowsTheMovingEndOfASelection) {
    vantorel::testing::FrameHost h({900, 600});
    h.set([](RootView& v) { handlers::focus_input(v); });
    std::string lines;
    // The first line has no break before it, so 2,000 lines hold 1,999 breaks and the caret ends
    // on the last line, not on an empty one.
    for (int i = 1; i <= 2000; ++i) lines += (i > 1 ? "\nline " : "line ") + std::to_string(i);
    h.backend->fake_services().clipboard = lines;
    h.window->key_down("ctrl-v");
    h.window->run_until_idle();
    ASSERT_EQ(h.view().input, lines);
    // Takes any offset rather than the caret's, since a selection has two ends and only the moving
    // one must be in view.
    const auto in_box = [&](std::size_t offset) {
        const ui::ElementInfo box = h.element("composer-input");
        if (!box.text_layout) return false;
        const std::optional<ui::CaretPosition> at = box.text_layout->position_for_index(offset);
        return at && at->origin.y >= box.bounds.origin.y - 0.5f &&
               at->origin.y + at->line_height <= box.bounds.origin.y + box.bounds.size.height + 0.5f;
    };
    for (int i = 0; i < 15; ++i) {
        h.window->key_down("shift-up");
        // Each step is drawn and checked by itself, so a box that lags behind and catches up at
        // the end would still fail.
        h.window->run_until_idle();
        // The selection is stored as start and end in text order, with a flag for the end that
        // moves. Going up from the end of the text, that is the start.
        const std::size_t moving = h.view().input_cursor_at_start ? h.view().input_selection_start
                                                                  : h.view().input_selection_end;
        EXPECT_TRUE(in_box(moving)) << "after " << i + 1 << " lines up";
    }
    // Guards the subtraction below: the offsets are unsigned, and an empty selection would make
    // the rest of the test meaningless.
    ASSERT_LT(h.view().input_selection_start, h.view().input_selection_end);
    const std::string selected = h.view().input.substr(h.view().input_selection_start,
                                                       h.view().input_selection_end - h.view().input_selection_start);
    // Fifteen lines up cross 15 breaks, so a step that moved by more or less than one line is
    // noticed.
    EXPECT_EQ(std::count(selected.begin(), selected.end(), '\n'), 15);
    h.window->type_text("Q");
    h.window->run_until_idle();
    EXPECT_TRUE(in_box(h.view().input_cursor())) << "the caret after the typed text";
}

// The composer takes typed text only when it is focused and the palette, the search bar and the
// file picker are all closed; each case breaks one of these conditions.
TEST(ComposerInput, TypingReachesTheComposerOnlyWhileItTakesTheTextInput) {
    struct Case {
        const char* name;
        bool focused;
        bool palette, search, picker;
        bool takes_text;
    };
    const Case cases[] = {
        {"focused, nothing open", true, false, false, false, true},
        {"palette open", true, true, false, false, false},
        {"search bar open", true, false, true, false, false},
        {"file picker open", true, false, false, true, false},
        {"not focused", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ComposerHost h;
        h.change([&](RootView& v) {
            v.input_focused = c.focused;
            v.editor_focused = false;
            v.palette_open = c.palette;
            v.search_open = c.search;
            v.file_picker_open = c.picker;
        });
        // The window's focus goes to the view in every case, even the unfocused one, so only the
        // flags set above can decide whether the text arrives.
        h.window().window().focus(h.view->focus_handle);
        // Draws once more with focus and flags in place, before any text is typed.
        h.redraw();
        h.window().type_text("abc");
        EXPECT_EQ(h.view->input, c.takes_text ? "abc" : "");
    }
}

}  // namespace
}  // namespace vantorel::composer
