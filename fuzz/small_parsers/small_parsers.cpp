// The small readers of outside text, the first byte picking one: the suggestion block of a reply, key
// binding text, the single-instance command line, the command-line agents' transcript readers, and the
// planner's typed lines and given dates.
// What the program writes back itself must read back the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/text/key_binding.hpp"
#include "vantorel_core/protocol/single_instance.hpp"
#include "vantorel_core/text/suggest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::uint8_t kind = input.take_byte();
    const std::string_view text = input.rest();
    switch (kind % 6) {
        case 0: {
            const auto split = vantorel_core::extract_suggestions(text);
            // The text before the block comes back unchanged.
            if (text.substr(0, split.text.size()) != split.text) std::abort();
            if (split.suggestions.size() > 1) std::abort();
            break;
        }
        case 1: {
            (void)vantorel_core::ShortcutAction::from_name(text);
            // The text is what is stored, so no round trip is owed ("Cmd" is the key "cmd"); the key is a
            // non-empty lower-case part.
            if (auto binding = vantorel_core::KeyBinding::parse(text)) {
                if (binding->key.empty() || binding->key.find('+') != std::string::npos) std::abort();
                for (char c : binding->key)
                    if (c >= 'A' && c <= 'Z') std::abort();
                (void)binding->to_text();
            }
            break;
        }
        case 2: {
            if (auto command = vantorel_core::IpcCommand::parse_line(text)) {
                std::string line = command->to_line();
                if (line.empty() || line.back() != '\n') std::abort();
                line.pop_back();
                const auto again = vantorel_core::IpcCommand::parse_line(line);
                if (!again || !(*again == *command)) std::abort();
            }
            break;
        }
        case 3:
            (void)vantorel_core::read_claude_transcript(text);
            (void)vantorel_core::claude_first_user_message(text);
            break;
        case 4: {
            // What is stored reads back as itself.
            auto event = vantorel_core::parse_event_input(text);
            if (const auto* read = std::get_if<vantorel_core::EventInput>(&event)) {
                const auto again = vantorel_core::read_event(read->date, read->time, read->title);
                const auto* same = std::get_if<vantorel_core::EventInput>(&again);
                if (same == nullptr || !(*same == *read)) std::abort();
            }
            auto todo = vantorel_core::split_todo_due(text);
            if (const auto* read = std::get_if<vantorel_core::TodoInput>(&todo); read != nullptr && read->due) {
                const auto date = vantorel_core::read_date(*read->due);
                if (!date || vantorel_core::format_date(*date) != *read->due) std::abort();
            }
            (void)vantorel_core::read_date_time(text);
            break;
        }
        default:
            (void)vantorel_core::read_codex_transcript(text);
            (void)vantorel_core::read_codex_session_meta(text);
            (void)vantorel_core::codex_first_user_message(text);
            (void)vantorel_core::parse_codex_models_cache(text);
            break;
    }
    return 0;
}
