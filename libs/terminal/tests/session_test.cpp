// The session around its screen model, over fake streams: the reader thread's feeding, the UI side
// reading at the same time, and what every operation does once a lock is broken.
#include "terminal/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fake_streams.hpp"
#include "process_probes.hpp"
#include "screen_model_testing.hpp"
#include "session_parts.hpp"

namespace terminal {
namespace {

using probes::eventually;

struct FakeSession {
    std::shared_ptr<fakes::ChunkQueue> output = std::make_shared<fakes::ChunkQueue>();
    std::shared_ptr<fakes::Recorded> input = std::make_shared<fakes::Recorded>();
    std::optional<TerminalSession> session;

    explicit FakeSession(std::uint16_t rows = 14, std::uint16_t cols = 80) {
        detail::SessionParts parts;
        parts.rows = rows;
        parts.cols = cols;
        parts.reader = std::make_unique<fakes::QueueReader>(output);
        parts.writer = std::make_unique<fakes::RecordingWriter>(input);
        auto started = detail::start_session(std::move(parts));
        EXPECT_TRUE(started.ok());
        session.emplace(std::move(started).value());
    }
    ~FakeSession() {
        output->close();
        session.reset();
    }

    // Queues output and waits until the reader thread has dealt with it.
    void show(std::string bytes) {
        output->push(std::move(bytes));
        EXPECT_TRUE(output->wait_until_drained());
    }
    std::string written() {
        std::lock_guard lock(input->mutex);
        return input->bytes;
    }
    // Behind the lock, broken or not: the model's first live row and its view offset.
    std::pair<std::string, std::size_t> model_state() {
        std::pair<std::string, std::size_t> state;
        SessionTestAccess::screen(*session).inspect([&](ScreenModel& model) {
            state = {model.scrollback_lines()[model.scrollback_rows()], model.view_offset()};
        });
        return state;
    }
};

std::string lines(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "L" + std::to_string(i) + "\r\n";
    return out;
}

TEST(SessionTest, OutputFedByTheReaderShowsInTheNextSnapshot) {
    FakeSession fake;
    fake.show("\x1b[1;38;5;196mhello\x1b[0m");
    auto snapshot = fake.session->screen_snapshot();
    EXPECT_EQ(snapshot.at(0, 0).text, "h");
    EXPECT_TRUE(snapshot.at(0, 0).bold);
    // A chunk cut inside a character and inside an escape sequence decodes once the rest arrives.
    fake.show("\r\n\xec\x95");
    fake.show("\x88\x1b[3");
    fake.show("1mx");
    snapshot = fake.session->screen_snapshot();
    EXPECT_EQ(snapshot.at(1, 0).text, "\xec\x95\x88");
    EXPECT_EQ(snapshot.at(1, 2).fg, TerminalColor::indexed(1));
    fake.session->write_input("ls\n");
    EXPECT_EQ(fake.written(), "ls\n");
}

TEST(SessionTest, ReaderEndsAtTheEndOfTheOutputAndTheScreenStays) {
    FakeSession fake;
    fake.show("last words");
    fake.output->close();
    EXPECT_TRUE(eventually([&] { return fake.session->output_ended(); }));
    EXPECT_EQ(fake.session->scrollback_lines().front(), "last words");
}

TEST(SessionTest, ASnapshotNeverShowsAHalfFedChunk) {
    // Every chunk turns the whole screen from one letter to the next; a snapshot taken while the reader
    // feeds must show one letter everywhere.
    FakeSession fake(14, 80);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        while (!done.load()) {
            const auto snapshot = fake.session->screen_snapshot();
            const std::string first = snapshot.cells.front().text;
            for (const auto& c : snapshot.cells)
                ASSERT_EQ(c.text, first);
            fake.session->scroll_by(1);
            (void)fake.session->scrollback_lines();
            fake.session->scroll_to_bottom();
        }
    });
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::string screen = "\x1b[H";
        for (int row = 0; row < 14; ++row)
            screen += std::string(80, letter);
        fake.output->push(screen);
    }
    EXPECT_TRUE(fake.output->wait_until_drained());
    done = true;
    ui.join();
}

TEST(SessionTest, ReaderFeedsWhileTheUiSnapshotsAndScrolls) {
    FakeSession fake;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        std::int64_t step = 7;
        while (!done.load()) {
            const auto snapshot = fake.session->screen_snapshot();
            ASSERT_EQ(snapshot.cells.size(), 1120u);
            fake.session->scroll_by(step);
            step = -step;
            fake.session->set_scrollback(3);
            const auto all = fake.session->scrollback_lines();
            ASSERT_GE(all.size(), 14u);
        }
    });
    std::string chunk;
    for (int i = 0; i < 200; ++i)
        chunk += "\x1b[32mbuild\x1b[0m step " + std::to_string(i) + " \xed\x95\x9c\xea\xb8\x80\r\n";
    for (int round = 0; round < 60; ++round)
        fake.output->push(chunk);
    EXPECT_TRUE(fake.output->wait_until_drained());
    done = true;
    ui.join();
    EXPECT_EQ(fake.session->scrollback_lines().size(), 10000u + 14u);
}

