/*
 * Drives the gateway client against a scripted HTTP server on the local machine and checks what it
 * sends, what it streams to the caller and how it fails. A test queues its responses first, then
 * calls the client, then looks at the reply, the text the sink received, the requests the server
 * saw and the pauses the client asked for. Those last two show whether a failure was retried. The
 * tests on size bounds, stops and deadlines use responses that stall or go on without end, so a
 * client that failed to end the call by itself would hang or run out of memory.
 */
#include "agent/gateway/gateway_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

#include "agent/turn/model_roles.hpp"
#include "testing/child.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;

// Installs itself as the process logger and keeps every record whatever its level, so a test can
// also show that something was not logged. The destructor clears the slot, so only one may be
// alive at a time.
class CapturingLogger : public vantorel_core::log::Logger {
  public:
    CapturingLogger() { vantorel_core::log::install(this); }
    ~CapturingLogger() override { vantorel_core::log::install(nullptr); }
    bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
    void write(vantorel_core::log::Level, std::string_view target, std::string_view message) override {
        // The lock lets any thread log while a test reads. records returns a copy, so the caller
        // holds no reference into the guarded list.
        std::lock_guard lock(mutex_);
        records_.push_back(std::string(target) + " " + std::string(message));
    }
    std::vector<std::string> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> records_;
};

// A client aimed at the fake gateway, with recorded instead of real retry pauses. Its time-outs are generous:
// a test that checks one shortens it against a response that stalls on purpose.
struct FakeGateway {
    // The order of these members matters. The client's initializer calls make_client, which asks
    // the server for its address and stores a pointer to this object, so the server and the list
    // of pauses must already exist.
    HttpServer server;
    std::vector<std::chrono::milliseconds> sleeps;
    GatewayClient client = make_client("flow");

    GatewayClient make_client(std::string_view role) {
        // The variable has to be set only while the client is being made, since the client then
        // carries the address in its own base_url.
        ScopedEnv base("VANTOREL_RELAY", server.url("/v1/").c_str());
        GatewayClient made = hosted_client_for_role(role, "secret-token");
        made.agent.connect_timeout = 30s;
        made.agent.read_timeout = 30s;
        made.agent.write_timeout = 30s;
        // The pause is recorded and returns at once, so retry tests take no real time. The
        // callback points at this object, which must therefore outlive the client and stay where
        // it is.
        made.agent.sleep = [this](std::chrono::milliseconds pause) { sleeps.push_back(pause); };
        return made;
    }
};

struct Call {
    // Starts as an error, so a result that was never assigned cannot pass for a reply.
    vantorel_core::Result<ChatReply> result = vantorel_core::Error{"not called"};
    std::string sink;
};

// Makes one call with a fixed system text and no tools, and collects what is streamed next to the
// final result. The two can differ: after a failure the sink still holds the text that came before
// it.
Call call(GatewayClient& client, const std::vector<AgentMessage>& messages = {AgentMessage::user_text("hi")},
          StopCheck stop = {}) {
    Call made;
    made.result =
        client.chat_stream("SYS", messages, {}, stop, [&](std::string_view piece) { made.sink += piece; });
    return made;
}

std::string event(const std::string& delta) {
    // The delta is pasted in as raw JSON, so a case can choose any shape. No line feed is added,
    // and cases that send raw chunks append their own.
    return R"(data: {"choices":[{"delta":)" + delta + "}]}";
}

TEST(GatewayClient, SendsTheExactBodyAndHeaders) {
    FakeGateway gateway;
    GatewayClient client = gateway.make_client("logic");
    gateway.server.enqueue(ScriptedResponse::streamed().sse_line("data: [DONE]"));
    // Each message covers one rule of the body checked below. Text and a tool call share one
    // assistant message, a failed tool result gets an ERROR prefix, text beside a tool result is
    // left out, a message with only a call has null content, an empty one has an empty string, and
    // an invalid byte becomes U+FFFD.
    std::vector<AgentMessage> messages = {
        AgentMessage::user_text("hi"),
        {{TextPart{"let me look"}, ToolUsePart{"c1", "read_file", Json{{"path", "a.txt"}}}},
         MessageRole::Assistant},
        {{ToolResultPart{"c1", "boom", true}, TextPart{"not sent"}}, MessageRole::User},
        {{ToolUsePart{"c2", "bash", Json{{"command", "ls"}}}}, MessageRole::Assistant},
        {{ToolResultPart{"c2", "file", false}}, MessageRole::User},
        {{}, MessageRole::Assistant},
        AgentMessage::user_text("bad \xff byte"),
    };
    std::vector<ToolSpec> tools = {{"read_file", "Read", Json{{"type", "object"}}}};
    auto result = client.chat_stream("SYS", messages, tools, {}, [](std::string_view) {});
    ASSERT_TRUE(result) << result.error().message;

    auto requests = gateway.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[0].headers)
        names.push_back(name);
    // The whole list is compared in order, so an extra header fails the test as much as a missing
    // one.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "authorization", "content-type", "Content-Length"}));
    // The body is compared as text, which also pins the order of the keys. Tool arguments are a
    // JSON document inside a JSON string, hence the doubled escaping.
    EXPECT_EQ(requests[0].body,
              R"({"model":"vantorel-v1-pro","messages":[{"role":"system","content":"SYS"},)"
              R"({"role":"user","content":"hi"},)"
              R"({"role":"assistant","content":"let me look","tool_calls":[{"id":"c1","type":"function",)"
              R"("function":{"name":"read_file","arguments":"{\"path\":\"a.txt\"}"}}]},)"
              R"({"role":"tool","tool_call_id":"c1","content":"ERROR: boom"},)"
              R"({"role":"assistant","content":null,"tool_calls":[{"id":"c2","type":"function",)"
              R"("function":{"name":"bash","arguments":"{\"command\":\"ls\"}"}}]},)"
              R"({"role":"tool","tool_call_id":"c2","content":"file"},)"
              R"({"role":"assistant","content":""},)"
              "{\"role\":\"user\",\"content\":\"bad \xEF\xBF\xBD byte\"}],"
              R"("tools":[{"type":"function","function":{"name":"read_file","description":"Read",)"
              R"("parameters":{"type":"object"}}}],"max_tokens":65536,"stream":true,)"
              R"("stream_options":{"include_usage":true},"reasoning_effort":"high"})");
}

