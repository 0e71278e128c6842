// A window whose stores cannot be written: a read-only folder, links into a read-only store, a full disk
// (a file-size limit, which fails a write partway as a full disk does). Each failure is said once for its
// reason in the painted frame, what could not be written stays in the window and is written once the disk
// takes writes again, and the window says so. A quit while writes fail says what was not written before
// the window goes, and calls nothing kept that is not on disk.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fast_lock_clock.hpp"
#include "frame_host.hpp"
#include "planner_test_support.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/write_outcomes.hpp"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::RootView;

bool as_root() { return ::geteuid() == 0; }

// Makes a folder refuse new files until the guard goes. A mode does not stop root, so a test run as root
// makes the folder immutable instead.
class Unwritable {
  public:
    explicit Unwritable(fs::path folder) : folder_(std::move(folder)) { set(true); }
    ~Unwritable() { set(false); }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    // The reason the system gives for a write refused here.
    static std::string reason() { return as_root() ? "Operation not permitted" : "Permission denied"; }

  private:
    void set(bool refusing) {
        if (!as_root()) {
            fs::permissions(folder_, refusing ? fs::perms(0555) : fs::perms(0755));
            return;
        }
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << folder_;
        int flags = 0;
        EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags = refusing ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << "the file system takes no immutable flag";
        ::close(fd);
    }
    fs::path folder_;
};

// One way the disk refuses the window's stores; `refuse` starts it and gives what ends it.
struct Refusal {
    const char* name;
    std::function<std::shared_ptr<void>(FrameHost& host, const fs::path& outside)> refuse;
    std::function<std::string()> reason;
    // Whether the planner file is refused too: a read-only data folder would keep the planner's writer
    // waiting for its lock file rather than failing, so that case refuses the settings only.
    bool planner_refused = true;
};

const fs::path& settings_of(FrameHost& host) { return host.view().settings_path; }
fs::path workspace_of(FrameHost& host) { return host.view().workspace_path; }

std::vector<Refusal> refusals() {
    return {
        {"a read-only configuration folder",
         [](FrameHost& host, const fs::path&) -> std::shared_ptr<void> {
             return std::make_shared<Unwritable>(settings_of(host).parent_path());
         },
         [] { return Unwritable::reason(); }, false},
        {"links into a read-only store",
         [](FrameHost& host, const fs::path& outside) -> std::shared_ptr<void> {
             // The settings and the planner file are links into a dotfiles folder of their own.
             const fs::path store = outside / "dotfiles";
             fs::create_directories(store);
             for (const fs::path& file : {settings_of(host), workspace_of(host)}) {
                 fs::rename(file, store / file.filename());
                 fs::create_symlink(store / file.filename(), file);
             }
             return std::make_shared<Unwritable>(store);
         },
         [] { return Unwritable::reason(); }},
        {"a full disk",
         [](FrameHost&, const fs::path&) -> std::shared_ptr<void> {
             return std::make_shared<testing_support::FileSizeLimit>(64);
         },
         [] { return std::string("File too large"); }},
    };
}

// Steps the window's update loop (with real time for the planner's writer) until `done` holds.
bool step_until(FrameHost& host, const std::function<bool()>& done) {
    return vantorel::testing::step_until(
        [&] { host.backend->advance(host.app, 50ms, 50ms); }, [&] {
            host.redraw();
            return done();
        });
}

bool shows_containing(FrameHost& host, std::string_view fragment) {
    return !host.window->find_text_containing(fragment).empty();
}

void add_todo(RootView& view, const std::string& text) {
    vantorel_core::TodoItem item;
    item.text = text;
    std::lock_guard lock(view.workspace->mutex);
    view.workspace->store.todos.push_back(item);
}

// A toggle and a draft, as the settings panel and the composer leave them, saved as their controls save.
void toggle_sound(RootView& view, const std::string& draft) {
    view.set_input(draft);
    view.sound = !view.sound;
    view.save_ui_settings();
}

