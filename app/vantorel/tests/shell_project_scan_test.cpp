// The shown project's scan against a git that does not answer: a clean filter of the user's own
// configuration that never ends. The tree arrives on its own while git waits; Review says it is still
// reading rather than "No changed files"; a rescan ends the waiting git and brings the new tree; and a
// window that goes away ends the git it started, with the filter it ran.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine_test_support.hpp"
#include "handlers_root_host.hpp"
#include "sidebar/side_panel.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using handlers::testing::RootHost;
using testing_support::write_file;

// Whether the process `pid` is still running (a zombie waiting to be reaped counts as ended).
bool running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

int read_pid(const fs::path& file) {
    std::ifstream in(file);
    int pid = 0;
    in >> pid;
    return pid;
}

struct HungGitProject {
    testing_support::ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    std::unique_ptr<RootHost> host = vantorel::testing::sidebar_view_host(sidebar::render_side_panel, {340, 480});
    fs::path repo = host->base.root() / "hung";
    fs::path pid_file = host->base.root() / "filter.pid";
    fs::path config = host->base.root() / "gitconfig";
    std::unique_ptr<testing_support::ScopedEnv> global_config;

    HungGitProject() {
        write_file(repo / ".gitattributes", "*.txt filter=hang\n");
        write_file(repo / "f.txt", "one\n");
        const std::string git = vantorel::testing::git_in(repo);
        EXPECT_EQ(std::system((git + "init -q && " + git + "add -A && " + git + "commit -q -m one").c_str()), 0);
        write_file(repo / "f.txt", "one\ntwo\n");
        // The filter says which process it is, then never ends. The number is written beside the file and
        // renamed onto it, so the file is there only with the whole number in it. The value is quoted: ";"
        // begins a comment.
        const std::string written = pid_file.string() + ".part";
        write_file(config, "[filter \"hang\"]\n\tclean = \"echo $$ > '" + written + "' && mv '" + written + "' '" +
                               pid_file.string() + "'; exec sleep 600\"\n");
        global_config = std::make_unique<testing_support::ScopedEnv>("GIT_CONFIG_GLOBAL", config.c_str());
        host->use_real_threads();
    }
    bool until(const std::function<bool()>& shown) {
        return vantorel::engine::testing::eventually([&] {
            host->window->advance_clock(std::chrono::milliseconds(60));
            return shown();
        });
    }
    bool shows(const std::string& path) const {
        for (const file_tree::FileEntry* entry : host->view().file_tree.visible_entries())
            if (entry->path == path) return true;
        return false;
    }
};

TEST(ProjectScan, TheTreeArrivesWhileGitWaitsAndARescanEndsTheWaitingGit) {
    HungGitProject p;
    p.host->with_view([&](RootView& v, auto&) {
        v.side_panel_tab = 1;
        v.show_project(p.repo.string());
    });
    ASSERT_TRUE(p.until([&] { return p.shows("f.txt") && fs::exists(p.pid_file); }));
    const int first_filter = read_pid(p.pid_file);
    ASSERT_GT(first_filter, 0);
    EXPECT_TRUE(p.host->view().review_files.empty());
    p.host->redraw();
    EXPECT_TRUE(p.host->window->find_text("No changed files").empty()) << "the list is not in yet";
    EXPECT_EQ(p.host->window->find_text("Searching…").size(), 1u);

    fs::remove(p.pid_file);
    write_file(p.repo / "g.md", "new\n");
    p.host->with_view([](RootView& v, auto&) { v.refresh_project(); });
    ASSERT_TRUE(p.until([&] { return p.shows("g.md"); })) << "the rescan does not wait behind the hung git";
    EXPECT_TRUE(p.until([&] { return !running(first_filter); })) << "the superseded git is ended with its filter";
}

TEST(ProjectScan, AWindowThatGoesAwayEndsTheGitItStarted) {
    HungGitProject p;
    p.host->with_view([&](RootView& v, auto&) { v.show_project(p.repo.string()); });
    ASSERT_TRUE(p.until([&] { return fs::exists(p.pid_file) && read_pid(p.pid_file) > 0; }));
    const int filter = read_pid(p.pid_file);
    p.host->window->window().close();
    p.host->app.run_turn();  // the loop turn after a close drops the closed window
    ASSERT_FALSE(p.host->root.upgrade().has_value()) << "closing the window released its root view";
    // Well before the change list's own time limit.
    EXPECT_TRUE(vantorel::engine::testing::eventually([&] { return !running(filter); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace vantorel::shell