TEST(GatewayClient, BodyKeysForToolsAndSamplingOptions) {
    GatewayClient client = hosted_client_for_role("flow", "t");
    // Lists the keys in the order they are written, because that order is part of what is checked.
    auto keys = [](const Json& body) {
        std::vector<std::string> names;
        for (auto it = body.begin(); it != body.end(); ++it)
            names.push_back(it.key());
        return names;
    };
    Json plain = chat_request_body(client, "s", {}, {});
    // With no tools the key stays, holding an empty array. The sampling keys, in contrast, are
    // absent until they are set.
    EXPECT_EQ(plain["tools"], Json::array());
    EXPECT_EQ(keys(plain), (std::vector<std::string>{"model", "messages", "tools", "max_tokens", "stream",
                                                     "stream_options"}));

    client.max_tokens = 1000;
    // JSON has no form for NaN. The key must still appear and its value becomes null, as checked
    // below.
    client.temperature = std::nan("");
    client.top_p = 0.5;
    client.reasoning_effort_override = "low";
    Json sampled = chat_request_body(client, "s", {}, {});
    EXPECT_EQ(keys(sampled),
              (std::vector<std::string>{"model", "messages", "tools", "max_tokens", "stream",
                                        "stream_options", "temperature", "top_p", "reasoning_effort"}));
    EXPECT_EQ(sampled["max_tokens"], 1000);
    EXPECT_TRUE(sampled["temperature"].is_null());
    EXPECT_EQ(sampled["reasoning_effort"], "low");

    GatewayClient architect = hosted_client_for_role("architect", "t");
    architect.reasoning_effort_override = "low";
    Json replaced = chat_request_body(architect, "s", {}, {});
    EXPECT_EQ(keys(replaced).back(), "reasoning_effort");
    // For this role too the override supplies the value, and the key stays last.
    EXPECT_EQ(replaced["reasoning_effort"], "low");
}

TEST(GatewayClient, StreamsTextReasoningToolCallsAndCountsTokens) {
    FakeGateway gateway;
    for (int i = 0; i < 2; ++i) {
        // The chunks are split at awkward places. The first nine bytes of the second text event
        // arrive with the first one, so the cut falls inside its "choices" key, and that line ends
        // in a carriage return and a feed. The tool arguments are spread over two events and parse
        // only once joined. The event after [DONE] must have no effect.
        gateway.server.enqueue(
            ScriptedResponse::streamed()
                .sse_line(": keep-alive")
                .sse_line(event(R"({"reasoning_content":"plan"})"))
                .delay(20ms)
                .chunk(event(R"({"content":"Hel"})") + "\n" + event(R"({"content":"lo"})").substr(0, 9))
                .chunk(event(R"({"content":"lo"})").substr(9) + "\r\n")
                .sse_line(event(
                    R"({"tool_calls":[{"index":0,"id":"t1","function":{"name":"bash","arguments":"{\"comm"}}]})"))
                .sse_line(event(R"({"tool_calls":[{"index":0,"function":{"arguments":"and\":\"ls\"}"}}]})"))
                .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})")
                .sse_line(R"(data: {"choices":[],"usage":{"total_tokens":120}})")
                .sse_line("data: [DONE]")
                .sse_line(event(R"({"content":"never read"})")));
    }
    Call first = call(gateway.client);
    ASSERT_TRUE(first.result) << first.result.error().message;
    // Reasoning reaches the sink between markers but is not part of the reply's content, which
    // holds only the text and the tool call.
    EXPECT_EQ(first.sink, "⟦think⟧plan⟦/think⟧Hello");
    ASSERT_EQ(first.result->content.size(), 2u);
    EXPECT_EQ(std::get<TextPart>(first.result->content[0]).text, "Hello");
    EXPECT_EQ(std::get<ToolUsePart>(first.result->content[1]),
              (ToolUsePart{"t1", "bash", Json{{"command", "ls"}}}));
    EXPECT_EQ(first.result->stop_reason.kind, StopKind::ToolCalls);
    EXPECT_EQ(gateway.client.tokens_used(), 120u);
    ASSERT_TRUE(call(gateway.client).result);
    // The count adds up over the calls of one client: 120 and 120.
    EXPECT_EQ(gateway.client.tokens_used(), 240u);
}

