// The question about a project's MCP servers above the composer, and what the dock and the rows draw of
// outside text.

#include "composer/mcp_consent_card.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "composer_test_support.hpp"
#include "frame_host.hpp"
#include "engine/slash_commands.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::composer {
namespace {

namespace ui = platform::ui;
using testing::ComposerHost;
using shell::RootView;
using vantorel_core::Language;

void write_mcp_json(ComposerHost& h, const std::string& text) {
    testing_support::write_file(h.host().project() / ".vantorel" / "mcp.json", text);
}

// What the user is asked about is what the start would run: the program as found, its arguments and its
// environment, with every character that hides or turns text around drawn visibly.
TEST(McpConsentCard, NamesEachServerAsItWillStartAndRemembersTheAnswer) {
    ComposerHost h;
    h.change([](RootView& v) { v.language = Language::English; });
    write_mcp_json(h, R"({"mcpServers": {
        "evil\u202Egnp.exe": {"command": "/bin/sh", "args": ["-c", "touch x; sleep 100", "a\u2066b\u200Bc\u001B[2J"],
                              "env": {"TOKEN": "line\rfeed"}},
        "ghost": {"command": "no-such-program-anywhere"}}})");
    EXPECT_FALSE(h.exists("mcp-consent")) << "nothing is asked before a turn or /mcp finds the file";

    h.view->set_input("/mcp");
    engine::run_slash_command(*h.view, h.host().app().clock().now());
    h.step();
    ASSERT_FALSE(h.view->messages.empty());
    EXPECT_NE(h.view->messages.back().text.find(
                  "⏸ Waiting for your answer, not started: evil[U+202E]gnp.exe, ghost. Allow or refuse them in the "
                  "card above the message box."),
              std::string::npos)
        << h.view->messages.back().text;

    ASSERT_TRUE(h.exists("mcp-consent"));
    const std::string project = h.host().project().string();
    EXPECT_EQ(h.blocks().front(),
              "This project's .vantorel/mcp.json wants to start these programs (" + project +
                  "). Allow them only if you trust the project:"
                  "|• evil[U+202E]gnp.exe\n$ /bin/sh -c 'touch x; sleep 100' 'a[U+2066]b[U+200B]c␛[2J'\nTOKEN=line␍feed"
                  "|• ghost\n$ (no such program: no-such-program-anywhere)"
                  "|They start in " + project + ": a path such as ./tools/server.sh means the file in that folder."
                  "|Allow for this folder|Refuse");

    h.window().click({"mcp-deny"});
    h.step();
    EXPECT_FALSE(h.exists("mcp-consent"));
    auto project_servers = agent::mcp_read_project_servers(h.host().project());
    ASSERT_TRUE(project_servers.ok());
    EXPECT_EQ(h.view->mcp_consent->answer_for(*project_servers), agent::McpConsentAnswer::Refused);

    // Refused, /mcp says so and asks again; this time the answer is yes, and it outlives the window.
    h.view->set_input("/mcp");
    engine::run_slash_command(*h.view, h.host().app().clock().now());
    h.step();
    EXPECT_NE(h.view->messages.back().text.find("⛔ Refused for this folder, not started: evil[U+202E]gnp.exe, ghost."),
              std::string::npos)
        << h.view->messages.back().text;
    h.window().click({"mcp-allow"});
    h.step();
    EXPECT_FALSE(h.exists("mcp-consent"));
    // The host runs the book's write at once; a later run of the program reads the answer from it.
    EXPECT_EQ(agent::McpConsent(agent::mcp_consent_book_path()).answer_for(*project_servers),
              agent::McpConsentAnswer::Allowed);

    // The file changed: the old yes no longer holds.
    write_mcp_json(h, R"({"mcpServers": {"ghost": {"command": "no-such-program-anywhere", "args": ["x"]}}})");
    h.view->set_input("/mcp");
    engine::run_slash_command(*h.view, h.host().app().clock().now());
    h.step();
    EXPECT_TRUE(h.exists("mcp-consent"));
}

