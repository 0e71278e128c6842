#include "vantorel_core/git/git.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "base/utf8.hpp"
#include "platform/process/command.hpp"
#include "platform/process/run.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

namespace process = platform::process;

// What one run of git gave: its output on success; `too_large` when it was ended for writing more than
// the run's output bound, `timed_out` when its time limit passed, `stopped` when the stop ended it.
struct GitRun {
    std::optional<std::string> output;
    bool too_large = false;
    bool timed_out = false;
    bool stopped = false;

    // Whether git was ended before it answered: what it would have said is unknown.
    bool ended() const { return too_large || timed_out || stopped; }
};

// Where git is told the project directory is.
enum class DirectoryPassing { GitOption, WorkingDirectory };

// Cuts after every LF; a piece loses its LF and a CR just before it; no empty piece after the last LF.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf == std::string_view::npos) {
            lines.emplace_back(line);
            break;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Settings that would let a repository's configuration start programs during read-only queries.
// One configuration setting given to a git run: a key and its value.
struct GitSetting {
    std::string key;
    std::string value;
};

// No transport may run either: a partial clone fetches a missing object from its remote on demand, and
// the repository's own configuration names the program that fetch runs (`remote.<name>.uploadpack`,
// `core.sshCommand`, an "ext::" address). Every protocol is refused, each by name as well, since a
// repository's own `protocol.<name>.allow` would win over the default alone.
const std::vector<GitSetting> kSafetySettings = {
    {"core.fsmonitor", "false"},      {"core.hooksPath", "/dev/null"},  {"log.showSignature", "false"},
    {"color.ui", "false"},            {"color.diff", "false"},          {"color.status", "false"},
    {"protocol.allow", "never"},      {"protocol.file.allow", "never"}, {"protocol.git.allow", "never"},
    {"protocol.ssh.allow", "never"},  {"protocol.http.allow", "never"}, {"protocol.https.allow", "never"},
    {"protocol.ext.allow", "never"},
};

// Options each subcommand takes to the same end (the per-file diff drivers have no global switch).
std::vector<std::string> safety_options_for(std::string_view subcommand) {
    if (subcommand == "diff")
        return {"--no-color", "--no-ext-diff", "--no-textconv", "--ignore-submodules=dirty"};
    if (subcommand == "log")
        return {"--no-color", "--no-ext-diff", "--no-textconv", "--no-show-signature"};
    // Checking submodules for dirt would run git inside them, under configuration not vetted here.
    if (subcommand == "status")
        return {"--ignore-submodules=dirty"};
    return {};
}

// The runs of one operation in one directory. The repository's filter drivers are looked up once, on
// the first run.
class GitRunner {
  public:
    // Every run of the runner takes `bounds`; a stopped run counts as failed, and so does every run
    // after it. The time limit is the whole operation's: it counts from here, and each run gets what is
    // left of it, so an operation of several runs (the filter probe first) waits no longer than one.
    GitRunner(std::string_view directory, DirectoryPassing passing, GitBounds bounds)
        : directory_(directory), passing_(passing), bounds_(std::move(bounds)) {
        if (bounds_.time_limit) deadline_ = Clock::now() + *bounds_.time_limit;
    }

    std::optional<std::string> output(const std::vector<std::string>& arguments) {
        GitRun run = run_bytes(arguments);
        if (!run.output)
            return std::nullopt;
        return to_valid_utf8(*run.output);
    }

    // The output's bytes as git wrote them (names in NUL-separated listings are kept byte for byte).
    GitRun run_bytes(const std::vector<std::string>& arguments) {
        if (bounds_.stop && bounds_.stop())
            return {.output = std::nullopt, .stopped = true};
        if (deadline_ && Clock::now() >= *deadline_)
            return {.output = std::nullopt, .timed_out = true};
        if (!filter_overrides_)
            filter_overrides_ = find_filter_overrides();
        std::vector<GitSetting> settings = kSafetySettings;
        settings.insert(settings.end(), filter_overrides_->begin(), filter_overrides_->end());
        std::vector<std::string> full;
        if (!arguments.empty()) {
            full.push_back(arguments.front());
            const auto options = safety_options_for(arguments.front());
            full.insert(full.end(), options.begin(), options.end());
            full.insert(full.end(), arguments.begin() + 1, arguments.end());
        }
        return run_git(settings, full);
    }

    const GitBounds& bounds() const { return bounds_; }