TEST(GatewayClient, ErrorStatusesGiveTheirTextsAndAreNotRetried) {
    // The error's message is taken from the body when it is there. Where "error" is a plain
    // string, as in the 429 case, the whole body is shown instead, and an empty body leaves
    // nothing after the colon.
    struct Case {
        int status;
        std::string body;
        std::string expected;
        std::string shown;  // in an English window
    } cases[] = {
        {500, R"({"error":{"message":"overloaded"}})", "게이트웨이 오류 500: overloaded", "Gateway error 500: overloaded"},
        {401, "nope", "인증 만료 — 다시 로그인하세요 (nope)", "Sign-in expired — please sign in again (nope)"},
        {401, R"({"error":{"message":"expired"}})", "인증 만료 — 다시 로그인하세요 (expired)",
         "Sign-in expired — please sign in again (expired)"},
        {429, R"({"error":"slow down"})", R"(게이트웨이 오류 429: {"error":"slow down"})",
         R"(Gateway error 429: {"error":"slow down"})"},
        {400, "", "게이트웨이 오류 400: ", "Gateway error 400: "},
    };
    for (const auto& c : cases) {
        FakeGateway gateway;
        gateway.server.enqueue(ScriptedResponse::with_body(c.status, c.body));
        Call made = call(gateway.client);
        ASSERT_FALSE(made.result) << c.status;
        EXPECT_EQ(made.result.error().message, c.expected);
        EXPECT_EQ(shown_gateway_error(made.result.error().message, vantorel_core::Language::English), c.shown);
        // An HTTP status is an answer, so one request and no pause are expected, unlike the
        // transport failures further down.
        EXPECT_EQ(gateway.server.request_count(), 1u);
        EXPECT_TRUE(gateway.sleeps.empty());
    }
}

