// The composer's popovers driven by the keyboard of a whole window: the text is typed key by key, the keys go
// through the window's key dispatcher, and what the popover shows is read back from the drawn frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_tree/file_tree.hpp"
#include "shell_key_host.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::KeyHost;
using vantorel::testing::run_cases;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// The ids of the rows named `name` that the frame shows, top to bottom.
std::vector<std::size_t> shown_rows(KeyHost& host, const std::string& name, std::size_t up_to) {
    // Each pair starts with the row's top edge, so the plain sort below orders the rows as they
    // are drawn and not by index. A list drawn in the wrong order therefore fails the comparison
    // instead of looking right.
    std::vector<std::pair<float, std::size_t>> found;
    for (std::size_t i = 0; i < up_to; ++i) {
        // An index without an element in the frame is skipped, so the result is just the drawn
        // part of the list. The bound is exclusive: twelve candidates need up_to = 12, or row 11
        // would never be looked for.
        auto rows = host.window->find({ui::ElementId(name, i)});
        if (!rows.empty())
            found.emplace_back(rows[0].bounds.top(), i);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::size_t> ids;
    for (const auto& entry : found)
        ids.push_back(entry.second);
    return ids;
}

// The range is half open: range(2, 11) gives the nine ids 2 to 10, and equal bounds give an empty
// list.
std::vector<std::size_t> range(std::size_t first, std::size_t last) {
    std::vector<std::size_t> ids;
    for (std::size_t i = first; i < last; ++i)
        ids.push_back(i);
    return ids;
}

// A Codex pane whose agent reported twelve commands "c00" … "c11" and has no models, so "/" offers twelve.
void twelve_candidates(RootView& v) {
    // The slots have to exist before pane 0 is indexed in the per-pane lists below.
    v.ensure_pane_slots();
    v.pane_agent[0] = PaneAgent::Codex;
    v.pane_slash_commands[0].clear();
    // The number is padded to two digits so that prefixes split the list: "/c0" matches the ten
    // from c00 to c09, "/c1" just c10 and c11. Each name also equals its index, so an accepted
    // "/c10 " proves that row 10 was taken.
    for (int i = 0; i < 12; ++i)
        v.pane_slash_commands[0].push_back((i < 10 ? "c0" : "c") + std::to_string(i));
    v.codex_models.clear();
}

// The conversation is compared as a whole, so a sent message would show up as a difference. It is
// not empty, which also lets the cases that run the clear command see it being emptied.
const std::vector<ChatMessage> kShownMessages = {{ChatRole::User, "earlier question"},
                                                 {ChatRole::Assistant, "earlier answer"}};

// Nothing was sent: the conversation is the one set up and no turn was queued.
void nothing_sent(KeyHost& h) {
    EXPECT_EQ(h.view().messages, kShownMessages);
    // This guards the index on the next line. A failed ASSERT leaves this helper only; the check
    // that called it goes on.
    ASSERT_FALSE(h.view().queued_text.empty());
    EXPECT_FALSE(h.view().queued_text[0].has_value());
}

// The selection is an index into all twelve candidates while nine rows are drawn, so the cases
// check both: the index has to wrap at the ends, and the drawn rows have to follow it.
TEST(ComposerPopoverKeys, CommandLinePopoverStepsAndWrapsOverTwelveCandidates) {
    auto at = [](std::size_t selection) {
        return [selection](RootView& v) {
            twelve_candidates(v);
            v.messages = kShownMessages;
            // The selection is set before anything is typed, and typing the slash keeps it. That
            // is how "down at 11" can start at the end of the list without eleven key steps.
            v.cli_slash_selection = selection;
        };
    };
    auto shows = [](std::size_t selection, std::vector<std::size_t> rows) {
        return [selection, rows](KeyHost& h) {
            EXPECT_EQ(h.view().cli_slash_selection, selection);
            EXPECT_EQ(shown_rows(h, "cli-slash", 12), rows);
            // The highlighted row is found by its candidate index, not by its place on the screen:
            // with selection 10 and rows 2 to 10 drawn, it is the ninth row from the top.
            EXPECT_EQ(h.window->element({ui::ElementId("cli-slash", selection)}).background, theme_color(4));
            EXPECT_EQ(h.view().input, "/");
            nothing_sent(h);
        };
    };
    const std::vector<std::string> ten_downs(10, "down");
    // A step that starts with "keys:" types the characters after it; every other step is one named
    // key.
    std::vector<std::string> slash_and_ten_downs = {"keys:/"};
    slash_and_ten_downs.insert(slash_and_ten_downs.end(), ten_downs.begin(), ten_downs.end());
    // With nine rows drawn, selection 10 makes the first row 10 - 9 + 1 = 2, and selection 11
    // makes it 3. The stale 40 is first clamped to 11, so one "up" gives 10 and not 39.
    run_cases({
        {"the slash alone shows the first nine", at(0), {"keys:/"}, shows(0, range(0, 9))},
        {"ten downs reach 10, rows 2 to 10 shown", at(0), slash_and_ten_downs, shows(10, range(2, 11))},
        {"down at 11 wraps to 0", at(11), {"keys:/", "down"}, shows(0, range(0, 9))},
        {"up at 0 wraps to 11", at(0), {"keys:/", "up"}, shows(11, range(3, 12))},
        {"a stale selection counts as the last", at(40), {"keys:/", "up"}, shows(10, range(2, 11))},
        {"escape is no close key", at(10), {"keys:/", "escape"}, shows(10, range(2, 11))},
    });
}

// Accepting a candidate only completes the text: the input becomes the command word and a blank,
// and the same Enter must not go on to the composer, where it would send.
TEST(ComposerPopoverKeys, CommandLinePopoverAcceptsInsteadOfSending) {
    auto at = [](std::size_t selection) {
        return [selection](RootView& v) {
            twelve_candidates(v);
            v.messages = kShownMessages;
            v.cli_slash_selection = selection;
        };
    };
    auto accepted = [](std::string text) {
        return [text](KeyHost& h) {
            EXPECT_EQ(h.view().input, text);
            // The selection goes back to the top, so the index just used does not carry over to
            // the next list.
            EXPECT_EQ(h.view().cli_slash_selection, 0u);
            EXPECT_TRUE(h.window->find({"cli-slash-popover"}).empty()) << "the blank closes it";
            nothing_sent(h);
        };
    };
    // In the narrowing case "/c0" leaves ten candidates, so the stale 11 is clamped to 9 and gives
    // c09. "/c1" leaves two, so "up" from 0 wraps to index 1, which is c11.
    run_cases({
        {"enter takes the selected row", at(10), {"keys:/", "enter"}, accepted("/c10 ")},
        {"tab takes the selected row", at(3), {"keys:/", "tab"}, accepted("/c03 ")},
        {"down then enter", at(11), {"keys:/", "down", "enter"}, accepted("/c00 ")},
        {"typing narrows the list; the stale row is clamped to its last",
         at(11),
         {"keys:/c0", "enter"},
         accepted("/c09 ")},
        {"the narrowed list wraps over its own length", at(0), {"keys:/c1", "up", "tab"}, accepted("/c11 ")},
    });
}

// Built-in panes keep their own selection, slash_selection, and accepting a row here runs the
// command at once instead of completing its word. There are six rows, so "up" from 0 gives 5 and
// six "downs" give 0 again.
TEST(ComposerPopoverKeys, BuiltInPopoverStepsAndRunsTheCommand) {
    auto built_in = [](RootView& v) {
        v.ensure_pane_slots();
        v.pane_agent[0] = PaneAgent::Builtin;
        v.messages = kShownMessages;
    };
    auto selected = [](std::size_t selection) {
        return [selection](KeyHost& h) {
            EXPECT_EQ(h.view().slash_selection, selection);
            EXPECT_EQ(h.window->element({ui::ElementId("slash", selection)}).background, theme_color(4));
            EXPECT_EQ(h.view().input, "/");
            nothing_sent(h);
        };
    };
    run_cases({
        {"up at the first wraps to the sixth", built_in, {"keys:/", "up"}, selected(5)},
        {"six downs come back to the first",
         built_in,
         {"keys:/", "down", "down", "down", "down", "down", "down"},
         selected(0)},
        {"escape is no close key", built_in, {"keys:/", "down", "escape"}, selected(1)},
        {"shift-tab steps the permission mode and leaves the popover",
         built_in,
         {"keys:/", "down", "shift-tab"},
         [selected](KeyHost& h) {
             // Shift-tab must not count as a step in the list: the selection stays at 1, where a
             // step up would have made it 0.
             selected(1)(h);
             EXPECT_EQ(h.view().permission_mode, 1u);
         }},
        {"enter on review opens the review tab and leaves no command word",
         built_in,
         {"keys:/rev", "enter"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "");
             EXPECT_EQ(h.view().slash_selection, 0u);
             EXPECT_EQ(h.view().side_panel_tab, 1);
             EXPECT_TRUE(h.window->find({ui::ElementId("slash", 4)}).empty());
             // The check still holds after the command, because opening the review tab leaves the
             // conversation alone.
             nothing_sent(h);
         }},
        {"typing goes on in the emptied composer",
         built_in,
         {"keys:/rev", "enter", "keys:x"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, "x"); }},
        {"typing after a command that emptied the composer starts afresh",
         built_in,
         {"keys:/cl", "tab", "keys:ab"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, "ab"); }},
        {"tab runs the selected command",
         built_in,
         {"keys:/", "down", "down", "down", "tab"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "");
             // nothing_sent cannot be used here, since it expects the old conversation. An empty
             // list covers both points: the old messages are gone and "/" was not added as a new
             // one.
             EXPECT_TRUE(h.view().messages.empty()) << "clear empties the timeline and sends nothing";
             EXPECT_EQ(h.view().slash_selection, 0u);
         }},
        {"enter runs the only match",
         built_in,
         {"keys:/cl", "enter"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "");
             EXPECT_TRUE(h.view().messages.empty());
         }},
    });
}

