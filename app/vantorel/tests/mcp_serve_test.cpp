// The real program in its MCP server mode, driven over its standard streams.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "testing/child.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace {

using testing_support::read_file;
using testing_support::run_child;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

class McpServeTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    std::filesystem::path workspace = dir / "data/workspace.json";

    testing_support::ChildResult serve(const std::string& input) {
        return run_child({VANTOREL_EXECUTABLE, "--mcp-serve"}, input);
    }
};

TEST_F(McpServeTest, RepliesByteForByte) {
    const std::string input =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\"}}\n"
        "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
        "\n   \n"
        "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_list\"}}\r\n"
        "{\"id\":1}{\"id\":2}\n"
        "{\"id\":1,\"method\":\"cut\n"
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\"}\n"
        "{\"id\":\"k\",\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\",\"arguments\":{\"column\":0,\"title\":\"보고서\"}}}\n"
        "{\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\",\"arguments\":{\"title\":\"no id\"}}}\n"
        "{\"id\":4.5,\"method\":\"tools/call\",\"params\":{\"name\":\"calendar_add\",\"arguments\":{\"date\":\"2025-03-02\",\"title\":\"제출\"}}}\n"
        "{\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"zzz_add\"}}\n"
        // Numeric ids come back as they were written, whatever a double makes of them.
        "{\"jsonrpc\":\"2.0\",\"id\":12345678901234567890123,\"method\":\"ping\"}\n"
        "{\"method\":\"ping\", \"params\":{\"id\":7}, \"id\" : 1.50E+1}\n"
        "{\"id\":-0,\"method\":\"ping\"}\n"
        "{\"id\":6,\"method\":\"initialize\"}";  // a last line without a terminator
    auto run = serve(input);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    const std::string initialize =
        "{\"jsonrpc\":\"2.0\",\"id\":{},\"result\":{\"protocolVersion\":\"2024-11-05\",\"capabilities\":{\"tools\":{}},"
        "\"serverInfo\":{\"name\":\"vantorel\",\"version\":\"0.2.85\"}}}\n";
    auto with_id = [&](const std::string& id) {
        std::string line = initialize;
        line.replace(line.find("{}"), 2, id);
        return line;
    };
    EXPECT_EQ(run.out,
              with_id("1") +
                  "{\"jsonrpc\":\"2.0\",\"id\":null,\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"[할 일]\\n  (없음)\\n[진행 중]\\n  (없음)\\n[완료]\\n  (없음)\"}],\"isError\":false}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32601,\"message\":\"method not found: ping\"}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":2,\"error\":{\"code\":-32602,\"message\":\"tools/call: missing 'name'\"}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":\"k\",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"카드 추가: 보고서\"}],\"isError\":false}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":4.5,\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"이벤트 #0 추가: 2025-03-02 제출\"}],\"isError\":false}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":5,\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"알 수 없는 워크스페이스 툴: zzz_add\"}],\"isError\":true}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":12345678901234567890123,\"error\":{\"code\":-32601,\"message\":\"method not found: ping\"}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":1.50E+1,\"error\":{\"code\":-32601,\"message\":\"method not found: ping\"}}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":-0,\"error\":{\"code\":-32601,\"message\":\"method not found: ping\"}}\n" +
                  with_id("6"));
    auto store = vantorel_core::load_workspace_store(workspace);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->kanban.columns[0].cards.size(), 1u);  // the call without an id was not carried out
    EXPECT_EQ(store->kanban.columns[0].cards[0].title, "보고서");
    EXPECT_EQ(store->events.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "data/workspace.lock"));
}

