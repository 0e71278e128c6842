/*
 * Drives the client against a scripted Python server and checks the helpers for positions, URIs,
 * language ids and server lookup directly. A mode word passed on the server's command line picks
 * how it behaves, and the tests compare the client's results and exact error texts with what that
 * mode should lead to. Where the traffic itself matters, the server is given a log file through
 * the environment, and the test reads back what the client sent. That variable has to be set
 * before the client starts, because the child process takes its environment at launch.
 */
#include "lsp_client/client.hpp"

#include <gtest/gtest.h>

#include "lsp_client/queries.hpp"
#include "lsp_client/uri.hpp"
#include "testing/temp_dir.hpp"

namespace lsp_client {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// Limits that no test checks are generous: a loaded machine may take seconds to start the fixture.
LspOptions quick() {
    LspOptions options;
    options.request_timeout = 30s;
    options.initialize_timeout = 30s;
    options.write_timeout = 30s;
    options.did_open_pause = 0ms;
    // How long a server that ignores "exit" is waited for; the shutdown test below depends on this
    // being short.
    options.exit_wait = 500ms;
    options.exit_poll = 10ms;
    // One MiB, far below the 99999999999999 that the "huge_length" case announces, so that case is
    // refused for its size.
    options.max_content_length = 1024 * 1024;
    return options;
}

// For a request that times out: the server answered "initialize" (it is up), then stays silent on purpose.
LspOptions quick_to_time_out() {
    LspOptions options = quick();
    // The 30 s initialize limit stays as it is, so a slow interpreter start does not fail
    // LspClient::start before the request under test is sent.
    options.request_timeout = 500ms;
    return options;
}

// Builds a server entry that runs the Python fixture with `mode` as its last argument. The tests
// hand it straight to LspClient::start, so the ".x" extension is not looked up in the server
// table.
ServerConfig fake(const std::string& mode) {
    return {"fake", VANTOREL_PYTHON3, {std::string(VANTOREL_TEST_FIXTURES) + "/fake_lsp.py", mode}, {".x"}};
}

// Start-up has to succeed in each mode; the fault shows in the answer to the request that follows.
// A fresh server per case keeps one broken connection from affecting the next.
TEST(LspClient, FramingAndFailureTexts) {
    TempDir root;
    struct Case {
        std::string mode;
        std::string expected;  // "ok:" + result JSON or "E:" + error text
    };
    // The texts are compared whole, including the trailing CRLF of the echoed header. A body of
    // length zero is reported as a JSON parse failure, not as an empty result, and "no_result"
    // counts as success with a JSON null.
    const Case cases[] = {
        {"headers", "ok:\"ok\""},
        {"no_length", "E:Content-Length 헤더 없음: content-length: 2\r\n"},
        {"zero_length", "E:JSON 파싱 실패"},
        {"huge_length", "E:Content-Length 너무 큼: 99999999999999"},
        {"hang", "E:LSP 응답 타임아웃"},
        {"exit_now", "E:LSP 서버 출력 종료 (unexpected end of file)"},
        {"error_null", "E:LSP error -1: unknown"},
        {"error_code", "E:LSP error -5: bad thing"},
        {"no_result", "ok:null"},
    };
    for (const Case& c : cases) {
        // "hang" is the one mode that has to run into the request limit, so it gets the 500 ms
        // options; with the others a short limit could turn a slow machine into a false timeout.
        auto client = LspClient::start(fake(c.mode), root.path(), c.mode == "hang" ? quick_to_time_out() : quick());
        ASSERT_TRUE(client.ok()) << c.mode << ": " << client.error().message;
        auto result = (*client)->request("test/method", Json::object());
        const std::string got = result ? "ok:" + result->dump() : "E:" + result.error().message;
        EXPECT_EQ(got, c.expected) << c.mode;
    }
}

// The server sends requests of its own, ids 77 and 78, while the client waits for its answer. The
// result carries the replies the client gave: an array of two nulls for the first and error -32601
// for the second, so an unsupported request is still answered.
TEST(LspClient, ServerRequestsAreAnsweredAndIdsCount) {
    TempDir root;
    ScopedEnv log("FAKE_LSP_LOG", (root / "log.jsonl").c_str());
    auto client = LspClient::start(fake("chatter"), root.path(), quick());
    ASSERT_TRUE(client.ok());
    auto result = (*client)->request("test/method", Json::object());
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->dump(),
              R"({"answers":[{"jsonrpc":"2.0","id":77,"result":[null,null]},{"jsonrpc":"2.0","id":78,"error":{"code":-32601,"message":"Method not found"}}]})");
    const std::string log_text = read_file(root / "log.jsonl");
    // Client ids count from 1: "initialize" takes 1 and the first request 2, while the
    // "initialized" notification carries no id. The searched text stops before the process id
    // because that differs from run to run.
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":)"), std::string::npos)
        << log_text;
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","id":2,"method":"test/method")"), std::string::npos);
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","method":"initialized","params":{}})"), std::string::npos);
}

