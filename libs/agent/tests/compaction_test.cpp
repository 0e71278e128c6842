/*
 * Checks how an old part of a conversation is replaced by a model's summary, first through the
 * pure steps (split, transcript, joining) and then through the background job that a pane starts.
 * A recording model stands in for the real one: it keeps what it was sent and returns a prepared
 * reply or failure. The background tests build a job whose history, version, output and flags are
 * shared pointers, run it to its end on the test's own thread, and then read those same objects to
 * see what it changed.
 */
#include "agent/turn/compaction.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace agent {
namespace {

using vantorel_core::Result;

AgentMessage user(std::string text) {
    return AgentMessage::user_text(std::move(text));
}
AgentMessage answer(std::string text) {
    return AgentMessage::assistant_text(std::move(text));
}
// Tool results travel in a message with the user role, so the role alone does not tell where a
// user's turn begins. The split and the joining tests depend on this.
AgentMessage results() {
    return {{ToolResultPart{"c", "out", false}}, MessageRole::User};
}

struct RecordingModel : ChatModel {
    std::vector<MessagePart> reply;
    std::optional<std::string> failure;
    bool cut_off = false;
    bool timed_out = false;
    std::shared_ptr<std::atomic<bool>> stop_while_streaming;  // set, as Stop does, while the reply streams
    int calls = 0;
    std::string system_prompt;
    std::vector<AgentMessage> sent;
    Result<ChatReply> chat_stream(std::string_view system, const std::vector<AgentMessage>& messages,
                                  const std::vector<ToolSpec>& tools, const StopCheck&,
                                  const TextSink& sink) override {
        ++calls;
        system_prompt = system;
        sent = messages;
        EXPECT_TRUE(tools.empty());
        // A failure returns before anything reaches the sink, so a failed run shows no "streamed"
        // in the pane's output.
        if (failure)
            return vantorel_core::Error{*failure};
        sink("streamed");
        // Raised after the text has been sent, so the stop arrives with part of a summary already
        // shown.
        if (stop_while_streaming) stop_while_streaming->store(true);
        ChatReply answer;
        answer.content = reply;
        answer.cut_off = cut_off;
        answer.timed_out = timed_out;
        return answer;
    }
    std::uint64_t tokens_used() const override { return 0; }
};

std::vector<AgentMessage> first(std::size_t n);
// Two exchanges of four messages; index 4, "u2", is the place where the history can be cut
// cleanly.
std::vector<AgentMessage> eight() {
    return {user("u1"), answer("a1"), results(), answer("a2"),
            user("u2"), answer("a3"), results(), answer("a4")};
}

// A prefix of the eight messages, so n must not exceed 8: a larger n would append empty messages.
std::vector<AgentMessage> first(std::size_t n) {
    std::vector<AgentMessage> all = eight();
    all.resize(n);
    return all;
}

TEST(Compaction, SplitPoints) {
    EXPECT_EQ(split_for_compaction(eight(), 4), 4u);
    std::vector<AgentMessage> six = first(6);
    // Keeping four of six would cut at index 2, which holds tool results. The recent part may not
    // start there, and the turn they belong to begins at 0, so nothing is left to compact.
    EXPECT_EQ(split_for_compaction(six, 4), 0u);
    std::vector<AgentMessage> four = first(4);
    EXPECT_EQ(split_for_compaction(four, 4), 0u);
}

TEST(Compaction, ShortConversationMakesNoCall) {
    RecordingModel model;
    std::vector<AgentMessage> four = first(4);
    auto result = compact_history(model, four, 4, {}, [](std::string_view) {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value().compacted, 0u);
    EXPECT_EQ(result.value().messages, four);
    EXPECT_EQ(model.calls, 0);
}

TEST(Compaction, SummaryBecomesFirstPartOfTheRecentUserMessage) {
    RecordingModel model;
    model.reply = {TextPart{"  - goal"}, TextPart{" kept \n"}};
    auto result = compact_history(model, eight(), 4, {}, [](std::string_view) {});
    ASSERT_TRUE(result);
    // The reply's text parts are joined first and trimmed at the outer ends only, so the space
    // between "goal" and "kept" survives.
    EXPECT_EQ(result.value().summary, "- goal kept");
    EXPECT_EQ(result.value().compacted, 4u);
    ASSERT_EQ(result.value().messages.size(), 4u);
    // The summary goes into the existing user message rather than one before it, which would put
    // two user messages in a row.
    EXPECT_EQ(result.value().messages[0],
              (AgentMessage{{TextPart{"[Earlier conversation summary]\n- goal kept\n\n"}, TextPart{"u2"}},
                            MessageRole::User}));
    // Pins the length of the system prompt in bytes; rewording the prompt means changing this
    // number.
    EXPECT_EQ(model.system_prompt.size(), 404u);
    ASSERT_EQ(model.sent.size(), 1u);
    // Only the four older messages are sent, flattened into one text; u2 and what follows stay out
    // of the request.
    EXPECT_EQ(concat_text_parts(model.sent[0]),
              "Summarize this earlier conversation:\n\nUser: u1\nAssistant: a1\nUser: [tool-result] out "
              "\nAssistant: a2\n");
}

TEST(Compaction, RecentPartStartingWithResultsGetsItsOwnSummaryMessage) {
    auto made = with_summary("s", {results(), answer("a")});
    // The summary message plus the two given. Results are not a user's text, so the summary is not
    // merged into them.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], user("[Earlier conversation summary]\ns\n\n"));
}

TEST(Compaction, TranscriptOfCallsAndFailedResults) {
    std::string long_content(500, 'z');
    std::vector<AgentMessage> messages = {
        {{ToolUsePart{"c", "bash", Json{{"command", "ls"}}}}, MessageRole::Assistant},
        {{ToolResultPart{"c", long_content, true}}, MessageRole::User}};
    // The result is 500 characters long and the transcript keeps 400. A failed result is marked
    // [tool-error], and a call shows its command in brackets.
    EXPECT_EQ(render_transcript(messages),
              "Assistant: [tool bash(ls)] \nUser: [tool-error] " + std::string(400, 'z') + " \n");
}

// Holds a job ready to run: the version starts at 7 and the busy flag is set, so that both a bump
// to 8 and a cleared flag can be seen afterwards.
struct BackgroundFixture {
    TurnServices services = default_turn_services();
    RecordingModel* model = nullptr;
    CompactionJob job{"tok",
                      eight(),
                      std::make_shared<std::atomic<bool>>(false),
                      std::make_shared<PaneOutput>(),
                      std::make_shared<PaneHistory>(),
                      std::make_shared<std::atomic<std::uint64_t>>(7),
                      std::make_shared<std::atomic<bool>>(true),
                      2};
    BackgroundFixture(std::vector<MessagePart> reply, std::optional<std::string> failure,
                      std::function<void(RecordingModel&, CompactionJob&)> shape = {}) {
        job.pane_history->messages = eight();
        // The lambda keeps a pointer to this fixture, so the fixture must stay in place while the
        // job runs. The shape runs only when the model is made, which lets it tie the model to the
        // job's own cancel flag.
        services.make_model = [this, reply, failure, shape](std::string_view role,
                                                            std::string) -> Result<std::unique_ptr<ChatModel>> {
            EXPECT_EQ(role, "flow");
            auto made = std::make_unique<RecordingModel>();
            made->reply = reply;
            made->failure = failure;
            if (shape) shape(*made, job);
            // Taken before the move below hands the model over; from then on the receiver owns it
            // and this pointer must not outlive it.
            model = made.get();
            return std::unique_ptr<ChatModel>(std::move(made));
        };
        raise_live_workers();
    }
};

// Only a summary that completed replaces the older messages; a part of one (stopped, cut off, out of time)
// leaves the history and its version as they were, and the pane is told why.
TEST(Compaction, OnlyACompletedSummaryChangesTheHistory) {
    struct Case {
        const char* name;
        // Left empty for the completed row, which is why the fixture tests it before calling.
        std::function<void(RecordingModel&, CompactionJob&)> shape;
        bool replaced;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"completed", {}, true, "streamed"},
        {"stopped", [](RecordingModel& m, CompactionJob& j) { m.stop_while_streaming = j.cancel; }, false,
         "streamed\n⏹ Stopped\n"},
        {"cut off", [](RecordingModel& m, CompactionJob&) { m.cut_off = true; }, false,
         "streamed\n⚠ Compaction failed: the summary was cut off, so the conversation stays as it was"},
        {"timed out", [](RecordingModel& m, CompactionJob&) { m.timed_out = true; }, false,
         "streamed\n⚠ Compaction failed: the summary did not finish in time, so the conversation stays as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each row, so the version counts from 7 again and no text remains
        // from the row before.
        BackgroundFixture f({TextPart{"PARTIAL SUMMARY: the user "}}, std::nullopt, c.shape);
        f.job.language = static_cast<std::uint8_t>(vantorel_core::Language(vantorel_core::Language::English).index());
        compact_in_background(f.job, f.services);
        if (c.replaced) {
            ASSERT_EQ(f.job.pane_history->messages.size(), 4u);
            EXPECT_EQ(f.job.history_version->load(), 8u);
        } else {
            EXPECT_EQ(f.job.pane_history->messages, eight());
            EXPECT_EQ(f.job.history_version->load(), 7u);
        }
        EXPECT_EQ(f.job.output->text, c.output);
        // The flag must be cleared on each of these ways out, not only after a success.
        EXPECT_FALSE(f.job.busy->load());
    }
}

TEST(Compaction, BackgroundReplacesTheHistoryAndBumpsTheVersion) {
    BackgroundFixture f({TextPart{"sum"}}, std::nullopt);
    compact_in_background(f.job, f.services);
    EXPECT_EQ(f.job.pane_history->messages.size(), 4u);
    EXPECT_EQ(f.job.history_version->load(), 8u);
    EXPECT_EQ(f.job.output->text, "streamed");
    EXPECT_FALSE(f.job.busy->load());
}

// The failure line and the gateway's failure inside it come in the pane's language.
TEST(Compaction, BackgroundFailureLeavesTheHistoryAndWritesTheLine) {
    // The model's failure is given in Korean in each row, so the English and German rows need two
    // translations: the line itself and the gateway error inside it, with 500 and boom kept.
    const std::pair<vantorel_core::Language, std::string> cases[] = {
        {vantorel_core::Language::Korean, "\n⚠ 압축 실패: 게이트웨이 오류 500: boom"},
        {vantorel_core::Language::English, "\n⚠ Compaction failed: Gateway error 500: boom"},
        {vantorel_core::Language::German, "\n⚠ Komprimieren fehlgeschlagen: Gateway-Fehler 500: boom"},
    };
    for (const auto& [language, line] : cases) {
        BackgroundFixture f({}, std::string("게이트웨이 오류 500: boom"));
        f.job.language = static_cast<std::uint8_t>(language.index());
        compact_in_background(f.job, f.services);
        EXPECT_EQ(f.job.pane_history->messages, eight());
        EXPECT_EQ(f.job.history_version->load(), 7u);
        EXPECT_EQ(f.job.output->text, line);
        EXPECT_FALSE(f.job.busy->load());
    }
}

}  // namespace
}  // namespace agent
