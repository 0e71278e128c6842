// A planner file that does not read as a planner store, while the window's update loop keeps looking at it:
// said once in the log and by a notice in the planner, which keeps showing what it read before; a later
// change that reads takes the notice away.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "shell_key_host.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
using vantorel_core::WorkspaceStore;
using vantorel_core::WorkspaceTab;

class WarningCount final : public vantorel_core::log::Logger {
  public:
    WarningCount() : previous_(vantorel_core::log::installed()) { vantorel_core::log::install(this); }
    ~WarningCount() override { vantorel_core::log::install(previous_); }
    bool enabled(vantorel_core::log::Level level, std::string_view) const override {
        return level <= vantorel_core::log::Level::Warn;
    }
    void write(vantorel_core::log::Level, std::string_view, std::string_view message) override {
        std::lock_guard lock(mutex_);
        if (message.find("workspace.json") != std::string_view::npos) ++count_;
    }
    int count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    vantorel_core::log::Logger* previous_;
    mutable std::mutex mutex_;
    int count_ = 0;
};

TEST(PlannerInvalidFile, IsReportedOnceAndTheNoticeGoesWhenTheFileReadsAgain) {
    WarningCount warnings;
    KeyHost host;
    host.set([](shell::RootView& v) {
        v.show_workbench = false;
        v.workspace_tabs = {WorkspaceTab::Kanban};
        v.workspace_tab = WorkspaceTab::Kanban;
    });
    auto step = [&] {
        host.backend->advance(host.app, 50ms, 50ms);
        host.redraw();
    };
    const std::filesystem::path path = host.view().workspace_path;
    WorkspaceStore before;
    before.kanban_add(0, "kept");
    ASSERT_TRUE(vantorel_core::save_workspace_store(path, before));
    ASSERT_TRUE(step_until(step, [&] { return titles(store_of(host.view()).kanban)[0] == std::vector<std::string>{"kept"}; }));

    testing_support::write_file(path, "{\"todos\": 5}");
    ASSERT_TRUE(step_until(step, [&] { return host.has("ws-file-invalid"); }));
    // Ten more looks at the file's time, one a second.
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(warnings.count(), 1) << "the same unreadable file is reported once";
    EXPECT_TRUE(host.has("ws-file-invalid"));
    EXPECT_EQ(titles(store_of(host.view()).kanban)[0], std::vector<std::string>{"kept"}) << "the last copy read stays";

    WorkspaceStore after;
    after.kanban_add(0, "fixed");
    ASSERT_TRUE(vantorel_core::save_workspace_store(path, after));
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 2s);
    ASSERT_TRUE(step_until(step, [&] { return titles(store_of(host.view()).kanban)[0] == std::vector<std::string>{"fixed"}; }));
    EXPECT_FALSE(host.has("ws-file-invalid"));
}

}  // namespace
}  // namespace vantorel::testing
