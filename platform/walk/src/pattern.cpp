/*
 * Turns a pattern of either dialect into a flat list of alternatives and tests paths against them.
 * The parser reads the text once into pieces, each a choice of token runs, and the product of
 * those choices gives the alternatives. An alternative that is plain text, or plain text with one
 * star at an end, is settled by comparing bytes; the others run through a bit-set automaton over
 * decoded characters. The dialect shapes the parse and lives on in the result as `stops_at_slash`.
 * Matching leaves the compiled pattern unchanged and keeps its scratch buffers per thread.
 */
#include "pattern.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace platform::walk::detail {
namespace {

// Characters are code points; a byte that is not part of valid UTF-8 becomes a value above the
// Unicode range, so that it equals only the same byte.
constexpr char32_t raw_byte_base = 0x110000;

// Reads the character at `at` and moves `at` past it; `at` must be inside the text. An invalid
// byte moves it by one, so a stray 0xFF becomes 0x1100FF and the loops over a path still make
// progress.
char32_t decode(std::string_view text, std::size_t& at) {
    if (vantorel_core::utf8_sequence_length(text, at) == 0) {
        return raw_byte_base + static_cast<unsigned char>(text[at++]);
    }
    const vantorel_core::DecodedChar c = vantorel_core::decode_char_at(text, at);
    at += c.length;
    return c.code_point;
}

// The inverse of decode: 0x1100FF goes back to the single byte 0xFF, so literals rebuilt from
// tokens can be compared with the raw bytes of a path.
void append_char(std::string& out, char32_t c) {
    if (c >= raw_byte_base) {
        out += static_cast<char>(c - raw_byte_base);
    } else {
        vantorel_core::append_utf8(out, c);
    }
}

// One place of a pattern: a set of alternative token runs (a single run for a plain token).
using Piece = std::vector<std::vector<Token>>;

constexpr std::size_t max_alternatives = 1024;

vantorel_core::Error pattern_error(std::string_view pattern, std::string_view what) {
    return vantorel_core::Error{"error parsing glob '" + std::string(pattern) + "': " + std::string(what)};
}

// A recursive-descent parser for one pattern. `at_` is the shared read position that the parse
// methods advance, and they report failure as a text, empty meaning success, which run() wraps
// with the pattern. An instance serves a single run(), because that consumes the position and
// moves the classes out.
class Parser {
public:
    Parser(std::string_view pattern, Dialect dialect) : pattern_(pattern), dialect_(dialect) {}

    vantorel_core::Result<CompiledPattern> run() {
        CompiledPattern compiled;
        compiled.stops_at_slash = dialect_ == Dialect::Gitignore;
        std::vector<Piece> pieces;
        if (auto error = parse_sequence(pieces, /*in_group=*/false); !error.empty()) return pattern_error(pattern_, error);
        // Starts from one empty run, not from no runs: the product below would otherwise stay
        // empty, and an empty pattern would have no alternative to match the empty path.
        std::vector<std::vector<Token>> runs{{}};
        for (const Piece& piece : pieces) {
            std::vector<std::vector<Token>> next;
            // Checked before the runs are multiplied, so an oversized product is never built.
            if (runs.size() * piece.size() > max_alternatives) return pattern_error(pattern_, "too many alternatives");
            for (const auto& run : runs) {
                for (const auto& choice : piece) {
                    auto joined = run;
                    joined.insert(joined.end(), choice.begin(), choice.end());
                    next.push_back(std::move(joined));
                }
            }
            runs = std::move(next);
        }
        // Class tokens hold indices into this list, so runs copied by the product share one class
        // and the order of the list must not change.
        compiled.classes = std::move(classes_);
        for (auto& run : runs) compiled.alternatives.push_back(make_alternative(std::move(run), compiled.stops_at_slash));
        return compiled;
    }

private:
    static void collapse_stars(std::vector<Token>& run) {
        // Adjacent stars of one kind match what one of them matches; merging them keeps the
        // automaton small.
        std::vector<Token> out;
        for (const Token& t : run) {
            if (!out.empty() && (t.kind == TokenKind::Star || t.kind == TokenKind::AnyPath) &&
                (out.back().kind == TokenKind::Star || out.back().kind == TokenKind::AnyPath)) {
                // A mixed pair must become the wider kind: a star that stops at '/' next to one
                // that does not can together match any text.
                if (t.kind == TokenKind::AnyPath) out.back().kind = TokenKind::AnyPath;
                continue;
            }
            out.push_back(t);
        }
        run = std::move(out);
    }