  private:
    // Runs git with the settings; the standard output on exit code 0. They travel in GIT_CONFIG_COUNT,
    // GIT_CONFIG_KEY_<n> and GIT_CONFIG_VALUE_<n> rather than as "-c key=value", which git splits at
    // the first "=": a driver name holding one would otherwise set some other key.
    GitRun run_git(const std::vector<GitSetting>& settings, const std::vector<std::string>& arguments) {
        process::Command command("git");
        if (passing_ == DirectoryPassing::GitOption)
            command.args({"-C", directory_});
        else
            command.working_dir(directory_);
        // Pathspecs are file names, never patterns: a name holding "*", "?", "[" or a leading ":" means
        // just that file.
        command.args({"--no-pager", "--literal-pathspecs"});
        command.args(arguments);
        command.env("GIT_CONFIG_COUNT", std::to_string(settings.size()));
        for (std::size_t i = 0; i < settings.size(); ++i) {
            command.env("GIT_CONFIG_KEY_" + std::to_string(i), settings[i].key);
            command.env("GIT_CONFIG_VALUE_" + std::to_string(i), settings[i].value);
        }
        // Newer gits also take this to mean no object is fetched on demand at all.
        command.env("GIT_NO_LAZY_FETCH", "1");
        command.env("GIT_OPTIONAL_LOCKS", "0")
            .standard_input(process::Stdio::Null)
            .process_group(process::ProcessGroup::Own);
        if (deadline_ && Clock::now() >= *deadline_)
            return {.output = std::nullopt, .timed_out = true};
        process::RunBounds bounds = bounds_;
        if (deadline_)
            bounds.time_limit = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
        auto run = process::run_and_capture(std::move(command), bounds);
        if (!run)
            return {};
        if (run->output_limit_reached || run->timed_out || run->stopped)
            return {.output = std::nullopt,
                    .too_large = run->output_limit_reached,
                    .timed_out = run->timed_out,
                    .stopped = run->stopped};
        if (!run->status.success())
            return {};
        return {.output = std::move(run->standard_output), .too_large = false};
    }

    // "filter.<name>.clean" set to nothing and its kin for every filter driver that the repository's own
    // configuration (its config file, worktree config and what they include) names. Drivers of the
    // user's global and system configuration are the user's own and keep working (LFS, for example).
    // The listing is NUL-separated (scope, key, scope, key...), so a name may hold any character.
    std::vector<GitSetting> find_filter_overrides() {
        auto listing =
            run_git({}, {"config", "--show-scope", "--name-only", "-z", "--get-regexp", "^filter\\."}).output;
        std::vector<std::string_view> fields;
        const std::string text = listing.value_or("");
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\0', at);
            if (end == std::string::npos)
                end = text.size();
            fields.push_back(std::string_view(text).substr(at, end - at));
            at = end + 1;
        }
        std::set<std::string> drivers;
        for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
            const std::string_view scope = fields[i];
            if (scope != "local" && scope != "worktree")
                continue;
            const std::string_view key = fields[i + 1];  // filter.<name>.<variable>
            const std::size_t first_dot = key.find('.');
            const std::size_t last_dot = key.rfind('.');
            if (first_dot == std::string_view::npos || last_dot <= first_dot)
                continue;
            drivers.emplace(key.substr(first_dot + 1, last_dot - first_dot - 1));
        }
        std::vector<GitSetting> overrides;
        for (const auto& driver : drivers) {
            for (const auto& [variable, value] : {std::pair{"clean", ""}, std::pair{"smudge", ""},
                                                  std::pair{"process", ""}, std::pair{"required", "false"}}) {
                overrides.push_back({fmt::format("filter.{}.{}", driver, variable), value});
            }
        }
        return overrides;
    }

    using Clock = std::chrono::steady_clock;

    std::string directory_;
    DirectoryPassing passing_;
    GitBounds bounds_;
    std::optional<Clock::time_point> deadline_;
    std::optional<std::vector<GitSetting>> filter_overrides_;
};

std::optional<std::string> trimmed_or_none(std::optional<std::string> text) {
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = trim(*text);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

std::vector<NumstatEntry> numstat_with(GitRunner& runner, const std::vector<std::string>& arguments) {
    auto output = runner.output(arguments);
    if (!output)
        return {};
    return parse_numstat(*output);
}

bool is_ascii_letters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The subject's type; `other` when it has none.
std::string commit_type(std::string_view line, std::string_view other) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::string(other);
    std::string_view head = line.substr(0, colon);
    head = head.substr(0, head.find_first_of("(!"));
    head = trim(head);
    if (head.empty() || !is_ascii_letters(head))
        return std::string(other);
    std::string type(head);
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

}  // namespace

