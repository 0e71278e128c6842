// The command-line agents' output lines: each line read as a Claude stream-json line and as a Codex event
// line; a line that is a JSON object is also read as an AskUserQuestion block, whose questions then make
// the answer texts sent back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/bridge/claude_stream.hpp"
#include "agent/bridge/cli_permission.hpp"
#include "agent/bridge/codex_stream.hpp"
#include "fuzz_input.hpp"
#include "vantorel_core/store/json_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    while (!input.empty()) {
        const std::string_view line = input.take_line();
        (void)agent::parse_claude_event(line);
        (void)agent::parse_codex_event(line);

        vantorel_core::JsonParseOptions options;
        options.reject_repeated_keys = false;
        options.max_depth = 64;
        const auto block = vantorel_core::parse_json(line, options);
        if (!block) continue;
        const auto question = agent::parse_ask_user_question(*block);
        if (!question) continue;
        if (question->tool_use_id.empty() || question->questions.empty()) std::abort();
        std::vector<std::vector<std::string>> chosen;
        for (const agent::AskQuestion& asked : question->questions) {
            if (asked.question.empty()) std::abort();
            std::vector<std::string> labels;
            for (const agent::AskOption& option : asked.options) {
                if (option.label.empty()) std::abort();
                labels.push_back(option.label);
            }
            chosen.push_back(std::move(labels));
        }
        const std::string answer = agent::format_question_answers(question->questions, chosen);
        (void)agent::build_question_answer_line(question->tool_use_id, answer, agent::ToolResultKind{});
    }
    return 0;
}
