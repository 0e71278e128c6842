// A kanban drag across a reload: the program's own MCP server mode, run as a child process, moves a card in
// workspace.json while the user holds another one; the window reloads the file and the drop then moves
// nothing, since the held card is no longer where the drag started.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "planner/kanban_board.hpp"
#include "planner_test_support.hpp"
#include "root_view_host.hpp"
#include "testing/child.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;
using vantorel_core::KanbanBoard;

TEST(KanbanReload, ADropAfterAnAgentMovedTheHeldCardMovesNothing) {
    RootViewHost host;
    auto shown = host.show_first(
        [](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window&) {
            return planner::render_kanban_board(view, cx);
        },
        {900, 420});
    auto& w = *shown.window;
    auto steps = [&](int count) { host.backend().advance(host.app(), count * 50ms, 50ms); };

    // The window's board, saved by its update loop.
    edit_store(shown.view.read(), [](vantorel_core::WorkspaceStore& store) {
        store = vantorel_core::WorkspaceStore{};
        store.kanban_add(0, "A");
        store.kanban_add(0, "B");
    });
    ASSERT_TRUE(step_until([&] { steps(1); }, [&] { return planner_settled(shown.view.read()); }));
    const std::string path = shown.view.read().workspace_path.string();
    ASSERT_EQ(titles(vantorel_core::load_workspace_store(path).value_or(vantorel_core::WorkspaceStore{}).kanban),
              (std::vector<std::vector<std::string>>{{"A", "B"}, {}, {}}));

    // The user picks up "A" and moves towards the last column.
    const ui::Point from = w.center_of({card_id("kb-card", 0, 0)});
    const ui::Bounds last = w.element({ui::ElementId("kb-col", 2)}).bounds;
    const ui::Point to{last.left() + last.size.width / 2, last.bottom() - 20};
    ui::PressedButtons left;
    left.left = true;
    w.mouse_move(from);
    w.mouse_down(from);
    w.mouse_move({from.x + 20, from.y + 5}, left);
    ASSERT_TRUE(w.window().has_active_drag());

    // Meanwhile an agent moves "A" one column to the right through the MCP server.
    const auto run = testing_support::run_child(
        {VANTOREL_EXECUTABLE, "--mcp-serve"},
        "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_move\","
        "\"arguments\":{\"column\":0,\"index\":0,\"delta\":1}}}\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    steps(21);
    ASSERT_EQ(titles(store_of(shown.view.read()).kanban), (std::vector<std::vector<std::string>>{{"B"}, {"A"}, {}}))
        << "the window reloaded the agent's change";

    w.mouse_move(to, left);
    w.mouse_up(to);
    w.run_until_idle();
    steps(21);
    const std::vector<std::vector<std::string>> expected = {{"B"}, {"A"}, {}};
    EXPECT_EQ(titles(store_of(shown.view.read()).kanban), expected) << "index 0 of the first column is now B";
    EXPECT_EQ(titles(vantorel_core::load_workspace_store(path).value_or(vantorel_core::WorkspaceStore{}).kanban),
              expected);
}

}  // namespace
}  // namespace vantorel::testing
