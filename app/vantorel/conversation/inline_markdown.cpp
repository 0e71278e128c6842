/*
 * Turns marked-up text into plain display text plus lists of styled and clickable ranges, and
 * separately finds bare web addresses in text that is already plain. Styling goes line by line: a
 * line is either a heading or is scanned once from left to right, with text and ranges appended to
 * one shared result. Ranges are half-open byte offsets into the text they come with, so they hold
 * as long as nothing is inserted before them. Both paths leave the decision of what counts as an
 * address to the same word rule.
 */
#include "conversation/inline_markdown.hpp"

#include <algorithm>

#include "conversation/find_urls.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The first occurrence of a needle at or after a position that only grows. An occurrence found once serves
// every later position up to it, and an absent needle stays absent, so repeated openers without a closer
// cost one pass over the line instead of one per opener.
class ForwardFind {
public:
    ForwardFind(std::string_view line, std::string_view needle) : line_(line), needle_(needle) {}

    // Positions must not go down between calls: after a hit at 9 for position 6, asking for 2
    // would return 9 again even if the needle also stands at 3.
    std::size_t from(std::size_t at) {
        if (!searched_ || (found_ != npos && found_ < at)) {
            found_ = line_.find(needle_, at);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view line_;
    std::string_view needle_;
    std::size_t found_ = npos;
    bool searched_ = false;
};

struct Palette {
    vantorel_core::Rgba heading;
    vantorel_core::Rgba accent;
    vantorel_core::Rgba code_background;
};

// All leading "#" go, whatever their number, and no level is kept. The remaining text is copied as
// it stands, so bold or code marks inside a heading stay visible. A line of nothing but "#" leaves
// an empty line without a run.
void style_heading(std::string_view trimmed_line, const Palette& palette, StyledText& out) {
    std::string_view rest = trimmed_line;
    while (rest.starts_with('#')) rest.remove_prefix(1);
    rest = vantorel_core::trim_start(rest);
    const std::size_t start = out.text.size();
    out.text.append(rest);
    if (!rest.empty()) {
        HighlightRun run;
        run.range = {start, out.text.size()};
        run.color = palette.heading;
        run.font_weight = kBoldWeight;
        out.highlights.push_back(run);
    }
}

// Each opener is handled by looking for its closer in the same line. When one is found, the inner
// text is copied, its range recorded and the position moved behind the closer; otherwise the
// opener falls through to the end of the loop. Copied inner text is not scanned again, which is
// why markup does not nest. The position only moves forward, as the four finders require.
void style_line(std::string_view line, const Palette& palette, StyledText& out) {
    ForwardFind bold_close(line, "**");
    ForwardFind bracket_close(line, "]");
    ForwardFind paren_close(line, ")");
    ForwardFind tick_close(line, "`");
    std::size_t at = 0;
    while (at < line.size()) {
        // Copy plain text up to the next character that may open markup.
        std::size_t special = at;
        while (special < line.size() && line[special] != '*' && line[special] != '[' && line[special] != '`') ++special;
        out.text.append(line.substr(at, special - at));
        at = special;
        if (at >= line.size()) break;

        const char c = line[at];
        if (c == '*') {
            if (at + 1 < line.size() && line[at + 1] == '*') {
                const std::size_t close = bold_close.from(at + 2);
                // The closer must leave something between the marks: "**a**" has it at 3 and
                // yields "a", while "****" has it at 2 and stays text.
                if (close != npos && close > at + 2) {
                    HighlightRun run;
                    run.range.start = out.text.size();
                    out.text.append(line.substr(at + 2, close - at - 2));
                    run.range.end = out.text.size();
                    run.font_weight = kBoldWeight;
                    out.highlights.push_back(run);
                    at = close + 2;
                    continue;
                }
            }
        } else if (c == '[') {
            const std::size_t bracket = bracket_close.from(at + 1);
            // The "(" must follow the "]" directly. For "[x](site.com)" the bracket is at 2 and
            // the parenthesis at 12, so the label is "x", the target is bytes 4 to 12, and
            // scanning resumes at 13.
            if (bracket != npos && bracket + 1 < line.size() && line[bracket + 1] == '(') {
                const std::size_t paren = paren_close.from(bracket + 2);
                if (paren != npos) {
                    const std::string_view label = line.substr(at + 1, bracket - at - 1);
                    const std::string_view target = line.substr(bracket + 2, paren - bracket - 2);
                    HighlightRun run;
                    run.range.start = out.text.size();
                    out.text.append(label);
                    run.range.end = out.text.size();
                    run.color = palette.accent;
                    out.highlights.push_back(run);
                    // An empty label leaves nothing to click. A target that is no web address
                    // still loses its markup and gets the accent colour, but no link.
                    if (!label.empty()) {
                        if (std::optional<std::string> url = handlers::find_urls(target))
                            out.links.push_back(LinkSpan{run.range, std::move(*url)});
                    }
                    at = paren + 1;
                    continue;
                }
            }
        } else {
            const std::size_t close = tick_close.from(at + 1);
            if (close != npos && close > at + 1) {
                HighlightRun run;
                run.range.start = out.text.size();
                out.text.append(line.substr(at + 1, close - at - 1));
                run.range.end = out.text.size();
                run.color = palette.accent;
                run.background = palette.code_background;
                run.monospace = true;
                out.highlights.push_back(run);
                at = close + 1;
                continue;
            }
        }
        // A markup character that opens nothing is text.
        out.text.push_back(c);
        // Advancing one byte guarantees progress and lets the second star of a failed "**" be
        // tried as an opener itself.
        ++at;
    }
}

// The lead byte picks the candidates, and the remaining length is checked before any later byte is
// read, so a sequence cut off at the end gives 0. `at` must lie inside the text.
std::size_t multi_byte_white_space_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(at);
    const std::size_t left = text.size() - at;
    if (b0 == 0xC2) return left >= 2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xA0) ? 2 : 0;
    if (left < 3) return 0;
    const unsigned char b1 = byte(at + 1);
    const unsigned char b2 = byte(at + 2);
    if (b0 == 0xE1) return b1 == 0x9A && b2 == 0x80 ? 3 : 0;  // U+1680
    if (b0 == 0xE2) {
        // These are U+2000 to U+200A, U+2028, U+2029 and U+202F; the zero-width space U+200B falls
        // just outside the range and does not split words.
        if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        return b1 == 0x81 && b2 == 0x9F ? 3 : 0;  // U+205F
    }
    if (b0 == 0xE3) return b1 == 0x80 && b2 == 0x80 ? 3 : 0;  // U+3000
    return 0;
}

