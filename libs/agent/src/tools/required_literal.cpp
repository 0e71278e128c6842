#include "tools/required_literal.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

namespace agent {

namespace {

// Literal text with the case rule of each byte: `case_bits` holds 0x20 for a letter compared
// without case (kept in lower case in `text`), 0 for a byte compared as it is.
struct Run {
    std::string text;
    std::string case_bits;

    std::size_t size() const { return text.size(); }
    Run operator+(const Run& other) const { return {text + other.text, case_bits + other.case_bits}; }
    bool operator==(const Run& other) const = default;
};

// Texts of which every match holds (or is) one; empty when none is known. Kept small: a set that
// would grow past kMaxTexts is dropped, which only costs the prefilter.
using Texts = std::vector<Run>;
constexpr std::size_t kMaxTexts = 64;

// How well a set of texts filters: its shortest text's length, 0 for an empty set or one that
// holds the empty text (found everywhere).
std::size_t strength(const Texts& texts) {
    if (texts.empty()) return 0;
    std::size_t shortest = texts.front().size();
    for (const Run& text : texts) shortest = std::min(shortest, text.size());
    return shortest;
}

const Texts& stronger(const Texts& a, const Texts& b) { return strength(b) > strength(a) ? b : a; }

// Every text of `a` followed by every text of `b`; empty when either is or the product is too big.
Texts product(const Texts& a, const Texts& b) {
    if (a.empty() || b.empty() || a.size() * b.size() > kMaxTexts) return {};
    Texts joined;
    for (const Run& x : a)
        for (const Run& y : b) joined.push_back(x + y);
    return joined;
}

void add_unique(Texts& into, const Run& text) {
    if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
}

// What the parse knows of every match of a part of the pattern.
struct Known {
    std::optional<Run> exact;  // every match is this text
    Run prefix;                // every match begins with it
    Run suffix;                // every match ends with it
    Run best;                  // the longest text every match holds
    Texts exacts;              // every match is one of these texts
    Texts any_of;              // every match holds one of these texts
    bool plain = true;         // literal text and alternatives only: no assertion, class or repeat
};

Known text_known(Run text) {
    Known known;
    known.prefix = known.suffix = known.best = text;
    known.exacts = {text};
    known.exact = std::move(text);
    return known;
}

Known text_known(std::string text) {
    Run run{std::move(text), {}};
    run.case_bits.assign(run.text.size(), '\0');
    return text_known(std::move(run));
}

// A part that may match in many ways, or one this reader does not follow.
Known nothing_known() {
    Known known;
    known.plain = false;
    return known;
}

// An anchor or boundary: it matches no text, but not everywhere.
Known assertion_known() {
    Known known = text_known("");
    known.plain = false;
    return known;
}

// The texts a part gives a filter: its longest single text or its set, whichever filters better.
Texts needles(const Known& known) {
    Texts single;
    if (!known.best.text.empty()) single.push_back(known.best);
    return stronger(single, stronger(known.any_of, known.exacts));
}

const Run& longer(const Run& a, const Run& b) { return b.size() > a.size() ? b : a; }

// `a` and then `b`: the end of one and the start of the other join into a longer run.
Known followed_by(const Known& a, const Known& b) {
    if (a.exact && b.exact) {
        Known known = text_known(*a.exact + *b.exact);
        known.plain = a.plain && b.plain;
        return known;
    }
    Known known;
    known.plain = false;
    known.prefix = a.exact ? *a.exact + b.prefix : a.prefix;
    known.suffix = b.exact ? a.suffix + *b.exact : b.suffix;
    known.best = longer(longer(a.best, b.best), a.suffix + b.prefix);
    known.best = longer(longer(known.best, known.prefix), known.suffix);
    known.exacts = product(a.exacts, b.exacts);
    known.any_of = stronger(stronger(a.any_of, b.any_of), known.exacts);
    known.plain = a.plain && b.plain && !known.exacts.empty();
    return known;
}

// The longest start (`from_end` false) or end that two texts share, with the same case rule. It may
// end inside a character: the search compares bytes.
Run shared_part(const Run& a, const Run& b, bool from_end) {
    std::size_t n = 0;
    const std::size_t most = std::min(a.size(), b.size());
    auto at = [from_end](const Run& run, std::size_t i) { return from_end ? run.size() - 1 - i : i; };
    while (n < most && a.text[at(a, n)] == b.text[at(b, n)] && a.case_bits[at(a, n)] == b.case_bits[at(b, n)]) ++n;
    return from_end ? Run{a.text.substr(a.size() - n), a.case_bits.substr(a.size() - n)}
                    : Run{a.text.substr(0, n), a.case_bits.substr(0, n)};
}

// One of several branches: what all of them begin or end with, and the union of what each holds.
Known one_of(const std::vector<Known>& branches) {
    Known known;
    known.prefix = branches.front().prefix;
    known.suffix = branches.front().suffix;
    bool exacts = true, any = true;
    for (const Known& branch : branches) {
        known.prefix = shared_part(known.prefix, branch.prefix, false);
        known.suffix = shared_part(known.suffix, branch.suffix, true);
        known.plain = known.plain && branch.plain;
        exacts = exacts && !branch.exacts.empty();
        for (const Run& text : branch.exacts) add_unique(known.exacts, text);
        const Texts held = needles(branch);
        any = any && strength(held) > 0;
        for (const Run& text : held) add_unique(known.any_of, text);
    }
    if (!exacts || known.exacts.size() > kMaxTexts) known.exacts.clear();
    if (!any || known.any_of.size() > kMaxTexts) known.any_of.clear();
    known.best = longer(known.prefix, known.suffix);
    if (known.exacts.size() == 1) known.exact = known.exacts.front();
    return known;
}

// One or more matches of `part` in a row: each begins and ends as one match of it does.
Known repeated(const Known& part) {
    Known known;
    known.plain = false;
    known.prefix = part.prefix;
    known.suffix = part.suffix;
    known.best = part.best;
    known.any_of = stronger(part.any_of, part.exacts);
    return known;
}

// Reads a pattern that RE2 has compiled, so only what RE2 accepts needs to be followed; anything
// else gives up, and a part it cannot place is taken as matching in unknown ways.
class PatternReader {
public:
    PatternReader(std::string_view pattern, bool ignore_case) : pattern_(pattern), fold_(ignore_case) {}