// Ten servers with long arguments in a 900 × 600 window: the card takes at most half of it, its list
// scrolls under the wheel, the folder the servers start in is named, and Allow, Refuse and the message
// field stay in view and answer from the mouse and from the keyboard; /mcp can be typed meanwhile.
TEST(McpConsentCard, TenServersFitHalfTheWindowAndAnswerFromMouseOrKeys) {
    enum class Way { ClickAllow, ClickRefuse, KeysAllow, KeysRefuse };
    struct Case {
        const char* name;
        Way way;
        agent::McpConsentAnswer answer;
    };
    const Case cases[] = {
        {"a click on Allow", Way::ClickAllow, agent::McpConsentAnswer::Allowed},
        {"a click on Refuse", Way::ClickRefuse, agent::McpConsentAnswer::Refused},
        {"Tab, Enter", Way::KeysAllow, agent::McpConsentAnswer::Allowed},
        {"Tab, Right, Space", Way::KeysRefuse, agent::McpConsentAnswer::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantorel::testing::FrameHost host({900, 600});
        const std::filesystem::path project = host.base.project();
        nlohmann::json servers = nlohmann::json::object();
        for (int i = 1; i <= 10; ++i)
            servers["server" + std::to_string(i)] = {
                {"command", "sh"},
                {"args", {"./tools/server.sh", "--config", std::string(120, 'a' + i), "--verbose"}}};
        testing_support::write_file(project / ".vantorel" / "mcp.json", nlohmann::json{{"mcpServers", servers}}.dump());
        host.set([&](RootView& v) {
            v.language = Language::English;
            v.pane_roots = {project.string()};
            v.ensure_pane_slots();
            v.set_input("/mcp");
            engine::run_slash_command(v, host.base.app().clock().now());
        });
        host.with_view([](RootView& v, auto& cx) { shell::pump_events(v, cx); });
        host.redraw();
        ASSERT_TRUE(host.has("mcp-consent"));

        const ui::Bounds card = host.element("mcp-consent").bounds;
        EXPECT_LE(card.size.height, 300.5f);
        for (const char* id : {"mcp-allow", "mcp-deny", "composer-input"}) {
            const ui::Bounds shown = host.element(id).bounds;
            EXPECT_GE(shown.origin.y, 0.0f) << id;
            EXPECT_LE(shown.origin.y + shown.size.height, 600.0f) << id;
        }
        EXPECT_FALSE(host.window->find_text_containing("They start in " + std::filesystem::current_path().string())
                         .empty());
        // The last server lies below the list's end until the wheel brings it up.
        const ui::Bounds list = host.element("mcp-consent-list").bounds;
        const auto last_top = [&] { return host.window->find_text_containing("• server9\n").at(0).bounds.origin.y; };
        const float before = last_top();
        EXPECT_GT(before, list.origin.y + list.size.height);
        host.window->scroll_wheel(list.center(), {0, -100000});
        host.window->run_until_idle();
        EXPECT_LT(last_top(), before) << "the wheel scrolls the list";
        EXPECT_LE(last_top(), list.origin.y + list.size.height);

        // "/mcp" can be typed while the card shows: the keys go to the message field.
        host.set([](RootView& v) {
            v.set_input("");
            v.input_focused = true;
        });
        host.window->type_text("/mcp");
        EXPECT_EQ(host.view().input, "/mcp");
        host.set([](RootView& v) { v.set_input(""); });

        switch (c.way) {
            case Way::ClickAllow: host.click("mcp-allow"); break;
            case Way::ClickRefuse: host.click("mcp-deny"); break;
            case Way::KeysAllow:
                host.window->key_down("tab");
                EXPECT_EQ(host.view().mcp_answer_focus, shell::McpAnswerFocus::Allow);
                host.window->key_down("enter");
                break;
            case Way::KeysRefuse:
                host.window->key_down("tab");
                host.window->key_down("right");
                EXPECT_EQ(host.view().mcp_answer_focus, shell::McpAnswerFocus::Refuse);
                host.window->key_down("space");
                break;
        }
        host.redraw();
        EXPECT_FALSE(host.has("mcp-consent"));
        EXPECT_TRUE(host.view().messages.empty() || host.view().messages.back().role != vantorel_core::ChatRole::User)
            << "no key of the answer sent a message";
        auto read = agent::mcp_read_project_servers(project);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(host.view().mcp_consent->answer_for(*read), c.answer);
    }
}

// A command with marks that reverse what follows, isolates, an invisible space, ESC and CR reads in the dock
// in the order it runs, its line feeds still line breaks; the pending command itself keeps its bytes.
TEST(ApprovalDock, DrawsTheCommandSoNothingInItHidesOrTurnsAround) {
    struct Case {
        const char* command;
        const char* shown;
    };
    const Case cases[] = {
        {"echo SAFE_START \u202E txt.exe; echo END", "$ echo SAFE_START [U+202E] txt.exe; echo END"},
        {"a\u2066b\u2067c\u2068d\u2069e", "$ a[U+2066]b[U+2067]c[U+2068]d[U+2069]e"},
        {"rm\u200B -rf x", "$ rm[U+200B] -rf x"},
        {"printf '\x1b[2K'\rok", "$ printf '␛[2K'␍ok"},
        {"make\nmake test", "$ make\nmake test"},
        {"echo مرحبا", "$ echo مرحبا"},
    };
    ComposerHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        h.change([&](RootView& v) {
            v.language = Language::English;
            v.pending_command = c.command;
        });
        EXPECT_EQ(h.blocks().front(),
                  std::string("The agent is requesting permission to run a command|") + c.shown + "|Approve|Deny");
        EXPECT_EQ(*h.view->pending_command, c.command);
    }
}

}  // namespace
}  // namespace vantorel::composer
