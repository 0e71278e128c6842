#include "vantorel_core/state/editor_doc.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

namespace vantorel_core {
namespace {

std::string crlf_to_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// The longest line the editor shows whole: each frame that draws a line shapes all of it, so a longer one
// (a minified file, a data dump) is shown cut with its length in characters, and the file opens read-only.
constexpr std::size_t kEditorLineLimitBytes = 4096;

// `text` with every line over kEditorLineLimitBytes cut on a character boundary and followed by the line's
// cut notice; none when no line is that long. `text` is the beginning of `whole` (the file's text before a
// cut of its size): a notice counts the characters of the whole line, also of one the size cut ended.
std::optional<std::string> with_long_lines_cut(std::string_view text, std::string_view whole, Language language) {
    std::string shown;
    bool cut = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view line =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        if (line.size() <= kEditorLineLimitBytes) {
            shown.append(line);
        } else {
            cut = true;
            shown.append(cut_to_bytes(line, kEditorLineLimitBytes));
            const std::size_t whole_end = whole.find('\n', start);
            const std::string_view whole_line =
                whole.substr(start, whole_end == std::string_view::npos ? std::string_view::npos : whole_end - start);
            shown += " " + i18n_lookup_with(language, "editor.line_cut_notice", std::to_string(char_count(whole_line)));
        }
        if (newline == std::string_view::npos) break;
        shown.push_back('\n');
        start = newline + 1;
    }
    if (!cut) return std::nullopt;
    return shown;
}

bool contains_crlf(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos;
}

// The most line edits between the saved text and the buffer that are matched line by line; past that (a
// file rewritten whole), the changed stretch takes the ends of the saved lines by position.
constexpr std::size_t kMaxMatchedEdits = 1000;
// A changed stretch of lines whose texts, old and new, hold at most this many bytes together is matched
// character by character (at most kMaxMatchedEdits characters apart), so that each line break in it is known
// to be an old one or one typed in; a larger one takes the saved ends by position.
constexpr std::size_t kMaxMatchedStretchBytes = 1 << 14;

// The text's lines, split at "\n"; the last one is what follows the last "\n" (empty after a final one).
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t newline = text.find('\n'); newline != std::string_view::npos;
         newline = text.find('\n', start)) {
        lines.push_back(text.substr(start, newline - start));
        start = newline + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// For each "\n" of the file's bytes, whether a CR comes before it.
std::vector<bool> crlf_ends(std::string_view bytes) {
    std::vector<bool> ends;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ends.push_back(i > 0 && bytes[i - 1] == '\r');
    }
    return ends;
}

// A line of the saved text and the line of the buffer that is the same line, unchanged (or, for the texts
// of a stretch, a character of each that is the same character).
using LinePair = std::pair<std::size_t, std::size_t>;