// A refused "initialize" gives a fixed short text, while a program that cannot be launched is
// named in the error. Both come back as error values from start.
TEST(LspClient, StartFailures) {
    TempDir root;
    auto failed = LspClient::start(fake("init_error"), root.path(), quick());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "LSP initialize");
    auto missing = LspClient::start({"none", "/no/such/server", {}, {}}, root.path(), quick());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "LSP 서버 실행 실패: /no/such/server");
}

// The same slow server is started twice. With 30 s for "initialize" it comes up although the
// request limit is 500 ms; with no separate limit, those 500 ms apply to start-up too and it
// fails.
TEST(LspClient, StartUpIsWaitedForByTheInitializeLimit) {
    TempDir root;
    LspOptions options = quick_to_time_out();
    auto client = LspClient::start(fake("slow_start"), root.path(), options);
    EXPECT_TRUE(client.ok()) << client.error().message;

    options.initialize_timeout.reset();  // without it, "initialize" gets the short request limit
    auto impatient = LspClient::start(fake("slow_start"), root.path(), options);
    ASSERT_FALSE(impatient.ok());
    EXPECT_EQ(impatient.error().message, "LSP initialize");
}

// A timeout ends the connection for good: a late answer could otherwise be mistaken for a later
// one. The second request therefore reports a lost connection and not another timeout.
TEST(LspClient, ATimedOutClientIsBrokenAndEnded) {
    TempDir root;
    auto client = LspClient::start(fake("hang"), root.path(), quick_to_time_out());
    ASSERT_TRUE(client.ok());
    EXPECT_EQ((*client)->request("x", Json::object()).error().message, "LSP 응답 타임아웃");
    EXPECT_TRUE((*client)->broken());
    EXPECT_EQ((*client)->request("y", Json::object()).error().message, "LSP 연결 끊김");
}