TEST(StoreWriteFailures, EachFailureIsSaidOnceAndWhatStayedInTheWindowIsWrittenOnceTheDiskTakesIt) {
    for (const Refusal& refusal : refusals()) {
        SCOPED_TRACE(refusal.name);
        testing_support::TempDir outside;
        FrameHost host;
        host.base.services().planner_lock_clock = std::make_shared<FastLockClock>();
        host.base.install();
        // The stores as an earlier run left them.
        host.set([](RootView& v) {
            v.input_focused = false;
            v.sound = false;
            ASSERT_TRUE(v.save_ui_settings());
        });
        ASSERT_TRUE(vantorel_core::save_workspace_store(workspace_of(host), {}).ok());
        const bool sound_before = host.view().sound;

        std::shared_ptr<void> refused = refusal.refuse(host, outside.path());
        const std::string reason = refusal.reason();
        host.set([](RootView& v) {
            toggle_sound(v, "a draft to keep");
            add_todo(v, "a todo to keep");
        });
        const std::string settings_failed = "Couldn't save settings and drafts: " + reason;
        const std::string planner_failed = "Couldn't save planner: " + reason;
        EXPECT_TRUE(step_until(host, [&] { return shows_containing(host, settings_failed); }));
        if (refusal.planner_refused)
            EXPECT_TRUE(step_until(host, [&] { return shows_containing(host, planner_failed); }));

        // The same failure again is not said again; the toast goes.
        ASSERT_TRUE(step_until(host, [&] { return host.view().toast_frames == 0; }));
        host.set([](RootView& v) { toggle_sound(v, "a draft to keep"); });
        host.set([](RootView& v) { add_todo(v, "a second todo"); });
        host.backend->advance(host.app, 500ms, 50ms);
        host.redraw();
        EXPECT_FALSE(shows_containing(host, "Couldn't save")) << "said twice for one reason";
        EXPECT_EQ(vantorel_core::settings_load(settings_of(host)).sound, sound_before) << "nothing was written";

        // The disk takes writes again: the next change writes what the window held, and the window says so.
        refused.reset();
        host.set([](RootView& v) {
            toggle_sound(v, "a draft to keep");
            v.save_state();
        });
        EXPECT_TRUE(step_until(host, [&] { return shows_containing(host, "Saving settings and drafts works again"); }));
        EXPECT_TRUE(step_until(host, [&] { return vantorel::testing::planner_settled(host.view()); }));
        ASSERT_TRUE(shell::wait_for_pending_saves(20s));
        const vantorel_core::Settings saved = vantorel_core::settings_load(settings_of(host));
        EXPECT_EQ(saved.sound, !sound_before);
        EXPECT_EQ(saved.pane_drafts, std::vector<std::string>{"a draft to keep"});
        const std::optional<vantorel_core::WorkspaceStore> planner = vantorel_core::load_workspace_store(workspace_of(host));
        ASSERT_TRUE(planner);
        ASSERT_EQ(planner->todos.size(), 2u);
        EXPECT_EQ(planner->todos[0].text, "a todo to keep");
        EXPECT_EQ(planner->todos[1].text, "a second todo");
        // Through a link the file behind it was written, the link left in place.
        EXPECT_EQ(fs::is_symlink(settings_of(host)), std::string(refusal.name) == "links into a read-only store");
        host.set([](RootView& v) { v.save_state(); });
        ASSERT_TRUE(shell::wait_for_pending_saves(20s));
        for (const vantorel_core::StoreWriteChange& failing : vantorel_core::failing_store_writes()) {
            const std::string path = failing.path.string();
            EXPECT_FALSE(path.starts_with(host.base.root().string()) || path.starts_with(outside.path().string()))
                << "a write still fails: " << failing.detail;
        }
    }
}

TEST(StoreWriteFailures, AQuitWhileWritesFailSaysWhatWasNotWrittenAndCallsNothingKept) {
    testing_support::TempDir outside;
    FrameHost host;
    host.base.services().planner_lock_clock = std::make_shared<FastLockClock>();
    host.base.install();
    host.set([](RootView& v) {
        v.input_focused = false;
        ASSERT_TRUE(v.save_ui_settings());
    });
    ASSERT_TRUE(vantorel_core::save_workspace_store(workspace_of(host), {}).ok());
    Unwritable config(settings_of(host).parent_path());
    Unwritable data(workspace_of(host).parent_path());
    host.set([](RootView& v) {
        v.set_input("a draft");
        add_todo(v, "a todo");
    });
    host.with_view([](RootView& v, platform::ui::Context<RootView>& cx) { v.quit_saving(cx.app(), true); });
    const std::string settings_failed = "Couldn't save settings and drafts: " + Unwritable::reason();
    EXPECT_TRUE(step_until(host, [&] { return shows_containing(host, settings_failed); }));
    EXPECT_FALSE(shows_containing(host, "they are kept and applied at the next start"))
        << "the edits are called kept though the state holding them was not written";
}

}  // namespace
}  // namespace vantorel::testing
