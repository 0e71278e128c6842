/*
 * Feeds the agents' output readers from memory and compares the events they queue, dumped as text.
 * Bytes go from a ChunkedText through read_cli_stdout or read_cli_stderr into a Channel's sender
 * and come back out of its receiver. The readers run on the test's own thread, so everything is
 * queued once the call returns and no waiting is needed. Where both outputs matter, a shared
 * CliErrorLines carries lines from the error reader to the output reader. The last tests check
 * argument lists and writes to an agent's input.
 */
#include "bridge/cli_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "agent/bridge/claude_stream.hpp"
#include "agent/bridge/codex_stream.hpp"
#include "event_dump.hpp"

namespace agent {
namespace {

namespace process = platform::process;
using testing::dump_events;
using testing::LogRecorder;
using vantorel_core::CliKind;

// A stream that hands out its text a few bytes at a time, as a pipe might.
class ChunkedText final : public process::ByteReader {
  public:
    // The chunk must be above zero, since a read that gives 0 bytes means the end of the stream.
    ChunkedText(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
    // A 10-byte text in chunks of 7 is handed out as 7, 3 and then 0 bytes, given a large enough
    // buffer. Small chunks make lines and multi-byte characters fall across reads, which the
    // readers have to put together again.
    process::Outcome<std::size_t> read_some(char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, chunk_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, count);
        at_ += count;
        return count;
    }

  private:
    std::string text_;
    std::size_t chunk_;
    // Never passes text_.size(), because each count is capped by what is left; the subtraction in
    // read_some therefore cannot wrap.
    std::size_t at_ = 0;
};

// Fails on every write, so a test can tell a write that was tried from one that was skipped.
class FailingWriter final : public process::ByteWriter {
  public:
    process::Outcome<void> write_all(std::string_view) override { return process::system_error(32); }
};

// The channel has to stay the first member: receiver and sender are built from it, and members are
// initialised in the order of their declaration.
struct Channel {
    std::shared_ptr<BridgeChannel> channel = std::make_shared<BridgeChannel>();
    BridgeReceiver receiver{channel};
    BridgeSender sender{channel, 1};
    // Empties the queue, so a second call gives just what was sent in between.
    BridgeEvents events() {
        BridgeEvents out;
        for (auto& queued : receiver.take_all())
            out.push_back(std::move(queued.event));
        return out;
    }
};

// Runs the reader to the end of the text and gives its events. The callback supplies how the
// process ended, with nullopt for a status that is not known.
std::string read_stdout(const std::string& text, CliKind kind,
                        std::optional<process::ExitStatus> status = process::ExitStatus::exited(0)) {
    Channel channel;
    read_cli_stdout(std::make_unique<ChunkedText>(text, 7), channel.sender, kind, [status] { return status; });
    return dump_events(channel.events());
}

const std::string kClaudeText =
    R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"hi"}}})";
const std::string kClaudeResult = R"({"type":"result","subtype":"success","is_error":false})";
const std::string kCodexText =
    R"({"type":"item.completed","item":{"id":"i","type":"agent_message","text":"hi"}})";
const std::string kCodexDone = R"({"type":"turn.completed","usage":{}})";
const std::string kCodexFailed = R"({"type":"turn.failed","error":{"message":"boom"}})";