    // Merges stars, then picks the cheapest shape that fits. `*.o` becomes a suffix ".o", `foo*` a
    // prefix "foo", `foo` an exact text, and `a*b` or `*.[ch]` is general. A lone star counts as a
    // suffix with an empty literal.
    static Alternative make_alternative(std::vector<Token> run, bool stops_at_slash) {
        collapse_stars(run);
        Alternative alt;
        auto is_star = [](const Token& t) { return t.kind == TokenKind::Star || t.kind == TokenKind::AnyPath; };
        // Builds the text of tokens [first, last) and stores it only if all of them are literals,
        // so a failed attempt leaves the alternative untouched for the next shape.
        auto literal_from = [&](std::size_t first, std::size_t last) {
            std::string out;
            for (std::size_t i = first; i < last; ++i) {
                if (run[i].kind != TokenKind::Literal) return false;
                append_char(out, run[i].value);
            }
            alt.literal = std::move(out);
            return true;
        };
        const std::size_t n = run.size();
        if (literal_from(0, n)) {
            alt.shape = Shape::Exact;
        } else if (n >= 1 && is_star(run[0]) && literal_from(1, n)) {
            alt.shape = Shape::Suffix;
            // Says whether the part covered by the star may contain '/': so in the tool dialect
            // for either star, and in the gitignore dialect for the `**` kind alone.
            alt.fixed_part_crosses_slash = !stops_at_slash || run[0].kind == TokenKind::AnyPath;
        } else if (n >= 1 && is_star(run[n - 1]) && literal_from(0, n - 1)) {
            alt.shape = Shape::Prefix;
            alt.fixed_part_crosses_slash = !stops_at_slash || run[n - 1].kind == TokenKind::AnyPath;
        } else {
            alt.shape = Shape::General;
            alt.literal.clear();
            // Finds the longest stretch of adjacent literals, which must occur in any matching
            // path: `a*bcd?e` requires "bcd". On a tie the first stretch stays. With no literals
            // it is empty, and the filter in matches() lets every path through.
            std::string run_bytes;
            for (const Token& t : run) {
                if (t.kind == TokenKind::Literal) {
                    append_char(run_bytes, t.value);
                    if (run_bytes.size() > alt.required.size()) alt.required = run_bytes;
                } else {
                    run_bytes.clear();
                }
            }
        }
        // The tokens are kept for the simple shapes too, since last_byte() reads the final one.
        alt.tokens = std::move(run);
        return alt;
    }

    bool group_end_at(std::size_t i, bool in_group) const {
        if (i >= pattern_.size()) return true;
        return in_group && (pattern_[i] == ',' || pattern_[i] == '}');
    }