TEST(LspClient, ShutdownIsBoundedEvenWhenExitIsIgnored) {
    TempDir root;
    auto client = LspClient::start(fake("ignore_exit"), root.path(), quick());
    ASSERT_TRUE(client.ok());
    const auto start = std::chrono::steady_clock::now();
    // This resets the owning pointer held inside the result, which destroys the client, so the
    // measured time is that of its destructor.
    client->reset();
    // Unbounded, the wait would last as long as the server ignores "exit"; the bound itself is 500 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Operation names must match exactly, including case and spaces. Callers count lines and
// characters from 1 and the protocol from 0, so 10, 5 becomes 9, 4; a 0 stays 0 instead of
// wrapping round as an unsigned value. The files named here are not created, so building the
// parameters does not need them to exist.
TEST(LspQueries, OperationsAndPositions) {
    EXPECT_EQ(parse_operation("goToDefinition"), LspOperation::GoToDefinition);
    for (const char* bad : {"GoToDefinition", "hover ", ""}) EXPECT_FALSE(parse_operation(bad).has_value()) << bad;
    TempDir dir;
    const auto params = position_params(dir / "a b.c", 10, 5);
    EXPECT_EQ(params["position"].dump(), R"({"line":9,"character":4})");
    EXPECT_EQ(position_params(dir / "x", 0, 1)["position"].dump(), R"({"line":0,"character":0})");
    EXPECT_EQ(params["textDocument"]["uri"], "file://" + dir.path().string() + "/a%20b.c");
}

// Call hierarchy takes two steps: the first has to yield an array of items, and the second asks
// about its first item. Here the first step's answer is an object, so the query ends with the "no
// item" error.
TEST(LspQueries, CallHierarchySendsTheFirstItem) {
    TempDir root;
    ScopedEnv log("FAKE_LSP_LOG", (root / "log.jsonl").c_str());
    auto client = LspClient::start(fake("plain"), root.path(), quick());
    ASSERT_TRUE(client.ok());
    // The plain fake echoes the params back: a position object is no array.
    auto out = incoming_calls(**client, root / "f.x", 1, 1);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message, "call hierarchy 항목 없음");
    auto refs = find_references(**client, root / "f.x", 3, 4);
    ASSERT_TRUE(refs.ok());
    std::vector<std::string> keys;
    for (auto it = refs->begin(); it != refs->end(); ++it) keys.push_back(it.key());
    // The order matters: sorted keys would put "context" first, so this also shows that Json keeps
    // the order of insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"textDocument", "position", "context"}));
    EXPECT_EQ(workspace_symbol(**client, "").value().dump(), R"({"query":""})");
}

TEST(LspPositions, CharactersAndUtf16Units) {
    const std::string text = "int a;\n/* 😀😀 */ x\né😀b\n";
    struct Case {
        std::uint32_t line, characters, units;
    };
    const std::vector<Case> cases{
        {0, 0, 0}, {0, 4, 4}, {0, 9, 9},   // plain text, and past the line's end
        {1, 3, 3}, {1, 4, 5}, {1, 5, 7}, {1, 10, 12}, {1, 20, 22},
        {2, 1, 1}, {2, 2, 3}, {2, 3, 4},  // a two-byte character counts one unit
        {5, 3, 3},                        // past the last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << ":" << c.characters);
        EXPECT_EQ(utf16_units_before(text, c.line, c.characters), c.units);
        EXPECT_EQ(characters_before(text, c.line, c.units), c.characters);
    }
    // A position between the two units of a surrogate pair stands for the character it is inside.
    EXPECT_EQ(characters_before(text, 1, 4), 4u);
}

// A server that counts UTF-16 code units gets the asked character converted, and the positions of its
// answer come back in characters; one that agreed to count characters gets them as they are.
TEST(LspPositions, ConvertedUnlessTheServerCountsCharacters) {
    TempDir root;
    write_file(root / "f.x", "int add(int a, int b);\n/* 😀😀 */ int w = add(5, 6);\n");
    struct Case {
        const char* mode;
        PositionEncoding encoding;
        std::uint32_t sent_character;  // 0-based, on the wire
    };
    // The call to add on the second line starts at character 18, which is 17 counted from 0. The
    // two emoji before it add one unit each, so a UTF-16 server has to be sent 19.
    for (const Case& c : {Case{"ranges", PositionEncoding::Utf16, 19}, Case{"ranges_utf32", PositionEncoding::Utf32, 17}}) {
        SCOPED_TRACE(c.mode);
        ScopedEnv log("FAKE_LSP_LOG", (root / (std::string(c.mode) + ".jsonl")).c_str());
        auto client = LspClient::start(fake(c.mode), root.path(), quick());
        ASSERT_TRUE(client.ok()) << client.error().message;
        EXPECT_EQ((*client)->position_encoding(), c.encoding);
        ASSERT_TRUE((*client)->did_open(root / "f.x").ok());
        auto answer = run_operation(**client, LspOperation::GoToDefinition, root / "f.x", 2, 18, "");
        ASSERT_TRUE(answer.ok()) << answer.error().message;
        EXPECT_EQ((*answer)[0]["range"]["start"].dump(), R"({"line":1,"character":17})");
        EXPECT_EQ((*answer)[0]["range"]["end"].dump(), R"({"line":1,"character":17})");
        // The answer reads 17 in both modes, so the log is needed to see which number was sent.
        // Each mode has its own log file, which keeps one mode's position from satisfying the
        // check for the other.
        const std::string sent = read_file(root / (std::string(c.mode) + ".jsonl"));
        EXPECT_NE(sent.find("\"position\":{\"line\":1,\"character\":" + std::to_string(c.sent_character) + "}"),
                  std::string::npos)
            << sent;
    }
}