TEST_F(McpServeTest, WritingCallsPickUpTheFileAndWriteItBack) {
    vantorel_core::WorkspaceStore window;
    window.kanban_add(1, "from a window");
    window.calendar_add("2025-01-01", std::nullopt, "first");
    window.calendar_add("2025-01-02", std::nullopt, "second");
    ASSERT_TRUE(vantorel_core::save_workspace_store(workspace, window).ok());
    auto run = serve(
        "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"calendar_remove\",\"arguments\":{\"index\":0}}}\n"
        "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_move\",\"arguments\":{\"column\":1,\"index\":0,\"delta\":1}}}\n");
    EXPECT_EQ(run.exit_status, 0);
    auto store = vantorel_core::load_workspace_store(workspace);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->events.size(), 1u);
    EXPECT_EQ(store->events[0].title, "second");
    EXPECT_TRUE(store->kanban.columns[1].cards.empty());
    EXPECT_EQ(store->kanban.columns[2].cards[0].title, "from a window");
}

// A client that stopped reading: every reply fails, yet the calls after the first are still carried out
// and saved, and the server ends normally.
TEST_F(McpServeTest, ClosedOutputNeitherKillsTheServerNorLosesACall) {
    auto run = run_child({VANTOREL_EXECUTABLE, "--mcp-serve"},
                         "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\n"
                         "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\","
                         "\"arguments\":{\"column\":0,\"title\":\"after the reader left\"}}}\n",
                         testing_support::ChildOutput::ClosedByReader);
    EXPECT_EQ(run.exit_status, 0);
    auto store = vantorel_core::load_workspace_store(workspace);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->kanban.columns[0].cards.size(), 1u);
    EXPECT_EQ(store->kanban.columns[0].cards[0].title, "after the reader left");
}

// A line the server cannot take is answered when it names a request (an id that is no string, number or
// null gets JSON-RPC's invalid-request error) or passed over without an answer (bytes that are not UTF-8,
// text that is not one JSON value however deep, a batch), and every line after it is served.
TEST_F(McpServeTest, ABadLineNeverLosesTheLinesAfterIt) {
    const std::string bad_id =
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: the id must be a string, a number or null"}})"
        "\n";
    struct Case {
        const char* name;
        std::string line;
        std::string answer;  // empty: none
    } cases[] = {
        {"bytes that are not UTF-8", "\xFF\xFE", ""},
        {"a cut character inside a request", "{\"id\":1,\"method\":\"initialize\",\"p\":\"\xE2\x82\"}", ""},
        {"a batch", R"([{"id":1,"method":"initialize"}])", ""},
        {"an object id", R"({"id":{"a":1},"method":"initialize"})", bad_id},
        {"an array id", R"({"id":[1],"method":"tools/list"})", bad_id},
        {"a boolean id", R"({"id":false,"method":"initialize"})", bad_id},
        {"an object id on a writing call",
         R"({"id":{},"method":"tools/call","params":{"name":"kanban_add","arguments":{"column":0,"title":"x"}}})", bad_id},
        {"text that is not JSON", "{\"id\":1,\"method\":", ""},
        {"a request 10000 levels deep", "{\"id\":1,\"method\":\"initialize\",\"p\":" + std::string(10000, '[') +
                                            std::string(10000, ']') + "}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = serve("{\"id\":1,\"method\":\"tools/list\"}\n" + c.line +
                         "\n{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\","
                         "\"arguments\":{\"column\":0,\"title\":\"after\"}}}\n");
        EXPECT_EQ(run.exit_status, 0);
        ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.answer.empty() ? 2 : 3) << run.out;
        EXPECT_EQ(run.out.find("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"tools\":"), 0u) << run.out;
        const std::size_t second = run.out.find('\n') + 1;
        if (!c.answer.empty()) {
            EXPECT_EQ(run.out.substr(second, c.answer.size()), c.answer);
        }
        EXPECT_NE(run.out.find(R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"카드 추가: after"}])"),
                  std::string::npos)
            << run.out;
        auto store = vantorel_core::load_workspace_store(workspace);
        ASSERT_TRUE(store.has_value());
        ASSERT_EQ(store->kanban.columns[0].cards.size(), 1u) << "only the call after the bad line was carried out";
        std::filesystem::remove(workspace);
    }
}

