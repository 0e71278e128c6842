/*
 * Exercises the MCP client from parsing its config up to calling tools on live child processes.
 * The config and result tests work on literal JSON or planted files; the server tests mostly run a
 * Python fixture whose mode argument picks how it behaves or misbehaves. mcp_start_servers does
 * the handshake and returns a set, whose list_tools and call_tool use names of the form
 * server__tool; dropping the set ends its processes. Two timeout tests go one level lower, with
 * mcp_spawn_server, and send "initialize" themselves. Environment variables meant for a fixture
 * must be set before it starts, since it inherits them.
 */
#include "agent/mcp/mcp_client.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "testing/child.hpp"
#include "testing/temp_dir.hpp"

namespace agent {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

const std::string fake_server = std::string(VANTOREL_TEST_FIXTURES) + "/mcp/fake_server.py";

// The mode is the script's only argument. The env map stays empty, so variables such as
// FAKE_MCP_LOG reach the server by inheritance from the test process.
McpServerConfig fake(const std::string& name, const std::string& mode) {
    return {name, VANTOREL_PYTHON3, {fake_server, mode}, {}, {}};
}

// Limits that no test checks are generous: a loaded machine may take seconds to start a fixture server.
McpLimits short_limits() {
    McpLimits limits;
    limits.request_timeout = 30s;
    limits.initialize_timeout = 30s;
    // Small enough for one long reply line to overrun, and quoted in the error text the huge_line
    // case expects. Tests with longer messages must raise it.
    limits.max_line_bytes = 1024;
    return limits;
}

// For servers that never give the answer waited for: the outcome is the same however fast they start.
McpLimits impatient_limits() {
    McpLimits limits = short_limits();
    limits.request_timeout = 500ms;
    limits.initialize_timeout = 500ms;
    return limits;
}

// Keeps the order of the list, so comparing its result also checks the order in which tools are
// reported.
std::vector<std::string> names(const std::vector<vantorel_core::ToolSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& s : specs) out.push_back(s.name);
    return out;
}

// Servers come out sorted by name in byte order, so "B" precedes "a" and "b" whatever the order in
// the file. Args and env values that are not strings are dropped (2 and N:5 here), args that are
// not a list count as none, and unknown keys are ignored.
TEST(McpConfig, ParseRules) {
    auto parsed = mcp_parse_config(R"({"mcpServers":{
        "b":{"command":"x","args":["1",2,"3"],"env":{"Z":"z","N":5,"A":"a"},"type":"stdio"},
        "a":{"command":"y"},
        "B":{"command":"z","args":"not a list"}},"other":1})");
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ((*parsed)[0], (McpServerConfig{"B", "z", {}, {}, {}}));
    EXPECT_EQ((*parsed)[1].name, "a");
    EXPECT_EQ((*parsed)[2], (McpServerConfig{"b", "x", {"1", "3"}, {{"A", "a"}, {"Z", "z"}}, {}}));

    // A file without a usable mcpServers object means no servers; it is not an error.
    EXPECT_TRUE(mcp_parse_config(R"({"mcpServers":[1]})")->empty());
    EXPECT_TRUE(mcp_parse_config(R"({"servers":{}})")->empty());
    EXPECT_TRUE(mcp_parse_config(R"([])")->empty());
    // One entry without a command fails the whole parse, even beside a valid one, and the message
    // names the broken entry.
    auto bad = mcp_parse_config(R"({"mcpServers":{"ok":{"command":"x"},"broken":"text"}})");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "MCP 서버 'broken': command 필수");
    EXPECT_EQ(mcp_parse_config(R"({"mcpServers":{"n":{"args":[]}}})").error().message, "MCP 서버 'n': command 필수");
    EXPECT_EQ(mcp_parse_config("{nope").error().message, "mcp.json 파싱 실패");
}

