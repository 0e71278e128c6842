/*
 * Covers the log from a single record to the file on disk: how a record is laid out, which path
 * the file gets, which records a filter lets through, and how LogWriter appends, counts bytes and
 * rotates. The first three parts are checked through return values, the last through real files in
 * a temporary folder. Inner scopes end one writer before the next opens the same path, which
 * stands for a program that is started again.
 */
#include "vantorel_core/log/logging.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using log::Level;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

TEST(Logging, RecordLayout) {
    const auto time = std::chrono::system_clock::from_time_t(1765769607);  // 2025-12-15T03:33:27Z
    // The level is padded to five characters, so INFO gets a blank more than ERROR and the targets
    // line up.
    EXPECT_EQ(format_log_record(time, Level::Info, "vantorel", "Vantorel 기동", LogColour::Never),
              "[2025-12-15T03:33:27Z INFO  vantorel] Vantorel 기동\n");
    // A line break inside a message is followed by four blanks, so a continuation line cannot be
    // taken for the start of a new record.
    EXPECT_EQ(format_log_record(time, Level::Error, "agent::mcp", "a\nb", LogColour::Never),
              "[2025-12-15T03:33:27Z ERROR agent::mcp] a\n    b\n");
    // The colour codes enclose the padded level only; the reset comes before the blank that
    // precedes the target.
    EXPECT_EQ(format_log_record(time, Level::Warn, "t", "m", LogColour::Always),
              "[2025-12-15T03:33:27Z \x1b[33mWARN \x1b[0m t] m\n");
}

TEST(Logging, PathRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A missing XDG_DATA_HOME falls back to .local/share under HOME, and a missing HOME to the
    // current folder. A value that is not valid UTF-8 counts as missing, but an empty
    // XDG_DATA_HOME counts as set and yields a relative path.
    const Case cases[] = {
        {"/d", "/h", "/d/vantorel/vantorel.log"},
        {nullptr, "/h", "/h/.local/share/vantorel/vantorel.log"},
        {nullptr, nullptr, "./.local/share/vantorel/vantorel.log"},
        {"\xFF", "\xFF", "./.local/share/vantorel/vantorel.log"},
        {"", "/h", "vantorel/vantorel.log"},
    };
    // Set for the whole loop to show that this variable has no say in the log's path.
    ScopedEnv data("VANTOREL_DATA_DIR", "/ignored");
    for (const Case& c : cases) {
        ScopedEnv x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(log_file_path().string(), c.expected);
    }
}

TEST(Logging, FilterDirectives) {
    struct Case {
        std::string filter;
        Level level;
        std::string target;
        bool enabled;
    };
    // The most specific matching target decides, whatever is said more broadly: with agent=debug
    // and agent::mcp=error, a warning from agent::mcp is dropped while agent::bridge still logs at
    // debug. A bare word that is no level names a target and opens it down to trace. A directive
    // with an unknown level is skipped, and an empty filter lets errors through only.
    const Case cases[] = {
        {"debug", Level::Debug, "lsp_client", true},
        {"debug", Level::Trace, "lsp_client", false},
        {"info,agent=debug", Level::Debug, "agent::mcp", true},
        {"info,agent=debug", Level::Debug, "vantorel", false},
        {"info,agent=debug,agent::mcp=error", Level::Warn, "agent::mcp", false},
        {"info,agent=debug,agent::mcp=error", Level::Debug, "agent::bridge", true},
        {"warn,vantorel", Level::Trace, "vantorel::relay_node", true},
        {"vantorel=off", Level::Error, "vantorel", false},
        {"", Level::Error, "x", true},
        {"", Level::Warn, "x", false},
        {"bogus=loud,info", Level::Info, "x", true},
        {"INFO", Level::Info, "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFilter::parse(c.filter).enabled(c.level, c.target), c.enabled) << c.filter << " " << c.target;

    // The default keeps vantorel at info and p2p at warn, with p2p::net_report held tighter than
    // its parent.
    LogFilter fallback = LogFilter::default_filter();
    EXPECT_TRUE(fallback.enabled(Level::Info, "vantorel"));
    EXPECT_FALSE(fallback.enabled(Level::Debug, "vantorel"));
    EXPECT_FALSE(fallback.enabled(Level::Info, "p2p"));
    EXPECT_TRUE(fallback.enabled(Level::Warn, "p2p::endpoint"));
    EXPECT_FALSE(fallback.enabled(Level::Warn, "p2p::net_report"));
}

TEST(Logging, RotationAtTheLimit) {
    TempDir dir;
    const auto path = dir / "vantorel/vantorel.log";
    // Starts four bytes short of the limit, so that tiny writes can step onto it and then over it.
    write_file(path, std::string(log_size_limit - 4, 'x'));
    {
        LogWriter writer(path);
        // The count starts from the size already on disk; starting at zero would let a reopened
        // file grow past the limit.
        EXPECT_EQ(writer.written(), log_size_limit - 4);
        writer.write("1234");  // exactly at the limit: no rotation
        EXPECT_FALSE(std::filesystem::exists(dir / "vantorel/vantorel.log.1"));
        EXPECT_EQ(std::filesystem::file_size(path), log_size_limit);
        // Limit + 1 would be too much, so rotation comes before the write and the new record opens
        // the fresh file.
        writer.write("5");  // past the limit: the old file moves aside
        EXPECT_EQ(std::filesystem::file_size(dir / "vantorel/vantorel.log.1"), log_size_limit);
        EXPECT_EQ(read_file(path), "5");
    }
    {
        // The .1 file from the first block still exists here, so this rotation has to overwrite
        // it.
        write_file(path, std::string(log_size_limit, 'y'));
        LogWriter writer(path);
        writer.write("z");  // replaces the older copy
        EXPECT_EQ(read_file(dir / "vantorel/vantorel.log.1"), std::string(log_size_limit, 'y'));
        EXPECT_EQ(read_file(path), "z");
    }
}

TEST(Logging, OpenCreatesFoldersAndAppends) {
    TempDir dir;
    const auto path = dir / "a/b/vantorel.log";
    {
        LogWriter writer(path);
        writer.write("one\n");
    }
    {
        LogWriter writer(path);
        EXPECT_EQ(writer.written(), 4u);
        writer.write("two\n");
    }
    EXPECT_EQ(read_file(path), "one\ntwo\n");
    // A file that cannot be opened costs nothing but the file copy.
    write_file(dir / "blocker", "");
    // The parent "folder" is a regular file, so neither the folder nor the log can be created.
    // Constructing and writing must still return normally.
    LogWriter broken(dir / "blocker/vantorel.log");
    broken.write("still fine\n");
}

// A named pipe at the log's path is no log file: the writer neither waits on it (with nobody reading, the
// open would hold the program at its start) nor sends the log into it (here a reader is there).
TEST(Logging, ANamedPipeAtTheLogsPathIsNotWritten) {
    TempDir dir;
    const auto path = dir / "vantorel.log";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although no writer exists yet, and keeps the read below
    // from hanging. With a reader present, opening the pipe for writing would succeed, so only a
    // check of the file type can keep the log out.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        LogWriter writer(path);
        writer.write("a line\n");
        EXPECT_EQ(writer.written(), 0u);
    }
    char buffer[16];
    // Zero (no writer left) and -1 (nothing to read) both pass; a positive count means bytes
    // arrived.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "the log went into the pipe";
    ::close(reader);
    struct stat info {};
    // Confirms that the pipe is still in place, neither replaced by a regular file nor moved
    // aside.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace vantorel_core
