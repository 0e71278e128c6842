/*
 * Tests how a window hands a downloaded update over to the swap script. Each test puts the view
 * into a state, calls write_swap_script with a temporary root, a number and a callback that stands
 * in for starting the script, then looks at the agents, the status and whether the app is
 * quitting. The callback's result decides between quitting and showing a failure, while the agents
 * are stopped in both cases. With no pending install the callback is never reached and the agents
 * keep running.
 */
#include <gtest/gtest.h>

#include "platform/files/private_file.hpp"
#include "root_view_host.hpp"
#include "updater/installer.hpp"

namespace vantorel::shell {
namespace {

using vantorel_core::Error;
using vantorel_core::Status;

// One result of starting the script and what must follow from it. The failed status is built from
// the error's message alone: "재시작 실패: " plus "스왑 헬퍼 실행 실패", without the permission detail.
struct Outcome {
    const char* name;
    Status start;                // what starting the script gives
    bool quits;
    updater::UpdateStatus status;
};

TEST(UpdateHandOff, StopsEveryAgentThenQuitsOrShowsWhyNot) {
    const Outcome outcomes[] = {
        {"script started", Status::success(), true, updater::UpdateStatus::ready()},
        {"script cannot start", Error{"스왑 헬퍼 실행 실패", {"Permission denied (os error 13)"}}, false,
         updater::UpdateStatus::failed("재시작 실패: 스왑 헬퍼 실행 실패")},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        vantorel::testing::RootViewHost host;
        auto view = host.open_first();
        // Built from the same root and number that write_swap_script receives below, since the
        // script is expected in this folder.
        const std::filesystem::path staging = updater::staging_folder(host.root() / "tmp", 4242);
        ASSERT_TRUE(platform::files::create_fresh_private_directory(staging).ok());
        std::vector<std::filesystem::path> started;
        view.update([&](RootView& v, platform::ui::Context<RootView>& cx) {
            // Two panes, each with a session, show that the stop reaches beyond the active pane.
            v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
            v.ensure_pane_slots();
            ASSERT_GE(v.pane_count(), 2u);
            for (std::size_t pane = 0; pane < 2; ++pane) {
                auto session = agent::CliSession::start(vantorel_core::CliKind::Codex, host.project(), std::nullopt,
                                                        agent::PermissionMode{}, std::nullopt);
                ASSERT_TRUE(session.ok()) << session.error().message;
                v.pane_cli[pane] = std::move(session.value());
            }
            v.download_status->store(updater::UpdateStatus::ready());
            v.downloaded_update->store(updater::PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"});

            v.write_swap_script(cx, {host.root() / "tmp", 4242, [&](const std::filesystem::path& script) {
                                         started.push_back(script);
                                         return outcome.start;
                                     },
                                     {}});

            // A missing flag fails as well as one that is not set.
            for (const agent::SharedFlag& cancel : v.pane_cancel) EXPECT_TRUE(cancel && cancel->load());
            for (const auto& session : v.pane_cli) EXPECT_FALSE(session);
            EXPECT_EQ(v.download_status->load(), outcome.status);
        });
        EXPECT_EQ(started, std::vector<std::filesystem::path>{staging / "swap.sh"});
        // The script stays on disk even when it could not be started.
        EXPECT_TRUE(std::filesystem::exists(staging / "swap.sh"));
        EXPECT_EQ(host.app().quitting(), outcome.quits);
    }
}

TEST(UpdateHandOff, WithoutStagedUpdateNothingHappens) {
    vantorel::testing::RootViewHost host;
    auto view = host.open_first();
    int starts = 0;
    view.update([&](RootView& v, platform::ui::Context<RootView>& cx) {
        v.ensure_pane_slots();
        v.write_swap_script(cx, {host.root() / "tmp", 4242, [&](const std::filesystem::path&) {
                                     ++starts;
                                     return Status::success();
                                 },
                                 {}});
        // The slots exist, so these flags are real ones that were left unset.
        for (const agent::SharedFlag& cancel : v.pane_cancel) EXPECT_FALSE(cancel->load());
    });
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(host.app().quitting());
}

}  // namespace
}  // namespace vantorel::shell
