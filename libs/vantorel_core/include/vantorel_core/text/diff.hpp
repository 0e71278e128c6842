#pragma once
// Text operations behind the review list and the diff view: git's numstat output as per-file change
// counts, a unified diff as classified lines, removed and added lines paired into side-by-side rows,
// and the last component of a path. Pure functions on values; nothing here runs git or reads files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel_core {

// One changed file of the review list. `path` holds the name's bytes as git gave them; a renamed or
// copied file also names where it came from.
struct NumstatEntry {
    NumstatEntry() = default;
    NumstatEntry(std::string path, std::uint32_t added = 0, std::uint32_t removed = 0, std::string old_path = {})
        : path(std::move(path)), added(added), removed(removed), old_path(std::move(old_path)) {}

    std::string path;
    std::uint32_t added = 0;
    std::uint32_t removed = 0;
    std::string old_path;  // the name before a rename or copy; empty for any other change

    bool operator==(const NumstatEntry&) const = default;
};

enum class DiffLineKind : std::uint8_t { Context = 0, Added = 1, Removed = 2, HunkHeader = 3 };

// One line of a unified diff, without its marker character (a hunk header keeps its whole line).
struct DiffLine {
    std::string text;
    DiffLineKind kind = DiffLineKind::Context;

    bool operator==(const DiffLine&) const = default;
};

// One row of the split view: a context row (the same text on both sides), a change row (a removed
// and/or an added text, flagged as changed) or a header row (a hunk header, no sides).
struct DiffRow {
    std::optional<std::string> left;
    std::optional<std::string> right;
    std::optional<std::string> header;
    bool left_changed = false;
    bool right_changed = false;

    bool operator==(const DiffRow&) const = default;
};

// Reads `git diff --numstat` output. Lines without a path are skipped; counts that do not read as
// decimal numbers (git writes "-" for non-text files) become 0.
std::vector<NumstatEntry> parse_numstat(std::string_view output);
// Reads `git diff --numstat -z` output: records end with NUL, names are taken byte for byte (no quoting,
// no trimming), and a rename or copy record ("added TAB removed TAB" NUL old NUL new NUL) fills
// `old_path`. A record cut short at the end is dropped.
std::vector<NumstatEntry> parse_numstat_z(std::string_view output);

// Classifies the lines of a unified diff. Between files, header lines ("diff ", "index ", "+++", "---",
// ...) vanish; inside a hunk (as long as its header's line counts say) every line is content by its
// first character, so a removed "--" or an added "++" line is kept.
std::vector<DiffLine> parse_diff_lines(std::string_view diff);

// Pairs each run of removed and added lines by position into change rows.
std::vector<DiffRow> pair_diff_lines(const std::vector<DiffLine>& lines);

// The last component of a path, "/" and "\" both separating; trailing separators are ignored. A path
// made only of separators (or empty) comes back unchanged.
std::string path_basename(std::string_view path);

}  // namespace vantorel_core
