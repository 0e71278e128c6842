/*
 * Checks how an AppState is searched when part of its conversation is still held back in
 * older_messages. Hits are numbered over older_messages followed by messages, so a number stays
 * good when load_older_messages moves texts from the first list to the second. The tests set the
 * public fields directly and then ask search_matches, move_search_selection or the reveal
 * functions for the result. Loading works in pages of twenty, and revealing a hit repeats it until
 * the wanted message is visible.
 */
#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/state/conversation_search.hpp"

namespace vantorel_core {
namespace {

TEST(ConversationSearch, FindsTheTrimmedQueryInAnyCase) {
    AppState state;
    // With the older message as 0 this is hit 1, and "ABC" is hit 3. "a b c" is number 4 and stays
    // out, because the spaces inside a text count.
    state.messages = {{ChatRole::User, "xAbCx"},
                      {ChatRole::Assistant, "nothing"},
                      {ChatRole::Assistant, "ABC"},
                      {ChatRole::User, "a b c"}};
    state.older_messages = {{ChatRole::User, "abc"}};
    state.search_query = "  ABC ";
    // Numbered over the whole conversation: the hidden older message first.
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{0, 1, 3}));

    // The query still has hits in the messages, but the terminal flag takes the conversation out
    // of the search.
    state.search_in_terminal = true;
    EXPECT_TRUE(state.search_matches().empty());

    state.search_in_terminal = false;
    state.search_query = "\u3000 ";  // White_Space only
    EXPECT_TRUE(state.search_matches().empty());
}

TEST(ConversationSearch, SelectionWrapsOrResets) {
    AppState state;
    state.messages = {{ChatRole::User, "hit"}, {ChatRole::User, "hit"}, {ChatRole::User, "hit"}};
    state.search_query = "hit";
    // With three hits, one step back from the first wraps to index 2.
    state.move_search_selection(-1);
    EXPECT_EQ(state.search_selection, 2u);
    state.move_search_selection(+1);
    EXPECT_EQ(state.search_selection, 0u);
    state.search_query = "miss";
    // Index 2 is left over from the earlier hits. With no hits there is nothing to wrap around, so
    // the move puts it back to 0.
    state.search_selection = 2;
    state.move_search_selection(+1);
    EXPECT_EQ(state.search_selection, 0u);
}

// A search over a long conversation reads again only what changed: a text that grows, a message replaced,
// messages loaded from the older ones or a new conversation give the hits the texts hold now.
TEST(ConversationSearch, HitsFollowTheTextsAsTheyChange) {
    AppState state;
    for (int i = 0; i < 60; ++i)
        state.older_messages.push_back({ChatRole::Assistant, i % 10 == 3 ? "a needle " + std::to_string(i) : "hay"});
    state.messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, "streaming"}};
    state.search_query = "needle";
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{3, 13, 23, 33, 43, 53}));

    // Sixty older messages come first, so the second visible one has number 60 + 1 = 61.
    state.messages.back().text += " a NEEDLE";
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{3, 13, 23, 33, 43, 53, 61}));
    state.older_messages[13].text = "nothing here";
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{3, 23, 33, 43, 53, 61}));
    // Twenty texts change lists, leaving 40 older and 22 visible, and the sum in front of each
    // message stays the same.
    ASSERT_EQ(state.load_older_messages(), 20u);
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{3, 23, 33, 43, 53, 61})) << "same numbers once loaded";
    state.older_messages = {{ChatRole::User, "needle"}};
    state.messages = {{ChatRole::User, "hay"}};
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{0}));
    state.search_query = "hay";
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{1}));
}

TEST(ConversationSearch, RevealingAHitLoadsOlderMessagesAsFarAsIt) {
    AppState state;
    for (int i = 0; i < 45; ++i)
        state.older_messages.push_back({ChatRole::User, std::to_string(i)});
    state.messages = {{ChatRole::User, "visible"}};
    EXPECT_EQ(visible_message_index(state, 45), 0u);
    EXPECT_FALSE(visible_message_index(state, 30));
    EXPECT_EQ(reveal_message(state, 45), 0u) << "a visible message loads nothing";
    EXPECT_EQ(state.older_messages.size(), 45u);
    // After the page 25 older messages remain, so number 30 is at 30 - 25 = 5 in messages.
    EXPECT_EQ(reveal_message(state, 30), 5u);  // one page of 20 brings 25..44
    EXPECT_EQ(state.older_messages.size(), 25u);
    EXPECT_EQ(state.messages[5].text, "30");
    // Number 2 needs two more loads, of 20 and of 5. Nothing older is left then, so number and
    // index are equal.
    EXPECT_EQ(reveal_message(state, 2), 2u);
    EXPECT_TRUE(state.older_messages.empty());
    EXPECT_EQ(state.messages[2].text, "2");
    EXPECT_EQ(reveal_message(state, 99), 45u) << "past the end: the last message";
}

TEST(ConversationSearch, OlderMessagesComeBackTwentyAtATime) {
    AppState state;
    for (int i = 0; i < 45; ++i)
        state.older_messages.push_back({ChatRole::User, std::to_string(i)});
    state.messages = {{ChatRole::User, "visible"}};
    // The page is taken from the newest end, 25 to 44, and goes in front of the visible messages
    // in its old order.
    EXPECT_EQ(state.load_older_messages(), 20u);
    EXPECT_EQ(state.messages.front().text, "25");
    EXPECT_EQ(state.messages[19].text, "44");
    EXPECT_EQ(state.messages.back().text, "visible");
    EXPECT_EQ(state.load_older_messages(), 20u);
    EXPECT_EQ(state.load_older_messages(), 5u);
    EXPECT_EQ(state.load_older_messages(), 0u);
    ASSERT_EQ(state.messages.size(), 46u);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(state.messages[static_cast<std::size_t>(i)].text, std::to_string(i));
}

}  // namespace
}  // namespace vantorel_core