TEST(ComposerPopoverKeys, NoPopoverLeavesEnterToTheComposer) {
    run_cases({
        {"a blank after the slash word: enter sends",
         twelve_candidates,
         {"keys:/c01 x", "enter"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "");
             ASSERT_FALSE(h.view().messages.empty());
             // Index 0 is the sent message because this setup adds no conversation of its own. The
             // text goes out as typed, slash word included.
             EXPECT_EQ(h.view().messages[0], (ChatMessage{ChatRole::User, "/c01 x"}));
         }},
        {"the up key of a closed popover moves the composer's cursor",
         twelve_candidates,
         {"keys:/c01 x", "up", "y"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, "y/c01 x"); }},
    });
}

// A project with files at several depths, scanned as the window scans it.
void project_files(RootView& v) {
    for (const char* file : {"src/main.rs", "src/util/strings.rs", "README.md", "docs/guide.md"})
        testing_support::write_file(fs::path(v.project_root) / file, "x\n");
    // The scan has to follow the writes above; a tree read earlier would lack these files and the
    // mentions would find no match.
    v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
    v.messages = kShownMessages;
    v.mentioned_files.clear();
}

TEST(ComposerPopoverKeys, MentionTakesTheFirstMatchOnTabOrEnter) {
    auto on_pane = [](PaneAgent agent) {
        return [agent](RootView& v) {
            project_files(v);
            v.ensure_pane_slots();
            v.pane_agent[0] = agent;
        };
    };
    // Only the word that starts with "@" is replaced, by the file's bare name and a blank, while
    // the full path goes into mentioned_files. "fix @strin" becomes "fix @strings.rs " with the
    // reference "src/util/strings.rs".
    auto inserted = [](std::string text, std::vector<std::string> files) {
        return [text, files](KeyHost& h) {
            EXPECT_EQ(h.view().input, text);
            EXPECT_EQ(h.view().mentioned_files, files);
            EXPECT_TRUE(shown_rows(h, "at", 8).empty());
            nothing_sent(h);
        };
    };
    run_cases({
        {"enter on a built-in pane",
         on_pane(PaneAgent::Builtin),
         {"keys:fix @strin", "enter"},
         inserted("fix @strings.rs ", {"src/util/strings.rs"})},
        {"tab on a Claude pane",
         on_pane(PaneAgent::Claude),
         {"keys:see @mai", "tab"},
         inserted("see @main.rs ", {"src/main.rs"})},
        {"the same file twice is referenced once",
         on_pane(PaneAgent::Codex),
         {"keys:@main", "tab", "keys:and @main", "enter"},
         inserted("@main.rs and @main.rs ", {"src/main.rs"})},
        {"escape keeps the popover",
         on_pane(PaneAgent::Builtin),
         {"keys:@guide", "escape"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "@guide");
             EXPECT_EQ(shown_rows(h, "at", 8), (std::vector<std::size_t>{0}));
             EXPECT_TRUE(h.view().mentioned_files.empty());
         }},
        {"the arrows are the composer's: a mention has no selection",
         on_pane(PaneAgent::Builtin),
         {"keys:@", "down", "enter"},
         [](KeyHost& h) {
             // "README.md" has 9 characters and "src/main.rs" 11, so it leads the list. Had "down"
             // moved a selection, Enter would have inserted another file.
             EXPECT_EQ(h.view().input, "@README.md ") << "the shortest path comes first";
             EXPECT_EQ(h.view().mentioned_files, (std::vector<std::string>{"README.md"}));
         }},
    });
}

}  // namespace