    std::optional<Known> read() {
        Known known = alternation();
        if (failed_ || at_ != pattern_.size()) return std::nullopt;
        return known;
    }

private:
    // A character an escape or a class stands for, or none when it stands for several.
    enum class EscapeKind { Character, Class, Assertion, Quote };
    struct Escape {
        EscapeKind kind;
        std::string text;
    };

    bool more() const { return at_ < pattern_.size() && !failed_; }
    char peek() const { return pattern_[at_]; }
    Known fail() {
        failed_ = true;
        return nothing_known();
    }

    Known alternation() {
        std::vector<Known> branches{concatenation()};
        while (more() && peek() == '|') {
            ++at_;
            branches.push_back(concatenation());
        }
        return branches.size() == 1 ? branches.front() : one_of(branches);
    }

    Known concatenation() {
        Known known = text_known("");
        while (more() && peek() != '|' && peek() != ')') {
            const Known part = atom();
            known = followed_by(known, quantified(part));
        }
        return known;
    }

    Known atom() {
        switch (peek()) {
            case '(':
                return group();
            case '[':
                return character_class();
            case '.':
                ++at_;
                return nothing_known();
            case '^':
            case '$':
                ++at_;
                return assertion_known();
            case '\\':
                ++at_;
                return escaped_atom();
            case '*':
            case '+':
            case '?':
                return fail();
            default:
                return literal_character(take_character());
        }
    }

    // The repeats after a part: any that allows none leaves nothing known.
    Known quantified(Known part) {
        while (more()) {
            const char c = peek();
            if (c == '*' || c == '?') {
                ++at_;
                part = nothing_known();
            } else if (c == '+') {
                ++at_;
                part = repeated(part);
            } else if (c == '{') {
                const std::optional<unsigned long> least = repeat_count();
                if (!least) break;  // not a repeat: a literal "{" follows
                part = *least >= 1 ? repeated(part) : nothing_known();
            } else {
                break;
            }
            if (more() && peek() == '?') ++at_;  // non-greedy
        }
        return part;
    }

