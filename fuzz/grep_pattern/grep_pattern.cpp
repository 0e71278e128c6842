// A grep pattern as a model writes it: the first byte ("i" or not) says whether case is ignored, the
// rest of the first line is the pattern, every further line a line of a file. What the pattern's reader
// says every match holds must hold for every line the expression matches, and where it says the text (or
// set) is the whole pattern, every line holding it must match.

#include <re2/re2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "tools/required_literal.hpp"

namespace {

// Whether `text` stands in `line` under its case rule (a case bit set in the line's byte).
bool stands_in(std::string_view line, const std::string& text, const std::string& case_bits) {
    if (text.size() > line.size()) return false;
    for (std::size_t at = 0; at + text.size() <= line.size(); ++at) {
        bool here = true;
        for (std::size_t i = 0; i < text.size() && here; ++i) {
            const char bit = case_bits.empty() ? '\0' : case_bits[i];
            here = static_cast<char>(line[at + i] | bit) == text[i];
        }
        if (here) return true;
    }
    return false;
}

bool holds(std::string_view line, const agent::RequiredLiteral& literal) {
    if (literal.any_of.empty()) return stands_in(line, literal.text, literal.case_bits);
    for (const agent::RequiredLiteral::Text& text : literal.any_of)
        if (stands_in(line, text.text, text.case_bits)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    std::string_view first = input.take_line();
    const bool ignore_case = !first.empty() && first.front() == 'i';
    if (!first.empty()) first.remove_prefix(1);
    RE2::Options options;
    options.set_case_sensitive(!ignore_case);
    options.set_log_errors(false);
    const RE2 expression(first, options);
    if (!expression.ok()) return 0;
    const agent::RequiredLiteral literal = agent::required_literal(first, ignore_case);
    if (!literal.text.empty() && !literal.any_of.empty()) std::abort();
    const bool known = !literal.text.empty() || !literal.any_of.empty();
    while (!input.empty()) {
        const std::string_view line = input.take_line();
        const bool matches = RE2::PartialMatch(line, expression);
        const bool held = known && holds(line, literal);
        if (matches && known && !held) std::abort();  // a line the prefilter would pass over
        if (literal.whole_pattern && held && !matches) std::abort();  // a line taken without the expression
    }
    return 0;
}
