/*
 * Checks how a file mention, a word starting with '@' at the end of the input, is found and
 * completed. mention_query yields the text typed after the '@', and insert_file_mention replaces
 * that word with the file's name and notes its full path. Each case sets the fields of a fresh
 * AppState directly.
 */
#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

TEST(Mentions, QueryOfTheLastWord) {
    // An empty result means a mention was started without a letter yet, nullopt means there is
    // none. The '@' must open the last word and be the only one in it.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"see @ma", "ma"},
        {"see @", ""},
        {"@", ""},
        {"a@b", std::nullopt},
        {"@a@b", std::nullopt},
        {"see @ma ", std::nullopt},
        {"", std::nullopt},
        {"@ma see", std::nullopt},
        {"line\n@x", std::nullopt},  // only a blank separates words here
    };
    for (const auto& [input, expected] : cases) {
        AppState state;
        state.input = input;
        EXPECT_EQ(state.mention_query(), expected) << input;
    }
}

TEST(Mentions, InsertCompletesTheWordAndRecordsThePathOnce) {
    AppState state;
    state.input = "look at @ma";
    state.insert_file_mention("src/ui/main.rs");
    EXPECT_EQ(state.input, "look at @main.rs ");
    state.input += "and @m";
    state.insert_file_mention("src/ui/main.rs");
    EXPECT_EQ(state.input, "look at @main.rs and @main.rs ");
    state.input += "@";
    state.insert_file_mention("README");
    EXPECT_EQ(state.input, "look at @main.rs and @main.rs @README ");
    // The input shows file names only, so this list keeps the full paths, in order of first
    // mention and without duplicates.
    EXPECT_EQ(state.mentioned_files, (std::vector<std::string>{"src/ui/main.rs", "README"}));
    EXPECT_TRUE(state.input_undo_stack.empty());
}

TEST(Mentions, InsertLeavesTheCaretAfterTheName) {
    struct Case {
        std::size_t selection_start, selection_end;
        bool cursor_at_start;
    };
    // The caret anywhere in the word, or a selection over part of it.
    for (const Case& c : {Case{11, 11, false}, Case{9, 9, false}, Case{8, 11, true}, Case{0, 4, false}}) {
        // The input is 11 long and its last word starts at 8. The selection 0 to 4 lies outside
        // that word, yet the last word is still the one completed.
        AppState state;
        state.input = "look at @ma";
        state.input_selection_start = c.selection_start;
        state.input_selection_end = c.selection_end;
        state.input_cursor_at_start = c.cursor_at_start;
        state.insert_file_mention("src/ui/main.rs");
        EXPECT_EQ(state.input_cursor(), state.input.size()) << c.selection_start << "-" << c.selection_end;
        EXPECT_EQ(state.input_selection_start, state.input_selection_end);
        // Typing shows that the caret is really used: the letter must land after the blank that
        // follows the name.
        state.input_insert("x");
        EXPECT_EQ(state.input, "look at @main.rs x");
    }
}

TEST(Mentions, InsertWithoutAMentionChangesNothing) {
    // A trailing blank ends the last word, and an '@' inside a word starts no mention, so the
    // input and the path list stay as they were.
    for (const char* input : {"look at", "look at ", "", "a@b"}) {
        AppState state;
        state.input = input;
        state.insert_file_mention("src/main.rs");
        EXPECT_EQ(state.input, input);
        EXPECT_TRUE(state.mentioned_files.empty()) << input;
    }
}

}  // namespace
}  // namespace vantorel_core
