// The composer's queue row and quick replies, and which of the composer's blocks a frame holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composer_test_support.hpp"
#include "engine/prompt_submit.hpp"
#include "handlers/chat_actions.hpp"
#include "handlers/composer_handlers.hpp"

namespace vantorel::composer {
namespace {

using testing::ComposerHost;
namespace ui = platform::ui;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// While the pane is busy, submit_prompt adds the input to the pane's queued text instead of
// starting a job. Later sends are joined to it by a line feed, so one queue entry holds them all.
TEST(ComposerQueue, TwoSendsDuringATurnQueueOnOneLine) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.pane_busy[0]->store(true);
        v.set_input("A");
        engine::submit_prompt(v);
        v.set_input("   ");
        engine::submit_prompt(v);  // a blank send leaves the queue as it was
        v.set_input("B\nC");
        engine::submit_prompt(v);
    });
    EXPECT_EQ(h.view->queued_text[0], "A\nB\nC");
    // The row draws each line feed as a blank: the stored "A\nB\nC" reads "A B C". Only the
    // drawing changes, the queued text keeps its lines.
    EXPECT_EQ(h.text_of("edit-queued-text"), "A B C");
    EXPECT_EQ(h.blocks()[1], "⏳ Waiting|A B C|↑ Send|✏️|✕");
    EXPECT_TRUE(h.jobs.empty());
}

// The text and the pencil button do the same, so both run through one set of checks. The queued
// text goes first, then a line feed, then the draft with its own blanks untouched: "Q" and " X "
// give "Q\n X ".
TEST(ComposerQueue, EditTakesTheMessageBackBeforeTheDraft) {
    for (const char* button : {"edit-queued-text", "edit-queued"}) {
        SCOPED_TRACE(button);
        ComposerHost h;
        h.change([](RootView& v) {
            v.queued_text[0] = "Q";
            v.set_input(" X ");
            // The focus starts in the editor, so the check below shows that the click moves it to
            // the message field.
            v.input_focused = false;
            v.editor_focused = true;
        });
        h.window().click({button});
        EXPECT_EQ(h.view->input, "Q\n X ");
        EXPECT_FALSE(h.view->queued_text[0]);
        EXPECT_TRUE(h.view->input_focused);
        EXPECT_FALSE(h.exists("edit-queued-text")) << "the row is gone";
    }
}

// Dropping touches the queue alone. Sending now joins the queued text and the draft in that order,
// and on an idle pane the result goes out at once.
TEST(ComposerQueue, DropKeepsTheComposerAndSendNowSendsOnAnIdlePane) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.queued_text[0] = "Q";
        v.set_input("draft");
    });
    h.window().click({"cancel-queued"});
    EXPECT_FALSE(h.view->queued_text[0]);
    EXPECT_EQ(h.view->input, "draft");

    // The drop above emptied the queue, so it is filled again; the draft is still the one from the
    // first step.
    h.change([](RootView& v) { v.queued_text[0] = "Q"; });
    h.window().click({"send-queued-now"});
    EXPECT_EQ(h.last_sent(), "Q\ndraft");
    EXPECT_FALSE(h.view->queued_text[0]);
}

// On a busy pane the click cannot start a second turn. It puts the joined text back into the queue
// and raises the pane's cancel flag, so the text waits for the running turn to end.
TEST(ComposerQueue, SendNowOnABusyPaneStopsAndKeepsTheJoinedText) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.queued_text[0] = "Q";
        v.set_input("more");
        v.pane_busy[0]->store(true);
    });
    h.window().click({"send-queued-now"});
    EXPECT_EQ(h.view->queued_text[0], "Q\nmore");
    EXPECT_TRUE(h.view->pane_cancel[0]->load());
    EXPECT_TRUE(h.jobs.empty());
}

// The pane is started busy so that a message can be waiting; restarting it has to discard that
// message, or it would go out in a session it was not written for.
TEST(ComposerQueue, ANewSessionDropsTheQueue) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, true);
    h.change([](RootView& v) {
        v.queued_text[0] = "waiting";
        v.restart_active_pane();
    });
    EXPECT_FALSE(h.view->queued_text[0]);
    EXPECT_FALSE(h.exists("edit-queued-text"));
}