    // "{n}", "{n,}" or "{n,m}": the least count; none (nothing read) when the brace starts no repeat.
    std::optional<unsigned long> repeat_count() {
        std::size_t at = at_ + 1;
        const std::size_t digits = at;
        while (at < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[at]))) ++at;
        if (at == digits || at - digits > 9) return std::nullopt;
        const unsigned long least = std::stoul(std::string(pattern_.substr(digits, at - digits)));
        if (at < pattern_.size() && pattern_[at] == ',') {
            ++at;
            while (at < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[at]))) ++at;
        }
        if (at >= pattern_.size() || pattern_[at] != '}') return std::nullopt;
        at_ = at + 1;
        return least;
    }

    Known group() {
        ++at_;  // "("
        const bool outer_fold = fold_;
        if (more() && peek() == '?') {
            ++at_;
            if (more() && peek() == 'P') {  // (?P<name>...)
                const std::size_t close = pattern_.find('>', at_);
                if (pattern_.substr(at_, 2) != "P<" || close == std::string_view::npos) return fail();
                at_ = close + 1;
            } else {
                bool negated = false;
                while (more() && peek() != ')' && peek() != ':') {
                    const char flag = pattern_[at_++];
                    if (flag == '-') negated = true;
                    else if (flag == 'i') fold_ = !negated;
                    else if (flag != 'm' && flag != 's' && flag != 'U') return fail();
                }
                if (!more()) return fail();
                // "(?flags)" holds for the rest of the enclosing group, which restores the case rule.
                if (pattern_[at_++] == ')') return text_known("");
            }
        }
        Known inner = alternation();
        if (!more() || peek() != ')') return fail();
        ++at_;
        fold_ = outer_fold;
        return inner;
    }

    // A class of one character is that character; any other class matches in several ways.
    Known character_class() {
        ++at_;  // "["
        bool negated = false;
        if (more() && peek() == '^') {
            negated = true;
            ++at_;
        }
        std::vector<std::string> members;
        bool several = false;
        for (bool first = true; more() && (first || peek() != ']'); first = false) {
            if (pattern_.substr(at_, 2) == "[:") {
                const std::size_t close = pattern_.find(":]", at_ + 2);
                if (close == std::string_view::npos) return fail();
                at_ = close + 2;
                several = true;
                continue;
            }
            const std::optional<std::string> member = class_character();
            if (member) members.push_back(*member);
            else several = true;
            if (at_ + 1 < pattern_.size() && peek() == '-' && pattern_[at_ + 1] != ']') {  // a range
                ++at_;
                class_character();
                several = true;
            }
        }
        if (!more()) return fail();
        ++at_;  // "]"
        if (negated || several || members.size() != 1) return nothing_known();
        return literal_character(members.front());
    }

    std::optional<std::string> class_character() {
        if (peek() != '\\') return take_character();
        ++at_;
        const Escape escape = read_escape();
        if (escape.kind != EscapeKind::Character) return std::nullopt;
        return escape.text;
    }

    Known escaped_atom() {
        const Escape escape = read_escape();
        switch (escape.kind) {
            case EscapeKind::Character:
                return literal_character(escape.text);
            case EscapeKind::Assertion:
                return assertion_known();
            case EscapeKind::Quote: {
                Known known = text_known("");
                for (std::size_t at = 0; at < escape.text.size();) {
                    const std::size_t length = character_length(escape.text, at);
                    known = followed_by(known, literal_character(escape.text.substr(at, length)));
                    at += length;
                }
                return known;
            }
            case EscapeKind::Class:
                break;
        }
        return nothing_known();
    }

    // The escape after a backslash.
    Escape read_escape() {
        if (!more()) {
            failed_ = true;
            return {EscapeKind::Class, {}};
        }
        const char c = pattern_[at_++];
        switch (c) {
            case 'a': return {EscapeKind::Character, "\a"};
            case 'f': return {EscapeKind::Character, "\f"};
            case 't': return {EscapeKind::Character, "\t"};
            case 'n': return {EscapeKind::Character, "\n"};
            case 'r': return {EscapeKind::Character, "\r"};
            case 'v': return {EscapeKind::Character, "\v"};
            case 'x': return hex_character();
            case 'b':
            case 'B':
            case 'A':
            case 'z':
                return {EscapeKind::Assertion, {}};
            case 'Q': {
                const std::size_t end = pattern_.find("\\E", at_);
                std::string text(pattern_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_));
                at_ = end == std::string_view::npos ? pattern_.size() : end + 2;
                return {EscapeKind::Quote, std::move(text)};
            }
            case 'p':
            case 'P':
                if (more() && peek() == '{') {
                    const std::size_t close = pattern_.find('}', at_);
                    if (close == std::string_view::npos) failed_ = true;
                    else at_ = close + 1;
                } else if (more()) {
                    at_ += character_length(pattern_, at_);
                }
                return {EscapeKind::Class, {}};
            default:
                break;
        }
        if (c >= '0' && c <= '7') {  // an octal code: not followed
            for (int digits = 0; digits < 2 && more() && peek() >= '0' && peek() <= '7'; ++digits) ++at_;
            return {EscapeKind::Class, {}};
        }
        // \d, \s, \w and their opposites, \C and anything else that is not punctuation.
        if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)))
            return {EscapeKind::Class, {}};
        return {EscapeKind::Character, std::string(1, c)};
    }

    // "\xHH" or "\x{H...}".
    Escape hex_character() {
        std::size_t begin = at_, end = at_ + 2;
        if (more() && peek() == '{') {
            begin = at_ + 1;
            end = pattern_.find('}', begin);
            if (end == std::string_view::npos) {
                failed_ = true;
                return {EscapeKind::Class, {}};
            }
            at_ = end + 1;
        } else {
            at_ = std::min(end, pattern_.size());
        }
        const std::string digits(pattern_.substr(begin, end - begin));
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return {EscapeKind::Class, {}};
        const unsigned long code = std::stoul(digits, nullptr, 16);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {EscapeKind::Class, {}};
        std::string text;
        vantorel_core::append_utf8(text, static_cast<char32_t>(code));
        return {EscapeKind::Character, std::move(text)};
    }

    static std::size_t character_length(std::string_view text, std::size_t at) {
        const std::size_t length = vantorel_core::utf8_sequence_length(text, at);
        return length == 0 ? 1 : length;
    }

    std::string take_character() {
        const std::size_t length = character_length(pattern_, at_);
        std::string character(pattern_.substr(at_, length));
        at_ += length;
        return character;
    }

    // A character compared without case is literal when case cannot change it (ASCII other than
    // letters), and a folded letter when its only other case is its ASCII one; folding reaches beyond
    // ASCII for the rest (beyond ASCII itself, and "k" and "s": the Kelvin sign and the long s).
    Known literal_character(std::string character) const {
        const unsigned char byte = static_cast<unsigned char>(character[0]);
        const bool ascii = character.size() == 1 && byte < 0x80;
        if (!fold_ || (ascii && !std::isalpha(byte))) return text_known(std::move(character));
        const char lower = static_cast<char>(std::tolower(byte));
        if (!ascii || lower == 'k' || lower == 's') return nothing_known();
        return text_known(Run{std::string(1, lower), std::string(1, '\x20')});
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
    bool fold_;
    bool failed_ = false;
};

}  // namespace