std::vector<NumstatEntry> run_git_numstat(std::string_view directory, const std::vector<std::string>& arguments,
                                          const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::GitOption, bounds);
    return numstat_with(runner, arguments);
}

std::optional<std::string> git_output(std::string_view directory, const std::vector<std::string>& arguments,
                                      const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::GitOption, bounds);
    return runner.output(arguments);
}

std::optional<std::string> git_output_trimmed(std::string_view directory,
                                              const std::vector<std::string>& arguments, const GitBounds& bounds) {
    return trimmed_or_none(git_output(directory, arguments, bounds));
}

namespace {

// The review list's runs: NUL-separated names, renames and copies paired, and paths relative to the
// project folder, which may lie anywhere inside its repository (changes outside it are left out).
std::vector<std::string> review_numstat_arguments(std::vector<std::string> revisions) {
    std::vector<std::string> arguments = {"diff", "--numstat", "-z", "-M", "-C", "--relative"};
    arguments.insert(arguments.end(), revisions.begin(), revisions.end());
    return arguments;
}

ChangeList review_numstat(GitRunner& runner, std::vector<std::string> revisions) {
    GitRun run = runner.run_bytes(review_numstat_arguments(std::move(revisions)));
    if (!run.output)
        return {.entries = {}, .known = !run.ended()};
    return {.entries = parse_numstat_z(*run.output), .known = true};
}

// The size in bytes of `path` (relative to `directory`) in the work tree and in `revision`; 0 for a
// side that is missing or cannot be read. Neither reads the file's content.
std::uint64_t work_tree_size(std::string_view directory, std::string_view path) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(directory) / std::filesystem::path(path);
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status))
        return 0;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::uint64_t committed_size(GitRunner& runner, std::string_view revision, std::string_view path) {
    // "<revision>:./<path>" names the path relative to the project folder, byte for byte.
    const std::optional<std::string> size =
        trimmed_or_none(runner.output({"cat-file", "-s", fmt::format("{}:./{}", revision, path)}));
    if (!size)
        return 0;
    std::uint64_t value = 0;
    for (const char c : *size) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Whether the change is past the bound before any diff is made: its lines alone, each at least a marker
// and a line end, pass the output bound; or one side of the file is so large that git would read and
// compare all of it (gigabytes of memory for a file of hundreds of megabytes) to show what is cut anyway.
bool too_large_to_diff(GitRunner& runner, std::string_view directory, const NumstatEntry& entry) {
    const std::uint64_t limit = runner.bounds().output_limit;
    const std::uint64_t lines = std::uint64_t{entry.added} + entry.removed;
    if (lines * 2 > limit)
        return true;
    const std::uint64_t side_limit = limit * 8;
    if (work_tree_size(directory, entry.path) > side_limit)
        return true;
    for (const std::string_view path : {std::string_view(entry.path), std::string_view(entry.old_path)}) {
        if (!path.empty() && committed_size(runner, "HEAD", path) > side_limit)
            return true;
    }
    return false;
}

// One file's diff: the rename's both names are given, so git pairs them and shows what changed between.
std::vector<std::string> review_diff_arguments(std::vector<std::string> revisions, const NumstatEntry& entry) {
    std::vector<std::string> arguments = {"diff", "-M", "-C", "--relative"};
    arguments.insert(arguments.end(), revisions.begin(), revisions.end());
    arguments.push_back("--");
    if (!entry.old_path.empty())
        arguments.push_back(entry.old_path);
    arguments.push_back(entry.path);
    return arguments;
}

bool blank(const std::optional<std::string>& text) {
    return !text || trim(*text).empty();
}

}  // namespace

ChangeList git_numstat_changes(std::string_view directory, const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::GitOption, bounds);
    ChangeList uncommitted = review_numstat(runner, {"HEAD"});
    if (!uncommitted.entries.empty() || !uncommitted.known)
        return uncommitted;
    return review_numstat(runner, {"HEAD~1", "HEAD"});
}

std::vector<DiffLine> git_file_diff(std::string_view directory, std::string_view path, const GitBounds& bounds) {
    return git_file_diff_within(directory, NumstatEntry(std::string(path)), bounds).lines;
}

