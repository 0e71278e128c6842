#include "agent/tools/memory_tools.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "testing/file_limits.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace agent {
namespace {

using testing_support::HttpServer;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using testing_support::TempDir;
using testing_support::write_file;

Json args(const char* text) { return Json::parse(text); }

// A lock clock whose time moves only when the lock sleeps, so the lock's patience takes no real time.
class CountingLockClock final : public vantorel_core::LockClock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override { return start_ + elapsed_; }
    void sleep(std::chrono::milliseconds duration) const override {
        elapsed_ += duration;
        ++sleeps;
        if (on_sleep) on_sleep();
    }
    mutable int sleeps = 0;
    std::function<void()> on_sleep;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::chrono::milliseconds elapsed_{0};
};

TEST(RememberTool, FirstNoteAndAppends) {
    TempDir root;
    EXPECT_EQ(remember_tool(root.path(), args(R"({"note":5})")).text, "note 누락");
    EXPECT_EQ(remember_tool(root.path(), args(R"({"note":"   "})")).text, "빈 메모는 저장하지 않습니다");
    auto first = remember_tool(root.path(), args(R"({"note":"  build with make  "})"));
    EXPECT_EQ(first, vantorel_core::ToolOutput::success("메모리에 저장: build with make"));
    EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "# 프로젝트 메모리 (vantorel)\n\n- build with make\n");

    write_file(root / ".vantorel/memory.md", "custom\nno newline");
    remember_tool(root.path(), args(R"({"note":"x"})"));
    EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "custom\nno newline\n- x\n");

    write_file(root / ".vantorel/memory.md", "\n\n  \n");
    remember_tool(root.path(), args(R"({"note":"y"})"));
    EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "# 프로젝트 메모리 (vantorel)\n\n- y\n");
}

TEST(RememberTool, SizeNoticePastEightThousandBytes) {
    TempDir root;
    const std::string header = "# 프로젝트 메모리 (vantorel)\n\n";
    // The written file is the existing text plus "- z\n" (4 bytes).
    write_file(root / ".vantorel/memory.md", header + std::string(8000 - header.size() - 4 - 1, 'a') + "\n");
    auto exact = remember_tool(root.path(), args(R"({"note":"z"})"));
    EXPECT_EQ(std::filesystem::file_size(root / ".vantorel/memory.md"), 8000u);
    EXPECT_EQ(exact.text, "메모리에 저장: z");
    auto over = remember_tool(root.path(), args(R"({"note":"z"})"));
    EXPECT_NE(over.text.find("\n(메모리가 길어졌습니다"), std::string::npos);
}

TEST(RememberTool, NeverReplacesAFileThatIsNotText) {
    TempDir root;
    write_file(root / ".vantorel/memory.md", "\xFF\xFE binary");
    auto out = remember_tool(root.path(), args(R"({"note":"x"})"));
    EXPECT_TRUE(out.is_error);
    EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "\xFF\xFE binary");
}

TEST(RememberTool, RefusesAFolderLinkOutOfTheProject) {
    TempDir root;
    TempDir elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), root / ".vantorel");
    auto out = remember_tool(root.path(), args(R"({"note":"x"})"));
    EXPECT_TRUE(out.is_error);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "memory.md"));
}

// Links a repository may ship beside the memory file: none of them gets a file outside the project
// written, and memory.md never becomes a link.
TEST(RememberTool, PlantedLinksAreNeverWrittenThrough) {
    for (const char* planted : {"memory.md.tmp", "memory.md"}) {
        SCOPED_TRACE(planted);
        TempDir root;
        TempDir elsewhere;
        write_file(elsewhere / "victim", "keep me");
        std::filesystem::create_directories(root / ".vantorel");
        std::filesystem::create_symlink(elsewhere / "victim", root / ".vantorel" / planted);
        remember_tool(root.path(), args(R"({"note":"x"})"));
        EXPECT_EQ(read_file(elsewhere / "victim"), "keep me");
        const auto memory = root / ".vantorel/memory.md";
        EXPECT_TRUE(std::filesystem::is_symlink(memory) ? std::string(planted) == "memory.md"
                                                        : read_file(memory).find("- x") != std::string::npos);
    }
}

// A lock path planted as a link (dangling, or to a file elsewhere) is refused at once with the error a
// link in place of memory.md gets, instead of being waited on as someone's live lock.
TEST(RememberTool, PlantedLockLinkIsRefusedAtOnce) {
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        TempDir root;
        TempDir elsewhere;
        if (!dangling) write_file(elsewhere / "victim", "keep me");
        std::filesystem::create_directories(root / ".vantorel");
        std::filesystem::create_symlink(elsewhere / "victim", root / ".vantorel/memory.lock");
        auto out = remember_tool(root.path(), args(R"({"note":"x"})"));
        EXPECT_TRUE(out.is_error);
        EXPECT_EQ(out.text, "메모리 저장 실패: " + std::generic_category().message(ELOOP));
        EXPECT_FALSE(std::filesystem::exists(root / ".vantorel/memory.md"));
        EXPECT_TRUE(std::filesystem::is_symlink(root / ".vantorel/memory.lock"));
        if (!dangling) {
            EXPECT_EQ(read_file(elsewhere / "victim"), "keep me");
        }
    }
}

