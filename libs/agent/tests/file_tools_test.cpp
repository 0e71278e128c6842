/*
 * Runs the file tools against a temporary project folder and compares their exact output, error
 * texts included. Most tests create a project, prepare files in it, call a tool by name with JSON
 * arguments and compare the returned ToolOutput or the files left on disk. The longest test reads
 * files window by window, using the offset each read leads to, and checks every shown line against
 * a list it builds itself. The permission test may run its calls in a child process, because root
 * would bypass the folder mode it depends on.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include <fmt/core.h>

#include "agent/tools/result_cut.hpp"
#include "base/utf8.hpp"
#include "testing/file_limits.hpp"
#include "tool_test_support.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;

// Every line ends in a feed, the last one too, so a count of 20 gives exactly 20 lines and no
// unfinished one.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line" + std::to_string(i) + "\n";
    return text;
}

struct ReadCase {
    const char* name;
    std::string content;
    Json extra;
    ToolOutput expected;
};

TEST(FileTools, ReadFileWindows) {
    // Numbers are padded to the width of the last one shown, so the window 8 to 12 prints 8 with a
    // leading space. The trailer appears only when lines follow: 2 to 3 of 3 has none. An empty
    // file gives its own text whatever the offset, while offset 11 of 10 lines is an error.
    const ReadCase cases[] = {
        {"whole", "a\nb\nc", Json::object(), ToolOutput::success("1\ta\n2\tb\n3\tc\n")},
        {"final feed opens no line", "a\nb\n", Json::object(), ToolOutput::success("1\ta\n2\tb\n")},
        {"window with more after", numbered_lines(20), {{"offset", 8}, {"limit", 5}},
         ToolOutput::success(" 8\tline8\n 9\tline9\n10\tline10\n11\tline11\n12\tline12\n"
                             "… (8–12 줄 표시, 이후 더 있음 — 더 보려면 offset=13 로 다시)\n")},
        {"window ending at the last line", numbered_lines(3), {{"offset", 2}, {"limit", 2}},
         ToolOutput::success("2\tline2\n3\tline3\n")},
        {"offset 0 is 1", "a\n", {{"offset", 0}}, ToolOutput::success("1\ta\n")},
        {"empty file", "", {{"offset", 5}}, ToolOutput::success("(빈 파일)")},
        {"offset past the end", numbered_lines(10), {{"offset", 11}},
         ToolOutput::failure("offset 11 이 파일 총 10 줄을 넘음")},
        {"offset far past the end", numbered_lines(10), {{"offset", 20}},
         ToolOutput::failure("offset 20 이 파일 총 10 줄을 넘음")},
        {"crlf", "a\r\nb\r\n", Json::object(), ToolOutput::success("1\ta\n2\tb\n")},
        {"lone cr stays", "a\rb", Json::object(), ToolOutput::success("1\ta\rb\n")},
        {"byte-order mark stays", "\xEF\xBB\xBFx", Json::object(), ToolOutput::success("1\t\xEF\xBB\xBFx\n")},
        {"invalid utf-8", "ok\n\xFF\n", Json::object(),
         ToolOutput::failure("읽기 실패: stream did not contain valid UTF-8 (바이너리?)")},
    };
    for (const auto& c : cases) {
        // A fresh project for each case keeps one case's file from reaching the next.
        test::ToolProject project;
        project.write("f.txt", c.content);
        Json arguments = c.extra;
        arguments["path"] = "f.txt";
        EXPECT_EQ(project.call("read_file", arguments), c.expected) << c.name;
    }
}

TEST(FileTools, LongLinesAreCutOnACharacterBoundary) {
    test::ToolProject project;
    // Byte 2000 falls inside the three-byte character that starts at byte 1999.
    project.write("f.txt", std::string(1999, 'x') + "한" + "yy");
    // The character that straddles the limit is dropped whole, which leaves 1999 bytes before the
    // marker, and the two letters after it go as well.
    EXPECT_EQ(project.call("read_file", {{"path", "f.txt"}}),
              ToolOutput::success("1\t" + std::string(1999, 'x') + "… (줄 잘림)\n"));
}

// A source-like line of about `width` bytes, some with a Hangul word so character boundaries count.
std::string source_line(int number, std::size_t width) {
    std::string line = "    value_" + std::to_string(number) + (number % 7 == 0 ? " = 한글(" : " = call(");
    while (line.size() < width) line += "x, ";
    return line + ");";
}

std::string source_file(int lines, std::size_t width, bool final_feed = true) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        // Every 97th line is far longer than a shown line may be.
        text += source_line(i, i % 97 == 0 ? 2600 : width);
        // Without the final feed the last line still counts as a line, which is what one of the
        // cases below checks.
        if (i < lines || final_feed) text += "\n";
    }
    return text;
}

// Reads a file as a model that follows the trailer would, from line 1 until a read has no trailer. Every
// read fits the turn's result cut, so what goes back to the model is the read itself; its lines carry the
// numbers that follow on from the previous read; its trailer names them truly.
TEST(FileTools, ReadsFollowingTheTrailerShowEveryLineOnceAndFitTheResultCut) {
    struct FollowCase {
        const char* name;
        std::string content;
        Json extra;                  // besides path and offset
        std::uint64_t first_last = 0;  // the last line of the first read, when the case pins it
    };
    // The cases differ in what ends a read. The 2500 numbered lines take at most 14 bytes each
    // when shown, so the default of 2000 lines ends the first read and can be pinned. The limit of
    // 100000 asks for far more than the result cut leaves room for, so there the size has to end
    // it.
    const FollowCase cases[] = {
        {"1200 lines, 78 KB", source_file(1200, 64), Json::object()},
        {"2500 lines that fit 2000 to a read", numbered_lines(2500), Json::object(), 2000},
        {"2500 short lines", source_file(2500, 8), Json::object()},
        {"2500 lines without a final feed", source_file(2500, 40, false), Json::object()},
        {"60000 lines", source_file(60000, 30), Json::object()},
        {"a limit far past the default", source_file(9000, 4), {{"limit", 100000}}},
        {"a limit of 300", source_file(1000, 120), {{"limit", 300}}},
    };
    for (const auto& c : cases) {
        test::ToolProject project;
        project.write("src.cpp", c.content);
        // What the tool should show is worked out from the file content alone, without the tool,
        // so a mistake in its windows cannot hide in the expectation.
        std::vector<std::string> expected_lines;
        for (std::size_t start = 0; start < c.content.size();) {
            std::size_t end = c.content.find('\n', start);
            // A last line without a feed runs to the end of the content. The start then moves one
            // past the size, which ends the loop.
            if (end == std::string::npos) end = c.content.size();
            std::string shown = c.content.substr(start, end - start);
            // The marker comes on top of the 2000 bytes, so a cut line may be longer than that
            // when shown.
            if (shown.size() > 2000) shown = std::string(vantorel_core::cut_to_bytes(shown, 2000)) + "… (줄 잘림)";
            expected_lines.push_back(std::move(shown));
            start = end + 1;
        }

        std::uint64_t offset = 1;
        std::size_t reads = 0;
        for (;;) {
            Json arguments = c.extra;
            arguments["path"] = "src.cpp";
            arguments["offset"] = offset;
            const ToolOutput out = project.call("read_file", arguments);
            ASSERT_FALSE(out.is_error) << c.name << " at " << offset << ": " << out.text;
            // Two checks of the same promise: the size stays within the threshold, and the
            // function that shortens results returns the text unchanged.
            ASSERT_LE(out.text.size(), kCutThreshold) << c.name << " at " << offset;
            ASSERT_EQ(cut_head_tail(out.text), out.text) << c.name;
            ++reads;

            std::vector<std::string> lines;
            for (std::size_t start = 0; start < out.text.size();) {
                const std::size_t end = out.text.find('\n', start);
                ASSERT_NE(end, std::string::npos) << c.name << ": every shown line ends with a feed";
                lines.push_back(out.text.substr(start, end - start));
                start = end + 1;
            }
            // A shown file line begins with padding or a digit, so this prefix can only be the
            // trailer, even if the file held the same words.
            const bool has_trailer = !lines.empty() && lines.back().rfind("… (", 0) == 0;
            const std::size_t shown = lines.size() - (has_trailer ? 1 : 0);
            // A read that showed nothing would leave the offset where it was, and following the
            // trailer would make no progress.
            ASSERT_GT(shown, 0u) << c.name;
            const std::uint64_t window = c.extra.contains("limit") ? c.extra["limit"].get<std::uint64_t>() : 2000;
            ASSERT_LE(shown, window) << c.name;
            // Both ends count: offset 8 with 5 lines shown ends at 12.
            const std::uint64_t last = offset + shown - 1;
            if (reads == 1 && c.first_last != 0) {
                EXPECT_EQ(last, c.first_last) << c.name;
            }
            // The width is taken anew for each read from its own last number, so a read that ends
            // at 1000 pads 999 with one space.
            const std::size_t width = std::to_string(last).size();
            for (std::size_t i = 0; i < shown; ++i) {
                std::string number = std::to_string(offset + i);
                number.insert(0, width - number.size(), ' ');
                // This has to come before the comparison, which uses the same number as an index
                // into the expected lines.
                ASSERT_LE(offset + i, expected_lines.size()) << c.name << ": a line past the file";
                ASSERT_EQ(lines[i], number + "\t" + expected_lines[offset + i - 1]) << c.name << " line " << offset + i;
            }
            // Only a read that reaches the last line may lack a trailer. A missing one earlier
            // would make the model stop halfway through the file.
            if (!has_trailer) {
                ASSERT_EQ(last, expected_lines.size()) << c.name << ": a read without a trailer ends the file";
                break;
            }
            ASSERT_LT(last, expected_lines.size()) << c.name << ": a trailer while lines follow";
            ASSERT_EQ(lines.back(), fmt::format("… ({}–{} 줄 표시, 이후 더 있음 — 더 보려면 offset={} 로 다시)",
                                                offset, last, last + 1))
                << c.name;
            offset = last + 1;
            // Each read shows at least one line, so a file of n lines can have at most n - 1 reads
            // with a trailer. The check also keeps a faulty trailer from looping without end.
            ASSERT_LT(reads, expected_lines.size()) << c.name;
        }
    }
}

TEST(FileTools, ReadFileFailures) {
    test::ToolProject project;
    EXPECT_EQ(project.call("read_file", {{"path", "missing.txt"}}),
              ToolOutput::failure("읽기 실패: No such file or directory (os error 2) (바이너리면 read_file 대신 다른 방법으로)"));
    EXPECT_EQ(project.call("read_file", {{"path", "../x"}}), ToolOutput::failure("루트 밖 경로 거부"));
    // A named pipe with no writer is refused at once instead of waiting for one.
    ASSERT_EQ(::mkfifo(project.path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(project.call("read_file", {{"path", "pipe"}}),
              ToolOutput::failure("읽기 실패: Not a regular file (바이너리면 read_file 대신 다른 방법으로)"));
}

TEST(FileTools, WriteFileCreatesAndReplaces) {
    test::ToolProject project;
    // Empty content is valid and gives a file of 0 bytes, unlike a missing content argument, which
    // is refused below.
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", ""}}),
              ToolOutput::success("a.txt 작성 완료 (0 bytes)"));
    EXPECT_EQ(project.read("a.txt"), "");
    // The size counts bytes: three for the Hangul syllable and two for the line ending, which is
    // stored as given and not converted.
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", "한\r\n"}}),
              ToolOutput::success("a.txt 작성 완료 (5 bytes)"));
    EXPECT_EQ(project.read("a.txt"), "한\r\n");
    // A missing parent folder is not created. The call fails with the same text as a path outside
    // the root.
    EXPECT_EQ(project.call("write_file", {{"path", "no_dir/a.txt"}, {"content", "x"}}),
              ToolOutput::failure("루트 밖 경로 거부"));
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}}), ToolOutput::failure("path/content 누락"));
    // Content of the wrong type is treated like absent content; the number is not turned into
    // text.
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", 5}}), ToolOutput::failure("path/content 누락"));
}

TEST(FileTools, WriteFileKeepsTheModeAndLeavesNoTemporaryFile) {
    test::ToolProject project;
    project.write("run.sh", "old");
    // An unusual mode is set on purpose: 0750 differs from what a newly created file would
    // normally get, so a replacement that lost the old mode would show.
    fs::permissions(project.path("run.sh"), fs::perms(0750));
    ASSERT_FALSE(project.call("write_file", {{"path", "run.sh"}, {"content", "new"}}).is_error);
    EXPECT_EQ(fs::status(project.path("run.sh")).permissions(), fs::perms(0750));
    // The root must hold run.sh and nothing else. A temporary file left next to it would make the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(project.root()), fs::directory_iterator()), 1);
}

// A folder that allows no new file: an existing file in it is written in place, a new one is refused. Root
// may create files anywhere, so as root the tool runs as an ordinary user in a child process.
TEST(FileTools, WriteFileInAFolderThatAllowsNoNewFileWritesInPlace) {
    test::ToolProject project;
    project.write("locked/a.txt", "old");
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        // The ordinary user must be able to reach the project and own the folder and the file.
        // Then the mode set below, and not ownership, decides what is allowed.
        fs::permissions(project.outside(), fs::perms(0755));
        for (const fs::path& owned : {project.root(), project.path("locked"), project.path("locked/a.txt")})
            ASSERT_EQ(::chown(owned.c_str(), testing_support::kNobodyId, testing_support::kNobodyId), 0);
    }
    // Without write permission on the folder no entry can be created or renamed in it, yet the
    // file's own mode still lets its content be written. This comes after the setup, which needs
    // the folder writable.
    fs::permissions(project.path("locked"), fs::perms(0555));
    // The outcome is returned as a bool because a failed expectation inside a child process would
    // not reach this one. The details go to standard error for the same reason.
    const auto write_both = [&] {
        const auto result = project.call("write_file", {{"path", "locked/a.txt"}, {"content", "new"}});
        const auto refused = project.call("write_file", {{"path", "locked/b.txt"}, {"content", "new"}});
        const bool as_expected = result == ToolOutput::success("locked/a.txt 작성 완료 (3 bytes)") &&
                                 refused == ToolOutput::failure("쓰기 실패: Permission denied (os error 13)");
        if (!as_expected) std::cerr << "write: " << result.text << "\nrefused: " << refused.text << "\n";
        return as_expected;
    };
    const bool wrote = as_root ? testing_support::run_as_nobody(write_both) : write_both();
    // The mode is restored before the expectations, so the folder can be removed again whether or
    // not they hold.
    fs::permissions(project.path("locked"), fs::perms(0755));
    EXPECT_TRUE(wrote);
    EXPECT_EQ(project.read("locked/a.txt"), "new");
    EXPECT_FALSE(fs::exists(project.path("locked/b.txt")));
}

TEST(FileTools, ListDirSortsByBytesAndMarksFolders) {
    test::ToolProject project;
    project.write("b.txt", "");
    project.write("a.txt", "");
    project.write("a/inner.txt", "");
    project.write(".hidden", "");
    fs::create_directory_symlink(project.path("a"), project.path("link_to_a"));
    // The slash takes part in the ordering: '.' is byte 0x2E and '/' is 0x2F, so a.txt comes
    // before a/. Sorting the bare names would put the folder first. A link to a folder is marked
    // like a folder.
    EXPECT_EQ(project.call("list_dir", Json::object()), ToolOutput::success(".hidden\na.txt\na/\nb.txt\nlink_to_a/"));
    EXPECT_EQ(project.call("list_dir", {{"path", "a"}}), ToolOutput::success("inner.txt"));
    EXPECT_EQ(project.call("list_dir", {{"path", ".."}}), ToolOutput::failure("루트 밖 경로 거부"));
    EXPECT_EQ(project.call("list_dir", {{"path", "missing"}}),
              ToolOutput::failure("디렉터리 읽기 실패: No such file or directory (os error 2)"));
    EXPECT_EQ(project.call("list_dir", {{"path", "b.txt"}}),
              ToolOutput::failure("디렉터리 읽기 실패: Not a directory (os error 20)"));
    // Writing a file and removing it leaves an empty folder behind. Listing that succeeds with no
    // text, which keeps it apart from the failures above.
    project.write("empty/.keep", "");
    fs::remove(project.path("empty/.keep"));
    EXPECT_EQ(project.call("list_dir", {{"path", "empty"}}), ToolOutput::success(""));
}

TEST(FileTools, ListDirWithAMissingRoot) {
    // Building the tools with a root that does not exist is allowed; the failure appears only when
    // a tool is run.
    BuiltinTools tools("/nonexistent/root");
    EXPECT_EQ(execute_tool(tools, "list_dir", Json::object()), ToolOutput::failure("루트 경로 해석 실패"));
}

}  // namespace
}  // namespace agent