// The byte length of the white-space character at `at`, or 0. Works on any bytes: an invalid sequence is
// simply no white space.
inline std::size_t white_space_length(std::string_view text, std::size_t at) {
    const unsigned char b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) return (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) ? 1 : 0;
    return multi_byte_white_space_length(text, at);
}

}  // namespace

StyledText style_inline_markdown(std::string_view source) {
    const vantorel_core::Theme& theme = vantorel_core::current_theme_row();
    const Palette palette{theme.color(theme_color::kPrimaryText), theme.color(theme_color::kAccent),
                          theme.color(theme_color::kWash)};
    StyledText out;
    // Markup is only ever removed, so the display text cannot outgrow the source.
    out.text.reserve(source.size());
    // Dense markup makes many runs; sizing the lists up front saves the copies of repeated growth.
    const auto count = [&](char c) { return static_cast<std::size_t>(std::count(source.begin(), source.end(), c)); };
    const std::size_t brackets = count('[');
    // A bold span uses four stars, a code span two backticks and a link one "[". This sets
    // capacity alone, so a low estimate, as with many headings, costs a reallocation and nothing
    // else.
    out.highlights.reserve(count('*') / 4 + count('`') / 2 + brackets + 1);
    out.links.reserve(brackets);
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t feed = source.find('\n', at);
        const std::string_view line = source.substr(at, feed == npos ? npos : feed - at);
        const std::string_view trimmed = vantorel_core::trim_start(line);
        // No space is needed after the "#", so "#tag" is a heading too. Indentation is dropped for
        // headings but kept for other lines, which get the untrimmed line.
        if (trimmed.starts_with('#'))
            style_heading(trimmed, palette, out);
        else
            style_line(line, palette, out);
        if (feed == npos) break;
        // Added only where the source has a line feed, so "a\n" keeps its one feed and gains no
        // second.
        out.text.push_back('\n');
        at = feed + 1;
    }
    return out;
}

std::vector<LinkSpan> find_link_spans(std::string_view text) {
    std::vector<LinkSpan> spans;
    // Every bare link holds a "." or "//"; a quarter of the full stops is a cheap bound for link-heavy text.
    spans.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')) / 4);
    std::size_t at = 0;
    while (at < text.size()) {
        if (const std::size_t space = white_space_length(text, at)) {
            at += space;
            continue;
        }
        // The walk goes byte by byte, even inside a multi-byte character. That is sound for UTF-8
        // because continuation bytes (0x80 to 0xBF) match none of the lead bytes tested for white
        // space.
        const std::size_t start = at;
        while (at < text.size() && white_space_length(text, at) == 0) ++at;
        const std::string_view word = text.substr(start, at - start);
        std::optional<std::string> url = handlers::find_urls(word);
        if (!url) continue;
        std::size_t end = at;
        while (end > start && handlers::is_link_trailing_punctuation(text[end - 1])) --end;
        spans.push_back(LinkSpan{{start, end}, std::move(*url)});
    }
    return spans;
}

}  // namespace vantorel::conversation
