/*
 * Covers the two points where the agent waits for the user: permission to run a tool, and a
 * question with options. A permission request is answered with an allow or deny line that repeats
 * its request id. A question is first parsed from the tool call into typed questions; the user's
 * choices are then put into one sentence and returned as the result of that same call, addressed
 * by its tool use id.
 */
#include "agent/bridge/cli_permission.hpp"

#include <nlohmann/json.hpp>

#include "bridge/json_access.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

std::string input_line(const Json& object) {
    return to_compact_json(object) + "\n";
}

std::string trimmed(std::string_view text) {
    return std::string(vantorel_core::trim(text));
}

// Wraps the decision in two layers: the inner one names the request, the outer one marks the line
// as a control response. "success" says that the request was handled, so a denial carries it too;
// the decision itself is in the behaviour.
Json permission_answer(std::string_view request_id, Json behaviour) {
    Json response = Json::object();
    response["subtype"] = "success";
    response["request_id"] = std::string(request_id);
    response["response"] = std::move(behaviour);
    Json line = Json::object();
    line["type"] = "control_response";
    line["response"] = std::move(response);
    return line;
}

// An option is an object with a string "label" or a bare string; a blank label skips it.
std::optional<AskOption> next_ask_option(const Json& element) {
    // Anything without a usable label, such as a number or an object that has only a description,
    // leaves the label empty and is dropped at the end.
    AskOption option;
    if (element.is_string()) {
        option.label = trimmed(element.get_ref<const std::string&>());
    } else if (const std::string* label = json_access::string_member(element, "label")) {
        option.label = trimmed(*label);
        if (const std::string* description = json_access::string_member(element, "description")) {
            option.description = trimmed(*description);
        }
    }
    if (option.label.empty())
        return std::nullopt;
    return option;
}

// Only the question text is required. Without options the question is still accepted with an empty
// list, and a missing header stays empty.
std::optional<AskQuestion> next_ask_question(const Json& element) {
    const std::string* text = json_access::string_member(element, "question");
    if (text == nullptr || vantorel_core::trim(*text).empty())
        return std::nullopt;
    AskQuestion question;
    question.question = trimmed(*text);
    // "options" decides when present, even when it is not an array.
    const Json* options = json_access::member(element, "options");
    if (options == nullptr)
        options = json_access::member(element, "choices");
    if (options != nullptr && options->is_array()) {
        for (const Json& candidate : *options) {
            if (std::optional<AskOption> option = next_ask_option(candidate))
                question.options.push_back(*option);
        }
    }
    if (const std::string* header = json_access::string_member(element, "header"))
        question.header = trimmed(*header);
    question.multiple = json_access::bool_member(element, "multiple").value_or(false);
    return question;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

// The agent runs the tool with the input given here, so it has to be the complete original input
// when nothing is to change.
std::string claude_allow_response(std::string_view request_id, const Json& tool_input) {
    Json behaviour = Json::object();
    behaviour["behavior"] = "allow";
    behaviour["updatedInput"] = tool_input;
    return input_line(permission_answer(request_id, std::move(behaviour)));
}

std::string claude_allow_response(const BridgeEvent::PermissionRequest& request) {
    // Uses the full JSON stored with the request, not the preview made for display. Text that does
    // not parse is passed on as null.
    Json input = parse_json_line(request.input_json).value_or(Json());
    return claude_allow_response(request.request_id, input);
}

// The message, Korean for a refusal by the user, is what the agent is told as the reason.
std::string claude_deny_response(std::string_view request_id) {
    Json behaviour = Json::object();
    behaviour["behavior"] = "deny";
    behaviour["message"] = "사용자 거부";
    return input_line(permission_answer(request_id, std::move(behaviour)));
}

// Gives none when the id is blank, the input has another shape or no question is usable;
// read_tool_use_block then reports an ordinary tool call. The id is checked first because an
// answer could not be addressed without it.
std::optional<BridgeEvent::Question> parse_ask_user_question(const Json& tool_use_block) {
    const std::string* id = json_access::string_member(tool_use_block, "id");
    if (id == nullptr || vantorel_core::trim(*id).empty())
        return std::nullopt;
    const Json* input = json_access::member(tool_use_block, "input");
    if (input == nullptr || !input->is_object())
        return std::nullopt;
    const Json* questions = json_access::member(*input, "questions");
    if (questions == nullptr || !questions->is_array())
        return std::nullopt;

    BridgeEvent::Question out;
    out.tool_use_id = trimmed(*id);
    // Unusable questions are skipped, so positions count only the accepted ones. Answers must
    // follow this list, not the agent's original array.
    for (const Json& element : *questions) {
        if (std::optional<AskQuestion> question = next_ask_question(element))
            out.questions.push_back(*question);
    }
    if (out.questions.empty())
        return std::nullopt;
    return out;
}

// The choices at index i belong to question i, and the list may be shorter than the questions.
// With "Colour?" and "Size?" and only {"red", "blue"} chosen for the first, the pairs read
// "Colour?"="red, blue", "Size?"="Unanswered".
std::string format_question_answers(const std::vector<AskQuestion>& questions,
                                    const std::vector<std::vector<std::string>>& chosen) {
    std::vector<std::string> pairs;
    pairs.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        std::string answer = i < chosen.size() ? join(chosen[i], ", ") : std::string();
        if (vantorel_core::trim(answer).empty())
            answer = "Unanswered";
        pairs.push_back("\"" + questions[i].question + "\"=\"" + answer + "\"");
    }
    return "User has answered your questions: " + join(pairs, ", ") +
           ". You can now continue with the user's answers in mind.";
}

// A tool result travels in a message of the user role, as a list with one block. The id must be
// that of the Question event, or the agent cannot match the answer to its call.
std::string build_question_answer_line(std::string_view tool_use_id, std::string_view answer,
                                       ToolResultKind kind) {
    Json result = Json::object();
    result["type"] = "tool_result";
    result["tool_use_id"] = std::string(tool_use_id);
    result["content"] = std::string(answer);
    result["is_error"] = kind == ToolResultKind::Error;
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = Json::array({std::move(result)});
    Json line = Json::object();
    line["type"] = "user";
    line["message"] = std::move(message);
    return input_line(line);
}

}  // namespace agent