// A file that cannot be read, or is not UTF-8, is not announced as an empty document: the error says why.
TEST(LspClient, AFileThatIsNotTextIsNotOpened) {
    TempDir root;
    // Byte E9 opens a three-byte sequence in UTF-8, but a space follows it, so the file is
    // invalid.
    write_file(root / "bad.x", std::string("int x; /* caf\xE9 */\n"));
    write_file(root / "good.x", "int x;\n");
    ScopedEnv log("FAKE_LSP_LOG", (root / "log.jsonl").c_str());
    auto client = LspClient::start(fake("plain"), root.path(), quick());
    ASSERT_TRUE(client.ok());
    const vantorel_core::Status bad = (*client)->did_open(root / "bad.x");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "stream did not contain valid UTF-8");
    const vantorel_core::Status missing = (*client)->did_open(root / "missing.x");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "No such file or directory");
    ASSERT_TRUE((*client)->did_open(root / "good.x").ok());
    (void)workspace_symbol(**client, "");  // answered after the notifications before it are logged
    const std::string sent = read_file(root / "log.jsonl");
    EXPECT_EQ(sent.find("bad.x"), std::string::npos);
    EXPECT_EQ(sent.find("missing.x"), std::string::npos);
    // Finding the good file shows that opened documents do reach the log, which gives the two
    // absences above their meaning.
    EXPECT_NE(sent.find("good.x"), std::string::npos);
}

// The Korean letter is three UTF-8 bytes, each escaped on its own. "%" must be escaped as well, or
// decoding could read it and the characters after it as an escape. The file exists, so its path is
// resolved, and the expected text holds if the temporary directory's own path is already canonical
// and needs no escaping.
TEST(LspUris, EncodeAndDecode) {
    TempDir dir;
    write_file(dir / "한 #%.c", "");
    const std::string uri = path_to_uri(dir / "한 #%.c");
    EXPECT_EQ(uri, "file://" + dir.path().string() + "/%ED%95%9C%20%23%25.c");
    EXPECT_EQ(uri_to_path_text(uri), dir.path().string() + "/한 #%.c");
}

// Case counts here, unlike in the server lookup: "x.C" is C++ and "Main.RS" is plain text,
// although ".rs" is Rust. A name such as ".bashrc" has no extension, its dot being the first
// character.
TEST(LspClient, LanguageIds) {
    const std::pair<const char*, const char*> cases[] = {{"Main.RS", "plaintext"}, {"a.hpp", "plaintext"},
                                                         {"a.h", "c"},            {"x.C", "cpp"},
                                                         {".bashrc", "plaintext"}, {"s.zsh", "shellscript"},
                                                         {"noext", "plaintext"},  {"r.rs", "rust"}};
    for (const auto& [name, id] : cases) EXPECT_EQ(language_id_for(name), id) << name;
}

TEST(ServerTable, LookupByExtension) {
    EXPECT_EQ(server_for_path(".PY")->name, "pyright");
    EXPECT_EQ(server_for_path(".hpp")->name, "clangd");
    EXPECT_FALSE(server_for_path(".").has_value());
    EXPECT_FALSE(server_for_path(".txt").has_value());
}

}  // namespace
}  // namespace lsp_client
