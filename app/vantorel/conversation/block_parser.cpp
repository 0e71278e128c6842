/*
 * Splits message text into segments such as paragraphs, code, tables, quotes and lists.
 * parse_blocks cuts the text into line slices and tests each in a fixed order; lines that match
 * nothing gather in a paragraph, which is flushed before another kind of segment so that the order
 * of the text is kept. block_tail_start makes the same walk without output, to tell where a later
 * part can be parsed by itself and which lines must precede it. A change to a test or to the order
 * therefore belongs in both walks. The slices point into the caller's text, which must outlive
 * them.
 */
#include "conversation/block_parser.hpp"

#include <cstddef>
#include <initializer_list>
#include <optional>

#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

using vantorel_core::trim;

// Most lines start with an ASCII character: settle those without decoding, and leave other leading
// characters to the full white-space test.
std::string_view trim_start(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // Without the cast a byte such as 0xC2 would be negative where char is signed, and would
        // miss the test for 0x80.
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) return vantorel_core::trim_start(text.substr(at));
        if (c != ' ' && (c < 0x09 || c > 0x0D)) break;
        ++at;
    }
    return text.substr(at);
}

// The blank belongs to the marker: a sign followed directly by a word leaves the line in the
// paragraph.
constexpr std::string_view kToolCall = "🔧 ";
constexpr std::string_view kToolOutput = "↳ ";
constexpr std::string_view kAlert = "⚠️ ";


std::string join_lines(const std::vector<std::string_view>& lines) {
    // One feed between each two lines: "ab" and "c" need 2 + 1 + 1 = 4. The test for an empty list
    // keeps size() - 1 from wrapping around.
    std::size_t size = lines.empty() ? 0 : lines.size() - 1;
    for (std::string_view line : lines) size += line.size();
    std::string joined;
    joined.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) joined.push_back('\n');
        joined.append(lines[i]);
    }
    return joined;
}

// The cells of a table line as slices of the line.
std::vector<std::string_view> table_cells(std::string_view line) {
    std::string_view rest = trim(line);
    // One bar at most goes from each end, so "| a | b |" gives "a" and "b", while "||" gives one
    // empty cell.
    if (rest.starts_with('|')) rest.remove_prefix(1);
    if (rest.ends_with('|')) rest.remove_suffix(1);
    std::vector<std::string_view> cells;
    for (;;) {
        const std::size_t bar = rest.find('|');
        // With no bar left, substr(0, npos) takes the whole rest, so even a blank line yields one
        // cell, an empty one.
        cells.push_back(trim(rest.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return cells;
}

// Refusing the empty cell keeps a blank line below a line with a bar from passing as a table
// separator.
bool is_separator_cell(std::string_view cell) {
    if (cell.empty() || cell.find('-') == std::string_view::npos) return false;
    for (char c : cell)
        if (c != '-' && c != ':' && c != ' ') return false;
    return true;
}

// ":-:" is centred and "-:" right; ":-" and "-" are both left.
ColumnAlign cell_alignment(std::string_view cell) {
    if (cell.starts_with(':')) return cell.ends_with(':') ? ColumnAlign::Center : ColumnAlign::Left;
    return cell.ends_with(':') ? ColumnAlign::Right : ColumnAlign::Left;
}

std::vector<std::string> owned(const std::vector<std::string_view>& cells) {
    return std::vector<std::string>(cells.begin(), cells.end());
}

bool is_quote_line(std::string_view line) { return trim_start(line).starts_with('>'); }

// Call it only for a line that is_quote_line accepts: substr(1) would throw on an empty one. A
// single blank after the sign is dropped, so further indentation stays.
std::string_view quote_content(std::string_view line) {
    std::string_view t = trim_start(line).substr(1);
    if (t.starts_with(' ')) t.remove_prefix(1);
    return t;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }


// The list item of a line whose start-trimmed form is `t`.
std::optional<ListItem> list_item_of(std::string_view line, std::string_view t) {
    // `t` must be the end of `line`, as the difference in length is taken for the indent. A tab
    // counts as 2 and any other byte as 1, and two make a level: a tab and a blank give 3, which
    // is level 1.
    const std::string_view indent = line.substr(0, line.size() - t.size());
    std::size_t width = 0;
    for (char c : indent) width += c == '\t' ? 2 : 1;
    const std::size_t level = width / 2;

    auto item = [&](std::string_view marker, std::string_view digits, std::string_view rest) -> std::optional<ListItem> {
        const std::string_view text = trim(rest);
        if (text.empty()) return std::nullopt;
        ListItem out;
        out.marker.reserve(digits.size() + marker.size());
        out.marker.append(digits).append(marker);
        out.level = level;
        out.text = std::string(text);
        return out;
    };
    // The blank is required, so "-x" and "**bold**" are no items.
    if (t.size() >= 2 && t[1] == ' ' && (t[0] == '-' || t[0] == '*' || t[0] == '+')) return item("•", {}, t.substr(2));
    // A bullet with nothing after it is no item, and no other form can match the same line.
    if (t.starts_with("• ")) return item("•", {}, t.substr(std::string_view("• ").size()));
    std::size_t digits = 0;
    while (digits < t.size() && is_ascii_digit(t[digits])) ++digits;
    // Three digits or more are no marker, so "2024. " starts ordinary text. The size test also
    // covers the two reads that follow.
    if (digits == 0 || digits > 2 || digits + 1 >= t.size()) return std::nullopt;
    if ((t[digits] != '.' && t[digits] != ')') || t[digits + 1] != ' ') return std::nullopt;
    // "12) x" and "12. x" both get the marker "12.".
    return item(".", t.substr(0, digits), t.substr(digits + 2));
}

}  // namespace

// A feed at the very end adds no empty line, but blank lines between others are kept: "a\r\n\nb\n"
// gives "a", "" and "b". A carriage return is dropped only before a feed.
void split_message_lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        std::size_t end = feed;
        if (end > at && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(at, end - at));
        at = feed + 1;
    }
}

