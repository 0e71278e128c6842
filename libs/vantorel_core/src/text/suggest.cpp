/*
 * Cuts the suggestion block off a reply and returns the text before it with at most one
 * suggestion. The block starts at the last opening marker, and whatever follows its content is
 * dropped with it.
 */
#include "vantorel_core/text/suggest.hpp"

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

constexpr std::string_view kOpening = "⟦suggest";
constexpr std::string_view kClosing = "⟦/suggest⟧";
constexpr std::string_view kLeftBracket = "⟦";
constexpr std::string_view kRightBracket = "⟧";
constexpr std::string_view kDoubleRightBracket = "⟧⟧";

// The block's content: it ends at the proper closer, else at the first sloppy closer the model may have
// written instead, else at the end of the reply.
std::string_view block_content(std::string_view rest) {
    // The closers are tried by rank, not by position: in "a⟧b⟦/suggest⟧" the content is "a⟧b", not
    // "a".
    for (const std::string_view closer : {kClosing, kDoubleRightBracket, kRightBracket}) {
        const std::size_t end = rest.find(closer);
        if (end != std::string_view::npos)
            return rest.substr(0, end);
    }
    return rest;
}

// Splits at runs of white space, drops empty pieces and joins the pieces with single blanks.
std::string collapse_white_space(std::string_view part) {
    std::string valid;
    if (!is_valid_utf8(part)) {
        valid = to_valid_utf8(part);
        part = valid;
    }
    std::string collapsed;
    bool pending_blank = false;
    for (std::size_t at = 0; at < part.size();) {
        const DecodedChar decoded = decode_char_at(part, at);
        if (is_white_space(decoded.code_point)) {
            // A blank is owed only once there is text before it and is written when more text
            // comes, so neither end gets one.
            pending_blank = !collapsed.empty();
        } else {
            if (pending_blank)
                collapsed += ' ';
            pending_blank = false;
            collapsed.append(part.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return collapsed;
}

}  // namespace

SuggestionSplit extract_suggestions(std::string_view reply) {
    const std::size_t opening = reply.rfind(kOpening);
    if (opening == std::string_view::npos)
        return {std::string(reply), {}};

    SuggestionSplit split{std::string(reply.substr(0, opening)), {}};
    std::string_view rest = reply.substr(opening + kOpening.size());
    // The bracket that ends the opening marker has to go first, or block_content could take it for
    // the closer and return nothing.
    if (rest.starts_with(kRightBracket)) {
        rest.remove_prefix(kRightBracket.size());
    } else if (rest.starts_with(kLeftBracket)) {
        rest.remove_prefix(kLeftBracket.size());
    }

    std::string_view content = block_content(rest);
    // Takes the first piece that is not blank: for " | run tests | ship" that is "run tests", and
    // "ship" is ignored.
    while (true) {
        const std::size_t bar = content.find('|');
        const std::string collapsed = collapse_white_space(content.substr(0, bar));
        if (!collapsed.empty()) {
            split.suggestions.emplace_back(first_chars(collapsed, kMaxSuggestionChars));
            break;
        }
        // Without this stop, npos + 1 would wrap to 0 and the loop would never end.
        if (bar == std::string_view::npos)
            break;
        content.remove_prefix(bar + 1);
    }
    return split;
}

}  // namespace vantorel_core
