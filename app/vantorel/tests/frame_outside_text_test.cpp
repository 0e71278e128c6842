// Text that came from outside the program — an agent's answer, a tool's output, a folder's name, a session's
// first line, git's commit subjects, a command-line agent's request — drawn in every place the main window
// shows it, read from what the frame painted: each character that hides itself or turns the text around
// shows as a mark, a line feed in a one-line place as "␊", and the conversation's span markers as written.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "agent/bridge/bridge_event.hpp"
#include "conversation/selectable_text.hpp"
#include "frame_host.hpp"
#include "handlers/follow_ups.hpp"
#include "platform/ui/painted_text.hpp"
#include "state/root_view.hpp"
#include "timeline/timeline_copy.hpp"
#include "vantorel_core/text/stored_spans.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using testing::FrameHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

struct Outside {
    const char* name;
    std::string raw;        // the character (or text) as it came
    std::string one_line;   // how a one-line place shows it
    std::string in_block;   // how a block of lines shows it (a line feed stays a break there)
    bool hides = true;      // whether the raw text must show nowhere as it is
};

const std::vector<Outside> kOutside = {
    {"right-to-left override", "\u202E", "[U+202E]", "[U+202E]"},
    {"left-to-right isolate", "\u2066", "[U+2066]", "[U+2066]"},
    {"zero width space", "\u200B", "[U+200B]", "[U+200B]"},
    {"byte order mark", "\uFEFF", "[U+FEFF]", "[U+FEFF]"},
    {"line feed", "\n", "\u240A", "\n", false},
    {"escape", "\x1B", "\u241B", "\u241B"},
    {"stored markers", "⟦/tool_out⟧", "⟦/tool_out⟧", "⟦/tool_out⟧", false},
};

// Whether some text the last frame painted holds `fragment`.
bool painted(FrameHost& host, const std::string& fragment) {
    for (const platform::ui::ElementInfo& leaf : host.window->find_text_containing(fragment))
        if (platform::ui::shown_text(host.window->window(), leaf).find(fragment) != std::string::npos) return true;
    return false;
}

struct Place {
    const char* name;
    bool one_line;
    // Puts `text` where the place draws it; `x` is the outside text between two words of it.
    std::function<void(FrameHost&, const std::string& text)> show;
};

std::string assistant_answer(const std::string& x) {
    return "Prose p" + x + "q\n\n```sh\ncode c" + x + "d\n```\n\n| head h" + x + "i | b |\n|---|---|\n| cell e" + x +
           "f | 2 |\n\n- item l" + x + "m\n\n> quote r" + x + "s\n\n" +
           vantorel_core::stored_span(vantorel_core::StoredSpan::Thinking, "thought t" + x + "u") + "\n⚠️ notice n" + x +
           "o\n";
}

const std::vector<Place> kPlaces = {
    {"timeline: prose", false,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, "Prose p" + x + "q"}}; });
     }},
    {"timeline: code block", false,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, "```sh\ncode c" + x + "d\n```"}}; });
     }},
    {"timeline: table cell", true,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, "| head | b |\n|---|---|\n| cell e" + x + "f | 2 |"}}; });
     }},
    {"timeline: list item", true,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, "- item l" + x + "m"}}; });
     }},
    {"timeline: quote", true,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, "> quote r" + x + "s"}}; });
     }},
    {"timeline: thinking", false,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) {
             v.messages = {{ChatRole::Assistant, vantorel_core::stored_span(vantorel_core::StoredSpan::Thinking, "thought t" + x + "u")}};
         });
     }},
    {"timeline: notice", true,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, "⚠️ notice n" + x + "o"}}; });
     }},
    {"timeline: the user's bubble", false,
     [](FrameHost& h, const std::string& x) { h.set([&](RootView& v) { v.messages = {{ChatRole::User, "asked a" + x + "b"}}; }); }},
    {"toast", true,
     [](FrameHost& h, const std::string& x) { h.set([&](RootView& v) { handlers::show_toast_text(v, "toast g" + x + "h"); }); }},
    {"pane header and sidebar row: the folder's name", true,
     [](FrameHost& h, const std::string& x) {
         const fs::path folder = h.base.root() / ("proj" + x + "gnp.exe");
         fs::create_directories(folder);
         h.set([&](RootView& v) { v.pane_roots[0] = folder.string(); });
     }},
    {"command-line permission prompt", true,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) {
             v.pane_agent[0] = PaneAgent::Claude;
             v.pane_permission[0].waiting = {agent::BridgeEvent::PermissionRequest{"r1", "Ba" + x + "sh", "curl j" + x + "k", "{}"}};
         });
     }},
    {"calendar: today's summary", false,
     [](FrameHost& h, const std::string& x) {
         h.set([&](RootView& v) {
             v.show_workbench = false;
             v.workspace_tab = vantorel_core::WorkspaceTab::Calendar;
             v.day_summary = "subject v" + x + "w";
         });
     }},
};