// The panel redraws its rows only when the count moved: every operation that can change the snapshot moves
// it, reading never does, and at an unchanged count the snapshot is the same.
TEST(SessionTest, ScreenChangesMoveWithWhatTheSnapshotShows) {
    FakeSession fake;
    fake.show(lines(30));
    struct Case {
        const char* operation;
        std::function<void(TerminalSession&)> run;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"snapshot", [](TerminalSession& s) { (void)s.screen_snapshot(); }, false},
        {"scrollback lines", [](TerminalSession& s) { (void)s.scrollback_lines(); }, false},
        {"each line", [](TerminalSession& s) { (void)s.for_each_line([](std::string_view) {}); }, false},
        {"input", [](TerminalSession& s) { s.write_input("ls\r"); }, false},
        {"scroll back", [](TerminalSession& s) { s.scroll_by(4); }, true},
        {"scroll to the bottom", [](TerminalSession& s) { s.scroll_to_bottom(); }, true},
        {"scrollback size", [](TerminalSession& s) { s.set_scrollback(100); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = fake.session->screen_changes();
        const TerminalSnapshot shown = fake.session->screen_snapshot();
        c.run(*fake.session);
        EXPECT_EQ(fake.session->screen_changes() != before, c.changes) << c.operation;
        if (fake.session->screen_changes() == before) {
            EXPECT_EQ(fake.session->screen_snapshot().cells, shown.cells) << c.operation;
        }
    }
    const std::uint64_t before_output = fake.session->screen_changes();
    fake.show("more output\r\n");
    EXPECT_GT(fake.session->screen_changes(), before_output);
    const std::uint64_t before_break = fake.session->screen_changes();
    SessionTestAccess::fail_while_holding(*fake.session, SessionTestAccess::Lock::Parser);
    EXPECT_GT(fake.session->screen_changes(), before_break) << "a broken lock blanks the screen";
    FakeSession other;
    EXPECT_NE(other.session->screen_changes(), fake.session->screen_changes()) << "a new shell's screen";
}

// The answers to the program's queries reach its input in the order asked, with the user's input
// where it was written.
TEST(SessionTest, AnswersToQueriesAreWrittenToTheProgramsInputInOrder) {
    FakeSession fake;
    fake.show("ab\x1b[6n\x1b[c");
    EXPECT_TRUE(eventually([&] { return fake.written() == "\x1b[1;3R\x1b[?1;2c"; })) << fake.written();
    fake.session->write_input("typed");
    fake.show("\x1b[18t\x1b[>c\x1b[5n");
    const std::string expected = "\x1b[1;3R\x1b[?1;2c" "typed" "\x1b[8;14;80t\x1b[>0;100;0c\x1b[0n";
    EXPECT_TRUE(eventually([&] { return fake.written() == expected; })) << fake.written();
    EXPECT_EQ(fake.session->scrollback_lines().front(), "ab");
}

// A program that asks without reading its input fills the terminal, and a write to it waits: the
// reader must go on taking output meanwhile, or the program and the reader would wait on each other.
TEST(SessionTest, TheReaderGoesOnWhileTheProgramsInputIsFull) {
    auto output = std::make_shared<fakes::ChunkQueue>();
    auto gate = std::make_shared<fakes::GatedWriter::Gate>();
    detail::SessionParts parts;
    parts.rows = 14;
    parts.cols = 80;
    parts.reader = std::make_unique<fakes::QueueReader>(output);
    parts.writer = std::make_unique<fakes::GatedWriter>(gate);
    auto started = detail::start_session(std::move(parts));
    ASSERT_TRUE(started.ok());
    TerminalSession session = std::move(started).value();

    output->push("\x1b[5n");
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->waiting; }));
    }
    for (int i = 0; i < 50; ++i)
        output->push("line " + std::to_string(i) + "\x1b[6n\r\n");
    EXPECT_TRUE(output->wait_until_drained());
    const auto lines = session.scrollback_lines();
    EXPECT_EQ(lines[lines.size() - 2], "line 49");

    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    // Once the program reads again it gets every answer, in order.
    std::unique_lock lock(gate->mutex);
    EXPECT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] {
        return std::count(gate->bytes.begin(), gate->bytes.end(), 'R') == 50;
    })) << gate->bytes;
    EXPECT_EQ(gate->bytes.substr(0, 4), "\x1b[0n");
    EXPECT_EQ(gate->bytes.substr(gate->bytes.size() - 7), "\x1b[14;8R");
    lock.unlock();
    output->close();
}