    // Parses up to the end of the pattern, or of the current alternative inside a group.
    // Returns an error text, empty on success.
    std::string parse_sequence(std::vector<Piece>& pieces, bool in_group) {
        const std::size_t sequence_start = pieces.size();
        auto single = [&](Token t) { pieces.push_back(Piece{{t}}); };
        // True after a '/' and after a `**/` piece: both leave the pattern at the start of a path
        // component, so a `**` that follows still spans folders.
        auto last_is_slash = [&] {
            if (pieces.size() == sequence_start) return false;
            const Piece& p = pieces.back();
            if (p.size() == 1 && p[0].size() == 1 && p[0][0].kind == TokenKind::Literal && p[0][0].value == '/')
                return true;
            return p.size() == 2 && p[0].empty() && p[1].size() == 2 && p[1][0].kind == TokenKind::AnyPath &&
                   p[1][1].kind == TokenKind::Literal && p[1][1].value == '/';
        };
        while (at_ < pattern_.size()) {
            const char c = pattern_[at_];
            if (in_group && (c == ',' || c == '}')) return {};
            if (c == '*') {
                std::size_t run_end = at_;
                while (run_end < pattern_.size() && pattern_[run_end] == '*') ++run_end;
                // Three or more stars count as doubled as well. Doubled stars span folders only as
                // a whole component; in `a**b` they fall through to a plain star.
                const bool doubled = run_end - at_ >= 2;
                const bool at_start = pieces.size() == sequence_start;
                const bool after_slash = last_is_slash();
                const bool next_slash = run_end < pattern_.size() && pattern_[run_end] == '/';
                const bool next_end = group_end_at(run_end, in_group);
                at_ = run_end;
                if (doubled && (at_start || after_slash) && next_slash) {
                    // `**/`: no folder, or any run of folders.
                    ++at_;
                    pieces.push_back(Piece{{}, {Token{TokenKind::AnyPath}, Token{TokenKind::Literal, '/'}}});
                } else if (doubled && (at_start || after_slash) && next_end) {
                    single(Token{TokenKind::AnyPath});
                } else {
                    single(Token{TokenKind::Star});
                }
                continue;
            }
            if (c == '?') {
                ++at_;
                single(Token{TokenKind::AnyChar});
                continue;
            }
            if (c == '[') {
                auto error = parse_class(pieces);
                if (!error.empty()) return error;
                continue;
            }
            // In the gitignore dialect a brace is not special and ends up as a literal below.
            if (dialect_ == Dialect::ToolGlob && c == '{') {
                if (in_group) return "nested alternate groups are not allowed";
                ++at_;
                Piece group;
                for (;;) {
                    std::vector<Piece> choice_pieces;
                    auto error = parse_sequence(choice_pieces, /*in_group=*/true);
                    if (!error.empty()) return error;
                    // Without an error, the nested parse stops at ',' or '}' or at the end of the
                    // pattern, so running out of text here means that the group was never closed.
                    if (at_ >= pattern_.size()) return "unclosed alternate group; missing '}'";
                    // Flatten the choice's own pieces (from `**` forms) into runs.
                    std::vector<std::vector<Token>> runs{{}};
                    for (const Piece& piece : choice_pieces) {
                        std::vector<std::vector<Token>> next;
                        for (const auto& run : runs)
                            for (const auto& option : piece) {
                                auto joined = run;
                                joined.insert(joined.end(), option.begin(), option.end());
                                next.push_back(std::move(joined));
                            }
                        runs = std::move(next);
                    }
                    // An empty choice adds one empty run, so `a{,b}` matches both "a" and "ab".
                    for (auto& run : runs) group.push_back(std::move(run));
                    if (group.size() > max_alternatives) return "too many alternatives";
                    // Steps over the delimiter either way; a ',' goes round for the next choice.
                    if (pattern_[at_++] == '}') break;
                }
                pieces.push_back(std::move(group));
                continue;
            }
            if (dialect_ == Dialect::ToolGlob && c == '}' && !in_group) return "unopened alternate group; missing '{'";
            // Skips the backslash so that the character after it is taken literally below: `\*`
            // matches only a star. With nothing after it the pattern is an error, and the ignore
            // file parser then drops the line.
            if (dialect_ == Dialect::Gitignore && c == '\\') {
                ++at_;
                if (at_ >= pattern_.size()) return "dangling '\\'";
            }
            single(Token{TokenKind::Literal, decode(pattern_, at_)});
        }
        return {};
    }