TEST(CliStdoutReader, EndOfStreamEndsTheTurnThatWasRunning) {
    const auto success = process::ExitStatus::exited(0);
    const auto failure = process::ExitStatus::exited(1);
    const auto killed = process::ExitStatus::killed_by(9);
    struct Case {
        const char* name;
        CliKind kind;
        std::string output;
        std::optional<process::ExitStatus> status;  // how the agent's process ended
        std::string tail;  // what follows the events of the lines themselves
    };
    // The tail depends on the state of the last turn. Codex's failed turn has already ended
    // itself, so even exit code 1 adds nothing. With an open turn and status 0 a bare TurnEnd
    // follows. A failure, a signal, or a Claude stream that ends with no output since its last
    // result gives an end with a text.
    const Case cases[] = {
        {"codex turn with its end", CliKind::Codex, kCodexText + "\n" + kCodexFailed + "\n", failure, ""},
        // The agent's "turn.completed" gives no event: the end of the stream ends the turn.
        {"codex output without end", CliKind::Codex, kCodexText + "\n" + kCodexDone + "\n", success, "TurnEnd\n"},
        {"codex printed nothing", CliKind::Codex, "", success, "TurnEnd \"세션 종료됨\"\n"},
        {"codex killed after output", CliKind::Codex, kCodexText + "\n", killed,
         "TurnEnd \"세션 종료됨 (시그널 9)\"\n"},
        {"claude printed nothing", CliKind::Claude, "", success, "TurnEnd \"세션 종료됨\"\n"},
        {"claude printed nothing and failed", CliKind::Claude, "", failure,
         "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
        // A Claude child serves many turns: each is judged by itself.
        {"claude dies after output in the second turn", CliKind::Claude,
         kClaudeText + "\n" + kClaudeResult + "\n" + kClaudeText + "\r\n", failure,
         "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
        {"claude dies before output in the second turn", CliKind::Claude,
         kClaudeText + "\n" + kClaudeResult + "\n", failure, "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
        {"claude ends well after output without its result", CliKind::Claude, kClaudeText + "\n", success,
         "TurnEnd\n"},
        {"claude half a line, then a failure", CliKind::Claude, kClaudeText + "\n{\"type\":\"stream_ev", failure,
         "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
        {"claude line without a final line feed, status unknown", CliKind::Claude, kClaudeText, std::nullopt,
         "TurnEnd\n"},
    };
    // The expected events of the lines come from the parser itself, one line at a time, so what is
    // under test is the splitting into lines and the tail that the reader adds.
    for (const Case& c : cases) {
        auto parse = c.kind == CliKind::Codex ? parse_codex_event : parse_claude_event;
        std::string expected;
        std::size_t start = 0;
        while (start < c.output.size()) {
            std::size_t end = c.output.find('\n', start);
            // The last piece may lack its line feed and still counts as a line. It runs to the end
            // of the text, and start = end + 1 then ends the loop.
            if (end == std::string::npos)
                end = c.output.size();
            std::string line = c.output.substr(start, end - start);
            // A line may end in CR LF; the carriage return is not part of the JSON.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            expected += dump_events(parse(line));
            start = end + 1;
        }
        EXPECT_EQ(read_stdout(c.output, c.kind, c.status), expected + c.tail) << c.name;
    }
}

TEST(CliStdoutReader, LogsHowTheStreamEnded) {
    LogRecorder log;
    (void)read_stdout("", CliKind::Codex);
    (void)read_stdout(kClaudeResult + "\n", CliKind::Claude);
    (void)read_stdout(kCodexText + "\n", CliKind::Codex);
    // One entry for each run above, in order: a warning when nothing was printed, a debug line for
    // an end after a finished turn, and a debug line for an end after output where the reader
    // supplies the turn's end itself.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "warn agent::bridge [Codex] stdout EOF — 산출물 없이 종료(크래시·로그아웃·rate-limit?). "
                  "stderr 로그 확인.",
                  "debug agent::bridge [Claude] stdout EOF (정상 — turn 완료 후 종료)",
                  "debug agent::bridge [Codex] stdout EOF (정상 — 산출물 후 종료, TurnDone 합성)",
              }));
}

TEST(CliStdoutReader, ALineThatIsNotUtf8IsReadWithReplacementsAndTheStreamGoesOn) {
    // The byte 0xFF cannot occur in UTF-8. The literal is broken after \xff because the "b" would
    // otherwise be read as another hex digit of the escape.
    const std::string bad =
        "{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_"
        "delta\","
        "\"text\":\"a\xff"
        "b\"}}}";
    // The bad byte becomes U+FFFD, the bytes EF BF BD, and the JSON around it still parses. The
    // first TurnEnd comes from the result line, the second from the end of the stream with nothing
    // printed since.
    EXPECT_EQ(read_stdout(bad + "\n" + kClaudeResult + "\n", CliKind::Claude),
              "TextDelta \"a\xEF\xBF\xBD"
              "b\"\nTurnEnd\nTurnEnd \"세션 종료됨\"\n");
}

// The pane is told where a line went missing, as a failed result in the place of what the line held.
TEST(CliStdoutReader, ALineOverTheLimitIsDroppedWithANoticeAndALogLineAndTheStreamGoesOn) {
    LogRecorder log;
    Channel channel;
    // The long line is kCliLineLimit + 1 characters plus its line feed, hence the kCliLineLimit +
    // 2 bytes in the notice and the log. The chunk is 65536 bytes here, as 7 at a time would need
    // very many reads for a line this long.
    read_cli_stdout(std::make_unique<ChunkedText>(std::string(kCliLineLimit + 1, 'x') + "\n" + kClaudeText + "\n" +
                                                      kClaudeResult + "\n",
                                                  std::size_t{1} << 16),
                    channel.sender, CliKind::Claude, [] { return process::ExitStatus::exited(0); });
    EXPECT_EQ(dump_events(channel.events()), "Notice \"에이전트 출력의 한 줄이 한도를 넘어 빠졌습니다 (" +
                                                 std::to_string(kCliLineLimit + 2) +
                                                 " bytes)\"\nTextDelta \"hi\"\nTurnEnd\nTurnEnd \"세션 종료됨\"\n");
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The first line alone is compared, since the end of the stream is logged after it.
    EXPECT_EQ(lines.front(), "warn agent::bridge [Claude] stdout 한 줄이 " + std::to_string(kCliLineLimit) +
                                 " bytes 를 넘어 버렸습니다 (" + std::to_string(kCliLineLimit + 2) + " bytes)");
}

TEST(CliStdoutReader, StopsAtTheFirstFailedSendWithoutEndOfStreamHandling) {
    LogRecorder log;
    Channel channel;
    // Replacing the receiver leaves the sender without one, so its next send fails, although the
    // old channel object itself is still held by the struct.
    channel.receiver = BridgeReceiver(std::make_shared<BridgeChannel>());  // the session replaced its channel
    read_cli_stdout(std::make_unique<ChunkedText>(kClaudeText + "\n" + kClaudeText + "\n", 4096),
                    channel.sender, CliKind::Claude, [] { return process::ExitStatus::exited(0); });
    // Reaching the end of the stream would have logged a line, as LogsHowTheStreamEnded shows; an
    // empty log means the reader left before that.
    EXPECT_TRUE(log.lines().empty());
}

TEST(CliStderrReader, NoticesAndFilters) {
    struct Case {
        const char* name;
        std::string lines;
        std::string events;
        bool conversation_missing = false;
    };
    // TLS lines are matched without regard to case and give one notice per reader, however many
    // arrive. Otherwise the upper-case word ERROR makes a notice, while "an error happened" does
    // not. Noise is sorted out first, so the rmcp line stays hidden in spite of its ERROR. A
    // missing conversation sets the flag and gives no notice.
    const Case cases[] = {
        {"blank line", "   \t\n", ""},
        {"missing conversation", "No conversation found with session ID: x\n", "", true},
        {"three TLS lines, one notice",
         "unable to get local issuer certificate\nUnable to get local issuer\nunable to get local issuer\n",
         "Notice \"⚠️ Claude: TLS 루트 인증서를 찾지 못해 연결에 반복 실패합니다. 앱을 "
         "터미널에서 "
         "실행하거나(쉘 PATH·인증서 상속) CLI 를 재설치해 보세요.\"\n"},
        {"certificate and error is a TLS line", "certificate ERROR here\n",
         "Notice \"⚠️ Claude: TLS 루트 인증서를 찾지 못해 연결에 반복 실패합니다. 앱을 "
         "터미널에서 "
         "실행하거나(쉘 PATH·인증서 상속) CLI 를 재설치해 보세요.\"\n"},
        {"ERROR line", "  2025 ERROR something broke \n",
         "Notice \"⚠️ Claude: 2025 ERROR something broke\"\n"},
        {"lower-case error only", "an error happened\n", ""},
        {"verification failed", "Verification Failed for x\n",
         "Notice \"⚠️ Claude: Verification Failed for x\"\n"},
        {"usage limit", "Claude usage limit reached\n",
         "Notice \"⚠️ Claude: Claude usage limit reached\"\n"},
        {"noise", "rmcp::transport ERROR transport channel closed\n", ""},
        {"not UTF-8, still read", "ERROR \xff\n", "Notice \"⚠️ Claude: ERROR \xEF\xBF\xBD\"\n"},
    };
    for (const Case& c : cases) {
        Channel channel;
        // A fresh flag for each case, since the reader sets it and a value left from an earlier
        // case would hide a miss.
        auto flag = std::make_shared<std::atomic<bool>>(false);
        read_cli_stderr(std::make_unique<ChunkedText>(c.lines, 5), CliKind::Claude, flag, channel.sender);
        EXPECT_EQ(dump_events(channel.events()), c.events) << c.name;
        EXPECT_EQ(flag->load(), c.conversation_missing) << c.name;
    }
}

TEST(CliStderrReader, LogsEveryLineButBlankOnesAndGoesOnAfterAFailedSend) {
    LogRecorder log;
    Channel channel;
    channel.receiver = BridgeReceiver(std::make_shared<BridgeChannel>());
    // The first line makes a notice whose send fails, yet the later line is still read and logged.
    // Reading has to go on because a pipe that nobody empties fills up and blocks the agent. The
    // flag may be null, even when the line about a missing conversation arrives.
    read_cli_stderr(std::make_unique<ChunkedText>("ERROR one\n \nNo conversation found\n", 64),
                    CliKind::Codex, nullptr, channel.sender);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"warn agent::bridge [Codex] stderr: ERROR one",
                                        "warn agent::bridge [Codex] stderr: No conversation found"}));
}