// The items (lines, or characters of a text) `from` and `to` have in common, in order, as the shortest edit
// script finds them (Myers' greedy search); none when they differ by more than `max_edits` items.
template <typename Sequence>
std::optional<std::vector<LinePair>> common_items(const Sequence& from, const Sequence& to, std::size_t max_edits) {
    const auto n = static_cast<std::ptrdiff_t>(from.size());
    const auto m = static_cast<std::ptrdiff_t>(to.size());
    const auto limit = static_cast<std::ptrdiff_t>(std::min<std::size_t>(max_edits, from.size() + to.size()));
    // furthest[k + offset]: the furthest index into `from` reached on diagonal k (= x - y).
    const std::ptrdiff_t offset = limit + 1;
    std::vector<std::ptrdiff_t> furthest(static_cast<std::size_t>(2 * limit + 3), 0);
    auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return furthest[static_cast<std::size_t>(k + offset)]; };
    // After each round d, the diagonals -d..d of `furthest`, kept for walking back.
    std::vector<std::vector<std::ptrdiff_t>> rounds;
    for (std::ptrdiff_t d = 0; d <= limit; ++d) {
        bool reached_end = false;
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && from[static_cast<std::size_t>(x)] == to[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            at(k) = x;
            reached_end = reached_end || (k == n - m && x >= n);
        }
        rounds.emplace_back(furthest.begin() + (offset - d), furthest.begin() + (offset + d + 1));
        if (!reached_end) continue;

        std::vector<LinePair> pairs;
        std::ptrdiff_t x = n, y = m;
        for (std::ptrdiff_t step = d; step > 0; --step) {
            const std::vector<std::ptrdiff_t>& before = rounds[static_cast<std::size_t>(step - 1)];
            auto reached = [&](std::ptrdiff_t k) { return before[static_cast<std::size_t>(k + step - 1)]; };
            const std::ptrdiff_t k = x - y;
            const std::ptrdiff_t from_k = (k == -step || (k != step && reached(k - 1) < reached(k + 1))) ? k + 1 : k - 1;
            const std::ptrdiff_t from_x = reached(from_k);
            const std::ptrdiff_t from_y = from_x - from_k;
            while (x > from_x && y > from_y) {
                --x;
                --y;
                pairs.emplace_back(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
            }
            x = from_x;
            y = from_y;
        }
        while (x > 0 && y > 0) {
            --x;
            --y;
            pairs.emplace_back(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        }
        std::reverse(pairs.begin(), pairs.end());
        return pairs;
    }
    return std::nullopt;
}

// The unchanged lines of the saved text and the buffer, in order, closed by the pair (old count, new count):
// the common beginning and end first, then the lines matched in the stretch between them.
std::vector<LinePair> matched_lines(const std::vector<std::string_view>& old_lines,
                                    const std::vector<std::string_view>& new_lines) {
    const std::size_t old_count = old_lines.size();
    const std::size_t new_count = new_lines.size();
    std::size_t prefix = 0;
    while (prefix < old_count && prefix < new_count && old_lines[prefix] == new_lines[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old_count - prefix && suffix < new_count - prefix &&
           old_lines[old_count - 1 - suffix] == new_lines[new_count - 1 - suffix])
        ++suffix;

    std::vector<LinePair> matched;
    for (std::size_t i = 0; i < prefix; ++i)
        matched.emplace_back(i, i);
    const std::vector<std::string_view> old_middle(old_lines.begin() + static_cast<std::ptrdiff_t>(prefix),
                                                   old_lines.end() - static_cast<std::ptrdiff_t>(suffix));
    const std::vector<std::string_view> new_middle(new_lines.begin() + static_cast<std::ptrdiff_t>(prefix),
                                                   new_lines.end() - static_cast<std::ptrdiff_t>(suffix));
    if (auto middle = common_items(old_middle, new_middle, kMaxMatchedEdits)) {
        for (const auto& [old_line, new_line] : *middle)
            matched.emplace_back(prefix + old_line, prefix + new_line);
    }
    for (std::size_t i = suffix; i > 0; --i)
        matched.emplace_back(old_count - i, new_count - i);
    matched.emplace_back(old_count, new_count);
    return matched;
}

// The lines of a changed stretch as one text, each with its line break but the text's last line, and where
// each of them starts in it.
struct StretchText {
    std::string text;
    std::vector<std::size_t> starts;  // starts[k]: where the stretch's k-th line starts
};

StretchText stretch_text(const std::vector<std::string_view>& lines, std::size_t first, std::size_t end) {
    StretchText stretch;
    for (std::size_t line = first; line < end; ++line) {
        stretch.starts.push_back(stretch.text.size());
        stretch.text.append(lines[line]);
        if (line + 1 < lines.size()) stretch.text.push_back('\n');
    }
    return stretch;
}

// For the buffer's lines [new_first, new_end) that replace the saved lines [old_first, old_end): the saved
// line whose end each of their line breaks takes, matched character by character. A break that was there
// keeps its own line's end; a break typed into a saved line (a line split in two) takes that line's end, and
// one typed at a line's very start the end of the line before, since Enter at the end of one line and at the
// start of the next are the same edit. None when the stretch is too large to match so.
std::optional<std::vector<std::size_t>> stretch_break_sources(const std::vector<std::string_view>& old_lines,
                                                              std::size_t old_first, std::size_t old_end,
                                                              const std::vector<std::string_view>& new_lines,
                                                              std::size_t new_first, std::size_t new_end) {
    const StretchText before = stretch_text(old_lines, old_first, old_end);
    const StretchText after = stretch_text(new_lines, new_first, new_end);
    if (before.text.size() + after.text.size() > kMaxMatchedStretchBytes) return std::nullopt;
    const std::optional<std::vector<LinePair>> common =
        common_items(std::string_view(before.text), std::string_view(after.text), kMaxMatchedEdits);
    if (!common) return std::nullopt;

    // The stretch's saved line (counted from old_first) that holds position `at`, its line break included.
    const auto holding = [&](std::size_t at) {
        std::size_t k = 0;
        while (k + 1 < before.starts.size() && before.starts[k + 1] <= at) ++k;
        return k;
    };
    const std::size_t line_before = old_first > 0 ? old_first - 1 : old_first;
    // The saved line a break typed in at position `at` of the old text was typed into.
    const auto typed_into = [&](std::size_t at) -> std::size_t {
        if (before.starts.empty()) return line_before;
        // Past the stretch's last break: the start of the line after it.
        if (at >= before.text.size() && !before.text.empty() && before.text.back() == '\n') return old_end - 1;
        const std::size_t k = holding(at);
        if (at == before.starts[k]) return k == 0 ? line_before : old_first + k - 1;
        return old_first + k;
    };
    std::vector<std::size_t> sources(new_end - new_first, 0);
    std::size_t matched = 0;       // pairs of `common` passed
    std::size_t old_position = 0;  // old characters passed
    for (std::size_t at = 0, line = 0; at < after.text.size(); ++at) {
        while (matched < common->size() && (*common)[matched].second < at) ++matched;
        const bool kept = matched < common->size() && (*common)[matched].second == at;
        if (kept) old_position = (*common)[matched].first + 1;
        if (after.text[at] != '\n') continue;
        sources[line++] = kept ? old_first + holding((*common)[matched].first) : typed_into(old_position);
    }
    return sources;
}

}  // namespace

EditorDoc EditorDoc::open(std::string rel_path, std::string full_path, std::string_view file_text,
                          DocAccess access) {
    EditorDoc doc;
    doc.saved_bytes = std::string(file_text);
    // The mark stays outside the editable text: typed before it, text would land ahead of it in the file.
    doc.bom = file_text.starts_with(kUtf8Bom);
    if (doc.bom) file_text.remove_prefix(kUtf8Bom.size());
    doc.crlf = contains_crlf(file_text);
    std::string text = doc.crlf ? crlf_to_lf(file_text) : std::string(file_text);
    doc.saved_text = text;
    doc.buffer = EditBuffer::with_text(std::move(text));
    doc.rel_path = std::move(rel_path);
    doc.full_path = std::move(full_path);
    doc.read_only = access == DocAccess::ReadOnly;
    return doc;
}

std::string editor_cut_notice(Language language) {
    return "\n\n" + std::string(i18n_lookup(language, "editor.cut_notice"));
}

EditorDoc EditorDoc::open_file_text(std::string rel_path, std::string full_path, std::string_view file_text,
                                    Language language) {
    const bool too_large = file_text.size() > kEditorTextLimitBytes;
    const std::string_view kept = too_large ? cut_to_bytes(file_text, kEditorTextLimitBytes) : file_text;
    std::optional<std::string> lines_cut = with_long_lines_cut(kept, file_text, language);
    if (!too_large && !lines_cut)
        return open(std::move(rel_path), std::move(full_path), file_text, DocAccess::Editable);
    std::string shown = lines_cut ? std::move(*lines_cut) : std::string(kept);
    if (too_large)
        shown += editor_cut_notice(language);
    return open(std::move(rel_path), std::move(full_path), shown, DocAccess::ReadOnly);
}

bool EditorDoc::differs_from_saved(std::string_view on_disk) const {
    return on_disk != saved_bytes;
}

std::string EditorDoc::text_for_save() const {
    if (buffer.text == saved_text)
        return saved_bytes;
    const std::string mark = bom ? std::string(kUtf8Bom) : std::string();
    if (!crlf)
        return mark + buffer.text;

    // The mark holds no line end, so the saved bytes' line ends are counted the same with it.
    const std::vector<bool> saved_ends = crlf_ends(saved_bytes);
    const std::vector<std::string_view> old_lines = split_lines(saved_text);
    const std::vector<std::string_view> new_lines = split_lines(buffer.text);
    const std::size_t old_count = old_lines.size();
    const std::size_t new_count = new_lines.size();
    // Whether a line of the saved text ended with CR LF; its last line has no end, so a line split from it
    // takes the end of the line before.
    auto old_end = [&](std::size_t line) -> bool {
        if (line + 1 < old_count)
            return saved_ends[line];
        return line > 0 && saved_ends[line - 1];
    };

    // Which lines of the buffer end with CR LF.
    std::vector<bool> new_ends(new_count, false);
    std::size_t old_line = 0, new_line = 0;
    for (const auto& [old_match, new_match] : matched_lines(old_lines, new_lines)) {
        // The changed stretch before this match. Matched character by character where it is small enough: a
        // line break kept keeps its line's end, one typed into a line takes that line's end (a line split off
        // takes the end of the line it was split from, whatever else changed around it). Otherwise by
        // position: its lines take the ends of the saved lines they replace, in order, and its last line the
        // end of the last of them (the end a join of lines keeps); lines put in where none was removed take
        // the end of the line above them.
        const std::size_t old_run = old_match - old_line;
        const std::size_t new_run = new_match - new_line;
        const std::optional<std::vector<std::size_t>> sources =
            new_run > 0 ? stretch_break_sources(old_lines, old_line, old_match, new_lines, new_line, new_match)
                        : std::nullopt;
        for (std::size_t k = 0; k < new_run; ++k) {
            std::size_t source = old_line > 0 ? old_line - 1 : 0;
            if (sources)
                source = (*sources)[k];
            else if (old_run > 0)
                source = k + 1 == new_run ? old_match - 1 : old_line + std::min(k, old_run - 1);
            new_ends[new_line + k] = old_end(source);
        }
        if (old_match < old_count)
            new_ends[new_match] = old_end(old_match);
        old_line = old_match + 1;
        new_line = new_match + 1;
    }

    std::string out = mark;
    out.reserve(mark.size() + buffer.text.size() + new_count);
    for (std::size_t i = 0; i < new_count; ++i) {
        out.append(new_lines[i]);
        if (i + 1 < new_count)
            out.append(new_ends[i] ? "\r\n" : "\n");
    }
    return out;
}

bool EditorDoc::has_unsaved_edits() const {
    return !read_only && !external_change && buffer.text != saved_text;
}

void EditorDoc::mark_saved(std::string written) {
    saved_text = buffer.text;
    bom = std::string_view(written).starts_with(kUtf8Bom);
    crlf = contains_crlf(written);
    saved_bytes = std::move(written);
    external_change = false;
}

}  // namespace vantorel_core