// The window shows the client's failure texts in its own language, the values and the causes' texts kept;
// a text the client did not write passes unchanged.
TEST(GatewayClient, FailureTextsAreShownInTheWindowLanguage) {
    using vantorel_core::Language;
    // The texts are recognised by their shape and the values in them carried over. The lost
    // connection appears with and without its cause, braces inside a cause must come through
    // literally, and Korean gives the text back as it was.
    const struct {
        std::string text;
        Language language;
        std::string shown;
    } cases[] = {
        {"vantorel 서버와의 연결이 끊겼습니다(UnexpectedEof, 2번째 라인 근처). 네트워크 연결을 확인하고 다시 시도하세요.",
         Language::English,
         "The connection to the vantorel server was lost (UnexpectedEof, near line 2). Check your network connection "
         "and try again."},
        {"vantorel 서버와의 연결이 끊겼습니다(7번째 라인 근처). 네트워크 연결을 확인하고 다시 시도하세요.",
         Language::English,
         "The connection to the vantorel server was lost (near line 7). Check your network connection and try again."},
        {"vantorel 게이트웨이 연결 실패: Could not resolve host: gw.invalid", Language::German,
         "Keine Verbindung zum vantorel-Gateway: Could not resolve host: gw.invalid"},
        {"SSE 라인 읽기 실패(2번째 라인 근처, kind=InvalidData): bad {x}", Language::English,
         "Couldn't read an SSE line (near line 2, kind=InvalidData): bad {x}"},
        {"vantorel 게이트웨이 스트림이 1초 동안 멈췄습니다. 인터넷 연결을 확인하고 다시 시도하세요.", Language::Korean,
         "vantorel 게이트웨이 스트림이 1초 동안 멈췄습니다. 인터넷 연결을 확인하고 다시 시도하세요."},
        {"tool call index 9 is out of range", Language::English, "tool call index 9 is out of range"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_gateway_error(c.text, c.language), c.shown) << c.text;
}

TEST(GatewayClient, ReadFailuresGiveTheTextOfTheirRow) {
    // An empty expected_log means that the log text is not compared. The time-out is long by
    // default, so only the stall case runs into it.
    struct Case {
        const char* name;
        ScriptedResponse script;
        std::string expected;
        std::string expected_log;
        std::chrono::milliseconds read_timeout = 30s;
    };
    std::string first_line = event(R"({"content":"partial"})");
    std::vector<Case> cases;
    // The time-out of 150 ms is reported as 1 second, so the text does not speak of 0 seconds.
    cases.push_back(
        {"stall", ScriptedResponse::streamed().sse_line(first_line).stall(),
         "vantorel 게이트웨이 스트림이 1초 동안 멈췄습니다. 인터넷 연결을 확인하고 다시 시도하세요.", "", 150ms});
    // The chunked encoding expects a hexadecimal size here, and "zz" is not one, so the body
    // cannot be decoded further.
    cases.push_back({"broken chunk", ScriptedResponse::streamed().sse_line(first_line).raw("zz\r\nxx\r\n"),
                     "vantorel 게이트웨이 스트림이 손상됐습니다(chunk decode 실패, 2번째 라인 근처). "
                     "네트워크 연결을 확인하고 "
                     "다시 시도하세요.",
                     "agent SSE 청크 디코드 실패(line=2): "});
    cases.push_back(
        {"closed", ScriptedResponse::streamed().sse_line(first_line).close_abruptly(),
         "vantorel 서버와의 연결이 끊겼습니다(UnexpectedEof, 2번째 라인 근처). 네트워크 연결을 확인하고 다시 "
         "시도하세요.",
         ""});
    // The pause gives the client time to read the first line, since a reset can discard data that
    // has arrived but was not yet read.
    cases.push_back({"reset", ScriptedResponse::streamed().sse_line(first_line).delay(20ms).reset(),
                     "vantorel 서버와의 연결이 끊겼습니다(ConnectionReset, 2번째 라인 근처). 네트워크 연결을 "
                     "확인하고 다시 "
                     "시도하세요.",
                     ""});
    // A tool-call index past any real reply's calls ends the stream instead of sizing memory.
    for (const char* index : {"256", "20000000", "4611686018427387904", "18446744073709551615"}) {
        // At most 256 calls gives the indexes 0 to 255, so 256 is the first one refused. The
        // largest two are 2^62 and 2^64 - 1, where computing a size from the index could overflow.
        cases.push_back({"huge index",
                         ScriptedResponse::streamed().sse_line(first_line).sse_line(
                             event(std::string(R"({"tool_calls":[{"index":)") + index +
                                   R"(,"function":{"name":"x"}}]})")),
                         std::string("SSE 라인 읽기 실패(2번째 라인 근처, kind=InvalidData): tool call index ") +
                             index + " is out of range (at most 256 calls in one reply)",
                         ""});
    }
    // One call's argument text is bounded however the server spreads it over events; up to the bound it
    // is taken (the stream then fails on the next line only because that line is not UTF-8).
    for (const std::size_t total : {std::size_t{16} << 20, (std::size_t{16} << 20) + 1}) {
        const std::size_t piece = std::size_t{4} << 20;
        ScriptedResponse script = ScriptedResponse::streamed().sse_line(first_line);
        for (std::size_t sent = 0; sent < total; sent += piece)
            script.sse_line(event(R"({"tool_calls":[{"index":0,"function":{"name":"x","arguments":")" +
                                  std::string(std::min(piece, total - sent), 'a') + R"("}}]})"));
        script.sse_line("data: \xff");
        const bool over = total > (std::size_t{16} << 20);
        cases.push_back({over ? "arguments over the bound" : "arguments at the bound", script,
                         std::string("SSE 라인 읽기 실패(6번째 라인 근처, kind=InvalidData): ") +
                             (over ? "tool call 0 has more than 16777216 bytes of arguments"
                                   : "stream did not contain valid UTF-8"),
                         ""});
    }
    // One line is bounded as well: a line that grows past the largest event taken (the argument bound and
    // room for the envelope) ends the stream as soon as that much arrived, whether the server would ever end
    // the line or not.
    const std::size_t line_bound = std::size_t{17} << 20;
    for (const std::string& start : {std::string("data: "),
                                    event(R"({"tool_calls":[{"index":0,"function":{"name":"x","arguments":")")}) {
        // The line is one byte longer than the bound and has no feed, and then the server falls
        // silent. The failure has to come from the length alone: waiting for the end of the line
        // would give the stall text instead.
        cases.push_back({"endless line",
                         ScriptedResponse::streamed()
                             .sse_line(first_line)
                             .chunk(start + std::string(line_bound + 1 - start.size(), 'a'))
                             .stall(),
                         "SSE 라인 읽기 실패(2번째 라인 근처, kind=InvalidData): line longer than 17825792 bytes", ""});
    }
    // The byte 0xFF occurs nowhere in valid UTF-8, so this line is refused whatever follows it.
    cases.push_back(
        {"invalid utf-8", ScriptedResponse::streamed().sse_line(first_line).sse_line("data: \xff"),
         "SSE 라인 읽기 실패(2번째 라인 근처, kind=InvalidData): stream did not contain valid UTF-8", ""});
    for (auto& c : cases) {
        // Declared before the gateway and so destroyed after it, which keeps the logger installed
        // while the client and server are taken down.
        CapturingLogger logger;
        FakeGateway gateway;
        gateway.client.agent.read_timeout = c.read_timeout;
        gateway.server.enqueue(c.script);
        Call made = call(gateway.client);
        ASSERT_FALSE(made.result) << c.name;
        EXPECT_EQ(made.result.error().message, c.expected) << c.name;
        EXPECT_EQ(made.sink, "partial") << c.name;  // what the sink received stays with the caller
        // No usage event arrived before the failure, so nothing may be counted.
        EXPECT_EQ(gateway.client.tokens_used(), 0u);
        auto records = logger.records();
        if (!c.expected_log.empty()) {
            ASSERT_EQ(records.size(), 1u) << c.name;
            // Only the beginning is compared, because the cause that follows is the wording of the
            // decoder.
            EXPECT_EQ(records[0].rfind(c.expected_log, 0), 0u) << records[0];
        }
        // Holds for every case, including those that expect no particular record: the token must
        // not reach the log.
        for (const auto& record : records)
            EXPECT_EQ(record.find("secret-token"), std::string::npos) << record;
    }
}

