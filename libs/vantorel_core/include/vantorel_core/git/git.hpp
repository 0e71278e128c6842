#pragma once
// What the program knows of a project's version control: runs of the outside `git` program in the
// project directory and the texts built from them (the review list, one file's diff, the status block
// a built-in agent turn receives, today's commit summary).
//
// Every run goes through one runner that lets the repository's own configuration start no program:
// the fsmonitor hook, external diff and textconv drivers, signature display, hooks and the filter
// drivers that the repository's config defines are all switched off, every transport is refused (a partial
// clone's fetch of a missing object would run the repository's own transport command), and optional index locks are not
// taken (GIT_OPTIONAL_LOCKS=0), so opening a folder never fights the user's own git. Every operation
// takes the bounds of its runs (the caller's stop, one time limit for all its runs, an output bound): once one fires, git
// is ended with everything it started (a filter the user's own configuration runs, say). A run that
// cannot start, is ended or exits with a code other than 0 counts as failed, and git's error output is
// never read. Nothing here reports an error; what an ended run means is said per operation.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process/run.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

// The bounds of each git run of one operation (see platform::process::RunBounds).
using GitBounds = platform::process::RunBounds;

// git -C <directory> <arguments>: the numstat entries of its output, empty when the run failed.
std::vector<NumstatEntry> run_git_numstat(std::string_view directory, const std::vector<std::string>& arguments,
                                          const GitBounds& bounds);
// The whole standard output (invalid UTF-8 replaced), none when the run failed.
std::optional<std::string> git_output(std::string_view directory, const std::vector<std::string>& arguments,
                                      const GitBounds& bounds);
// The output trimmed of white space, none when the run failed or nothing is left.
std::optional<std::string> git_output_trimmed(std::string_view directory,
                                              const std::vector<std::string>& arguments, const GitBounds& bounds);

// The review list: uncommitted changes of tracked files against HEAD, or, when there are none, the
// changes of the last commit. Only changes inside `directory` are listed, with paths relative to it
// (a project may be a folder inside its repository); names come byte for byte, and a rename or copy
// is one entry naming both sides. `known` is false when git was ended by its time limit or its output
// bound (or the stop) before it answered: the changes are unknown then, which is not "none".
struct ChangeList {
    std::vector<NumstatEntry> entries;
    bool known = true;

    bool operator==(const ChangeList&) const = default;
};
ChangeList git_numstat_changes(std::string_view directory, const GitBounds& bounds);
// One file's diff against HEAD, or, when that is empty, its diff in the last commit; `path` is relative
// to `directory` and taken as a name, never as a pattern.
std::vector<DiffLine> git_file_diff(std::string_view directory, std::string_view path, const GitBounds& bounds);

// One file's diff as the review tab shows it: the lines, or `too_large` when the change is past the
// bound (no line is kept then). `known` is false when git was ended by the time limit or the stop before
// it answered: the diff is unknown then, which is not an empty diff.
struct FileDiff {
    std::vector<DiffLine> lines;
    bool too_large = false;
    bool known = true;

    bool operator==(const FileDiff&) const = default;
};
// git_file_diff for a review entry (a rename's diff runs between its old and new name), bounded by the
// output bound of `bounds`. The size is asked first: a change whose line counts already pass the bound,
// or a file side far larger than it (git would read it whole), is too large at once, without a diff.
// Once the stop says so, or the time limit passes, the running git is ended and nothing is given.
FileDiff git_file_diff_within(std::string_view directory, const NumstatEntry& entry, const GitBounds& bounds);

// The "<git-status>" block (branch, uncommitted changes, the last five commits); empty outside a work tree.
// Once the stop says so, the running git is ended and the block is built from what came before; empty
// when the first run did not finish. A run ended by its time limit gives the fixed line
// kGitStatusUnknownLine in place of the change line (never "none"), and no further run is made.
std::string uncommitted_summary(std::string_view directory, const GitBounds& bounds);
inline constexpr std::string_view kGitStatusUnknownLine = "커밋되지 않은 변경: 알 수 없음 (git이 제때 답하지 않음)";

struct CommitSummary {
    std::vector<std::pair<std::string, std::uint64_t>> types;  // most frequent first, ties by type text
    std::string text;
    std::uint64_t count = 0;

    bool operator==(const CommitSummary&) const = default;
};

// The subjects of today's commits (merges left out), git run with `directory` as its working
// directory; empty when git cannot start or fails (no repository, no git). `known` is false when git was
// ended by the time limit or the stop before it answered: today's commits are unknown then, not none.
struct CommitSubjects {
    std::vector<std::string> lines;
    bool known = true;

    bool operator==(const CommitSubjects&) const = default;
};
CommitSubjects today_commit_subjects(std::string_view directory, const GitBounds& bounds);
// Groups subject lines by their conventional-commit type ("feat(ui): x" is a "feat"; a subject without one counts
// as "other" in `language`), the summary's text in `language`.
CommitSummary today_commit_summary(const std::vector<std::string>& subject_lines, Language language);
// The same for subjects as read; subjects that are unknown give the text that says they could not be
// read in time (no count, no types).
CommitSummary today_commit_summary(const CommitSubjects& subjects, Language language);

}  // namespace vantorel_core
