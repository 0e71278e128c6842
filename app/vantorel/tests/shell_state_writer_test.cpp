// The background writer of conversation snapshots.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "shell/state_writer.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::StateSnapshot;
using vantorel::shell::StateWriter;

// Tests a writer that saves snapshots on its own thread, by giving it a write function that the
// test can hold or make fail. The tests submit snapshots, wait with a time limit and look at what
// was or was not written. Recorder stops the writer inside its first write, so later snapshots
// pile up behind it; RefusingDisk fails writes until told otherwise. The writer's thread uses both
// too, so their fields are touched under their mutex.
StateSnapshot snapshot(std::uint64_t window, std::string text) {
    StateSnapshot s;
    s.window_key = window;
    s.messages = {{vantorel_core::ChatRole::User, std::move(text)}};
    return s;
}

// A write that records what it wrote and can be held at the start of the first write.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = true;
    bool first_started = false;
    std::vector<std::string> written;

    void write(const StateSnapshot& s) {
        std::unique_lock lock(mutex);
        first_started = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test thread can enter wait_first_started() and
        // release() meanwhile. The text is recorded after the wait, so a held write is not yet in
        // the list.
        changed.wait(lock, [&] { return !hold; });
        written.push_back(std::to_string(s.window_key) + ":" + s.messages.at(0).text);
    }
    void wait_first_started() {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return first_started; }));
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
};

TEST(StateWriter, WritesInOrderAndANewerSnapshotReplacesAWaitingOne) {
    auto recorder = std::make_shared<Recorder>();
    StateWriter writer([recorder](const StateSnapshot& s) {
        recorder->write(s);
        return true;
    });
    writer.submit(snapshot(1, "a1"));
    recorder->wait_first_started();
    writer.submit(snapshot(1, "a2"));
    writer.submit(snapshot(2, "b1"));
    // Replaces a2, which is of the same window and still waiting; a1 is already being written and
    // stays. The replacement goes behind b1 instead of taking a2's position, hence a1, b1, a3
    // below.
    writer.submit(snapshot(1, "a3"));
    EXPECT_FALSE(writer.wait_until_written(0ms)) << "the first write is still held";
    recorder->release();
    ASSERT_TRUE(writer.wait_until_written(20s));
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->written, (std::vector<std::string>{"1:a1", "2:b1", "1:a3"}));
}

TEST(StateWriter, ASnapshotOfAnotherSessionDoesNotReplaceAWaitingOne) {
    auto recorder = std::make_shared<Recorder>();
    StateWriter writer([recorder](const StateSnapshot& s) {
        recorder->write(s);
        return true;
    });
    auto of_session = [](std::string text, std::string label) {
        StateSnapshot s = snapshot(1, std::move(text));
        s.sessions = {{"proj", std::move(label), s.messages}};
        return s;
    };
    writer.submit(of_session("a1", "old"));
    recorder->wait_first_started();
    writer.submit(of_session("a2", "old"));   // the session left by a switch, taken just before it
    writer.submit(of_session("b1", "new"));
    // Replaces b1, which has the same window and label, but must leave a2, the last text of the
    // old session.
    writer.submit(of_session("b2", "new"));
    recorder->release();
    ASSERT_TRUE(writer.wait_until_written(20s));
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->written, (std::vector<std::string>{"1:a1", "1:a2", "1:b2"}));
}

TEST(StateWriter, BoundedWaitReturnsWhileAWriteHangs) {
    // Lives outside the inner block so it can be released after the writer is destroyed. A
    // destructor that waited for the held write would never reach that release.
    auto recorder = std::make_shared<Recorder>();
    {
        StateWriter writer([recorder](const StateSnapshot& s) {
            recorder->write(s);
            return true;
        });
        writer.submit(snapshot(1, "stuck"));
        recorder->wait_first_started();
        EXPECT_FALSE(writer.wait_until_written(10ms));
    }
    // The writer object is gone; its thread finishes the held write on its own state.
    recorder->release();
}

StateSnapshot with_session(std::uint64_t window, std::string text, std::string label) {
    StateSnapshot s = snapshot(window, text);
    s.sessions.push_back({"proj", std::move(label), s.messages});
    return s;
}

// A write that fails while the disk refuses it, and records what it wrote once it takes writes again.
struct RefusingDisk {
    std::mutex mutex;
    bool refusing = true;
    std::vector<std::string> tried;
    std::vector<std::string> written;

    // The result tells the writer whether the write succeeded. The recorded text includes the
    // session labels, such as a1+one, to show which session was stored.
    bool write(const StateSnapshot& s) {
        std::lock_guard lock(mutex);
        std::string what = s.messages.at(0).text;
        for (const auto& session : s.sessions) what += "+" + session.label;
        tried.push_back(what);
        if (!refusing) written.push_back(what);
        return !refusing;
    }
};

TEST(StateWriter, ASnapshotThatFailedIsWrittenAgainAtTheNextSaveOrAtQuit) {
    struct Case {
        const char* name;
        bool next_save_writes_the_session;  // the next snapshot stores the failed one's session too
        bool quit;                          // the quit's wait, not a next save, tries again
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"another session at the next save", false, false, {"a1+one", "a2+two"}},
        {"the same session at the next save", true, false, {"a2+one"}},
        {"at quit", false, true, {"a1+one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto disk = std::make_shared<RefusingDisk>();
        StateWriter writer([disk](const StateSnapshot& s) { return disk->write(s); });
        writer.submit(with_session(1, "a1", "one"));
        // Lets the refused attempt end before the disk accepts writes; otherwise a1 might succeed
        // at once and no retry would be tested.
        EXPECT_FALSE(writer.wait_until_written(20s)) << "the refused write counts as not written";
        {
            // Released before the next submit and wait, because write() needs the same mutex to
            // make progress.
            std::lock_guard lock(disk->mutex);
            disk->refusing = false;
        }
        // With label two, a1 is still the only snapshot of session one, so both are written, a1
        // first. With label one, a2 supersedes a1 and is written alone. At quit nothing is
        // submitted, so the wait itself must retry a1.
        if (!c.quit) writer.submit(with_session(1, "a2", c.next_save_writes_the_session ? "one" : "two"));
        ASSERT_TRUE(writer.wait_until_written(20s));
        std::lock_guard lock(disk->mutex);
        EXPECT_EQ(disk->written, c.written);
    }
}

}  // namespace