TEST(McpConfig, LoadRules) {
    // Holds a valid config, so the link case below can fail only because the link leaves the
    // project, not because of what it points to.
    TempDir elsewhere;
    write_file(elsewhere / "mcp.json", R"({"mcpServers":{"s":{"command":"c"}}})");
    {
        // A project without the file yields an empty list, not an error.
        TempDir dir;
        EXPECT_TRUE(mcp_load_config(dir.path())->empty());
    }
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        const char* error;  // empty: one server
    };
    // The oversized file is one byte past the limit: 1,048,577 spaces against 1,048,576. The FIFO
    // has no writer, so a plain blocking open for reading would hang instead of giving the
    // expected error.
    const Case cases[] = {
        {"folder", [](const auto& path) { std::filesystem::create_directories(path); }, "Is a directory (os error 21)"},
        {"not UTF-8", [](const auto& path) { write_file(path, "{\"mcpServers\":{\"\xFF\":1}}"); },
         "stream did not contain valid UTF-8"},
        {"file", [](const auto& path) { write_file(path, R"({"mcpServers":{"s":{"command":"c"}}})"); }, ""},
        {"link out of the project",
         [&](const auto& path) { std::filesystem::create_symlink(elsewhere / "mcp.json", path); },
         "mcp.json 읽기 실패: path leads outside the project"},
        {"fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "mcp.json 읽기 실패: Not a regular file"},
        {"past the bound", [](const auto& path) { write_file(path, std::string(kMcpConfigLimit + 1, ' ')); },
         "mcp.json 읽기 실패: file larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The parent folder must exist first, because neither mkfifo nor create_symlink makes it.
        std::filesystem::create_directories(dir / ".vantorel");
        c.plant(dir / ".vantorel/mcp.json");
        auto loaded = mcp_load_config(dir.path());
        if (*c.error == '\0') {
            ASSERT_TRUE(loaded.ok()) << c.name;
            EXPECT_EQ(loaded->size(), 1u) << c.name;
        } else {
            ASSERT_FALSE(loaded.ok()) << c.name;
            EXPECT_EQ(loaded.error().message, c.error) << c.name;
        }
    }
}

TEST(McpResults, TextAndSpecs) {
    // Text items are joined by a newline and the image is skipped. The string "true" is not the
    // boolean true, so the result still counts as a success.
    auto out = mcp_result_text(Json::parse(R"({"content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}],"isError":"true"})"));
    EXPECT_EQ(out, vantorel_core::ToolOutput::success("a\nb"));
    EXPECT_EQ(mcp_result_text(Json::parse(R"({"isError":true})")), vantorel_core::ToolOutput::failure(""));
    EXPECT_EQ(mcp_result_text(Json("x")), vantorel_core::ToolOutput::success(""));
    // The entry without a name is dropped. A missing inputSchema becomes {"type":"object"}, while
    // an explicit null is kept as null; a description that is not a string becomes empty.
    auto specs = mcp_tools_from_list(Json::parse(R"({"tools":[{"name":"a"},{"description":"x"},{"name":"b","inputSchema":null,"description":5}]})"));
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].parameters, Json::parse(R"({"type":"object"})"));
    EXPECT_TRUE(specs[1].parameters.is_null());
    EXPECT_EQ(specs[1].description, "");
    // Compares the dumped text, so the order of the keys is part of the check.
    EXPECT_EQ(mcp_request_json(3, "tools/call", Json::object()).dump(),
              R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{}})");
}