// A line longer than the server's bound, here 200 MiB without a line feed until its end, is skipped to its
// line feed and answered with the parse error; the server's memory stays near the bound and the lines before
// and after it are served. The input comes from a sparse file, so the test holds none of it.
TEST_F(McpServeTest, AnEndlessLineIsSkippedInBoundedMemory) {
    const std::filesystem::path input = dir / "input";
    {
        std::ofstream file(input, std::ios::binary);
        file << "{\"id\":1,\"method\":\"initialize\"}\n";
    }
    const std::uintmax_t start = std::filesystem::file_size(input);
    std::filesystem::resize_file(input, start + (std::uintmax_t{200} << 20));
    {
        std::ofstream file(input, std::ios::binary | std::ios::app);
        file << "\n{\"id\":2,\"method\":\"initialize\"}\n";
    }
    auto run = run_child({"/bin/sh", "-c", "exec \"$0\" --mcp-serve <\"$1\"", VANTOREL_EXECUTABLE, input.string()});
    EXPECT_EQ(run.exit_status, 0);
    const std::string initialize =
        "{\"protocolVersion\":\"2024-11-05\",\"capabilities\":{\"tools\":{}},\"serverInfo\":{\"name\":\"vantorel\",\"version\":"
        "\"0.2.85\"}}}\n";
    EXPECT_EQ(run.out, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":" + initialize +
                           R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error: the line is longer than 16777216 bytes"}})"
                           "\n{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":" + initialize);
    std::printf("[ peak ] --mcp-serve with a 200 MiB line: %ld KiB\n", run.peak_kib);
    // The skipped line's chunks pass through the sanitizer's quarantine with their guard bytes and shadow.
    if (testing_support::peak_memory_is_the_codes) {
        EXPECT_LT(run.peak_kib, 96 * 1024);
    }
}

TEST_F(McpServeTest, FailedSaveIsReportedAndUndone) {
    // "workspace.json" is a folder that cannot be moved aside (its ".bad" name is taken by another folder),
    // so the file can be neither read nor replaced.
    write_file(workspace / "inside", "x");
    write_file(dir / "data/workspace.json.bad/inside", "x");
    auto run = serve(
        "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\",\"arguments\":{\"column\":0,\"title\":\"lost\"}}}\n"
        "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_list\"}}\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.out.find("\"id\":1,\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"워크스페이스 저장 실패: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"isError\":true}}\n{\"jsonrpc\""), std::string::npos);
    EXPECT_EQ(run.out.find("lost\\n"), std::string::npos);  // the board does not show the unsaved card
}

