// Growing the root view's per-pane lists to the pane count.

#include <gtest/gtest.h>

#include "root_view_host.hpp"

namespace {

using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;

// Checks that ensure_pane_slots brings the root view's parallel per-pane lists up to the pane
// count, keeps the entries already there and fills new ones with defaults of their own. A test
// opens a view, changes its layout or lists through the update helper, calls ensure_pane_slots in
// the same update, and then reads the lists back. The layout has to be set first, since it gives
// the count to grow to.
void change(platform::ui::Entity<RootView>& view, const std::function<void(RootView&)>& edit) {
    view.update([&](RootView& v, platform::ui::Context<RootView>&) { edit(v); });
}

// Every shared entry of a list is its own value: a worker of one pane never writes into another's.
template <class T>
void expect_distinct(const std::vector<std::shared_ptr<T>>& list, const char* name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(list[i], nullptr) << name << "[" << i << "]";
        // Compares pointers, not what they point to, so equal defaults are fine; four entries make
        // six pairs.
        for (std::size_t j = i + 1; j < list.size(); ++j) EXPECT_NE(list[i], list[j]) << name << " " << i << "/" << j;
    }
}

TEST(EnsurePaneSlots, GrowsEveryListWithFreshDefaults) {
    RootViewHost host;
    auto view = host.open_first();
    change(view, [](RootView& v) {
        // Pane 0 gets values unlike the defaults, so the checks can tell a kept entry from a
        // rebuilt one. If the flag were shared, panes 1 to 3 would read busy too.
        v.pane_busy[0]->store(true);
        v.pane_agent[0] = PaneAgent::Codex;
        v.pane_list_fingerprint[0] = 77;
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.ensure_pane_slots();
    });
    const RootView& v = view.read();
    ASSERT_EQ(v.pane_busy.size(), 4u);
    expect_distinct(v.pane_busy, "pane_busy");
    expect_distinct(v.pane_cancel, "pane_cancel");
    expect_distinct(v.pane_output, "pane_output");
    expect_distinct(v.pane_history, "pane_history");
    expect_distinct(v.pane_history_version, "pane_history_version");
    expect_distinct(v.pane_mcp_slot, "pane_mcp_slot");
    EXPECT_TRUE(v.pane_busy[0]->load()) << "existing entries are kept";
    // Starts at 1 because pane 0 carries the values set above.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(v.pane_busy[i]->load());
        EXPECT_FALSE(v.pane_cancel[i]->load());
        EXPECT_EQ(v.pane_history_version[i]->load(), 0u);
        EXPECT_EQ(v.pane_agent[i], PaneAgent::Builtin);
        EXPECT_EQ(v.pane_model_mode[i], vantorel_core::AgentRole::Flow);
        EXPECT_EQ(v.pane_list_fingerprint[i], -1);
        EXPECT_FALSE(v.pane_cli[i]);
        EXPECT_FALSE(v.pane_cli_session[i]);
        EXPECT_FALSE(v.queued_text[i]);
        EXPECT_FALSE(v.pane_was_busy[i]);
        EXPECT_FALSE(v.pane_compacting[i]);
        EXPECT_TRUE(v.pane_question_answers[i].empty());
        EXPECT_EQ(v.pane_list_state[i].item_count(), 0u);
    }
    EXPECT_EQ(v.pane_agent[0], PaneAgent::Codex);
    EXPECT_EQ(v.pane_list_fingerprint[0], 77);
    // A list state is a handle to an inner object, so filling the list with copies of one default
    // would make panes share it; comparing the inner objects catches that.
    EXPECT_NE(v.pane_list_state[1].impl(), v.pane_list_state[2].impl()) << "each pane has its own list state";
    EXPECT_EQ(v.pane_messages.size(), 4u);
}

TEST(EnsurePaneSlots, NeverShortensAndGivesOneEntryWithoutPanes) {
    RootViewHost host;
    auto view = host.open_first();
    change(view, [](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.ensure_pane_slots();
        v.set_split_layout(vantorel_core::SplitLayout::Single);
        // Cuts the panes themselves to one, so the second call sees a count below the lists'
        // length of four and must not shrink them.
        v.pane_roots.resize(1);
        v.ensure_pane_slots();
    });
    EXPECT_EQ(view.read().pane_output.size(), 4u) << "a smaller layout leaves the lists as they are";
    EXPECT_EQ(view.read().pane_drafts.size(), 4u);

    auto restored = host.open_restored("w1-1-2", {});
    change(restored, [](RootView& v) {
        // No panes and empty lists: growing to the bare pane count would leave no entry at all,
        // but one is the least the call gives.
        v.pane_roots.clear();
        v.pane_output.clear();
        v.pane_agent.clear();
        v.ensure_pane_slots();
    });
    EXPECT_EQ(restored.read().pane_output.size(), 1u);
    // Comparing whole vectors checks the length and the default in one step.
    EXPECT_EQ(restored.read().pane_agent, std::vector<PaneAgent>{PaneAgent::Builtin});
}

}  // namespace
