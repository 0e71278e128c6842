// The window's update-loop task.

#include <gtest/gtest.h>

#include "root_view_host.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;

// The loop spawned here runs beside the one the window starts for itself; only this one touches
// the counter. After 49 ms nothing has run, 1 ms more gives the first step, and the next 100 ms
// give two, so 3.
TEST(UiRefreshLoop, StepsEveryFiftyMillisecondsUntilTheViewIsGone) {
    RootViewHost host;
    auto view = host.open_first();
    auto steps = std::make_shared<int>(0);
    vantorel::shell::spawn_ui_refresh_loop(host.app(), view.downgrade(),
                                           [steps](RootView&, platform::ui::Context<RootView>&) { ++*steps; });

    host.backend().advance(host.app(), 49ms, 1ms);
    EXPECT_EQ(*steps, 0);
    host.backend().advance(host.app(), 1ms, 1ms);
    EXPECT_EQ(*steps, 1);
    host.backend().advance(host.app(), 100ms, 10ms);
    EXPECT_EQ(*steps, 3);

    // The loop holds only a downgraded handle, so the view goes away once the host's handles and
    // the local one are both dropped.
    host.release_views();
    view = {};
    host.backend().advance(host.app(), 50ms, 10ms);
    EXPECT_EQ(*steps, 3);
    EXPECT_FALSE(host.app().executor().next_deadline()) << "no timer is left once the view is gone";
}

// The test spawns no loop itself, so the pending deadline comes from opening the window.
TEST(UiRefreshLoop, ConstructionStartsTheLoop) {
    RootViewHost host;
    auto view = host.open_first();
    EXPECT_TRUE(host.app().executor().next_deadline());
    host.release_views();
    view = {};
    host.backend().advance(host.app(), 60ms, 10ms);
    EXPECT_FALSE(host.app().executor().next_deadline());
}

}  // namespace