// A queued message belongs to its pane, not to the one in view. When a turn ends, its pane's
// message has to go out from there, without switching panes and without touching the draft.
TEST(ComposerQueue, AtTheTurnsEndTheQueuedMessageGoesOutAndTheDraftStays) {
    struct Case {
        const char* name;
        std::vector<std::size_t> ending;
    };
    const Case cases[] = {
        {"the active pane", {0}},
        {"a background pane", {1}},
        {"the active and a background pane in one step", {0, 1}},
        {"two background panes in one step", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pane runs a turn and has a message queued behind it: "B" in pane 0, "C" in 1, "D" in 2.
        const std::string queued[] = {"B", "C", "D"};
        ComposerHost h(3);
        h.change([&](RootView& v) {
            for (std::size_t pane = 0; pane < 3; ++pane) {
                // submit_prompt works on the active pane, so each pane is made active first. The
                // first submit finds it idle and starts a job; the second finds it busy and
                // queues.
                v.switch_pane_remote(pane);
                v.set_input("turn " + std::to_string(pane));
                engine::submit_prompt(v);
                v.set_input(queued[pane]);
                engine::submit_prompt(v);
            }
            v.switch_pane_remote(0);
            v.set_input("my draft");
        });
        // Three jobs, one for each pane, show that the second submits were queued. The count also
        // marks where the jobs started later begin.
        ASSERT_EQ(h.jobs.size(), 3u);
        for (std::size_t pane = 0; pane < 3; ++pane) ASSERT_EQ(h.view->queued_text[pane], queued[pane]);
        EXPECT_EQ(h.text_of("edit-queued-text"), "B");

        // All the flags fall before the single step, so with {1, 2} both panes have to be served
        // in the same pass.
        for (std::size_t pane : c.ending) h.view->pane_busy[pane]->store(false);
        h.step();

        std::vector<std::pair<std::size_t, std::string>> sent;
        // Jobs 0 to 2 are the first turns, so those from index 3 on were started by the step. The
        // last entry of a job's history is the prompt it was started with.
        for (std::size_t i = 3; i < h.jobs.size(); ++i) {
            const auto& history = h.jobs[i].history;
            sent.emplace_back(h.jobs[i].pane_index, history.empty() ? "" : agent::concat_text_parts(history.back()));
        }
        // The lists are compared in order, so the panes have to send in ascending order, as the
        // cases list them.
        std::vector<std::pair<std::size_t, std::string>> expected;
        for (std::size_t pane : c.ending) expected.emplace_back(pane, queued[pane]);
        EXPECT_EQ(sent, expected);
        for (std::size_t pane = 0; pane < 3; ++pane) {
            const bool ended = std::find(c.ending.begin(), c.ending.end(), pane) != c.ending.end();
            EXPECT_EQ(h.view->queued_text[pane].has_value(), !ended) << "pane " << pane;
        }
        EXPECT_EQ(h.view->active_pane, 0u);
        EXPECT_EQ(h.view->input, "my draft") << "what was typed meanwhile stays in the composer";
        // Looking at the first entry is enough because every case lists its panes in ascending
        // order.
        const bool active_ended = c.ending.front() == 0;
        EXPECT_EQ(h.exists("edit-queued-text"), !active_ended);
        if (active_ended) {
            ASSERT_GE(h.view->messages.size(), 2u);
            // The sent message is the second to last, since the new turn has already added an
            // entry after it.
            EXPECT_EQ(h.view->messages[h.view->messages.size() - 2], (ChatMessage{ChatRole::User, "B"}));
        }
    }
}

// --- Which blocks a frame holds ------------------------------------------------------------------------------

// Names the composer's blocks by what they show.
std::vector<std::string> block_names(ComposerHost& h) {
    std::vector<std::string> names;
    for (const std::string& block : h.blocks()) {
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the block.
        auto starts = [&](std::string_view prefix) { return block.rfind(prefix, 0) == 0; };
        // The first match wins, so the prefix tests come before the looser searches for text
        // anywhere in a block. A block that fits none is returned with "? " and its text, which
        // makes the failed comparison show what was drawn.
        if (starts("$ ") || starts("The agent is requesting")) names.push_back("dock");
        else if (starts("Answer questions")) names.push_back("question");
        else if (starts("⟳")) names.push_back("status");
        else if (starts("1. ")) names.push_back("replies");
        else if (starts("⏳")) names.push_back("queue");
        else if (starts("Suggestions")) names.push_back("suggestions");
        else if (starts("@")) names.push_back("files");
        else if (block.find("Ask anything…") != std::string::npos || block.find("typed") != std::string::npos)
            names.push_back("input");
        else if (block.find("Shift+⇥") != std::string::npos || starts("opus|"))
            names.push_back("toolbar");
        else names.push_back("? " + block);
    }
    return names;
}

TEST(ComposerBlocks, WhichBlocksShowInTheirOrder) {
    struct Case {
        const char* name;
        PaneAgent agent;
        bool busy;
        bool queued;
        bool question;
        bool suggestions;
        bool files;
        bool other_busy;
        std::vector<std::string> blocks;
    };
    const auto B = PaneAgent::Builtin;
    const auto C = PaneAgent::Claude;
    // The flags follow the fields: busy, queued, question, suggestions, files, other_busy. The
    // last row is thus an idle Claude pane with a queued message, a question and suggestions,
    // where the question hides both the replies and the suggestions.
    const Case cases[] = {
        {"built-in, idle, nothing", B, false, false, false, false, false, false, {"toolbar", "input"}},
        {"built-in, idle, suggestions and files: the suggestions hide the files", B, false, false, false, true, true,
         false, {"toolbar", "suggestions", "input"}},
        {"built-in, busy: no suggestions", B, true, true, false, true, true, false,
         {"toolbar", "queue", "files", "input"}},
        {"built-in, another pane busy", B, false, false, false, false, false, true, {"status", "toolbar", "input"}},
        {"Claude, idle: replies, no suggestions", C, false, false, false, true, true, false,
         {"replies", "toolbar", "files", "input"}},
        {"Claude, busy: no replies", C, true, true, false, false, false, true,
         {"status", "toolbar", "queue", "input"}},
        {"Claude, busy, question: the card instead of replies", C, true, false, true, false, true, false,
         {"question", "toolbar", "files", "input"}},
        {"Claude, idle, question", C, false, true, true, true, false, false, {"question", "toolbar", "queue", "input"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerHost h(2);
        // A Claude pane gets its busy state from starting the agent, a built-in pane from the flag
        // set below. The second pane exists so that another one can be busy.
        if (c.agent == C) h.start_cli(0, C, c.busy);
        h.change([&](RootView& v) {
            v.language = vantorel_core::Language::English;
            // Every case has a numbered list in the last answer, so missing replies come from the
            // kind of pane, its turn or a question, and not from a lack of choices.
            v.messages = {{ChatRole::User, "go"}, {ChatRole::Assistant, "Pick:\n1. a\n2. b"}};
            if (c.agent == B) v.pane_busy[0]->store(c.busy);
            if (c.queued) v.queued_text[0] = "later";
            if (c.question) {
                v.pane_question[0] = agent::BridgeEvent::Question{"q", {agent::AskQuestion{"", "Which?", {}, false}}};
                // The answers run parallel to the questions, so one question needs one entry,
                // still empty.
                v.pane_question_answers[0] = {std::nullopt};
            }
            if (c.suggestions) v.suggestions = {"Run the tests"};
            if (c.files) v.mentioned_files = {"src/main/app.rs"};
            v.pane_busy[1]->store(c.other_busy);
            // block_names recognizes the input by this word, because a filled field no longer
            // shows its "Ask anything…" hint.
            v.set_input("typed");
        });
        EXPECT_EQ(block_names(h), c.blocks);
    }
}

// Suggestions and file chips share one place and the suggestions win; the references are kept
// meanwhile and show again once the suggestions are gone.
TEST(ComposerBlocks, SuggestionAndFileChipsWithTheirClicks) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.suggestions = {"Run the tests", "Explain"};
        v.mentioned_files = {"src/main/app.rs", "README"};
    });
    EXPECT_EQ(h.text_of(ui::ElementId("suggest", 0)), "TabRun the tests") << "the badge on the first chip only";
    EXPECT_EQ(h.text_of(ui::ElementId("suggest", 1)), "Explain");
    EXPECT_FALSE(h.exists(ui::ElementId("ctx-remove", 0))) << "no file chips while the suggestion row shows";

    h.change([](RootView& v) { v.suggestions.clear(); });
    const std::vector<std::string> blocks = h.blocks();
    // A chip shows the bare file name, "app.rs" for "src/main/app.rs", while the view keeps the
    // full path.
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), "@app.rs|✕|@README|✕"), blocks.end());
    h.window().click({ui::ElementId("ctx-remove", 0)});
    EXPECT_EQ(h.view->mentioned_files, (std::vector<std::string>{"README"}));

    h.change([](RootView& v) { v.suggestions = {"Run the tests", "Explain"}; });
    h.window().click({ui::ElementId("suggest", 1)});
    // The sent text is the suggestion itself, and the remaining file reference adds nothing to it.
    EXPECT_EQ(h.last_sent(), "Explain");
}