// Anything at the lock's path that is not a lock file (a folder, a FIFO, a socket) is refused at once, without
// a wait; a lock another writer holds is waited on, and when it cannot be had in the end the note fails with a
// clear error. Never is memory.md written without the lock.
TEST(RememberTool, NoteIsNeverWrittenWithoutTheLock) {
    const std::string not_a_lock = "메모리 저장 실패: .vantorel/memory.lock 이 잠금 파일이 아닙니다";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        bool waits;
        std::string error;
    };
    std::optional<vantorel_core::FileLock> holder;
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& lock) { std::filesystem::create_directory(lock); }, false,
         not_a_lock},
        {"fifo", [](const std::filesystem::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, false,
         not_a_lock},
        {"socket", [](const std::filesystem::path& lock) { ASSERT_TRUE(testing_support::make_socket(lock)); }, false,
         not_a_lock},
        {"held by another writer",
         [&holder](const std::filesystem::path& lock) {
             holder.emplace(vantorel_core::acquire_file_lock(lock));
             ASSERT_TRUE(holder->held());
         },
         true, "메모리 저장 실패: .vantorel/memory.lock 잠금을 얻지 못했습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        write_file(root / ".vantorel/memory.md", "- kept\n");
        const auto lock = root / ".vantorel/memory.lock";
        c.plant(lock);
        CountingLockClock clock;
        auto out = remember_tool(root.path(), args(R"({"note":"x"})"), clock);
        holder.reset();
        EXPECT_TRUE(out.is_error);
        EXPECT_EQ(out.text, c.error);
        EXPECT_EQ(clock.sleeps > 0, c.waits);
        EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "- kept\n");
    }
}

// A lock file that a repository committed, or that a copy of the folder brought along, names a process (here
// process 1, which always runs) that holds no lock on it: it is free, and the note is written at once.
TEST(RememberTool, ACommittedLockFileNeverBlocks) {
    TempDir root;
    write_file(root / ".vantorel/memory.lock", "1\n");
    CountingLockClock clock;
    auto out = remember_tool(root.path(), args(R"({"note":"x"})"), clock);
    EXPECT_EQ(out, vantorel_core::ToolOutput::success("메모리에 저장: x"));
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(read_file(root / ".vantorel/memory.md"), "# 프로젝트 메모리 (vantorel)\n\n- x\n");
}

TEST(RememberTool, ConcurrentNotesAreAllKept) {
    TempDir root;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                remember_tool(root.path(), Json::object({{"note", "n" + std::to_string(t) + "-" + std::to_string(i)}}));
        });
    for (auto& thread : threads) thread.join();
    const std::string text = read_file(root / ".vantorel/memory.md");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 40);
}

TEST(RecallTool, ServiceCalls) {
    TempDir root;
    HttpServer server;
    {
        ScopedEnv unset("ORVEX_SERVICE_URL", nullptr);
        EXPECT_EQ(recall_tool(root.path(), args(R"({"query":"x"})")),
                  vantorel_core::ToolOutput::success("(ORVEX 회상 비활성 — ORVEX_SERVICE_URL 미설정)"));
        EXPECT_EQ(recall_tool(root.path(), args(R"({"query":"  "})")).text, "빈 쿼리는 검색하지 않습니다");
    }
    ScopedEnv url("ORVEX_SERVICE_URL", (server.url("/base") + "//").c_str());
    ScopedEnv repo("ORVEX_REPO_ID", nullptr);
    server.enqueue(ScriptedResponse::with_body(200, R"({"injection":"\nnote one\n","other":1})"));
    EXPECT_EQ(recall_tool(root.path(), args(R"({"query":" how to fix ","k":50})")),
              vantorel_core::ToolOutput::success("\nnote one\n"));
    auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/base/recall");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"query":"how to fix","repo_id":")" + root.path().filename().string() + R"(","k":20})");

    const std::pair<ScriptedResponse, std::string> answers[] = {
        {ScriptedResponse::with_body(200, R"({"injection":"  "})"), "(회상된 관련 메모리 없음)"},
        {ScriptedResponse::with_body(200, R"({"x":1})"), "(회상된 관련 메모리 없음)"},
        {ScriptedResponse::with_body(500, "down"), "ORVEX 회상 실패: "},
        {ScriptedResponse::with_body(200, "<html>", "text/html"), "ORVEX 응답 파싱 실패: "},
    };
    for (const auto& [response, expected] : answers) {
        server.enqueue(response);
        auto out = recall_tool(root.path(), args(R"({"query":"q","k":0})"));
        EXPECT_EQ(out.text.substr(0, expected.size()), expected);
    }
    EXPECT_NE(server.requests().back().body.find(R"("k":1)"), std::string::npos);
}

}  // namespace
}  // namespace agent