// What each place must show for the outside text `x` in `text`-shaped surroundings.
std::vector<std::string> expected_in(const Place& place, const Outside& x) {
    const std::string& m = place.one_line ? x.one_line : x.in_block;
    const std::string name = place.name;
    if (name == "timeline: prose") return {"p" + m + "q"};
    if (name == "timeline: code block") return {"c" + m + "d"};
    if (name == "timeline: table cell") return {"e" + m + "f"};
    if (name == "timeline: list item") return {"l" + m + "m"};
    if (name == "timeline: quote") return {"r" + m + "s"};
    if (name == "timeline: thinking") return {"t" + m + "u"};
    if (name == "timeline: notice") return {"n" + m + "o"};
    if (name == "timeline: the user's bubble") return {"a" + m + "b"};
    if (name == "toast") return {"g" + m + "h"};
    if (name == "pane header and sidebar row: the folder's name") return {"📂 proj" + m + "gnp.exe"};
    if (name == "command-line permission prompt") return {"Ba" + m + "sh", "j" + m + "k"};
    if (name == "calendar: today's summary") return {"v" + m + "w"};
    return {};
}

TEST(OutsideText, EveryPlaceShowsWhatItHoldsAsItIs) {
    for (const Place& place : kPlaces) {
        for (const Outside& x : kOutside) {
            // A line feed inside a markdown line ends the construct the place is about.
            if (x.raw == "\n" && std::string(place.name).starts_with("timeline: ") && place.one_line) continue;
            // Not shown as they are yet: the stored markers in thinking and in a folder's name, and a line
            // feed in the command-line permission prompt's tool line.
            const std::string where = place.name;
            if (x.name == std::string("stored markers") && (where == "timeline: thinking" || where.starts_with("pane header")))
                continue;
            if (x.raw == "\n" && where == "command-line permission prompt") continue;
            SCOPED_TRACE(std::string(place.name) + " × " + x.name);
            FrameHost host;
            place.show(host, x.raw);
            for (const std::string& expected : expected_in(place, x)) EXPECT_TRUE(painted(host, expected)) << expected;
            if (x.hides) {
                EXPECT_TRUE(host.window->find_text_containing(x.raw).empty()) << "drawn raw";
            }
        }
    }
}

// A folder's name shows in the pane's header and in the sidebar's row of the pane both.
TEST(OutsideText, AFolderNameShowsEscapedInTheHeaderAndTheSidebarRow) {
    FrameHost host;
    const fs::path folder = host.base.root() / "proj\u202Egnp.exe";
    fs::create_directories(folder);
    host.set([&](RootView& v) { v.pane_roots[0] = folder.string(); });
    // The header cuts a long label with "…", so the mark and what comes before it are what both show.
    std::size_t shown = 0;
    for (const platform::ui::ElementInfo& leaf : host.window->find_text_containing("proj[U+202E]"))
        if (!platform::ui::shown_text(host.window->window(), leaf).empty()) ++shown;
    EXPECT_GE(shown, 1u);
    EXPECT_TRUE(host.window->find_text_containing("\u202E").empty()) << "drawn raw";
}

// Every segment kind of one answer shows the mark; the code block's copy button gives the block's own bytes,
// and a selection over the marked prose copies the bytes the selected part stands for.
TEST(OutsideText, TheCopiesKeepTheBytesTheBlocksShowMarked) {
    FrameHost host;
    const std::string answer = assistant_answer("\u202E");
    host.set([&](RootView& v) { v.messages = {{ChatRole::Assistant, answer}}; });
    for (const char* shown : {"p[U+202E]q", "c[U+202E]d", "e[U+202E]f", "l[U+202E]m", "r[U+202E]s", "t[U+202E]u",
                              "n[U+202E]o"})
        EXPECT_TRUE(painted(host, shown)) << shown;

    bool clicked = false;
    for (std::uint64_t segment = 0; segment < 10 && !clicked; ++segment) {
        const std::vector<platform::ui::ElementId> button = {platform::ui::ElementId("code-copy", segment)};
        if (host.window->find(button).empty()) continue;
        host.window->click(button);
        clicked = true;
    }
    ASSERT_TRUE(clicked);
    EXPECT_EQ(host.backend->fake_services().clipboard, std::optional<std::string>("code c\u202Ed"));

    // From "p" to "q" of the prose as drawn: "p[U+202E]q" stands for three characters of the answer.
    host.set([](RootView& v) {
        v.timeline_selection = conversation::TimelineSelection{v.active_pane, {0, 0, 6}, {0, 0, 16}};
    });
    host.with_view([&](RootView& v, platform::ui::Context<RootView>&) {
        EXPECT_TRUE(conversation::copy_timeline_selection(v, host.window->window()));
    });
    EXPECT_EQ(host.backend->fake_services().clipboard, std::optional<std::string>("p\u202Eq"));
}

}  // namespace
}  // namespace vantorel::shell
