#include "vantorel_core/state/slash_commands.hpp"

#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

std::vector<ChatMessage> numbered_messages(int count) {
    std::vector<ChatMessage> out;
    for (int i = 0; i < count; ++i)
        out.push_back({ChatRole::User, "m" + std::to_string(i)});
    return out;
}

// A row is found by its name, its built-in Korean title and the title the window shows in its language.
TEST(SlashCommands, MatchesByNameBuiltInTitleOrShownTitle) {
    struct Case {
        Language language;
        const char* input;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {Language::English, "/", {0, 1, 2, 3, 4, 5}},
        {Language::English, "/re", {4}},
        {Language::English, "/세션", {0, 5}},  // through the built-in titles of new and fork
        {Language::English, "/NEW", {0}},
        {Language::English, "/mcp", {2}},  // name and lowered titles all match: listed once
        {Language::English, "/sess", {0, 5}},  // "New session", "Fork session"
        {Language::English, "/Conver", {1, 3}},  // "Compact conversation", "Clear conversation"
        {Language::English, "/sitzung", {}},
        {Language::German, "/sitzung", {0, 5}},  // "Neue Sitzung", "Sitzung abzweigen"
        {Language::German, "/세션", {0, 5}},
        {Language::Korean, "/세션", {0, 5}},
        {Language::Korean, "/sess", {}},
        {Language::English, "/new x", {}},
        {Language::English, "/new\tx", {}},  // only a blank ends the word
        {Language::English, "new", {}},
        {Language::English, " /new", {}},
        {Language::English, "", {}},
        {Language::English, "/zzz", {}},
    };
    for (const auto& [language, input, expected] : cases) {
        AppState state;
        state.language = language;
        state.input = input;
        EXPECT_EQ(state.slash_matches(), expected) << input << " in " << language.code();
        EXPECT_EQ(state.slash_popup_open(), !expected.empty()) << input;
    }
}

TEST(SlashCommands, SelectionWrapsOverTheMatches) {
    AppState state;
    state.input = "/세션";  // two matches
    state.slash_selection = 1;
    state.move_slash_selection(+1);
    EXPECT_EQ(state.slash_selection, 0u);
    state.move_slash_selection(-1);
    EXPECT_EQ(state.slash_selection, 1u);
    state.slash_selection = 9;  // left over from a longer list: clamped to the last row first
    state.move_slash_selection(-1);
    EXPECT_EQ(state.slash_selection, 0u);
    state.move_slash_selection(-7);
    EXPECT_EQ(state.slash_selection, 1u);

    state.input = "plain";
    state.slash_selection = 4;
    state.move_slash_selection(1);
    EXPECT_EQ(state.slash_selection, 4u);
}

// "/review" runs as the palette's Review changes does; nothing of the command word stays to be sent.
TEST(SlashCommands, AcceptReviewOpensTheReviewTabAndEmptiesTheComposer) {
    AppState state;
    state.input = "/rev";
    state.slash_selection = 3;
    state.side_panel_open = false;
    EXPECT_EQ(state.accept_slash_command(), "review");
    EXPECT_EQ(state.input, "");
    EXPECT_EQ(state.slash_selection, 0u);
    EXPECT_TRUE(state.side_panel_open);
    EXPECT_EQ(state.side_panel_tab, 1);
    EXPECT_FALSE(state.slash_popup_open());
}

// The window makes the fork; the record only empties the composer.
TEST(SlashCommands, AcceptForkEmptiesTheComposerAndLeavesTheForkToTheWindow) {
    AppState state;
    state.input = "/fo";
    state.session_label = "work";
    state.messages = numbered_messages(2);
    EXPECT_EQ(state.accept_slash_command(), "fork");
    EXPECT_EQ(state.input, "");
    EXPECT_EQ(state.session_label, "work");
    EXPECT_EQ(state.messages, numbered_messages(2));
}

TEST(SlashCommands, AcceptClearEmptiesConversationAndComposer) {
    AppState state;
    state.input = "/clear";
    state.messages = numbered_messages(3);
    state.older_messages = numbered_messages(2);
    state.session_label = "work";
    state.projects = {{"app", {"work"}, true}};
    EXPECT_EQ(state.accept_slash_command(), "clear");
    EXPECT_EQ(state.input, "");
    EXPECT_TRUE(state.messages.empty() && state.older_messages.empty());
    EXPECT_EQ(state.session_label, "work");
    EXPECT_EQ(state.projects.size(), 1u);
}

// The window starts the new session (it stops a running turn first); the record only empties the composer.
TEST(SlashCommands, AcceptNewEmptiesTheComposerAndLeavesTheSessionToTheWindow) {
    AppState state;
    state.input = "/new";
    state.session_label = "work";
    state.messages = numbered_messages(2);
    EXPECT_EQ(state.accept_slash_command(), "new");
    EXPECT_EQ(state.session_label, "work");
    EXPECT_EQ(state.messages, numbered_messages(2));
    EXPECT_EQ(state.input, "");
}

TEST(SlashCommands, AcceptLeavesTheCaretAtTheEndOfTheNewText) {
    struct Case {
        std::string input;
        std::size_t selection_start, selection_end;
        std::string after_typing;  // "x" typed after the accept
    };
    for (const Case& c : {Case{"/rev", 4, 4, "x"}, Case{"/rev", 1, 3, "x"},
                          Case{"/clear", 6, 6, "x"}, Case{"/cl", 0, 3, "x"}}) {
        AppState state;
        state.input = c.input;
        state.input_selection_start = c.selection_start;
        state.input_selection_end = c.selection_end;
        ASSERT_TRUE(state.accept_slash_command());
        EXPECT_EQ(state.input_cursor(), state.input.size()) << c.input;
        EXPECT_EQ(state.input_selection_start, state.input_selection_end) << c.input;
        state.input_insert("x");
        EXPECT_EQ(state.input, c.after_typing);
    }
}

TEST(SlashCommands, AcceptWithoutMatchChangesNothing) {
    AppState state;
    state.input = "/new x";
    state.slash_selection = 2;
    EXPECT_EQ(state.accept_slash_command(), std::nullopt);
    EXPECT_EQ(state.input, "/new x");
    EXPECT_EQ(state.slash_selection, 2u);
}

TEST(SlashCommands, BuiltinNames) {
    AppState state;
    EXPECT_TRUE(state.run_builtin_slash("mcp"));
    EXPECT_TRUE(state.run_builtin_slash("review"));
    EXPECT_TRUE(state.run_builtin_slash("fork"));
    EXPECT_FALSE(state.run_builtin_slash("unknown"));
}

TEST(SlashCommands, CompactHidesAllButTheLastSix) {
    AppState state;
    state.older_messages = {{ChatRole::User, "old"}};
    state.messages = numbered_messages(7);
    state.compact_messages();
    ASSERT_EQ(state.messages.size(), 6u);
    EXPECT_EQ(state.messages.front().text, "m1");
    EXPECT_EQ(state.older_messages,
              (std::vector<ChatMessage>{{ChatRole::User, "old"}, {ChatRole::User, "m0"}}));

    state.compact_messages();  // exactly six: nothing moves
    EXPECT_EQ(state.messages.size(), 6u);
    EXPECT_EQ(state.older_messages.size(), 2u);
}

}  // namespace
}  // namespace vantorel_core