    // Reads a class from its '[' through the closing ']' and pushes one token for it. Single
    // characters are stored as ranges of one, so `[a-cx]` becomes a-c and x-x.
    std::string parse_class(std::vector<Piece>& pieces) {
        ++at_;  // '['
        CharClass cls;
        // `[^a]` negates in the gitignore dialect only; in a tool glob the '^' is an ordinary
        // member.
        if (at_ < pattern_.size() && (pattern_[at_] == '!' || (dialect_ == Dialect::Gitignore && pattern_[at_] == '^'))) {
            cls.negated = true;
            ++at_;
        }
        bool first = true;
        // Takes one member, resolving an escape in the gitignore dialect. `at_` must be inside the
        // pattern on entry; false means that the pattern ended right after a backslash.
        auto next_char = [&](char32_t& out) -> bool {
            if (dialect_ == Dialect::Gitignore && pattern_[at_] == '\\') {
                ++at_;
                if (at_ >= pattern_.size()) return false;
            }
            out = decode(pattern_, at_);
            return true;
        };
        for (;;) {
            if (at_ >= pattern_.size()) return "unclosed character class; missing ']'";
            // A ']' in first place, also after the negation sign, is a member and not the end:
            // `[]a]` holds ']' and 'a'.
            if (pattern_[at_] == ']' && !first) {
                ++at_;
                break;
            }
            first = false;
            char32_t low = 0;
            if (!next_char(low)) return "unclosed character class; missing ']'";
            char32_t high = low;
            // A '-' directly before ']' is no range, so `[a-]` holds 'a' and '-'. The length test
            // also guarantees a character for the second next_char call.
            if (at_ + 1 < pattern_.size() && pattern_[at_] == '-' && pattern_[at_ + 1] != ']') {
                ++at_;
                if (!next_char(high)) return "unclosed character class; missing ']'";
                if (high < low) {
                    std::string text = "invalid range; '";
                    append_char(text, low);
                    text += "' > '";
                    append_char(text, high);
                    text += "'";
                    return text;
                }
            }
            cls.ranges.emplace_back(low, high);
        }
        classes_.push_back(std::move(cls));
        // The token's value is the index of the class just stored, not a character.
        pieces.push_back(Piece{{Token{TokenKind::Class, static_cast<char32_t>(classes_.size() - 1)}}});
        return {};
    }

    std::string_view pattern_;
    Dialect dialect_;
    std::size_t at_ = 0;
    std::vector<CharClass> classes_;
};

// Both ends of a range are included. Invalid bytes lie above the Unicode range, so a negated class
// of ordinary characters accepts them.
bool class_matches(const CharClass& cls, char32_t c) {
    bool in = false;
    for (const auto& [low, high] : cls.ranges) {
        if (c >= low && c <= high) {
            in = true;
            break;
        }
    }
    return in != cls.negated;
}

bool has_slash(std::string_view text) { return text.find('/') != std::string_view::npos; }

// Runs the token automaton: bit i set means "the first i tokens have matched a prefix".
bool match_general(const Alternative& alt, const std::vector<CharClass>& classes, bool stops_at_slash,
                   std::string_view path) {
    const std::size_t n = alt.tokens.size();
    // There are n + 1 states, the last meaning that all tokens are matched, so 63 tokens fit one
    // word and 64 need two.
    const std::size_t words = (n + 1 + 63) / 64;
    // Kept per thread so that repeated matches reuse the storage and threads sharing a pattern do
    // not disturb each other.
    thread_local std::vector<std::uint64_t> current_buffer;
    thread_local std::vector<std::uint64_t> next_buffer;
    current_buffer.assign(words, 0);
    next_buffer.assign(words, 0);
    auto* current = current_buffer.data();
    auto* next = next_buffer.data();
    auto test = [](const std::uint64_t* set, std::size_t i) { return (set[i / 64] >> (i % 64)) & 1u; };
    auto set_bit = [](std::uint64_t* set, std::size_t i) { set[i / 64] |= std::uint64_t{1} << (i % 64); };
    // Lets a star match nothing by also marking the state after it. Going upwards carries a mark
    // through several stars in one pass.
    auto close = [&](std::uint64_t* set) {
        for (std::size_t i = 0; i < n; ++i) {
            if (test(set, i) && (alt.tokens[i].kind == TokenKind::Star || alt.tokens[i].kind == TokenKind::AnyPath))
                set_bit(set, i + 1);
        }
    };
    set_bit(current, 0);
    close(current);
    std::size_t at = 0;
    // For `*.[ch]` and "a.c" the states start as {0,1}, stay {0,1} after 'a', become {0,1,2} after
    // '.' and {0,1,3} after 'c'; state 3 is the end, so it matches.
    while (at < path.size()) {
        const char32_t c = decode(path, at);
        const bool slash = c == '/';
        bool any = false;
        std::fill(next, next + words, 0);
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t bits = current[w];
            while (bits) {
                const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                // Clears the lowest set bit, so the loop visits just the live states and ends at
                // zero, for which the count of trailing zeros is undefined.
                bits &= bits - 1;
                // The end state has no token to take another character: a match must cover the
                // whole path, not a prefix of it.
                if (i >= n) continue;
                const Token& t = alt.tokens[i];
                switch (t.kind) {
                    case TokenKind::Literal:
                        if (t.value == c) set_bit(next, i + 1), any = true;
                        break;
                    case TokenKind::AnyChar:
                        if (!(stops_at_slash && slash)) set_bit(next, i + 1), any = true;
                        break;
                    case TokenKind::Class:
                        if (!(stops_at_slash && slash) && class_matches(classes[t.value], c)) set_bit(next, i + 1), any = true;
                        break;
                    case TokenKind::Star:
                        // A star stays in its own state after taking a character; close() below
                        // adds the step past it.
                        if (!(stops_at_slash && slash)) set_bit(next, i), any = true;
                        break;
                    case TokenKind::AnyPath:
                        set_bit(next, i), any = true;
                        break;
                }
            }
        }
        // With no state left alive, the rest of the path cannot bring one back.
        if (!any) return false;
        close(next);
        std::swap(current, next);
    }
    return test(current, n);
}

}  // namespace

