#pragma once
// What the program knows of a project's version control: runs of the outside `git` program in the
// project directory and the texts built from them (the review list, one file's diff, the status block
// a built-in agent turn receives, today's commit summary).
//
// Every run goes through one runner that lets the repository's own configuration start no program:
// the fsmonitor hook, external diff and textconv drivers, signature display, hooks and the filter
// drivers that the repository's config defines are all switched off, and optional index locks are not
// taken (GIT_OPTIONAL_LOCKS=0), so opening a folder never fights the user's own git. Runs block until
// git exits; a run that cannot start or exits with a code other than 0 counts as failed, and git's
// error output is never read. Nothing here reports an error.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

// git -C <directory> <arguments>: the numstat entries of its output, empty when the run failed.
std::vector<NumstatEntry> run_git_numstat(std::string_view directory,
                                          const std::vector<std::string>& arguments);
// The whole standard output (invalid UTF-8 replaced), none when the run failed.
std::optional<std::string> git_output(std::string_view directory, const std::vector<std::string>& arguments);
// The output trimmed of white space, none when the run failed or nothing is left.
std::optional<std::string> git_output_trimmed(std::string_view directory,
                                              const std::vector<std::string>& arguments);

// The review list: uncommitted changes of tracked files against HEAD, or, when there are none, the
// changes of the last commit. Only changes inside `directory` are listed, with paths relative to it
// (a project may be a folder inside its repository); names come byte for byte, and a rename or copy
// is one entry naming both sides.
std::vector<NumstatEntry> git_numstat_changes(std::string_view directory);
// One file's diff against HEAD, or, when that is empty, its diff in the last commit; `path` is relative
// to `directory` and taken as a name, never as a pattern.
std::vector<DiffLine> git_file_diff(std::string_view directory, std::string_view path);

// One file's diff as the review tab shows it: the lines, or `too_large` when git's output grew past the
// limit (git is ended then and no line is kept).
struct FileDiff {
    std::vector<DiffLine> lines;
    bool too_large = false;

    bool operator==(const FileDiff&) const = default;
};
// git_file_diff for a review entry (a rename's diff runs between its old and new name), its output
// bounded by `byte_limit`. Once `stop` says so, the running git is ended and nothing is given.
FileDiff git_file_diff_within(std::string_view directory, const NumstatEntry& entry,
                              std::optional<std::size_t> byte_limit, const std::function<bool()>& stop = {});

// The "<git-status>" block (branch, uncommitted changes, the last five commits); empty outside a work tree.
// Once `stop` says so (it is asked at least every 100 ms while git runs), the running git is ended and
// the block is built from what came before; empty when the first run did not finish.
std::string uncommitted_summary(std::string_view directory, const std::function<bool()>& stop = {});

struct CommitSummary {
    std::vector<std::pair<std::string, std::uint64_t>> types;  // most frequent first, ties by type text
    std::string text;
    std::uint64_t count = 0;

    bool operator==(const CommitSummary&) const = default;
};

// The subjects of today's commits (merges left out), git run with `directory` as its working
// directory; empty when git cannot start or fails.
std::vector<std::string> today_commit_subjects(std::string_view directory);
// Groups subject lines by their conventional-commit type ("feat(ui): x" is a "feat"; a subject without one counts
// as "other" in `language`), the summary's text in `language`.
CommitSummary today_commit_summary(const std::vector<std::string>& subject_lines, Language language);

}  // namespace vantorel_core