std::vector<std::string_view> split_message_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    split_message_lines(text, lines);
    return lines;
}

std::vector<std::string> split_table_row(std::string_view line) { return owned(table_cells(line)); }

std::optional<ListItem> parse_list_item(std::string_view line) { return list_item_of(line, trim_start(line)); }

// Empties `paragraph` in any case, but writes a segment only if it holds more than white space.
// Outer feeds go and inner ones stay: "", "a", "", "b" becomes "a\n\nb".
void flush_paragraph(std::vector<std::string_view>& paragraph, std::vector<Segment>& out) {
    if (!paragraph.empty()) {
        std::string joined = join_lines(paragraph);
        if (!trim(joined).empty()) {
            const std::size_t first = joined.find_first_not_of('\n');
            const std::size_t last = joined.find_last_not_of('\n');
            // The end is cut before the front, because erasing the front would shift `last`.
            joined.erase(last + 1);
            joined.erase(0, first);
            out.push_back(segment::Text{std::move(joined)});
        }
    }
    paragraph.clear();
}

namespace {

// One line of a piece with the offset it starts at; its text without the line feed and a carriage return
// before it, as split_message_lines gives it.
struct PlacedLine {
    std::size_t start;
    std::string_view text;
};

// Has to cut exactly as split_message_lines does, or the two walks would see different lines.
std::vector<PlacedLine> placed_lines(std::string_view text) {
    std::vector<PlacedLine> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = text.find('\n', at);
        const std::size_t stop = feed == std::string_view::npos ? text.size() : feed;
        std::size_t end = stop;
        if (feed != std::string_view::npos && end > at && text[end - 1] == '\r') --end;
        lines.push_back({at, text.substr(at, end - at)});
        if (feed == std::string_view::npos) break;
        at = feed + 1;
    }
    return lines;
}

std::string as_lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) out.append(line).push_back('\n');
    return out;
}

bool is_table_separator(std::string_view line) {
    bool all = true;
    for (std::string_view cell : table_cells(line)) all = all && is_separator_cell(cell);
    return all;
}

}  // namespace

// Walks the lines before `offset` with the same tests in the same order as parse_blocks, keeping only what
// can still be open where the tail starts: a fence, or a table whose rows go on.
TailStart block_tail_start(std::string_view piece, std::size_t offset) {
    // The whole piece is cut, not just the part before `offset`, because the table test looks one
    // line ahead.
    const std::vector<PlacedLine> lines = placed_lines(piece);
    std::optional<std::string_view> fence;  // the opening line of the fence open so far
    std::size_t i = 0;
    while (i < lines.size() && lines[i].start < offset) {
        const std::string_view line = lines[i].text;
        const std::string_view t = trim_start(line);
        if (t.starts_with("```")) {
            fence = fence ? std::nullopt : std::optional<std::string_view>(line);
            ++i;
            continue;
        }
        if (fence) {
            ++i;
            continue;
        }
        if (i + 1 < lines.size() && t.find('|') != std::string_view::npos && is_table_separator(lines[i + 1].text)) {
            const std::string_view header = line;
            const std::string_view separator = lines[i + 1].text;
            // The tail begins with the separator, which needs its header before it to be read as a
            // table.
            if (lines[i + 1].start >= offset) return {offset, as_lines({header})};
            i += 2;
            while (i < lines.size()) {
                const std::string_view row = trim_start(lines[i].text);
                if (row.find('|') == std::string_view::npos || row.starts_with("```")) break;
                // The tail begins among the rows. For "|a|b|", "|-|-|", "|1|2|" and offset 12, the
                // first two lines are returned to precede the third.
                if (lines[i].start >= offset) return {offset, as_lines({header, separator})};
                ++i;
            }
            continue;
        }
        // A quote needs no lines put before its tail, as each of its lines carries the sign. The
        // run is passed as a whole because parse_blocks does not test its later lines for a table
        // either.
        if (t.starts_with('>')) {
            while (i < lines.size() && lines[i].start < offset && is_quote_line(lines[i].text)) ++i;
            continue;
        }
        if (list_item_of(line, t)) {
            ++i;
            while (i < lines.size() && lines[i].start < offset && parse_list_item(lines[i].text)) ++i;
            continue;
        }
        ++i;
    }
    if (!fence) return {offset, {}};
    // The tail would open a fence on the line that closes this one: it starts behind that line instead.
    if (i < lines.size() && trim_start(lines[i].text).starts_with("```"))
        return {i + 1 < lines.size() ? lines[i + 1].start : piece.size(), {}};
    // The fence goes on beyond the offset: with its opening line repeated, the tail is read as
    // code.
    return {offset, as_lines({*fence})};
}

