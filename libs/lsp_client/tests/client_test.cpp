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
    options.exit_wait = 500ms;
    options.exit_poll = 10ms;
    options.max_content_length = 1024 * 1024;
    return options;
}

// For a request that times out: the server answered "initialize" (it is up), then stays silent on purpose.
LspOptions quick_to_time_out() {
    LspOptions options = quick();
    options.request_timeout = 500ms;
    return options;
}

ServerConfig fake(const std::string& mode) {
    return {"fake", VANTOREL_PYTHON3, {std::string(VANTOREL_TEST_FIXTURES) + "/fake_lsp.py", mode}, {".x"}};
}

TEST(LspClient, FramingAndFailureTexts) {
    TempDir root;
    struct Case {
        std::string mode;
        std::string expected;  // "ok:" + result JSON or "E:" + error text
    };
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
        auto client = LspClient::start(fake(c.mode), root.path(), c.mode == "hang" ? quick_to_time_out() : quick());
        ASSERT_TRUE(client.ok()) << c.mode << ": " << client.error().message;
        auto result = (*client)->request("test/method", Json::object());
        const std::string got = result ? "ok:" + result->dump() : "E:" + result.error().message;
        EXPECT_EQ(got, c.expected) << c.mode;
    }
}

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
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":)"), std::string::npos)
        << log_text;
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","id":2,"method":"test/method")"), std::string::npos);
    EXPECT_NE(log_text.find(R"({"jsonrpc":"2.0","method":"initialized","params":{}})"), std::string::npos);
}

TEST(LspClient, StartFailures) {
    TempDir root;
    auto failed = LspClient::start(fake("init_error"), root.path(), quick());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "LSP initialize");
    auto missing = LspClient::start({"none", "/no/such/server", {}, {}}, root.path(), quick());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "LSP 서버 실행 실패: /no/such/server");
}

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
    client->reset();
    // Unbounded, the wait would last as long as the server ignores "exit"; the bound itself is 500 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(LspQueries, OperationsAndPositions) {
    EXPECT_EQ(parse_operation("goToDefinition"), LspOperation::GoToDefinition);
    for (const char* bad : {"GoToDefinition", "hover ", ""}) EXPECT_FALSE(parse_operation(bad).has_value()) << bad;
    TempDir dir;
    const auto params = position_params(dir / "a b.c", 10, 5);
    EXPECT_EQ(params["position"].dump(), R"({"line":9,"character":4})");
    EXPECT_EQ(position_params(dir / "x", 0, 1)["position"].dump(), R"({"line":0,"character":0})");
    EXPECT_EQ(params["textDocument"]["uri"], "file://" + dir.path().string() + "/a%20b.c");
}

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
    EXPECT_EQ(keys, (std::vector<std::string>{"textDocument", "position", "context"}));
    EXPECT_EQ(workspace_symbol(**client, "").value().dump(), R"({"query":""})");
}

TEST(LspUris, EncodeAndDecode) {
    TempDir dir;
    write_file(dir / "한 #%.c", "");
    const std::string uri = path_to_uri(dir / "한 #%.c");
    EXPECT_EQ(uri, "file://" + dir.path().string() + "/%ED%95%9C%20%23%25.c");
    EXPECT_EQ(uri_to_path_text(uri), dir.path().string() + "/한 #%.c");
}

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
