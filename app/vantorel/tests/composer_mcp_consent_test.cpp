// The question about a project's MCP servers above the composer, and what the dock and the rows draw of
// outside text.

#include "composer/mcp_consent_card.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "composer_test_support.hpp"
#include "engine/slash_commands.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::composer {
namespace {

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