// True as soon as one alternative covers the whole path. The comparisons are on bytes, so the
// simple shapes decode nothing.
bool CompiledPattern::matches(std::string_view path) const {
    for (const Alternative& alt : alternatives) {
        switch (alt.shape) {
            case Shape::Exact:
                if (path == alt.literal) return true;
                break;
            case Shape::Suffix:
                // The length test comes first because the subtraction after it would wrap for a
                // path shorter than the literal. In the gitignore dialect `*.o` matches "a.o" but
                // not "dir/a.o", as the star's part "dir/a" holds a '/'.
                if (path.size() >= alt.literal.size() &&
                    path.compare(path.size() - alt.literal.size(), alt.literal.size(), alt.literal) == 0 &&
                    (alt.fixed_part_crosses_slash || !has_slash(path.substr(0, path.size() - alt.literal.size()))))
                    return true;
                break;
            case Shape::Prefix:
                if (path.size() >= alt.literal.size() && path.compare(0, alt.literal.size(), alt.literal) == 0 &&
                    (alt.fixed_part_crosses_slash || !has_slash(path.substr(alt.literal.size()))))
                    return true;
                break;
            case Shape::General:
                // A plain search for the required text rejects most mismatches before the costlier
                // automaton runs.
                if (path.find(alt.required) != std::string_view::npos &&
                    match_general(alt, classes, stops_at_slash, path))
                    return true;
                break;
        }
    }
    return false;
}

// Gives the byte that every matching text must end in, or nothing if that is not certain. The
// ignore rule index files rules under it, so a wrong byte would hide a rule from paths it matches.
// `*.o` gives 'o'; `foo*` and `*.[ch]` give nothing.
std::optional<unsigned char> CompiledPattern::last_byte() const {
    std::optional<unsigned char> last;
    for (const Alternative& alt : alternatives) {
        if (alt.tokens.empty() || alt.tokens.back().kind != TokenKind::Literal) return std::nullopt;
        std::string bytes;
        append_char(bytes, alt.tokens.back().value);
        // A character of several bytes counts by its last one: "é" is C3 A9 and gives A9, which is
        // what the final byte of a path is compared with.
        const auto byte = static_cast<unsigned char>(bytes.back());
        if (last && *last != byte) return std::nullopt;
        last = byte;
    }
    return last;
}

vantorel_core::Result<CompiledPattern> compile_pattern(std::string_view pattern, Dialect dialect) {
    return Parser(pattern, dialect).run();
}

}  // namespace platform::walk::detail
