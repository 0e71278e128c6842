/*
 * Pins the exact lines sent back to an agent when a permission request or question is answered,
 * and the reading of a question out of a tool_use block. Whole strings are compared, so key order,
 * escaping and the closing line feed are part of the contract. The chosen labels first become a
 * plain sentence through format_question_answers, and build_question_answer_line then wraps such a
 * sentence in JSON.
 */
#include "agent/bridge/cli_permission.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace agent {
namespace {

using vantorel_core::Json;

TEST(PermissionAnswers, AllowCarriesTheInputUnchanged) {
    // A string, an integer, a fraction and a null are mixed so that a change of type or key order
    // on the way into updatedInput shows in the text.
    Json input =
        Json::parse(R"({"command":"rm -rf build","description":"Clean","n":[1,2.5,null]})");
    EXPECT_EQ(claude_allow_response("req_7", input),
              "{\"type\":\"control_response\",\"response\":{\"subtype\":\"success\",\"request_id\":\"req_7\","
              "\"response\":{\"behavior\":\"allow\",\"updatedInput\":{\"command\":\"rm -rf build\","
              "\"description\":\"Clean\",\"n\":[1,2.5,null]}}}}\n");
}

TEST(PermissionAnswers, Deny) {
    // The quotes in the id show that it is escaped as JSON text, not pasted in.
    EXPECT_EQ(claude_deny_response("req \"8\""),
              "{\"type\":\"control_response\",\"response\":{\"subtype\":\"success\",\"request_id\":\"req "
              "\\\"8\\\"\","
              "\"response\":{\"behavior\":\"deny\",\"message\":\"사용자 거부\"}}}\n");
}

TEST(PermissionAnswers, AllowFromARequestUsesTheRawInput) {
    struct Case {
        const char* input_json;
        const char* updated_input;
    };
    // An input that is empty or does not parse is answered with null instead of failing, and a
    // bare string passes through, so the input need not be an object.
    for (const Case& c : {Case{"{\"a\":\"b\"}", "{\"a\":\"b\"}"}, Case{"\"plain\"", "\"plain\""},
                          Case{"", "null"}, Case{"{broken", "null"}}) {
        BridgeEvent::PermissionRequest request{"r1", "Edit", "preview…", c.input_json};
        EXPECT_EQ(
            claude_allow_response(request),
            std::string("{\"type\":\"control_response\",\"response\":{\"subtype\":\"success\",\"request_id\":"
                        "\"r1\",\"response\":{\"behavior\":\"allow\",\"updatedInput\":") +
                c.updated_input + "}}}\n")
            << c.input_json;
    }
}

std::vector<AskQuestion> two_questions() {
    return {AskQuestion{"DB", "Which database?", {{"Postgres", ""}, {"SQLite", ""}}, false},
            AskQuestion{"", "Which \"features\"?", {{"auth", ""}, {"search", ""}}, true}};
}

TEST(QuestionAnswers, FormatTable) {
    struct Case {
        std::vector<std::vector<std::string>> chosen;
        std::string expected_pairs;
    };
    // Choices are matched to questions by position, and a missing entry counts as unanswered.
    // Blankness is judged on the joined text: {" "} is unanswered, while {"", "x"} joins to ", x"
    // and stays. Spaces in " padded " are kept and quotes in a question are not escaped at this
    // stage.
    const std::vector<Case> cases = {
        {{{"Postgres"}}, "\"Which database?\"=\"Postgres\", \"Which \"features\"?\"=\"Unanswered\""},
        {{{"Postgres"}, {"auth", "search"}},
         "\"Which database?\"=\"Postgres\", \"Which \"features\"?\"=\"auth, search\""},
        {{{}, {" "}}, "\"Which database?\"=\"Unanswered\", \"Which \"features\"?\"=\"Unanswered\""},
        {{{" padded "}, {"", "x"}}, "\"Which database?\"=\" padded \", \"Which \"features\"?\"=\", x\""},
        {{}, "\"Which database?\"=\"Unanswered\", \"Which \"features\"?\"=\"Unanswered\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_question_answers(two_questions(), c.chosen),
                  "User has answered your questions: " + c.expected_pairs +
                      ". You can now continue with the user's answers in mind.")
            << c.expected_pairs;
    }
}

TEST(QuestionAnswers, AnswerLines) {
    EXPECT_EQ(
        build_question_answer_line("toolu_q1", "User has answered: \"a\"", ToolResultKind::Success),
        "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\","
        "\"tool_use_id\":\"toolu_q1\",\"content\":\"User has answered: \\\"a\\\"\",\"is_error\":false}]}}\n");
    EXPECT_EQ(build_question_answer_line("toolu_q1", kQuestionDismissedAnswer, ToolResultKind::Error),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\","
              "\"tool_use_id\":\"toolu_q1\",\"content\":\"The user dismissed this "
              "question.\",\"is_error\":true}]}}\n");
}

TEST(AskUserQuestion, ParsesIdQuestionsAndOptions) {
    // Of the five options two survive: the object with a text label and the bare string "  B  ",
    // which is trimmed. The numeric label, the missing label and the empty string are dropped
    // without spoiling the question.
    Json block = Json::parse(R"({"type":"tool_use","id":"  q1\t","name":"AskUserQuestion",
        "input":{"questions":[{"question":" Pick ","options":[{"label":"A","description":" first "},
        {"label":7},{"description":"no label"},"  B  ",""],"multiple":true,"header":"H"}]}})");
    std::optional<BridgeEvent::Question> question = parse_ask_user_question(block);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->tool_use_id, "q1");
    EXPECT_EQ(question->questions,
              (std::vector<AskQuestion>{AskQuestion{"H", "Pick", {{"A", "first"}, {"B", ""}}, true}}));
}

TEST(AskUserQuestion, MalformedCallsGiveNoQuestionSet) {
    // In order: no questions, no id, an id that is a number, an input that is an array, no input,
    // and a block that is no object. Each must give an empty result, not an exception.
    for (const char* text :
         {R"({"id":"q","input":{"questions":[]}})", R"({"input":{"questions":[{"question":"Q"}]}})",
          R"({"id":5,"input":{"questions":[{"question":"Q"}]}})", R"({"id":"q","input":[{"question":"Q"}]})",
          R"({"id":"q"})", R"("q")"}) {
        EXPECT_FALSE(parse_ask_user_question(Json::parse(text))) << text;
    }
}

}  // namespace
}  // namespace agent