TEST(ComposerBlocks, RemovingAFileReferenceKeepsTheOthersInOrder) {
    struct Case {
        std::vector<std::string> files;
        std::size_t index;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"only.txt"}, 0, {}},
        {{"a.txt", "b/b.txt", "c.txt"}, 2, {"a.txt", "b/b.txt"}},
        {{"a.txt", "b/b.txt", "c.txt"}, 1, {"a.txt", "c.txt"}},
        {{"a.txt", "b.txt"}, 5, {"a.txt", "b.txt"}},  // a stale index removes nothing
    };
    for (const Case& c : cases) {
        ComposerHost h;
        h.change([&](RootView& v) { v.mentioned_files = c.files; });
        // The handler is called directly because a stale index has no chip to click: with two
        // files, index 5 must change nothing.
        h.change([&](RootView& v) { handlers::remove_file_reference(v, c.index); });
        EXPECT_EQ(h.view->mentioned_files, c.left);
        EXPECT_EQ(h.exists(ui::ElementId("ctx-remove", 0)), !c.left.empty());
    }
}

// --- Quick replies -----------------------------------------------------------------------------------------

TEST(ComposerQuickReplies, AClickSendsTheNumberWhenIdleAndNothingWhenBusy) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, false);
    h.change([](RootView& v) {
        v.messages = {{ChatRole::User, "deploy?"}, {ChatRole::Assistant, "Choose:\n1. Staging\n2. Production\nWhich one?"}};
    });
    // These ids carry the number written in the answer and so start at 1, unlike the suggestion
    // chips, which start at 0.
    EXPECT_EQ(h.text_of(ui::ElementId("qr", 1)), "1. Staging");
    EXPECT_EQ(h.text_of(ui::ElementId("qr", 2)), "2. Production");
    h.window().click({ui::ElementId("qr", 2)});
    // Only the number is sent, not the label: a click on "2. Production" becomes the message "2".
    EXPECT_EQ(h.view->messages[h.view->messages.size() - 2], (ChatMessage{ChatRole::User, "2"}));
    // The agent receives its input some time after the click, so the lines are polled. One single
    // line has to hold both the user type and the "2"; finding them in separate lines does not
    // count.
    ASSERT_TRUE(engine::testing::eventually([&] {
        for (const std::string& line : h.agents().input_lines())
            if (line.find("\"type\":\"user\"") != std::string::npos && line.find("\"2\"") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 2))) << "hidden while the agent works";

    // A click that arrives after the pane became busy sends nothing.
    h.change([](RootView& v) {
        v.messages.push_back({ChatRole::Assistant, "1. a\n2. b"});
    });
    const std::size_t before = h.view->messages.size();
    // The chips are hidden now, so the handler is called directly to stand for a click already on
    // its way. It has to check the busy state itself, and an unchanged message count shows that it
    // sent nothing.
    h.change([](RootView& v) { handlers::send_quick_reply(v, "1"); });
    EXPECT_EQ(h.view->messages.size(), before);
}

TEST(ComposerQuickReplies, HiddenWhileAQuestionWaitsAndInBuiltInPanes) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.pane_agent[0] = PaneAgent::Codex;
        v.messages = {{ChatRole::Assistant, "1. a\n2. b"}};
    });
    // This first check proves that the answer does offer replies, so their absence further down
    // comes from the question or from the kind of pane.
    EXPECT_TRUE(h.exists(ui::ElementId("qr", 1)));
    h.change([](RootView& v) {
        v.pane_question[0] = agent::BridgeEvent::Question{"q", {agent::AskQuestion{"", "Go?", {}, false}}};
    });
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 1)));
    h.change([](RootView& v) {
        // The question is removed along with the switch to a built-in pane; if it stayed, it would
        // hide the replies by itself and the last check would prove nothing.
        v.pane_question[0].reset();
        v.pane_agent[0] = PaneAgent::Builtin;
    });
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 1)));
}

}  // namespace
}  // namespace vantorel::composer