void parse_blocks(std::string_view piece, std::vector<Segment>& out) {
    BlockScratch scratch;
    parse_blocks(piece, out, scratch);
}

// Appends to `out` without clearing it. The scratch vectors are reset here, so only their capacity
// carries over between calls; their slices must not be used once `piece` is gone.
void parse_blocks(std::string_view piece, std::vector<Segment>& out, BlockScratch& scratch) {
    std::vector<std::string_view>& lines = scratch.lines;
    std::vector<std::string_view>& paragraph = scratch.paragraph;
    std::vector<std::string_view>& code = scratch.code;
    split_message_lines(piece, lines);
    paragraph.clear();
    code.clear();
    bool in_fence = false;

    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string_view line = lines[i];
        const std::string_view t = trim_start(line);

        // The fence tests come before all others, so that bars, quote signs and bullets inside
        // code stay code. Whatever follows the backticks on either fence line is not kept.
        if (t.starts_with("```")) {
            if (in_fence) {
                out.push_back(segment::Code{join_lines(code)});
                code.clear();
                in_fence = false;
            } else {
                flush_paragraph(paragraph, out);
                in_fence = true;
            }
            ++i;
            continue;
        }
        if (in_fence) {
            code.push_back(line);
            ++i;
            continue;
        }
        if (i + 1 < lines.size() && t.find('|') != std::string_view::npos) {
            const std::vector<std::string_view> separator = table_cells(lines[i + 1]);
            bool is_separator = true;
            for (std::string_view cell : separator) is_separator = is_separator && is_separator_cell(cell);
            // Cell counts are not compared: three header cells over two separator cells give three
            // headers and two alignments, so neither size may be used to index the other.
            if (is_separator) {
                flush_paragraph(paragraph, out);
                segment::Table table;
                table.header = split_table_row(line);
                for (std::string_view cell : separator) table.alignments.push_back(cell_alignment(cell));
                i += 2;
                while (i < lines.size()) {
                    const std::string_view row = trim_start(lines[i]);
                    // A row needs only a bar, so a quote or list line with one still belongs to
                    // the table.
                    if (row.find('|') == std::string_view::npos || row.starts_with("```")) break;
                    table.rows.push_back(split_table_row(lines[i]));
                    ++i;
                }
                out.push_back(std::move(table));
                continue;
            }
        }
        // Standing after the table test, this never sees "> a | b" directly above a separator
        // line, unless that line continues a quote already begun.
        if (t.starts_with('>')) {
            flush_paragraph(paragraph, out);
            std::vector<std::string_view> contents;
            while (i < lines.size() && is_quote_line(lines[i])) contents.push_back(quote_content(lines[i++]));
            out.push_back(segment::Quote{join_lines(contents)});
            continue;
        }
        if (std::optional<ListItem> first = list_item_of(line, t)) {
            flush_paragraph(paragraph, out);
            segment::List list;
            list.items.push_back(std::move(*first));
            ++i;
            while (i < lines.size()) {
                std::optional<ListItem> next = parse_list_item(lines[i]);
                // A blank line is no item either, so it splits a list in two. Nesting survives
                // only as each item's level.
                if (!next) break;
                list.items.push_back(std::move(*next));
                ++i;
            }
            out.push_back(std::move(list));
            continue;
        }
        if (t.starts_with(kToolCall)) {
            flush_paragraph(paragraph, out);
            out.push_back(segment::Tool{std::string(trim(t.substr(kToolCall.size()))), std::nullopt, false});
        } else if (t.starts_with(kToolOutput)) {
            flush_paragraph(paragraph, out);
            out.push_back(segment::ToolOutputBlock{std::string(trim(t.substr(kToolOutput.size())))});
        } else if (t.starts_with(kAlert)) {
            flush_paragraph(paragraph, out);
            out.push_back(segment::Alert{std::string(trim(t.substr(kAlert.size())))});
        } else {
            // Blank lines are added as well: they do not end a paragraph but stay in it as feeds.
            paragraph.push_back(line);
        }
        ++i;
    }
    // A fence left open still gives its code, but none if it has no lines, whereas a closed empty
    // fence gives an empty segment.
    if (in_fence && !code.empty()) out.push_back(segment::Code{join_lines(code)});
    flush_paragraph(paragraph, out);
}

}  // namespace vantorel::conversation