FileDiff git_file_diff_within(std::string_view directory, const NumstatEntry& entry, const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::GitOption, bounds);
    if (too_large_to_diff(runner, directory, entry))
        return {.lines = {}, .too_large = true};
    GitRun run = runner.run_bytes(review_diff_arguments({"HEAD"}, entry));
    if (!run.ended() && blank(run.output))
        run = runner.run_bytes(review_diff_arguments({"HEAD~1", "HEAD"}, entry));
    FileDiff diff;
    diff.too_large = run.too_large;
    diff.known = run.too_large || !run.ended();
    if (run.output)
        diff.lines = parse_diff_lines(to_valid_utf8(*run.output));
    return diff;
}

std::string uncommitted_summary(std::string_view directory, const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::GitOption, bounds);
    // Once a run was ended (a filter that hangs, a huge change, the stop), the status is unknown and the
    // runs after it would only wait as long again.
    bool ended = false;
    auto run = [&](std::vector<std::string> arguments) -> std::optional<std::string> {
        if (ended)
            return std::nullopt;
        GitRun ran = runner.run_bytes(arguments);
        ended = ran.ended();
        return ran.output ? trimmed_or_none(to_valid_utf8(*ran.output)) : std::nullopt;
    };
    // Not a work tree, or stopped before git could say: no block.
    const auto inside = run({"rev-parse", "--is-inside-work-tree"});
    if (!inside && (!ended || (bounds.stop && bounds.stop())))
        return "";
    const auto branch = run({"branch", "--show-current"});
    const auto shortstat = run({"diff", "--shortstat", "HEAD"});
    const auto log = run({"log", "--oneline", "-5"});
    const auto status = run({"status", "--short"});

    std::string text = "<git-status>\n";
    if (branch)
        text += fmt::format("브랜치: {}\n", *branch);
    if (ended && !shortstat && !status)
        text += fmt::format("{}\n", kGitStatusUnknownLine);
    else if (shortstat)
        text += fmt::format("커밋되지 않은 변경: {}\n", *shortstat);
    else if (status)
        text += "커밋되지 않은 변경 있음\n";
    else
        text += "커밋되지 않은 변경: 없음\n";
    if (log) {
        text += "최근 커밋:\n";
        for (const auto& line : split_lines(*log))
            text += fmt::format("  {}\n", line);
    }
    text += "</git-status>";
    return text;
}

CommitSubjects today_commit_subjects(std::string_view directory, const GitBounds& bounds) {
    GitRunner runner(directory, DirectoryPassing::WorkingDirectory, bounds);
    GitRun run = runner.run_bytes({"log", "--since=midnight", "--no-merges", "--pretty=format:%s"});
    if (!run.output)
        return {.lines = {}, .known = !run.ended()};
    return {.lines = split_lines(to_valid_utf8(*run.output)), .known = true};
}

CommitSummary today_commit_summary(const CommitSubjects& subjects, Language language) {
    if (!subjects.known) {
        CommitSummary summary;
        summary.text = i18n_lookup(language, "git.today.unknown");
        return summary;
    }
    return today_commit_summary(subjects.lines, language);
}

CommitSummary today_commit_summary(const std::vector<std::string>& subject_lines, Language language) {
    std::vector<std::string_view> kept;
    for (const auto& line : subject_lines) {
        if (!trim(line).empty())
            kept.push_back(line);
    }
    CommitSummary summary;
    if (kept.empty()) {
        summary.text = i18n_lookup(language, "git.today.none");
        return summary;
    }
    std::map<std::string, std::uint64_t> counts;
    for (auto line : kept)
        ++counts[commit_type(line, i18n_lookup(language, "git.type.other"))];
    summary.types.assign(counts.begin(), counts.end());
    // std::map already orders equal counts by type text; a stable sort keeps that order.
    std::stable_sort(summary.types.begin(), summary.types.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    std::string breakdown;
    for (const auto& [type, count] : summary.types) {
        if (!breakdown.empty())
            breakdown += " · ";
        breakdown += fmt::format("{} {}", type, count);
    }
    std::string list;
    for (auto line : kept) {
        if (!list.empty())
            list += "\n";
        list += fmt::format("- {}", trim(line));
    }
    summary.count = kept.size();
    summary.text = fmt::format("{} · {}\n{}", i18n_lookup_with(language, "git.today.count", std::to_string(summary.count)),
                               breakdown, list);
    return summary;
}

}  // namespace vantorel_core