TEST(McpServers, HandshakeIdsAndCalls) {
    TempDir dir;
    // Set before the start, because the server gets its environment when it is spawned.
    ScopedEnv log("FAKE_MCP_LOG", (dir / "received.jsonl").c_str());
    auto set = mcp_start_servers({fake("fake", "banner")}, short_limits()).servers;
    ASSERT_EQ(set->size(), 1u);
    EXPECT_EQ(names(set->list_tools()), (std::vector<std::string>{"fake__echo", "fake__a__b", "fake__nullschema"}));
    // The name is split at the first "__" only: "fake__a__b" goes to server "fake" as tool "a__b",
    // which the echoed reply confirms.
    auto out = set->call_tool("fake__a__b", Json::parse(R"({"k":"한"})"));
    EXPECT_EQ(out, vantorel_core::ToolOutput::success(R"({"name":"a__b","arguments":{"k":"한"}})" "\nsecond"));
    EXPECT_EQ(set->call_tool("nosplit", Json::object()).text, "MCP 툴 이름 형식 오류(서버 prefix 없음): nosplit");
    // A leading "__" does split, into an empty server name, so this is an unknown server rather
    // than a malformed name.
    EXPECT_EQ(set->call_tool("__x", Json::object()).text, "MCP 서버 없음: ");
    EXPECT_EQ(set->call_tool("other__echo", Json::object()).text, "MCP 서버 없음: other");
    const std::string received = read_file(dir / "received.jsonl");
    EXPECT_NE(received.find(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"vantorel","version":"0.1.0"}}})" "\n"),
              std::string::npos)
        << received;
    // A notification carries no id and uses up no number: initialize is 1, tools/list is 2 and the
    // first tool call is 3. The calls refused above for their names took no id either.
    EXPECT_NE(received.find(R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})" "\n"), std::string::npos);
    EXPECT_NE(received.find(R"("id":2,"method":"tools/list")"), std::string::npos);
    EXPECT_NE(received.find(R"("id":3,"method":"tools/call")"), std::string::npos);
}

// In these modes the server starts normally and only the call goes wrong, so a set of size one is
// required before the error text is compared. An error member that is null still makes the reply
// an error, and output that is not UTF-8 is reported like a closed stdout.
TEST(McpServers, FailurePathsGiveTheirTexts) {
    struct Case {
        std::string mode;
        std::string expected;
    };
    const Case cases[] = {
        {"error_reply", R"(MCP 호출 실패: MCP 오류 (method=tools/call): {"code":-1,"message":"boom"})"},
        {"error_null", "MCP 호출 실패: MCP 오류 (method=tools/call): null"},
        {"invalid_utf8", "MCP 호출 실패: MCP stdout 종료 (method=tools/call)"},
        {"exit_during_call", "MCP 호출 실패: MCP stdout 종료 (method=tools/call)"},
        {"huge_line", "MCP 호출 실패: MCP 응답 줄이 너무 김 (1024 바이트 초과)"},
    };
    for (const Case& c : cases) {
        auto set = mcp_start_servers({fake("s", c.mode)}, short_limits()).servers;
        ASSERT_EQ(set->size(), 1u) << c.mode;
        auto out = set->call_tool("s__echo", Json::object());
        EXPECT_TRUE(out.is_error) << c.mode;
        EXPECT_EQ(out.text, c.expected) << c.mode;
    }
}

TEST(McpServers, ACallPastItsLimitTimesOut) {
    // The server is up once it answered "initialize"; it then stays silent on purpose.
    McpLimits limits = short_limits();
    // Shortens only the limit for ordinary requests; "initialize" keeps its 30 seconds, so a slow
    // start cannot be mistaken for the timeout under test.
    limits.request_timeout = 1s;
    auto client = mcp_spawn_server(fake("s", "slow_call"), limits);
    ASSERT_TRUE(client.ok()) << client.error().message;
    // mcp_spawn_server leaves the handshake to the caller, so this answer is what proves the
    // server is running before the silent call is timed.
    ASSERT_TRUE((*client)->request("initialize", Json::object()).ok());
    auto out = (*client)->request("tools/call", mcp_call_params("echo", Json::object()));
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message, "MCP 응답 타임아웃 (method=tools/call, 1s)");
}

TEST(McpServers, StartUpIsWaitedForByTheInitializeLimit) {
    // The fixture takes a second before it answers "initialize".
    McpLimits limits = short_limits();
    // Half the time the fixture needs, so the first request can succeed only if the initialize
    // limit is the one applied.
    limits.request_timeout = 500ms;
    auto patient = mcp_spawn_server(fake("slow", "slow_start"), limits);
    ASSERT_TRUE(patient.ok());
    EXPECT_TRUE((*patient)->request("initialize", Json::object()).ok());
    limits.initialize_timeout.reset();  // without it, "initialize" gets the short request limit
    auto impatient = mcp_spawn_server(fake("slow", "slow_start"), limits);
    ASSERT_TRUE(impatient.ok());
    // The message gives whole seconds, rounded down, so 500 ms appears as 0s.
    EXPECT_EQ((*impatient)->request("initialize", Json::object()).error().message,
              "MCP 응답 타임아웃 (method=initialize, 0s)");
}

