/*
 * Turns git's text output into data: numstat listings become counts per file, and a unified diff
 * becomes typed lines that can then be paired into side-by-side rows. `parse_diff_lines` tracks
 * how many lines the open hunk still owes, since the same characters mean content inside a hunk
 * and a file header outside it; `pair_diff_lines` then needs only the line kinds. Input that does
 * not fit leads to skipped records, zero counts or context lines, not to an error.
 */
#include "vantorel_core/text/diff.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

// Cuts after every LF; a piece loses its LF and a CR just before it; no empty piece after the last LF.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // The last piece has no LF, so a CR at its end is kept.
        if (lf == std::string_view::npos) {
            visit(line);
            return;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line);
        text.remove_prefix(lf + 1);
    }
}

// The standard decimal reading: an optional leading "+", one or more ASCII digits, fitting 32 bits.
std::optional<std::uint32_t> read_count(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so `value` is below 2^32 before the next multiplication and
        // the 64-bit sum cannot wrap, however long the digits run.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool starts_with_file_header(std::string_view line) {
    static constexpr std::array<std::string_view, 8> kPrefixes = {
        "+++", "---", "diff ", "index ", "new file", "deleted file", "rename ", "similarity ",
    };
    for (std::string_view prefix : kPrefixes)
        if (line.starts_with(prefix))
            return true;
    return false;
}

// How many old and new lines a hunk holds, from its "@@ -a,b +c,d @@" header (a missing count is 1).
struct HunkCounts {
    std::uint64_t old_left = 0;
    std::uint64_t new_left = 0;
    bool open_ended = false;

    bool finished() const { return !open_ended && old_left == 0 && new_left == 0; }
};

// The count after the range's start ("-12,3" gives 3, "-12" gives 1); none when it does not read.
std::optional<std::uint64_t> range_count(std::string_view range) {
    const std::size_t comma = range.find(',');
    if (comma == std::string_view::npos)
        return read_count(range) ? std::optional<std::uint64_t>(1) : std::nullopt;
    // The start is not returned, but it must still be a number, or the whole range counts as
    // unreadable.
    if (!read_count(range.substr(0, comma)))
        return std::nullopt;
    return read_count(range.substr(comma + 1));
}

HunkCounts read_hunk_counts(std::string_view header) {
    HunkCounts counts;
    // Open-ended until both ranges have been read, so each early return below gives a hunk without
    // counts. A header beginning "@@@ -" ends up here, as it lacks the "@@ -" prefix.
    counts.open_ended = true;
    if (!header.starts_with("@@ -"))
        return counts;
    // For "@@ -12,3 +14,5 @@ main" the rest is "12,3 +14,5 @@ main": the cut at the first space
    // gives 3 old lines, and the one before " @@" gives 5 new lines. Text after the closing "@@"
    // is ignored.
    std::string_view rest = header.substr(4);
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos)
        return counts;
    const std::optional<std::uint64_t> old_count = range_count(rest.substr(0, space));
    rest.remove_prefix(space + 1);
    if (!rest.starts_with('+'))
        return counts;
    rest.remove_prefix(1);
    const std::size_t end = rest.find(' ');
    if (end == std::string_view::npos || !rest.substr(end).starts_with(" @@"))
        return counts;
    const std::optional<std::uint64_t> new_count = range_count(rest.substr(0, end));
    if (!old_count || !new_count)
        return counts;
    return {.old_left = *old_count, .new_left = *new_count, .open_ended = false};
}

// A line inside a hunk is content by its first character, whatever follows it ("---" is a removed
// "--", "++x" an added "+x"); an empty line is an empty context line, as some git settings write it.
DiffLine hunk_line(std::string_view line, HunkCounts& counts) {
    // Stops at zero: an unsigned count that went below it would wrap to a huge number and the hunk
    // would not finish.
    const auto take = [](std::uint64_t& left) { left -= left > 0 ? 1 : 0; };
    if (line.empty() || line.front() == ' ') {
        take(counts.old_left);
        take(counts.new_left);
        return {std::string(line.empty() ? line : line.substr(1)), DiffLineKind::Context};
    }
    if (line.front() == '-') {
        take(counts.old_left);
        return {std::string(line.substr(1)), DiffLineKind::Removed};
    }
    if (line.front() == '+') {
        take(counts.new_left);
        return {std::string(line.substr(1)), DiffLineKind::Added};
    }
    // Remarks such as "\ No newline at end of file" are shown as they are and take no line.
    return {std::string(line), DiffLineKind::Context};
}

DiffRow context_row(const std::string& text) {
    DiffRow row;
    row.left = text;
    row.right = text;
    return row;
}

