#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "testing/file_limits.hpp"
#include "tool_test_support.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(project.call("read_file", {{"path", "f.txt"}}),
              ToolOutput::success("1\t" + std::string(1999, 'x') + "… (줄 잘림)\n"));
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
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", ""}}),
              ToolOutput::success("a.txt 작성 완료 (0 bytes)"));
    EXPECT_EQ(project.read("a.txt"), "");
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", "한\r\n"}}),
              ToolOutput::success("a.txt 작성 완료 (5 bytes)"));
    EXPECT_EQ(project.read("a.txt"), "한\r\n");
    EXPECT_EQ(project.call("write_file", {{"path", "no_dir/a.txt"}, {"content", "x"}}),
              ToolOutput::failure("루트 밖 경로 거부"));
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}}), ToolOutput::failure("path/content 누락"));
    EXPECT_EQ(project.call("write_file", {{"path", "a.txt"}, {"content", 5}}), ToolOutput::failure("path/content 누락"));
}

TEST(FileTools, WriteFileKeepsTheModeAndLeavesNoTemporaryFile) {
    test::ToolProject project;
    project.write("run.sh", "old");
    fs::permissions(project.path("run.sh"), fs::perms(0750));
    ASSERT_FALSE(project.call("write_file", {{"path", "run.sh"}, {"content", "new"}}).is_error);
    EXPECT_EQ(fs::status(project.path("run.sh")).permissions(), fs::perms(0750));
    EXPECT_EQ(std::distance(fs::directory_iterator(project.root()), fs::directory_iterator()), 1);
}

// A folder that allows no new file: an existing file in it is written in place, a new one is refused. Root
// may create files anywhere, so as root the tool runs as an ordinary user in a child process.
TEST(FileTools, WriteFileInAFolderThatAllowsNoNewFileWritesInPlace) {
    test::ToolProject project;
    project.write("locked/a.txt", "old");
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        fs::permissions(project.outside(), fs::perms(0755));
        for (const fs::path& owned : {project.root(), project.path("locked"), project.path("locked/a.txt")})
            ASSERT_EQ(::chown(owned.c_str(), testing_support::kNobodyId, testing_support::kNobodyId), 0);
    }
    fs::permissions(project.path("locked"), fs::perms(0555));
    const auto write_both = [&] {
        const auto result = project.call("write_file", {{"path", "locked/a.txt"}, {"content", "new"}});
        const auto refused = project.call("write_file", {{"path", "locked/b.txt"}, {"content", "new"}});
        const bool as_expected = result == ToolOutput::success("locked/a.txt 작성 완료 (3 bytes)") &&
                                 refused == ToolOutput::failure("쓰기 실패: Permission denied (os error 13)");
        if (!as_expected) std::cerr << "write: " << result.text << "\nrefused: " << refused.text << "\n";
        return as_expected;
    };
    const bool wrote = as_root ? testing_support::run_as_nobody(write_both) : write_both();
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
    EXPECT_EQ(project.call("list_dir", Json::object()), ToolOutput::success(".hidden\na.txt\na/\nb.txt\nlink_to_a/"));
    EXPECT_EQ(project.call("list_dir", {{"path", "a"}}), ToolOutput::success("inner.txt"));
    EXPECT_EQ(project.call("list_dir", {{"path", ".."}}), ToolOutput::failure("루트 밖 경로 거부"));
    EXPECT_EQ(project.call("list_dir", {{"path", "missing"}}),
              ToolOutput::failure("디렉터리 읽기 실패: No such file or directory (os error 2)"));
    EXPECT_EQ(project.call("list_dir", {{"path", "b.txt"}}),
              ToolOutput::failure("디렉터리 읽기 실패: Not a directory (os error 20)"));
    project.write("empty/.keep", "");
    fs::remove(project.path("empty/.keep"));
    EXPECT_EQ(project.call("list_dir", {{"path", "empty"}}), ToolOutput::success(""));
}

TEST(FileTools, ListDirWithAMissingRoot) {
    BuiltinTools tools("/nonexistent/root");
    EXPECT_EQ(execute_tool(tools, "list_dir", Json::object()), ToolOutput::failure("루트 경로 해석 실패"));
}

}  // namespace
}  // namespace agent
