#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

TEST(ConversationSearch, FindsTheTrimmedQueryInAnyCase) {
    AppState state;
    state.messages = {{ChatRole::User, "xAbCx"},
                      {ChatRole::Assistant, "nothing"},
                      {ChatRole::Assistant, "ABC"},
                      {ChatRole::User, "a b c"}};
    state.older_messages = {{ChatRole::User, "abc"}};
    state.search_query = "  ABC ";
    EXPECT_EQ(state.search_matches(), (std::vector<std::size_t>{0, 2}));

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
    state.move_search_selection(-1);
    EXPECT_EQ(state.search_selection, 2u);
    state.move_search_selection(+1);
    EXPECT_EQ(state.search_selection, 0u);
    state.search_query = "miss";
    state.search_selection = 2;
    state.move_search_selection(+1);
    EXPECT_EQ(state.search_selection, 0u);
}

TEST(ConversationSearch, OlderMessagesComeBackTwentyAtATime) {
    AppState state;
    for (int i = 0; i < 45; ++i)
        state.older_messages.push_back({ChatRole::User, std::to_string(i)});
    state.messages = {{ChatRole::User, "visible"}};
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