// What an agent wrote on its error output and was not shown while it ran comes before its end when it ended
// by itself with a failure, or printed nothing at all; an agent that ended well, or that the program
// killed, ends as before. Lines shown at once (errors, limits, TLS) and noise are not repeated.
TEST(CliErrorOutput, TheLinesNotShownComeBeforeAnEndWithAFailure) {
    // The spaces at the end of the last line must be gone from the notice, while the indent of the
    // second line stays.
    const std::string crash = "Traceback (most recent call last):\n  File \"cli.js\", line 1\nKeyError: 'x'  \n";
    struct Case {
        const char* name;
        CliKind kind;
        std::string output;
        std::string errors;
        std::optional<process::ExitStatus> status;
        std::string events;
    };
    const std::string trace =
        "Notice \"⚠️ Claude: Traceback (most recent call last):\\n  File \\\"cli.js\\\", line 1\\nKeyError: "
        "'x'\"\n";
    // Signal 9 is taken as the program's own kill and shows no trace, while signal 11 counts as a
    // crash and does. Exit code 0 shows the lines if nothing was printed on standard output, but
    // not after output, as the last Codex line "Reading prompt" shows.
    const Case cases[] = {
        {"crash at start", CliKind::Claude, "", crash, process::ExitStatus::exited(1),
         trace + "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
        {"no output, status 0", CliKind::Claude, "", "Please log in first\n", process::ExitStatus::exited(0),
         "Notice \"⚠️ Claude: Please log in first\"\nTurnEnd \"세션 종료됨\"\n"},
        {"failure after output", CliKind::Claude, kClaudeText + "\n", crash, process::ExitStatus::exited(2),
         "TextDelta \"hi\"\n" + trace + "TurnEnd \"세션 종료됨 (종료 코드 2)\"\n"},
        {"a crash by a signal", CliKind::Claude, "", crash, process::ExitStatus::killed_by(11),
         trace + "TurnEnd \"세션 종료됨 (시그널 11)\"\n"},
        {"killed by the program", CliKind::Claude, kClaudeText + "\n", crash, process::ExitStatus::killed_by(9),
         "TextDelta \"hi\"\nTurnEnd \"세션 종료됨 (시그널 9)\"\n"},
        {"ended well", CliKind::Codex, kCodexText + "\n", "Reading prompt\n", process::ExitStatus::exited(0),
         dump_events(parse_codex_event(kCodexText)) + "TurnEnd\n"},
        {"shown lines and noise are not repeated", CliKind::Codex, "",
         "ERROR shown at once\nrmcp transport channel closed\nthe real reason\n", process::ExitStatus::exited(1),
         "Notice \"⚠️ Codex: ERROR shown at once\"\nNotice \"⚠️ Codex: the real reason\"\n"
         "TurnEnd \"세션 종료됨 (종료 코드 1)\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel;
        auto kept = std::make_shared<CliErrorLines>();
        // The error reader runs to its end first, so the kept lines are complete when the output
        // reader asks for them and the order of the events is fixed.
        read_cli_stderr(std::make_unique<ChunkedText>(c.errors, 5), c.kind, nullptr, channel.sender, kept);
        const auto status = c.status;
        read_cli_stdout(std::make_unique<ChunkedText>(c.output, 7), channel.sender, c.kind, [status] { return status; },
                        kCliLineLimit, kept);
        EXPECT_EQ(dump_events(channel.events()), c.events);
    }
}

TEST(CliErrorOutput, KeepsTheLastLinesEachCut) {
    CliErrorLines kept;
    for (std::size_t i = 0; i < CliErrorLines::kKeptLines + 3; ++i) kept.add("line " + std::to_string(i));
    kept.add(std::string(CliErrorLines::kLineChars + 10, 'x'));
    kept.finish();
    // Lines that come after finish() are ignored; this one must not push out another.
    kept.add("after the end");
    std::string expected;
    for (std::size_t i = 4; i < CliErrorLines::kKeptLines + 3; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += std::string(CliErrorLines::kLineChars, 'x');
    // A wait of zero is enough because finish() was already called. The lines are joined by line
    // feeds with none after the last, and the long one is cut to kLineChars.
    EXPECT_EQ(kept.take(std::chrono::milliseconds(0)), expected);
}

TEST(CliCommandLines, ClaudeArgumentsInOrder) {
    // ReadOnly has no Claude name of its own and is sent as acceptEdits. The order is fixed: mode,
    // resume, model, then the server configuration.
    EXPECT_EQ(claude_arguments(PermissionMode::ReadOnly, "sess", "opus", "/opt/vantorel"),
              (std::vector<std::string>{"--print", "--input-format", "stream-json", "--output-format",
                                        "stream-json", "--verbose", "--permission-mode", "acceptEdits",
                                        "--resume", "sess", "--model", "opus", "--mcp-config",
                                        claude_mcp_config_json("/opt/vantorel")}));
    // An absent value leaves out its option as well, so no flag is left without its argument.
    EXPECT_EQ(claude_arguments(PermissionMode::Plan, std::nullopt, std::nullopt, std::nullopt),
              (std::vector<std::string>{"--print", "--input-format", "stream-json", "--output-format",
                                        "stream-json", "--verbose", "--permission-mode", "plan"}));
}

TEST(CliCommandLines, CodexArgumentsInOrder) {
    // Designated initialisers must follow the order in which CodexTurnLine declares its fields;
    // moving a field there breaks the build here.
    CodexTurnLine read_only{.mode = PermissionMode::ReadOnly,
                            .extra_dirs = {"/sdk"},
                            .model = "gpt-5",
                            .images = {"/a.png", "/b.jpg"},
                            .resume_id = "thread-1",
                            .prompt = "do it",
                            .own_executable = "/opt/vantorel"};
    std::vector<std::string> expected = {"exec",
                                         "--json",
                                         "--skip-git-repo-check",
                                         "-c",
                                         "shell_environment_policy.inherit=all",
                                         "--sandbox",
                                         "read-only",
                                         "--model",
                                         "gpt-5",
                                         "--image",
                                         "/a.png",
                                         "--image",
                                         "/b.jpg"};
    // The overrides are taken from the function itself, so this test fixes their place, between
    // the images and "resume", and not their content. The extra folder "/sdk" gives no --add-dir
    // in read-only mode, unlike in the workspace case below.
    for (auto& argument : codex_mcp_overrides("/opt/vantorel"))
        expected.push_back(argument);
    for (const char* argument : {"resume", "thread-1", "--", "do it"}) expected.push_back(argument);
    EXPECT_EQ(codex_arguments(read_only), expected);

    CodexTurnLine workspace;
    workspace.mode = PermissionMode::WorkspaceWrite;
    workspace.extra_dirs = {"/sdk", "/jdk"};
    workspace.prompt = "p";
    EXPECT_EQ(codex_arguments(workspace),
              (std::vector<std::string>{"exec", "--json", "--skip-git-repo-check", "-c",
                                        "shell_environment_policy.inherit=all", "--sandbox",
                                        "workspace-write", "--add-dir", "/sdk", "--add-dir", "/jdk", "--", "p"}));

    // A prompt that looks like an option stays the prompt.
    CodexTurnLine option_like;
    option_like.prompt = "--dangerously-bypass-approvals-and-sandbox";
    const auto arguments = codex_arguments(option_like);
    // Checked before the subtraction, because size() is unsigned and size() - 2 would wrap on a
    // shorter list.
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(arguments[arguments.size() - 2], "--");
    EXPECT_EQ(arguments.back(), option_like.prompt);
}

TEST(CliStdin, WritesWholeLinesOrSaysNo) {
    EXPECT_FALSE(write_cli_stdin_line(nullptr, "x\n"));
    FailingWriter failing;
    // An empty line counts as written without touching the writer, which is why even the failing
    // one gives true. A null writer and a failed write both give false.
    EXPECT_TRUE(write_cli_stdin_line(&failing, ""));
    EXPECT_FALSE(write_cli_stdin_line(&failing, "x\n"));
}

}  // namespace
}  // namespace agent