// A reply nested 100,000 levels deep (the initialize result, a tool's inputSchema, a call's result) is
// passed over like a line that is not JSON; the server's next, ordinary reply is the one taken. An error
// reply that deep fails its request at once, as any error reply does, instead of leaving it to time out.
TEST(McpServers, DeeplyNestedRepliesArePassedOverLikeInvalidJson) {
    McpLimits limits;
    limits.request_timeout = 20000ms;  // never reached: the ordinary reply, or the error, comes at once
    // 100,000 levels take at least 200,000 bytes for their opening and closing brackets. With the
    // 1024 bytes of short_limits the line would fail for its length before its depth mattered.
    limits.max_line_bytes = 1 << 20;
    struct Case {
        const char* mode;
        // What the echo call must return. In deep_error the text in parentheses stands in for the
        // error value that was too deep to keep, and it appears in quotes because it is printed as
        // a JSON string.
        vantorel_core::ToolOutput call;
    } cases[] = {
        {"deep_first", vantorel_core::ToolOutput::success(R"({"name":"echo","arguments":{}})" "\nsecond")},
        {"deep_error", vantorel_core::ToolOutput::failure(
                           R"x(MCP 호출 실패: MCP 오류 (method=tools/call): "(nested more than 127 levels deep)")x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto set = mcp_start_servers({fake("s", c.mode)}, limits).servers;
        ASSERT_EQ(set->size(), 1u);
        EXPECT_EQ(names(set->list_tools()), (std::vector<std::string>{"s__echo", "s__a__b", "s__nullschema"}));
        EXPECT_EQ(set->call_tool("s__echo", Json::object()), c.call);
    }
}

TEST(McpServers, FailingServersAreSkipped) {
    // Each server fails in its own way, the last because its program does not exist. None of them
    // stops the others from being tried, and the failed names come back in the order of the
    // configs.
    McpStartup failing = mcp_start_servers({fake("a_silent", "silent"), fake("b_ids", "string_ids"),
                                            fake("c_list", "no_tools_list"),
                                            McpServerConfig{"d_missing", "/no/such/program", {}, {}, {}}},
                                           impatient_limits());
    EXPECT_TRUE(failing.servers->empty());
    EXPECT_EQ(failing.failed, (std::vector<std::string>{"a_silent", "b_ids", "c_list", "d_missing"}));
    EXPECT_FALSE(failing.stopped);
    // A failed entry ahead of a working one does not keep the latter out. The generous limits are
    // needed here because e_ok really has to start in time.
    auto set = mcp_start_servers({McpServerConfig{"d_missing", "/no/such/program", {}, {}, {}}, fake("e_ok", "plain")},
                                 short_limits()).servers;
    ASSERT_EQ(set->size(), 1u);
    EXPECT_EQ(names(set->list_tools()).front(), "e_ok__echo");
}

TEST(McpServers, OwnMcpServeModeAsServer) {
    TempDir dir;
    // Points the server's data at the temporary folder, so the board starts empty and
    // workspace.json can be read back below.
    McpServerConfig ws{"ws", VANTOREL_EXECUTABLE, {"--mcp-serve"}, {{"VANTOREL_DATA_DIR", (dir / "data").string()}}, {}};
    auto set = mcp_start_servers({ws}).servers;
    ASSERT_EQ(set->size(), 1u);
    EXPECT_EQ(names(set->list_tools()), (std::vector<std::string>{"ws__kanban_add", "ws__kanban_move", "ws__kanban_list",
                                                                  "ws__calendar_add", "ws__calendar_remove",
                                                                  "ws__calendar_list"}));
    // Columns count from zero, so 1 is the middle one; the listing below shows the card there with
    // index 0.
    EXPECT_EQ(set->call_tool("ws__kanban_add", Json::parse(R"({"column":1,"title":"via mcp"})")).text,
              "카드 추가: via mcp");
    EXPECT_EQ(set->call_tool("ws__kanban_list", Json::object()).text,
              "[할 일]\n  (없음)\n[진행 중]\n  0: via mcp\n[완료]\n  (없음)");
    // Nothing was added to the calendar, so even index 0 is out of range and must give an error.
    EXPECT_TRUE(set->call_tool("ws__calendar_remove", Json::parse(R"({"index":0})")).is_error);
    EXPECT_NE(read_file(dir / "data/workspace.json").find("via mcp"), std::string::npos);
}

// Needs node on the PATH and the package installed under third_party/npm. Only the presence of
// echo is checked, so other tools in the package's list do not matter.
TEST(McpServers, ReferenceServerFromNpm) {
    const std::string server =
        std::string(VANTOREL_SOURCE_DIR) + "/third_party/npm/node_modules/@modelcontextprotocol/server-everything/dist/index.js";
    auto set = mcp_start_servers({McpServerConfig{"every", "node", {server, "stdio"}, {}, {}}}).servers;
    ASSERT_EQ(set->size(), 1u);
    auto tools = names(set->list_tools());
    EXPECT_NE(std::find(tools.begin(), tools.end(), "every__echo"), tools.end());
    EXPECT_EQ(set->call_tool("every__echo", Json::parse(R"({"message":"hi"})")), vantorel_core::ToolOutput::success("Echo: hi"));
}

// Polls every 10 ms and asks once more after the deadline, so a condition that came true during
// the last sleep still counts. The predicate may run many times and must tolerate that.
template <class Predicate>
bool eventually(Predicate predicate, std::chrono::seconds limit = 60s) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
        if (predicate()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return predicate();
}

// A server that answers and then writes log notifications without end, with no request waiting: none of
// them is kept, the server is stopped once it plainly floods, and the next turn is told so once.
TEST(McpServers, AServerThatFloodsIsStoppedHavingCostNoMemory) {
    // The peak is reset before the baseline is read, so the growth computed below covers only what
    // happens from here on.
    testing_support::reset_peak_kib();
    const long before = testing_support::status_kib("VmRSS:");
    auto set = mcp_start_servers({fake("f", "flood")}, short_limits()).servers;
    ASSERT_EQ(set->size(), 1u);
    std::vector<std::string> stopped;
    EXPECT_TRUE(eventually([&] {
        // Taking the stops also clears them, so the result is stored outside the lambda; asking
        // again after the wait would find nothing, as the check below confirms.
        stopped = set->take_flood_stops();
        return !stopped.empty();
    }));
    EXPECT_EQ(stopped, std::vector<std::string>{"f"});
    EXPECT_TRUE(set->take_flood_stops().empty());
    const long peak_growth = testing_support::status_kib("VmHWM:") - before;
    std::printf("flooding server: peak growth %ld KiB\n", peak_growth);
    // Unbounded, the flood held hundreds of megabytes within seconds.
    if (testing_support::peak_memory_is_the_codes) {
        EXPECT_LT(peak_growth, 64 * 1024);
    }
    // The stopped server keeps its entry, so a call is still routed to it and fails with the
    // reason for the stop, not as an unknown server.
    EXPECT_EQ(set->call_tool("f__echo", Json::object()),
              vantorel_core::ToolOutput::failure("MCP 호출 실패: MCP 서버가 메시지를 쏟아내 중지함 (초당 10000개 초과)"));
}

// Chatter below the flood rate while no request waits is dropped as it comes: 16,000 notifications of
// 4 KB (64 MB) leave the memory as it was, and the server still answers the next call.
TEST(McpServers, NotificationsNoRequestWaitsForAreNotKept) {
    TempDir dir;
    ScopedEnv done("FAKE_MCP_DONE", (dir / "done").c_str());
    McpLimits limits = short_limits();
    // The notifications are about 4 KB each and would overrun the 1024 bytes of short_limits.
    limits.max_line_bytes = 64 * 1024;
    testing_support::reset_peak_kib();
    const long before = testing_support::status_kib("VmRSS:");
    auto set = mcp_start_servers({fake("c", "idle_chatter")}, limits).servers;
    ASSERT_EQ(set->size(), 1u);
    // A pipe holds only a small part of 64 MB, so the server can finish writing only if the client
    // keeps reading while no request waits. Calling after that point means all the chatter counts
    // in the peak.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir / "done"); }, 120s));
    const auto out = set->call_tool("c__echo", Json::object());
    const long peak_growth = testing_support::status_kib("VmHWM:") - before;
    std::printf("chatty server: peak growth %ld KiB\n", peak_growth);
    if (testing_support::peak_memory_is_the_codes) {
        // The bound is 32 MiB, about half of what was sent, so keeping the notifications would
        // exceed it.
        EXPECT_LT(peak_growth, 32 * 1024);
    }
    EXPECT_FALSE(out.is_error) << out.text;
    EXPECT_TRUE(set->take_flood_stops().empty());
}

// Dropping the set ends every server with what it started (its process group), also a server that no longer
// reads its input.
TEST(McpServers, NoServerProcessOutlivesTheSet) {
    for (const char* mode : {"plain", "stops_reading"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        // The shell records its own pid, starts a helper and records that pid too, then execs
        // Python, which keeps the shell's pid. A set of size one means Python has answered, so
        // both files are written by then.
        write_file(dir / "pid.sh",
                   "#!/bin/sh\necho $$ > \"$1\"\nsleep 600 &\necho $! > \"$1.helper\"\nexec python3 \"$2\" \"$3\"\n");
        std::filesystem::permissions(dir / "pid.sh", std::filesystem::perms::owner_all);
        {
            // The set lives only in this inner block; its end is what must stop both processes.
            auto set = mcp_start_servers({McpServerConfig{"p", (dir / "pid.sh").string(),
                                                          {(dir / "pid").string(), fake_server, mode}, {}, {}}},
                                         short_limits())
                           .servers;
            ASSERT_EQ(set->size(), 1u);
        }
        for (const std::string name : {"pid", "pid.helper"}) {
            const int pid = std::stoi(read_file(dir / name));
            bool gone = false;
            for (int i = 0; i < 1000 && !gone; ++i) {
                // Signal 0 only asks whether the pid exists, and a zombie still does, so the
                // process must be collected as well as killed. The wait lasts about 10 seconds,
                // far less than the helper's sleep of 600, so the helper cannot pass by ending on
                // its own.
                gone = ::kill(pid, 0) != 0;
                if (!gone) std::this_thread::sleep_for(10ms);
            }
            EXPECT_TRUE(gone) << name;
        }
    }
}

// A server that ends while its set is kept is collected at once, so it stays no zombie of the program;
// its entry stays in the set, and its calls fail.
TEST(McpServers, AServerThatEndsIsCollectedAndKeepsItsEntry) {
    TempDir dir;
    write_file(dir / "pid.sh", "#!/bin/sh\necho $$ > \"$1\"\nexec python3 \"$2\" \"$3\"\n");
    std::filesystem::permissions(dir / "pid.sh", std::filesystem::perms::owner_all);
    // The server completes the handshake and exits on the first tool call, so it ends while the
    // set is still held.
    auto set = mcp_start_servers({McpServerConfig{"p", (dir / "pid.sh").string(),
                                                  {(dir / "pid").string(), fake_server, "exit_during_call"}, {}, {}}},
                                 short_limits())
                   .servers;
    ASSERT_EQ(set->size(), 1u);
    EXPECT_TRUE(set->call_tool("p__echo", Json::object()).is_error);
    // The entry in /proc remains while a process is a zombie, so its disappearance shows that the
    // parent has waited for it. Converting to a number and back drops the newline the script
    // wrote.
    const std::string process = "/proc/" + std::to_string(std::stoi(read_file(dir / "pid")));
    bool collected = false;
    for (auto deadline = std::chrono::steady_clock::now() + 60s; !collected && std::chrono::steady_clock::now() < deadline;) {
        collected = !std::filesystem::exists(process);
        if (!collected) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(collected) << process << " is left a zombie";
    EXPECT_EQ(set->size(), 1u);
    const auto again = set->call_tool("p__echo", Json::object());
    EXPECT_TRUE(again.is_error) << again.text;
}

}  // namespace
}  // namespace agent