RequiredLiteral required_literal(std::string_view pattern, bool ignore_case) {
    const std::optional<Known> known = PatternReader(pattern, ignore_case).read();
    if (!known) return {};
    RequiredLiteral literal;
    const Texts& set = stronger(known->any_of, known->exacts);
    // One text is searched for faster than a set; a set is taken only when its texts are clearly
    // longer than the single one, and never with a line break in it (lines are searched one by one
    // without theirs).
    const bool breaks = std::any_of(set.begin(), set.end(), [](const Run& run) {
        return run.text.find('\n') != std::string::npos;
    });
    if (set.size() > 1 && !breaks && strength(set) >= known->best.size() + 2) {
        bool whole = known->plain;
        for (const Run& run : set) {
            RequiredLiteral::Text text{run.text, {}};
            if (run.case_bits.find_first_not_of('\0') != std::string::npos) text.case_bits = run.case_bits;
            literal.any_of.push_back(std::move(text));
            // Every place a text stands is a match only when the text is one of the pattern's whole
            // matches, and its letters are all compared with case or all without (a set's search
            // takes one rule per text).
            bool folded = false, kept = false;
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (!std::isalpha(static_cast<unsigned char>(run.text[i]))) continue;
                (run.case_bits[i] != '\0' ? folded : kept) = true;
            }
            whole = whole && !(folded && kept) && run.text.find('\r') == std::string::npos &&
                    std::find(known->exacts.begin(), known->exacts.end(), run) != known->exacts.end();
        }
        literal.whole_pattern = whole;
        return literal;
    }
    literal.text = known->best.text;
    if (known->best.case_bits.find_first_not_of('\0') != std::string::npos) literal.case_bits = known->best.case_bits;
    literal.whole_pattern = known->exact && known->plain && !literal.text.empty() &&
                            literal.text.find_first_of("\r\n") == std::string::npos;
    return literal;
}

}  // namespace agent