TEST_F(McpServeTest, OfficialSdkClientCompletesEveryCall) {
    // The script imports the SDK by package name: beside it, a node_modules link to the project's npm packages.
    std::filesystem::create_directory_symlink(std::string(VANTOREL_SOURCE_DIR) + "/third_party/npm/node_modules",
                                              dir / "node_modules");
    std::filesystem::copy_file(std::string(VANTOREL_TEST_FIXTURES) + "/mcp_sdk_client.mjs", dir / "client.mjs");
    auto run = run_child({"/usr/bin/env", "node", (dir / "client.mjs").string(), VANTOREL_EXECUTABLE});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("\"server\":{\"name\":\"vantorel\",\"version\":\"0.2.85\"}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"tools\":[\"kanban_add\",\"kanban_move\",\"kanban_list\",\"calendar_add\","
                           "\"calendar_remove\",\"calendar_list\"]"),
              std::string::npos);
    for (const char* text : {"카드 추가: from sdk", "이동 완료", "[진행 중]\\n  0: from sdk", "이벤트 #0 추가: 2025-03-01 sdk event",
                             "0: 2025-03-01 09:05 sdk event", "이벤트 #0 삭제"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    EXPECT_EQ(run.out.find("\"isError\":true"), std::string::npos);
}

std::string call_line(int id, const std::string& name, const std::string& arguments) {
    return "{\"id\":" + std::to_string(id) + ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + name +
           "\",\"arguments\":" + arguments + "}}";
}

// Listings show the file as another writer left it after the server started, and a move acts on the file
// as it is: a card that is no longer where the caller saw it is an error, not "done". A shell script talks
// to the server through two FIFOs, one request and one reply at a time, and puts the prepared files in place
// between two requests.
TEST_F(McpServeTest, ListingsAndMovesSeeTheFileAsItIsNow) {
    vantorel_core::WorkspaceStore first;
    first.kanban_add(0, "outside");
    first.calendar_add("2026-01-02", std::nullopt, "outside event");
    vantorel_core::WorkspaceStore moved = first;
    moved.kanban.shift_card(0, 0, 1);
    std::filesystem::create_directories(dir / "data");
    ASSERT_TRUE(vantorel_core::save_workspace_store(dir / "first.json", first).ok());
    ASSERT_TRUE(vantorel_core::save_workspace_store(dir / "moved.json", moved).ok());
    write_file(dir / "requests/1", call_line(1, "kanban_list", "{}"));
    write_file(dir / "requests/2", call_line(2, "kanban_list", "{}"));
    write_file(dir / "requests/3", call_line(3, "calendar_list", "{}"));
    write_file(dir / "requests/4", call_line(4, "kanban_move", R"({"column":0,"index":0,"delta":1})"));
    const std::string script =
        "set -e; cd \"$1\"; mkfifo to_server from_server\n"
        "\"$2\" --mcp-serve <to_server >from_server & exec 3>to_server 4<from_server\n"
        "ask() { cat requests/$1 >&3; echo >&3; read -r reply <&4; printf '%s\\n' \"$reply\"; }\n"
        "ask 1; mv first.json data/workspace.json; ask 2; ask 3; mv moved.json data/workspace.json; ask 4\n"
        "exec 3>&-; wait\n";
    auto run = run_child({"/bin/sh", "-c", script, "sh", dir.path().string(), VANTOREL_EXECUTABLE});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string& replies = run.out;
    EXPECT_NE(replies.find(R"("id":1,"result":{"content":[{"type":"text","text":"[할 일]\n  (없음)\n)"), std::string::npos)
        << replies;
    EXPECT_NE(replies.find(R"("id":2,"result":{"content":[{"type":"text","text":"[할 일]\n  0: outside\n)"), std::string::npos)
        << replies;
    EXPECT_NE(replies.find(R"("id":3,"result":{"content":[{"type":"text","text":"0: 2026-01-02 outside event"}])"),
              std::string::npos)
        << replies;
    EXPECT_NE(replies.find(R"("id":4,"result":{"content":[{"type":"text","text":"잘못된 index: 칼럼 0에 카드 없음"}],"isError":true})"),
              std::string::npos)
        << replies;
    auto store = vantorel_core::load_workspace_store(workspace);
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(*store, moved) << "the failed move changed nothing";
}

// A writer killed in the middle of a write leaves its lock and its temporary file: the next writer takes
// the lock at once, since its owner no longer runs, and clears the temporary file away.
TEST_F(McpServeTest, AKilledWritersLockAndTemporaryFileAreCleared) {
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    const std::string pid = std::to_string(killed);
    write_file(dir / "data/workspace.lock", pid + "\n");
    write_file(dir / ("data/workspace." + pid + ".ws.tmp"), "{\"todos\":");
    const auto running = dir / ("data/workspace." + std::to_string(::getpid()) + ".ws.tmp");
    write_file(running, "a running writer's");
    auto run = serve(call_line(1, "kanban_add", R"({"column":0,"title":"after the kill"})") + "\n");
    EXPECT_NE(run.out.find("카드 추가: after the kill"), std::string::npos) << run.out;
    auto store = vantorel_core::load_workspace_store(workspace);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->kanban.columns[0].cards.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / ("data/workspace." + pid + ".ws.tmp")));
    EXPECT_TRUE(std::filesystem::exists(running)) << "a running writer's temporary file stays";
    EXPECT_FALSE(std::filesystem::exists(dir / "data/workspace.lock"));
}

}  // namespace