TEST(SessionTest, AReaderThreadThatCannotStartFailsTheStart) {
    detail::SessionParts parts;
    parts.rows = 14;
    parts.cols = 80;
    parts.reader = std::make_unique<fakes::QueueReader>(std::make_shared<fakes::ChunkQueue>());
    auto started = detail::start_session(std::move(parts), [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("스레드"), std::string::npos) << started.error().message;
}

// What each operation does after a holder of one lock failed. The model holds 20 scrollback rows,
// shows "L20" on its first live row and is scrolled back by 5 before the lock breaks.
TEST(SessionTest, BrokenLocks) {
    struct Observation {
        const char* operation;
        std::function<std::string(FakeSession&)> run;
        std::string with_parser_broken;
        std::string with_writer_broken;
    };
    const std::vector<Observation> table = {
        {"write_input",
         [](FakeSession& f) {
             f.session->write_input("echo hi\n");
             return "wrote '" + f.written() + "'";
         },
         "wrote 'echo hi\n'", "wrote ''"},
        {"reader_loop",
         [](FakeSession& f) {
             f.show("\x1b[HNEW");
             return "live row 0 '" + f.model_state().first + "'";
         },
         "live row 0 'L20'", "live row 0 'NEW'"},
        {"screen_snapshot",
         [](FakeSession& f) {
             const auto s = f.session->screen_snapshot();
             const bool blank = std::all_of(s.cells.begin(), s.cells.end(), [](const TerminalCell& c) {
                 return c == TerminalCell{};
             });
             return std::to_string(s.rows) + "x" + std::to_string(s.cols) + " " + std::to_string(s.cells.size()) +
                    (blank ? " blank" : " drawn") + " cursor " + std::to_string(s.cursor.row) + "," +
                    std::to_string(s.cursor.col);
         },
         "14x80 1120 blank cursor 0,0", "14x80 1120 drawn cursor 13,0"},
        {"scrollback_lines",
         [](FakeSession& f) { return std::to_string(f.session->scrollback_lines().size()) + " lines"; },
         "0 lines", "34 lines"},
        {"set_scrollback",
         [](FakeSession& f) {
             f.session->set_scrollback(9);
             return "offset " + std::to_string(f.model_state().second);
         },
         "offset 5", "offset 9"},
        {"scroll_by",
         [](FakeSession& f) {
             f.session->scroll_by(2);
             return "offset " + std::to_string(f.model_state().second);
         },
         "offset 5", "offset 7"},
        {"scroll_to_bottom",
         [](FakeSession& f) {
             f.session->scroll_to_bottom();
             return "offset " + std::to_string(f.model_state().second);
         },
         "offset 5", "offset 0"},
    };
    for (const auto lock : {SessionTestAccess::Lock::Parser, SessionTestAccess::Lock::Writer}) {
        const bool parser = lock == SessionTestAccess::Lock::Parser;
        for (const auto& row : table) {
            FakeSession fake;
            fake.show(lines(33));
            fake.session->set_scrollback(5);
            SessionTestAccess::fail_while_holding(*fake.session, lock);
            ASSERT_TRUE(SessionTestAccess::broken(*fake.session, lock));
            EXPECT_EQ(row.run(fake), parser ? row.with_parser_broken : row.with_writer_broken)
                << row.operation << " with the " << (parser ? "parser" : "writer") << " lock broken";
            // The lock is released normally: the reader still takes chunks after a broken one.
            fake.show("more");
        }
    }
}

TEST(SessionTest, AFailingModelBreaksTheParserLockAndTheReaderGoesOn) {
    FakeSession fake;
    fake.show(lines(13));
    SessionTestAccess::screen(*fake.session).inspect([](ScreenModel& model) {
        ScreenModelTesting::set_row_store_hook(model, [] { throw std::bad_alloc(); });
    });
    fake.show(lines(2));  // two rows scroll off: storing them fails
    EXPECT_TRUE(SessionTestAccess::broken(*fake.session, SessionTestAccess::Lock::Parser));
    const auto reads_before = fake.output->reads_started;
    fake.show("dropped");
    EXPECT_GT(fake.output->reads_started, reads_before);
    EXPECT_TRUE(fake.session->scrollback_lines().empty());
    EXPECT_EQ(fake.session->screen_snapshot().cells.size(), 1120u);
}

}  // namespace
}  // namespace terminal