DiffRow header_row(const std::string& text) {
    DiffRow row;
    row.header = text;
    return row;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

// Reads lines of the form count, tab, count, tab, path; a line with fewer than two tabs or a blank
// path is skipped. "3\t1\ta.cpp" gives 3 and 1, while the "-\t-\t" that git writes for a binary
// file gives 0 and 0, because "-" does not read as a count.
std::vector<NumstatEntry> parse_numstat(std::string_view output) {
    std::vector<NumstatEntry> entries;
    for_each_line(output, [&](std::string_view line) {
        std::size_t first_tab = line.find('\t');
        if (first_tab == std::string_view::npos)
            return;
        std::size_t second_tab = line.find('\t', first_tab + 1);
        if (second_tab == std::string_view::npos)
            return;
        std::string_view path = trim(line.substr(second_tab + 1));
        if (path.empty())
            return;
        entries.emplace_back(std::string(path), read_count(line.substr(0, first_tab)).value_or(0),
                             read_count(line.substr(first_tab + 1, second_tab - first_tab - 1)).value_or(0));
    });
    return entries;
}

// Reads the NUL-ended form, in which paths are taken byte for byte, without trimming. A rename
// leaves the path of its record empty and puts the old and new paths in the next two fields:
// "1\t0\t", "old.txt", "new.txt" make one entry with both paths.
std::vector<NumstatEntry> parse_numstat_z(std::string_view output) {
    std::vector<NumstatEntry> entries;
    // Takes the next NUL-ended field; none when no NUL is left.
    const auto next_field = [&output]() -> std::optional<std::string_view> {
        const std::size_t nul = output.find('\0');
        if (nul == std::string_view::npos)
            return std::nullopt;
        std::string_view field = output.substr(0, nul);
        // Shrinks the captured `output` itself, so the main loop and the rename branch share one
        // read position.
        output.remove_prefix(nul + 1);
        return field;
    };
    while (std::optional<std::string_view> record = next_field()) {
        const std::size_t first_tab = record->find('\t');
        if (first_tab == std::string_view::npos)
            continue;
        const std::size_t second_tab = record->find('\t', first_tab + 1);
        if (second_tab == std::string_view::npos)
            continue;
        NumstatEntry entry(std::string(record->substr(second_tab + 1)),
                           read_count(record->substr(0, first_tab)).value_or(0),
                           read_count(record->substr(first_tab + 1, second_tab - first_tab - 1)).value_or(0));
        if (entry.path.empty()) {
            const std::optional<std::string_view> from = next_field();
            const std::optional<std::string_view> to = from ? next_field() : std::nullopt;
            // A rename cut short ends the parse without an entry, since the fields after it can no
            // longer be matched to records.
            if (!to || to->empty())
                break;
            entry.old_path = std::string(*from);
            entry.path = std::string(*to);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DiffLine> parse_diff_lines(std::string_view diff) {
    std::vector<DiffLine> lines;
    // Lines of the open hunk still to come on each side; a hunk whose header gives no counts runs until
    // the next file's "diff " line.
    std::optional<HunkCounts> hunk;
    for_each_line(diff, [&](std::string_view line) {
        // Must come before the content branch, which would otherwise take the next file's "diff "
        // line as part of the open-ended hunk. A hunk with counts ignores this line and ends by
        // its counts alone.
        if (hunk && hunk->open_ended && line.starts_with("diff "))
            hunk.reset();
        // Tested before the header prefixes: with lines still owed, "--- x" is the removed line
        // "-- x", and the header check would drop it.
        if (hunk) {
            lines.push_back(hunk_line(line, *hunk));
            if (hunk->finished())
                hunk.reset();
            return;
        }
        if (line.starts_with("@@")) {
            hunk = read_hunk_counts(line);
            lines.push_back({std::string(line), DiffLineKind::HunkHeader});
            // A header whose counts are both zero has no content lines, so its hunk closes at
            // once.
            if (hunk->finished())
                hunk.reset();
            return;
        }
        // Between files: header lines vanish, anything else (a "Binary files ... differ" remark) is shown.
        if (starts_with_file_header(line))
            return;
        lines.push_back({std::string(line), DiffLineKind::Context});
    });
    return lines;
}

// Builds side-by-side rows by collecting each run of removed and added lines and pairing them by
// position, not by likeness. Removed "a", "b" with added "x" give the rows (a, x) and (b,
// nothing).
std::vector<DiffRow> pair_diff_lines(const std::vector<DiffLine>& lines) {
    std::vector<DiffRow> rows;
    std::vector<std::string> pending_removed;
    std::vector<std::string> pending_added;
    const auto flush = [&] {
        std::size_t count = std::max(pending_removed.size(), pending_added.size());
        for (std::size_t i = 0; i < count; ++i) {
            DiffRow row;
            if (i < pending_removed.size())
                row.left = pending_removed[i];
            if (i < pending_added.size())
                row.right = pending_added[i];
            // A side without a partner stays unset and unmarked, which keeps it distinct from a
            // changed line whose text is empty.
            row.left_changed = row.left.has_value();
            row.right_changed = row.right.has_value();
            rows.push_back(std::move(row));
        }
        pending_removed.clear();
        pending_added.clear();
    };
    for (const DiffLine& line : lines) {
        switch (line.kind) {
            case DiffLineKind::Removed:
                pending_removed.push_back(line.text);
                break;
            case DiffLineKind::Added:
                pending_added.push_back(line.text);
                break;
            case DiffLineKind::HunkHeader:
                // The pending run comes before this line in the diff, so its rows must be written
                // first; the context case needs the same order.
                flush();
                rows.push_back(header_row(line.text));
                break;
            case DiffLineKind::Context:
                flush();
                rows.push_back(context_row(line.text));
                break;
        }
    }
    // A diff may end in changed lines, with no later header or context line to write them out.
    flush();
    return rows;
}

std::string path_basename(std::string_view path) {
    std::string_view rest = path;
    // Separators at the end are dropped first, so "src/text/" gives "text" and not an empty name.
    // Both slash kinds count on every platform.
    while (!rest.empty() && is_separator(rest.back()))
        rest.remove_suffix(1);
    std::size_t last = rest.find_last_of("/\\");
    std::string_view name = last == std::string_view::npos ? rest : rest.substr(last + 1);
    // A path made only of separators, such as "/", has no name left and is returned whole.
    return std::string(name.empty() ? path : name);
}

}  // namespace vantorel_core