// A gateway that streams without end is cut when the whole reply (text, reasoning, tool names and arguments
// together) passes its bound, whichever of them it sends; the client's memory stays near the bound. The call
// runs in a forked copy whose sink only counts, so its peak shows what the client itself keeps; the copy may
// map 1.5 GiB, so a client without the bound fails there instead of taking the machine's memory.
TEST(GatewayClient, AReplyWithoutEndFailsAtItsBoundInBoundedMemory) {
    const std::string piece(64 * 1024, 'a');  // 512 events fill the bound; the 513th passes it
    struct Case {
        const char* name;
        std::string delta;
    } cases[] = {
        {"text", R"({"content":")" + piece + R"("})"},
        {"reasoning", R"({"reasoning_content":")" + piece + R"("})"},
        {"tool name", R"({"tool_calls":[{"index":0,"function":{"name":")" + piece + R"("}}]})"},
        // Four calls, each far below the bound of one call's arguments.
        {"arguments of four calls", [&] {
             // Each call gets a quarter of the piece per event. After 512 events that is 8 MiB per
             // call, half of what one call may hold, so only the bound on the whole reply can end
             // this stream.
             std::string calls;
             for (int index = 0; index < 4; ++index)
                 calls += std::string(calls.empty() ? "" : ",") + R"({"index":)" + std::to_string(index) +
                          R"(,"function":{"arguments":")" + piece.substr(0, piece.size() / 4) + R"("}})";
             return R"({"tool_calls":[)" + calls + "]}";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        // One chunk holding one event line, sent again and again.
        const std::string line = event(c.delta) + "\n";
        char size[32];
        // A chunk is its size in hexadecimal, a line ending, the data and another line ending. The
        // size counts the event line with its feed but not the framing around it.
        std::snprintf(size, sizeof size, "%zx\r\n", line.size());
        gateway.server.enqueue(ScriptedResponse::streamed().repeat_forever(size + line + "\r\n"));
        const testing_support::ChildResult run = testing_support::run_forked(
            [&] {
                // Only the length is kept. Storing the text here would add to the peak that is
                // being measured.
                std::size_t sunk = 0;
                auto result = gateway.client.chat_stream("SYS", {AgentMessage::user_text("hi")}, {}, {},
                                                         [&](std::string_view text) { sunk += text.size(); });
                // The child hands back one string, so the outcome and the number of bytes the sink
                // received are joined with a bar and compared together.
                return (result ? std::string("a reply") : result.error().message) + "|" + std::to_string(sunk);
            },
            std::size_t{3} << 29);
        ASSERT_EQ(run.exit_status, 0) << "peak " << run.peak_kib << " KiB";
        // Only the opening marker is counted: the stream fails while the reasoning is still
        // running, so the closing one is not sent.
        const std::string markers = std::string(c.name) == "reasoning" ? "⟦think⟧" : "";
        // The sink receives exactly 32 MiB, the 512 pieces that fit. The 513th is refused before
        // it is passed on. Tool names and arguments do not go to the sink, so those cases expect
        // 0.
        EXPECT_EQ(run.out,
                  "SSE 라인 읽기 실패(513번째 라인 근처, kind=InvalidData): the reply is longer than 33554432 bytes "
                  "(text, reasoning and tool calls together)|" +
                      std::to_string(c.delta.find("tool_calls") != std::string::npos ? 0 : (32u << 20) + markers.size()));
        // The limit is several times the 32 MiB reply, which leaves room for buffers that are
        // copied as they grow, yet far below what an unbounded client would reach.
        EXPECT_LT(run.peak_kib, 160 * 1024 + testing_support::freed_memory_held_kib);
        std::printf("[ peak ] %s: %ld KiB\n", c.name, run.peak_kib);
    }
}

// A response head without end and an error body without end are read only up to their bounds; the failure
// shows their first bytes. The head is a transport failure, retried as one.
TEST(GatewayClient, AnEndlessHeadOrErrorBodyShowsItsFirstBytes) {
    // This line has 17 bytes. The failure quotes the first 200 bytes of the head, so 200 - 17 - 7
    // for "X-Pad: " leaves 176 letters of padding. Escaping the line endings lengthens the text
    // but does not count towards the 200.
    const std::string status_line = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        std::function<ScriptedResponse()> script;
        std::string expected;
    } cases[] = {
        {"many header lines",
         [&] { return ScriptedResponse::raw_response(status_line).repeat_forever("X-Pad: " + std::string(1000, 'p') + "\r\n"); },
         "vantorel 게이트웨이 연결 실패: response head larger than 65536 bytes, beginning \"HTTP/1.1 200 OK\\r\\nX-Pad: " +
             std::string(200 - status_line.size() - 7, 'p') + "...\""},
        // libcurl ends a line over its own limit before handing it over: the head then shows what came before.
        {"one endless header line",
         [&] { return ScriptedResponse::raw_response(status_line + "X-Long: ").repeat_forever(std::string(4096, 'l')); },
         "vantorel 게이트웨이 연결 실패: response head larger than 65536 bytes, beginning \"HTTP/1.1 200 OK\\r\\n\""},
        {"endless error body",
         [] {
             return ScriptedResponse::raw_response("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n")
                 .repeat_forever("overloaded ");
         },
         [] {
             std::string words;
             while (words.size() < 1024) words += "overloaded ";
             // 93 repeats of the 11-byte word make 1023 bytes, so the cut at 1024 falls after the
             // first letter of the next one.
             return "게이트웨이 오류 500: " + words.substr(0, 1024) + "…";
         }()},
        {"endless 401 body",
         [] {
             return ScriptedResponse::raw_response("HTTP/1.1 401 Unauthorized\r\n\r\n").repeat_forever("한");
         },
         [] {
             // 341 characters of three bytes make 1023 bytes, and one more would pass 1024. The
             // excerpt therefore ends one byte short and not inside a character.
             std::string text;
             while (text.size() + 3 <= 1024) text += "한";
             return "인증 만료 — 다시 로그인하세요 (" + text + "…)";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        // Four responses cover the first attempt and three retries of the head cases. The error
        // bodies use only the first, since a status is not retried.
        for (int attempt = 0; attempt < 4; ++attempt) gateway.server.enqueue(c.script());
        Call made = call(gateway.client);
        ASSERT_FALSE(made.result);
        EXPECT_EQ(made.result.error().message, c.expected);
    }
}

TEST(GatewayClient, TransportFailuresAreRetriedThreeTimes) {
    FakeGateway gateway;
    // Nothing listens on this port, so the connection is refused at once on every attempt.
    gateway.client.base_url =
        "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()) + "/v1";
    Call refused = call(gateway.client);
    ASSERT_FALSE(refused.result);
    EXPECT_EQ(refused.result.error().message.rfind("vantorel 게이트웨이 연결 실패: ", 0), 0u)
        << refused.result.error().message;
    // Four attempts have three pauses between them. The second is twice the first, and the third
    // stays at 4 seconds.
    EXPECT_EQ(gateway.sleeps, (std::vector<std::chrono::milliseconds>{2000ms, 4000ms, 4000ms}));

    FakeGateway flaky;
    flaky.server.enqueue(ScriptedResponse::hang_up());
    flaky.server.enqueue(ScriptedResponse::hang_up());
    // The third attempt succeeds, so there are only two pauses, and the failures before it leave
    // no trace in the result.
    flaky.server.enqueue(ScriptedResponse::streamed().sse_line(event(R"({"content":"ok"})")));
    Call recovered = call(flaky.client);
    ASSERT_TRUE(recovered.result) << recovered.result.error().message;
    EXPECT_EQ(recovered.sink, "ok");
    EXPECT_EQ(flaky.server.request_count(), 3u);
    EXPECT_EQ(flaky.sleeps, (std::vector<std::chrono::milliseconds>{2000ms, 4000ms}));
    auto requests = flaky.server.requests();
    // A retry must repeat the request exactly; a body built up further between attempts would
    // differ here.
    EXPECT_EQ(requests[0].body, requests[2].body);

    FakeGateway dead;
    // One more response is queued than the client may use. A count of 4 below shows that it
    // stopped by itself and not for lack of answers.
    for (int i = 0; i < 5; ++i)
        dead.server.enqueue(ScriptedResponse::hang_up());
    EXPECT_FALSE(call(dead.client).result);
    EXPECT_EQ(dead.server.request_count(), 4u);
}

// A 200 whose body holds no event at all is no answer that was cut off: the failure says what came back, its
// content type and first bytes. Any event makes it a stream, whatever the content type says.
TEST(GatewayClient, AnAnswerWithoutAnyEventSaysWhatCameBack) {
    // Comment lines do not count as events, so a stream of only those fails too. The excerpt has
    // its line feeds escaped and is cut at 120 bytes: the page of 500 letters shows 120 and an
    // ellipsis.
    struct Case {
        const char* name;
        ScriptedResponse script;
        std::optional<std::string> failure;  // none: a normal reply
    } cases[] = {
        {"an HTML page", ScriptedResponse::with_body(200, "<html>\n<body>Sign in to the proxy</body>\n</html>", "text/html"),
         "vantorel 게이트웨이가 이벤트 하나 없이 응답했습니다(text/html, 시작: \"<html>\\n<body>Sign in to the proxy</body>\\n</html>\")"},
        {"an empty body", ScriptedResponse::with_body(200, "", "text/event-stream"),
         "vantorel 게이트웨이가 이벤트 하나 없이 응답했습니다(text/event-stream, 시작: \"\")"},
        {"comments only", ScriptedResponse::streamed().sse_line(": keep-alive").sse_line(""),
         "vantorel 게이트웨이가 이벤트 하나 없이 응답했습니다(text/event-stream, 시작: \": keep-alive\\n\")"},
        {"a long page", ScriptedResponse::with_body(200, std::string(500, 'p'), "text/plain"),
         "vantorel 게이트웨이가 이벤트 하나 없이 응답했습니다(text/plain, 시작: \"" + std::string(120, 'p') + "…\")"},
        {"events under another content type",
         ScriptedResponse::with_body(200, event(R"({"content":"hi"})") + "\n", "text/html"), std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        gateway.server.enqueue(c.script);
        Call made = call(gateway.client);
        // The case without a failure text sends a real event under an HTML content type and must
        // be read as a normal stream.
        if (!c.failure) {
            ASSERT_TRUE(made.result) << made.result.error().message;
            EXPECT_EQ(made.sink, "hi");
            continue;
        }
        ASSERT_FALSE(made.result);
        EXPECT_EQ(made.result.error().message, *c.failure);
        // Only the fixed opening is compared, because the content type and the excerpt in the
        // brackets differ from case to case.
        EXPECT_EQ(shown_gateway_error(made.result.error().message, vantorel_core::Language::English).rfind(
                      "The vantorel gateway answered without a single event (", 0),
                  0u);
    }
}

// A gateway that takes the request and then says nothing: the request is not sent again once the read
// time-out passes (the gateway may be at work on it), and the failure is the stall with the time-out's
// seconds. A connection that never came up is still retried.
TEST(GatewayClient, ARequestSentIsNotSentAgainWhenItsAnswerStalls) {
    struct Case {
        const char* name;
        ScriptedResponse script;
    } cases[] = {
        {"no head at all", ScriptedResponse::with_body(200, "", "text/event-stream").delay_head(10min)},
        {"half a head, then nothing",
         ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n").stall()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        gateway.client.agent.read_timeout = 150ms;
        // Enough answers are queued for every retry, so a client that wrongly sent the request
        // again would be served and the count of 1 below would fail.
        for (int attempt = 0; attempt < 4; ++attempt) gateway.server.enqueue(c.script);
        Call made = call(gateway.client);
        ASSERT_FALSE(made.result);
        EXPECT_EQ(made.result.error().message,
                  "vantorel 게이트웨이 스트림이 1초 동안 멈췄습니다. 인터넷 연결을 확인하고 다시 시도하세요.");
        EXPECT_EQ(gateway.server.request_count(), 1u);
        // No pause was asked for, so the client did not even prepare another attempt.
        EXPECT_TRUE(gateway.sleeps.empty());
    }
}

TEST(GatewayClient, StopCheckEndsTheStreamWithThePartialReply) {
    FakeGateway gateway;
    // The tool call is left unfinished: its arguments break off after {"pa and no finish reason
    // follows. The second text comes 30 ms later, when the stop is already set.
    gateway.server.enqueue(
        ScriptedResponse::streamed()
            .sse_line(
                event(R"({"tool_calls":[{"id":"t1","function":{"name":"write_file","arguments":"{\"pa"}}]})"))
            .sse_line(event(R"({"content":"a"})"))
            .delay(30ms)
            .sse_line(event(R"({"content":"b"})"))
            .stall());
    // The stop comes with the first text: the tool call before it is kept, the text after it is not.
    bool stopped = false;
    std::string sink;
    auto result = gateway.client.chat_stream(
        "SYS", {AgentMessage::user_text("hi")}, {}, [&] { return stopped; },
        [&](std::string_view piece) {
            sink += piece;
            // Set from inside the sink, so the stop is in force before the client can read the
            // next event.
            stopped = true;
        });
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(sink, "a");
    // The text stands first in the content although the tool call arrived before it.
    ASSERT_EQ(result->content.size(), 2u);
    EXPECT_EQ(std::get<TextPart>(result->content[0]).text, "a");
    // The broken arguments cannot be parsed, so the call is kept with an empty object. The stop
    // reason is still ToolCalls, which here follows from the call itself.
    EXPECT_EQ(std::get<ToolUsePart>(result->content[1]), (ToolUsePart{"t1", "write_file", Json::object()}));
    EXPECT_EQ(result->stop_reason.kind, StopKind::ToolCalls);
    // A stopped call is a finished one, so no retry may follow.
    EXPECT_TRUE(gateway.sleeps.empty());
}

// A stop ends the call as a normal reply (what arrived so far) however silent the gateway is: before
// its head, inside the stream, or while the client pauses between attempts. The per-read time-out is
// left long here: a stop that only acted when it ran out would fail the case after it.
TEST(GatewayClient, AStopEndsTheCallWhileTheGatewayIsSilent) {
    struct Case {
        const char* name;
        // Queues the responses of the case. It takes the gateway as an argument because each case
        // gets a new one.
        std::function<void(FakeGateway&)> script;
        std::string expected_sink;
        std::size_t expected_posts;
    };
    const Case cases[] = {
        {"silent before the head",
         [](FakeGateway& gateway) { gateway.server.enqueue(ScriptedResponse::raw_response("").stall()); }, "", 1},
        {"silent inside the stream",
         [](FakeGateway& gateway) {
             gateway.server.enqueue(ScriptedResponse::streamed().sse_line(event(R"({"content":"part"})")).stall());
         },
         "part", 1},
        {"between attempts",
         [](FakeGateway& gateway) {
             gateway.server.enqueue(ScriptedResponse::hang_up());
             // A client that ignored the stop would find this second response waiting. It would
             // succeed as well, so only the count of one request tells the two apart.
             gateway.server.enqueue(ScriptedResponse::streamed().sse_line("data: [DONE]"));
         },
         "", 1},
    };
    for (const Case& c : cases) {
        FakeGateway gateway;
        gateway.client.agent.read_timeout = 20s;
        // Atomic because it is shared: the client's stop check reads it while the other thread, or
        // the pause callback, sets it.
        std::atomic<bool> stop{false};
        // The pause between attempts is where this case stops; elsewhere the stop comes from another
        // thread once the gateway has the request (and, inside the stream, once the first text is in).
        gateway.client.agent.sleep = [&](std::chrono::milliseconds) { stop.store(true); };
        c.script(gateway);
        std::mutex sink_mutex;
        std::string sink;
        std::thread stopper([&] {
            while (!stop.load()) {
                // A request that has arrived proves that the call is under way, so the stop cannot
                // come before there is anything to interrupt.
                bool ready = gateway.server.request_count() > 0;
                if (!c.expected_sink.empty()) {
                    // The calling thread appends to the same string through its sink, so both
                    // sides take this lock.
                    std::lock_guard lock(sink_mutex);
                    ready = ready && sink == c.expected_sink;
                }
                // In the case between attempts this thread must not interfere. It only waits until
                // the pause callback has set the flag.
                if (ready && std::string_view(c.name) != "between attempts") stop.store(true);
                std::this_thread::sleep_for(5ms);
            }
        });
        auto result = gateway.client.chat_stream("SYS", {AgentMessage::user_text("hi")}, {},
                                                 [&] { return stop.load(); },
                                                 [&](std::string_view piece) {
                                                     std::lock_guard lock(sink_mutex);
                                                     sink += piece;
                                                 });
        // Set once more for a call that ended without a stop, as the thread would otherwise loop
        // for ever. The join comes before the assertions because a failed one returns from the
        // test, and destroying a thread that was not joined ends the process.
        stop.store(true);
        stopper.join();
        ASSERT_TRUE(result) << c.name << ": " << result.error().message;
        EXPECT_EQ(sink, c.expected_sink) << c.name;
        EXPECT_EQ(gateway.server.request_count(), c.expected_posts) << c.name;
    }
}

// The stream's deadline holds between lines and within one: a peer that trickles one line a byte at a time
// never moves it.
TEST(GatewayClient, DeadlineCutsALongStreamIntoANormalReply) {
    struct Case {
        const char* name;
        ScriptedResponse script;
        std::size_t lines;  // the most lines the sink could get
    };
    // Each stream would take at least 10 s (25 s for the trickled line); a slow machine only makes it longer.
    ScriptedResponse many_lines = ScriptedResponse::streamed();
    for (std::size_t i = 0; i < 400; ++i)
        many_lines.sse_line(event(R"({"content":"x"})")).delay(25ms);
    ScriptedResponse trickled_line = ScriptedResponse::streamed();
    // Opens a second line that is never finished. The blanks that follow keep data arriving, so a
    // time-out on single reads would not fire.
    trickled_line.sse_line(event(R"({"content":"x"})")).chunk("data: {");
    for (std::size_t i = 0; i < 1000; ++i)
        trickled_line.delay(25ms).chunk(" ");
    const Case cases[] = {
        {"many lines", std::move(many_lines), 400},
        {"one line trickled", std::move(trickled_line), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        // Short against the whole stream, so the deadline is what ends the call in both cases.
        gateway.client.agent.stream_deadline = 300ms;
        gateway.server.enqueue(c.script);
        auto started = std::chrono::steady_clock::now();
        Call made = call(gateway.client);
        ASSERT_TRUE(made.result) << made.result.error().message;
        // The limit lies between the 300 ms deadline and the 10 seconds the shorter stream needs.
        // A slow machine has slack, but reading to the end would fail.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
        // Each event adds one letter, so the size of the sink is the number of events that were
        // read.
        EXPECT_LE(made.sink.size(), c.lines);
        EXPECT_LT(made.sink.size(), 400u);
        EXPECT_TRUE(made.result->timed_out) << "the reply says it ran out of time";
        // Running out of time is reported apart from a reply that was cut off, so only one of the
        // two flags may be set.
        EXPECT_FALSE(made.result->cut_off);
        // What arrived before the deadline is the reply (nothing, when the machine was slower than the deadline).
        if (made.sink.empty())
            EXPECT_TRUE(made.result->content.empty());
        else
            EXPECT_EQ(std::get<TextPart>(made.result->content.at(0)).text, made.sink);
    }
}

TEST(GatewayClient, TokenIsSentOnlyOverHttpsOrToLoopback) {
    struct Case {
        const char* base;
        bool safe;
    } cases[] = {
        {"https://gateway.example.com/v1", true},
        {"http://127.0.0.1:9/v1", true},
        {"http://localhost:9/v1", true},
        {"http://gateway.example.com/v1", false},
        {"http://10.1.2.3/v1", false},
        {"ftp://gateway.example.com", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_gateway_base(c.base), c.safe) << c.base;

    CapturingLogger logger;
    std::vector<std::chrono::milliseconds> sleeps;
    GatewayClient client = hosted_client_for_role("flow", "secret-token");
    // The address is changed after the client was made, so the check has to take place at the call
    // and not only when the client is created.
    client.base_url = "http://gateway.example.com/v1";
    client.agent.sleep = [&](std::chrono::milliseconds pause) { sleeps.push_back(pause); };
    Call refused = call(client);
    ASSERT_FALSE(refused.result);
    const std::string& text = refused.result.error().message;
    // The failure names the refused address, so the user can see which setting is meant.
    EXPECT_NE(text.find("http://gateway.example.com/v1"), std::string::npos) << text;
    // The text of a 401 contains both of these words. This failure has nothing to do with signing
    // in and must not read like one.
    EXPECT_EQ(text.find("인증"), std::string::npos);
    EXPECT_EQ(text.find("로그인"), std::string::npos);
    EXPECT_EQ(text.find("secret-token"), std::string::npos);
    // The refusal is final: no pause was asked for, so the call was not tried again.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(logger.records().empty());
}

}  // namespace
}  // namespace agent
