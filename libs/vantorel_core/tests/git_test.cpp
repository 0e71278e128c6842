#include "vantorel_core/git/git.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <filesystem>

#include "platform/process/command.hpp"
#include "platform/process/run.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;
using namespace std::chrono_literals;

// Bounds that the runs below never reach unless a test means them to.
constexpr std::chrono::milliseconds kRoomyTime = 120s;
const GitBounds kBounds{{}, kRoomyTime, std::size_t{64} << 20};

// Real repositories in a temporary folder, with a home of their own and no system configuration, so
// nothing of the machine's git setup takes part.
class GitTest : public ::testing::Test {
  protected:
    GitTest()
        : home_env_("HOME", (temp_ / "home").c_str()),
          xdg_env_("XDG_CONFIG_HOME", (temp_ / "home/.config").c_str()),
          nosystem_env_("GIT_CONFIG_NOSYSTEM", "1"),
          global_env_("GIT_CONFIG_GLOBAL", nullptr),
          git_dir_env_("GIT_DIR", nullptr) {
        write_file(temp_ / "home/.gitconfig",
                   "[user]\n\tname = Test\n\temail = test@example.com\n[init]\n\tdefaultBranch = main\n");
        fs::create_directories(repo());
    }

    fs::path repo() const { return temp_ / "repo"; }
    std::string dir() const { return repo().string(); }

    // Runs git in the repository as a user would (no safety settings) and gives its output.
    std::string git(const std::vector<std::string>& arguments) {
        auto run = process::run_and_capture(process::Command("git").args(arguments).working_dir(repo()), kBounds);
        EXPECT_TRUE(run.ok() && run->status.success())
            << "git " << arguments.front() << ": " << (run.ok() ? run->standard_error : run.error().message);
        return run.ok() ? run->standard_output : "";
    }

    void commit_file(const std::string& path, const std::string& content, const std::string& message) {
        write_file(repo() / path, content);
        git({"add", path});
        git({"commit", "-q", "-m", message});
    }

    std::string short_head(const std::string& revision = "HEAD") {
        return std::string(trim(git({"rev-parse", "--short", revision})));
    }

    TempDir temp_;
    ScopedEnv home_env_;
    ScopedEnv xdg_env_;
    ScopedEnv nosystem_env_;
    ScopedEnv global_env_;
    ScopedEnv git_dir_env_;
};

TEST_F(GitTest, OutsideARepositoryEverythingIsEmpty) {
    write_file(repo() / "a.txt", "a\n");
    EXPECT_TRUE(git_numstat_changes(dir(), kBounds).entries.empty());
    EXPECT_TRUE(git_file_diff(dir(), "a.txt", kBounds).empty());
    EXPECT_EQ(uncommitted_summary(dir(), kBounds), "");
    EXPECT_EQ(git_output(dir(), {"status"}, kBounds), std::nullopt);
    EXPECT_EQ(today_commit_subjects(dir(), kBounds), (CommitSubjects{{}, true})) << "no commits, known";
}

TEST_F(GitTest, WithoutGitOnThePathEverythingIsEmpty) {
    git({"init", "-q"});
    commit_file("a.txt", "a\n", "feat: first");
    write_file(repo() / "a.txt", "a\nb\n");
    TempDir empty_bin;
    ScopedEnv path("PATH", empty_bin.path().c_str());
    EXPECT_TRUE(git_numstat_changes(dir(), kBounds).entries.empty());
    EXPECT_TRUE(git_file_diff(dir(), "a.txt", kBounds).empty());
    EXPECT_EQ(uncommitted_summary(dir(), kBounds), "");
    EXPECT_EQ(today_commit_subjects(dir(), kBounds), (CommitSubjects{{}, true})) << "no commits, known";
}

TEST_F(GitTest, ARepositoryWithoutCommits) {
    git({"init", "-q"});
    write_file(repo() / "new.txt", "new\n");
    EXPECT_TRUE(git_numstat_changes(dir(), kBounds).entries.empty());
    EXPECT_TRUE(git_file_diff(dir(), "new.txt", kBounds).empty());
    // Neither the shortstat nor the log can run without HEAD; the untracked file still counts.
    EXPECT_EQ(uncommitted_summary(dir(), kBounds),
              "<git-status>\n브랜치: main\n커밋되지 않은 변경 있음\n</git-status>");
}

TEST_F(GitTest, OneCleanCommit) {
    git({"init", "-q"});
    commit_file("a.txt", "a\n", "feat: first");
    EXPECT_TRUE(git_numstat_changes(dir(), kBounds).entries.empty());  // no change, and HEAD has no parent
    EXPECT_TRUE(git_file_diff(dir(), "a.txt", kBounds).empty());
    EXPECT_EQ(uncommitted_summary(dir(), kBounds),
              "<git-status>\n브랜치: main\n커밋되지 않은 변경: 없음\n최근 커밋:\n  " + short_head() +
                  " feat: first\n</git-status>");
}

TEST_F(GitTest, TwoCommitsFallBackToTheLastCommit) {
    git({"init", "-q"});
    commit_file("a.txt", "a\n", "feat: first");
    write_file(repo() / "b.txt", "b1\nb2\n");
    commit_file("a.txt", "a\nmore\n", "fix: second");
    git({"add", "b.txt"});
    git({"commit", "-q", "-m", "docs: third"});
    commit_file("a.txt", "changed\nmore\n", "fix: fourth");

    // Clean tree: the paths of the last commit.
    EXPECT_EQ(git_numstat_changes(dir(), kBounds).entries, (std::vector<NumstatEntry>{{"a.txt", 1, 1}}));
    // A file changed only in the last commit shows that commit's diff of it.
    EXPECT_EQ(git_file_diff(dir(), "a.txt", kBounds),
              (std::vector<DiffLine>{{"@@ -1,2 +1,2 @@", DiffLineKind::HunkHeader},
                                     {"a", DiffLineKind::Removed},
                                     {"changed", DiffLineKind::Added},
                                     {"more", DiffLineKind::Context}}));
    // A file outside the last commit has no diff at all.
    EXPECT_TRUE(git_file_diff(dir(), "b.txt", kBounds).empty());

    // An uncommitted change wins over the last commit.
    write_file(repo() / "b.txt", "b1\nb2\nb3\n");
    EXPECT_EQ(git_numstat_changes(dir(), kBounds).entries, (std::vector<NumstatEntry>{{"b.txt", 1, 0}}));
    EXPECT_EQ(git_file_diff(dir(), "b.txt", kBounds),
              (std::vector<DiffLine>{{"@@ -1,2 +1,3 @@", DiffLineKind::HunkHeader},
                                     {"b1", DiffLineKind::Context},
                                     {"b2", DiffLineKind::Context},
                                     {"b3", DiffLineKind::Added}}));
    EXPECT_EQ(
        uncommitted_summary(dir(), kBounds),
        "<git-status>\n브랜치: main\n커밋되지 않은 변경: 1 file changed, 1 insertion(+)\n최근 커밋:\n  " +
            short_head() + " fix: fourth\n  " + short_head("HEAD~1") + " docs: third\n  " +
            short_head("HEAD~2") + " fix: second\n  " + short_head("HEAD~3") + " feat: first\n</git-status>");
}

TEST_F(GitTest, OnlyUntrackedFilesAndADetachedHead) {
    git({"init", "-q"});
    commit_file("a.txt", "a\n", "feat: first");
    commit_file("a.txt", "a\nb\n", "feat: second");
    git({"checkout", "-q", "--detach", "HEAD~1"});
    write_file(repo() / "untracked.txt", "u\n");
    // No branch line; a new file is a change the shortstat does not count.
    EXPECT_EQ(uncommitted_summary(dir(), kBounds), "<git-status>\n커밋되지 않은 변경 있음\n최근 커밋:\n  " +
                                              short_head() + " feat: first\n</git-status>");
    // Without changes to tracked files the review list falls back to HEAD's own commit, which has no parent.
    EXPECT_TRUE(git_numstat_changes(dir(), kBounds).entries.empty());
}

TEST_F(GitTest, ABinaryFileHasNoCountsAndAOneLineDiff) {
    git({"init", "-q"});
    commit_file("logo.bin", std::string("\0\1\2\3", 4), "feat: logo");
    write_file(repo() / "logo.bin", std::string("\0\1\2\4\5", 5));
    EXPECT_EQ(git_numstat_changes(dir(), kBounds).entries, (std::vector<NumstatEntry>{{"logo.bin", 0, 0}}));
    EXPECT_EQ(
        git_file_diff(dir(), "logo.bin", kBounds),
        (std::vector<DiffLine>{{"Binary files a/logo.bin and b/logo.bin differ", DiffLineKind::Context}}));
}

// The review list and one file's diff for names git would quote, a staged rename, and a project that is a
// folder inside its repository: every listed entry's diff holds its change.
TEST_F(GitTest, ReviewNamesRenamesAndAProjectInsideTheRepository) {
    git({"init", "-q"});
    const std::vector<std::string> names = {"한글 파일.txt", "with space.txt", "tab\there.txt", "quote\"d.txt",
                                            "star*.txt"};
    for (const std::string& name : names)
        write_file(repo() / name, "one\n");
    write_file(repo() / "old_name.txt", "a\nb\nc\nd\ne\nf\n");
    write_file(repo() / "sub/app/f8.txt", "eight\n");
    write_file(repo() / "sub/app/moved.txt", "1\n2\n3\n4\n5\n");
    write_file(repo() / "sub/other.txt", "x\n");
    git({"add", "-A"});
    git({"commit", "-q", "-m", "feat: first"});
    for (const std::string& name : names)
        write_file(repo() / name, "one\ntwo\n");
    git({"mv", "old_name.txt", "new_name.txt"});
    write_file(repo() / "new_name.txt", "a\nb\nc\nd\ne\nF\n");
    write_file(repo() / "sub/app/f8.txt", "eight\nnine\n");
    git({"mv", "sub/app/moved.txt", "sub/app/renamed 새.txt"});
    write_file(repo() / "sub/other.txt", "x\ny\n");

    struct Case {
        std::string project;  // relative to the repository's top
        std::vector<NumstatEntry> listed;
        std::vector<std::string> diff_has;  // per entry: a line the diff adds
    };
    const std::vector<Case> cases = {
        {"",
         {{"new_name.txt", 1, 1, "old_name.txt"},
          {"quote\"d.txt", 1, 0},
          {"star*.txt", 1, 0},
          {"sub/app/f8.txt", 1, 0},
          {"sub/app/renamed 새.txt", 0, 0, "sub/app/moved.txt"},
          {"sub/other.txt", 1, 0},
          {"tab\there.txt", 1, 0},
          {"with space.txt", 1, 0},
          {"한글 파일.txt", 1, 0}},
         {"F", "two", "two", "nine", "", "y", "two", "two", "two"}},
        {"sub/app", {{"f8.txt", 1, 0}, {"renamed 새.txt", 0, 0, "moved.txt"}}, {"nine", ""}},
        {"sub", {{"app/f8.txt", 1, 0}, {"app/renamed 새.txt", 0, 0, "app/moved.txt"}, {"other.txt", 1, 0}},
         {"nine", "", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("project " + c.project);
        const std::string project = (repo() / c.project).string();
        const std::vector<NumstatEntry> listed = git_numstat_changes(project, kBounds).entries;
        ASSERT_EQ(listed, c.listed);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(listed[i].path);
            const FileDiff diff = git_file_diff_within(project, listed[i], kBounds);
            EXPECT_FALSE(diff.too_large);
            if (c.diff_has[i].empty()) {
                // A rename without a change of content has nothing to show line by line.
                EXPECT_TRUE(diff.lines.empty());
                continue;
            }
            ASSERT_FALSE(diff.lines.empty());
            EXPECT_EQ(diff.lines.front().kind, DiffLineKind::HunkHeader);
            EXPECT_NE(std::find(diff.lines.begin(), diff.lines.end(), DiffLine{c.diff_has[i], DiffLineKind::Added}),
                      diff.lines.end());
            if (listed[i].old_path.empty()) {
                EXPECT_EQ(git_file_diff(project, listed[i].path, kBounds), diff.lines);
            }
        }
    }
    // "star*.txt" is a name, not a pattern: its diff holds that file alone.
    const std::vector<DiffLine> star = git_file_diff(dir(), "star*.txt", kBounds);
    EXPECT_EQ(std::count_if(star.begin(), star.end(),
                            [](const DiffLine& line) { return line.kind == DiffLineKind::HunkHeader; }),
              1);
}

// Lines of a file that read like diff headers ("---", "+++", "diff ", "index ") come through as the
// file's own removed and added lines, as many as the row counts.
TEST_F(GitTest, ReviewKeepsLinesThatLookLikeDiffHeaders) {
    const std::vector<std::string> lookalikes = {"---", "+++", "-- a SQL comment", "++counter", "diff --git x y",
                                                 "index 0..1"};
    git({"init", "-q"});
    std::string before = "title\n";
    std::string after = "title\n";
    for (const std::string& line : lookalikes) {
        before += line + " old\n";
        after += line + " new\n";
    }
    commit_file("notes.md", before, "feat: first");
    write_file(repo() / "notes.md", after);
    const std::vector<NumstatEntry> changes = git_numstat_changes(dir(), kBounds).entries;
    ASSERT_EQ(changes.size(), 1u);
    const std::vector<DiffLine> lines = git_file_diff_within(dir(), changes.front(), kBounds).lines;
    for (const std::string& line : lookalikes) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), DiffLine{line + " old", DiffLineKind::Removed}), lines.end())
            << "removed " << line;
        EXPECT_NE(std::find(lines.begin(), lines.end(), DiffLine{line + " new", DiffLineKind::Added}), lines.end())
            << "added " << line;
    }
    const auto count = [&](DiffLineKind kind) {
        return static_cast<std::uint32_t>(
            std::count_if(lines.begin(), lines.end(), [&](const DiffLine& l) { return l.kind == kind; }));
    };
    EXPECT_EQ(count(DiffLineKind::Added), changes.front().added);
    EXPECT_EQ(count(DiffLineKind::Removed), changes.front().removed);
}

TEST_F(GitTest, AReviewDiffPastItsLimitIsTooLargeAndKeepsNoLines) {
    git({"init", "-q"});
    commit_file("big.txt", "start\n", "feat: first");
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "line number " + std::to_string(i) + "\n";
    write_file(repo() / "big.txt", big);
    const NumstatEntry entry{"big.txt", 20000, 1};
    const FileDiff bounded = git_file_diff_within(dir(), entry, {{}, kRoomyTime, 64 * 1024});
    EXPECT_TRUE(bounded.too_large);
    EXPECT_TRUE(bounded.lines.empty());
    const FileDiff whole = git_file_diff_within(dir(), entry, {{}, kRoomyTime, big.size() * 2});
    EXPECT_FALSE(whole.too_large);
    EXPECT_EQ(whole.lines.size(), 20002u);  // the hunk header, the removed line and every added one
}

TEST_F(GitTest, TodaysCommitSubjectsAreRead) {
    git({"init", "-q"});
    commit_file("a.txt", "a\n", "feat(ui): add grid");
    commit_file("a.txt", "b\n", "fix: crash on start");
    EXPECT_EQ(today_commit_subjects(dir(), kBounds),
              (CommitSubjects{{"fix: crash on start", "feat(ui): add grid"}, true}));
}

// A repository configuration that names a program for every way git has of running one during the
// queries: each program leaves its name in a marker file.
class HostileRepositoryTest : public GitTest {
  protected:
    HostileRepositoryTest() {
        git({"init", "-q"});
        commit_file("a.txt", "one\n", "feat: first");
        write_file(repo() / "b.txt", "b\n");
        git({"add", "b.txt"});
        commit_file("a.txt", "one\ntwo\n", "feat: second");
        for (const char* name : {"fsmonitor", "clean", "smudge", "included", "external", "textconv", "gpg"}) {
            const fs::path script = temp_ / "hooks" / name;
            write_file(script,
                       std::string("#!/bin/sh\necho ") + name + " >> '" + marker().string() + "'\ncat\n");
            fs::permissions(script, fs::perms::owner_all);
        }
        const std::string hooks = (temp_ / "hooks").string();
        write_file(repo() / ".git/config", testing_support::read_file(repo() / ".git/config") +
                                               "[core]\n\tfsmonitor = " + hooks +
                                               "/fsmonitor\n"
                                               "[filter \"evil\"]\n\tclean = " +
                                               hooks +
                                               "/clean\n"
                                               "\tsmudge = " +
                                               hooks +
                                               "/smudge\n\trequired = true\n"
                                               "[include]\n\tpath = included\n"
                                               "[diff]\n\texternal = " +
                                               hooks +
                                               "/external\n"
                                               "[diff \"evil\"]\n\ttextconv = " +
                                               hooks +
                                               "/textconv\n"
                                               "[log]\n\tshowSignature = true\n"
                                               "[gpg]\n\tprogram = " +
                                               hooks + "/gpg\n");
        // A second driver, defined in a file the repository's config includes.
        write_file(repo() / ".git/included", "[filter \"also.evil\"]\n\tclean = " + hooks + "/included\n");
        write_file(repo() / ".gitattributes", "a.txt filter=evil diff=evil\nb.txt filter=also.evil\n");
        sign_head();
        write_file(repo() / "a.txt", "one\ntwo\nthree\n");
        write_file(repo() / "b.txt", "b\nc\n");
    }

    fs::path marker() const { return temp_ / "ran"; }
    std::string ran() const { return fs::exists(marker()) ? testing_support::read_file(marker()) : ""; }

    // Replaces HEAD with the same commit carrying a signature, so that showing signatures would run gpg.
    void sign_head() {
        std::string commit = git({"cat-file", "commit", "HEAD"});
        const std::size_t committer_end = commit.find('\n', commit.find("committer "));
        commit.insert(
            committer_end + 1,
            "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----\n");
        write_file(temp_ / "signed", commit);
        const std::string id(trim(git({"hash-object", "-t", "commit", "-w", (temp_ / "signed").string()})));
        git({"update-ref", "HEAD", id});
    }
};

TEST_F(HostileRepositoryTest, PlainGitWouldRunTheConfiguredPrograms) {
    // The fixture is only worth something if git itself runs each of them.
    git({"status", "--short"});
    git({"diff", "HEAD"});
    git({"diff", "--no-ext-diff", "HEAD"});
    git({"log", "-1"});
    const std::string marks = ran();
    for (const char* name : {"fsmonitor", "clean", "included", "external", "textconv", "gpg"}) {
        EXPECT_NE(marks.find(name), std::string::npos) << name << " did not run; marks: " << marks;
    }
}

TEST_F(HostileRepositoryTest, TheQueriesRunNoneOfThem) {
    EXPECT_EQ(git_numstat_changes(dir(), kBounds).entries, (std::vector<NumstatEntry>{{"a.txt", 1, 0}, {"b.txt", 1, 0}}));
    EXPECT_FALSE(git_file_diff(dir(), "a.txt", kBounds).empty());
    const std::string summary = uncommitted_summary(dir(), kBounds);
    EXPECT_NE(summary.find("커밋되지 않은 변경: 2 files changed, 2 insertions(+)"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find(" feat: second\n"), std::string::npos) << summary;
    EXPECT_FALSE(today_commit_subjects(dir(), kBounds).lines.empty());
    EXPECT_EQ(ran(), "");
}

// Filter driver names that "-c key=value" would split or mangle: "=" in a name, quotes, spaces. Each
// driver's clean program leaves a marker when it runs; the query must run none of them.
TEST_F(GitTest, FilterDriversWithAnyNameStayOff) {
    struct Case {
        std::string name;              // the driver's name
        std::string config_name;       // the same, escaped for a config file's section header
        std::optional<std::string> attribute;  // how .gitattributes names it (none: it cannot)
    };
    const std::vector<Case> cases = {
        {"x=y", "x=y", "x=y"},
        {"k=v=w", "k=v=w", "k=v=w"},
        {"=", "=", "="},
        {"a\"b", "a\\\"b", "a\"b"},
        {"s p", "s p", std::nullopt},
    };
    const fs::path script = temp_ / "hooks/clean";
    const fs::path marker = temp_ / "ran";
    write_file(script, "#!/bin/sh\necho clean >> '" + marker.string() + "'\ncat\n");
    fs::permissions(script, fs::perms::owner_all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(repo());
        fs::create_directories(repo());
        git({"init", "-q"});
        write_file(repo() / ".git/config", testing_support::read_file(repo() / ".git/config") + "[filter \"" +
                                               c.config_name + "\"]\n\tclean = " + script.string() +
                                               "\n\trequired = true\n");
        write_file(repo() / ".gitattributes", c.attribute ? "f.txt filter=" + *c.attribute + "\n" : "");
        write_file(repo() / "f.txt", "one\n");
        git({"add", "."});
        git({"commit", "-q", "-m", "first"});
        write_file(repo() / "f.txt", "one\ntwo\n");
        if (c.attribute) {
            // The case only means something when plain git runs the driver.
            fs::remove(marker);
            git({"diff", "HEAD"});
            EXPECT_TRUE(fs::exists(marker)) << "git did not run the driver";
        }
        fs::remove(marker);
        EXPECT_EQ(git_numstat_changes(dir(), kBounds).entries, (std::vector<NumstatEntry>{{"f.txt", 1, 0}}));
        EXPECT_FALSE(fs::exists(marker)) << testing_support::read_file(marker);
    }
}

// A repository whose tracked "f.txt" is changed, with a clean filter of the user's own configuration
// (kept working, as LFS is) that never ends: every run that reads the changed file waits on it.
class HungFilterTest : public GitTest {
  protected:
    HungFilterTest() {
        git({"init", "-q"});
        write_file(repo() / ".gitattributes", "*.txt filter=hang\n");
        commit_file("f.txt", "one\n", "feat: first");
        write_file(repo() / "f.txt", "one\ntwo\n");
        // Set after the commit, which would wait on it too.
        write_file(temp_ / "home/.gitconfig",
                   "[user]\n\tname = Test\n\temail = test@example.com\n[filter \"hang\"]\n\tclean = \"touch '" +
                       started().string() + "'; sleep 600\"\n");
    }
    fs::path started() const { return temp_ / "filter-started"; }
};

TEST_F(HungFilterTest, EveryCallerEndsOnTheStopAndTellsTheAnswerIsUnknown) {
    struct Case {
        const char* name;
        std::function<void(const GitBounds&)> run_and_check;
    };
    const std::vector<Case> cases = {
        {"change list",
         [&](const GitBounds& bounds) {
             const ChangeList changes = git_numstat_changes(dir(), bounds);
             EXPECT_FALSE(changes.known);
             EXPECT_TRUE(changes.entries.empty());
         }},
        {"one file's diff",
         [&](const GitBounds& bounds) {
             EXPECT_EQ(git_file_diff_within(dir(), {"f.txt", 1, 0}, bounds), (FileDiff{{}, false, false}))
                 << "no lines, and unknown rather than an empty diff";
         }},
        {"status block",
         [&](const GitBounds& bounds) {
             const std::string summary = uncommitted_summary(dir(), bounds);
             EXPECT_NE(summary.find(kGitStatusUnknownLine), std::string::npos) << summary;
             EXPECT_EQ(summary.find("커밋되지 않은 변경: 없음"), std::string::npos) << summary;
             EXPECT_TRUE(summary.starts_with("<git-status>\n브랜치: main\n")) << summary;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(started());
        std::atomic<bool> stop = false;
        std::thread stopper([&] {
            while (!fs::exists(started())) std::this_thread::sleep_for(5ms);
            stop = true;
        });
        // Without the filter's whole tree ended, each call would last the filter's 600 s.
        c.run_and_check({[&] { return stop.load(); }, kRoomyTime, std::size_t{64} << 20});
        stopper.join();
    }
}

TEST_F(HungFilterTest, ARunPastItsTimeLimitIsUnknownNeverNone) {
    // A time limit already spent: git is ended before it can answer.
    const GitBounds spent{{}, 0ms, std::size_t{64} << 20};
    const ChangeList changes = git_numstat_changes(dir(), spent);
    EXPECT_FALSE(changes.known);
    EXPECT_EQ(uncommitted_summary(dir(), spent), "<git-status>\n" + std::string(kGitStatusUnknownLine) + "\n</git-status>");
}

// A partial clone fetches a missing blob from its remote when a diff needs it, and the fetch runs the
// repository's own transport command: here `remote.origin.uploadpack`, which makes a file, with the file
// protocol allowed by the repository itself. The program's git refuses every transport, so no operation
// ever makes the file; plain git, at the end, shows that the case means something.
TEST_F(GitTest, APartialCloneNeverRunsItsTransportCommand) {
    const fs::path source = temp_ / "source";
    const auto git_at = [&](const fs::path& where, const std::vector<std::string>& arguments) {
        auto run = process::run_and_capture(process::Command("git").args(arguments).working_dir(where), kBounds);
        ASSERT_TRUE(run.ok() && run->status.success())
            << arguments.front() << ": " << (run.ok() ? run->standard_error : run.error().message);
    };
    fs::create_directories(source);
    git_at(source, {"init", "-q"});
    write_file(source / "f.txt", "one\ntwo\n");
    git_at(source, {"add", "f.txt"});
    git_at(source, {"commit", "-q", "-m", "feat: first"});
    git_at(source, {"config", "uploadpack.allowFilter", "true"});
    git_at(temp_.path(), {"clone", "-q", "--no-checkout", "--filter=blob:none", "file://" + source.string(), dir()});
    const fs::path marker = temp_ / "transport-ran";
    git({"config", "remote.origin.uploadpack", "sh -c 'touch \"" + marker.string() + "\"; exec git-upload-pack \"$@\"' --"});
    git({"config", "protocol.file.allow", "always"});

    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"change list", [&] { (void)git_numstat_changes(dir(), kBounds); }},
        {"one file's diff", [&] { (void)git_file_diff_within(dir(), {"f.txt", 0, 2}, kBounds); }},
        {"status block", [&] { (void)uncommitted_summary(dir(), kBounds); }},
        {"today's commits", [&] { (void)today_commit_subjects(dir(), kBounds); }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        run();
        EXPECT_FALSE(fs::exists(marker));
    }
    (void)git({"diff", "--numstat", "HEAD"});
    EXPECT_TRUE(fs::exists(marker)) << "plain git did not fetch through the transport";
}

// A git that never answers (here a stand-in on the PATH that notes each start and then waits): every
// operation is ended within its one time limit, the probe and the runs after it together, so no second git
// starts once the first used the time up; and what it would have said is unknown, never "no commits" or an
// empty diff. The limit is the test's, a fraction of a second.
TEST_F(GitTest, AGitThatNeverAnswersIsUnknownWithinTheOperationsOneTimeLimit) {
    git({"init", "-q"});
    commit_file("f.txt", "one\n", "feat: first");
    write_file(repo() / "f.txt", "one\ntwo\n");
    TempDir fake_bin;
    const fs::path starts = temp_ / "git-starts";
    write_file(fake_bin.path() / "git", "#!/bin/sh\necho \"$1\" >> '" + starts.string() + "'\nexec sleep 600\n");
    fs::permissions(fake_bin.path() / "git", fs::perms::owner_all);
    const std::string path = fake_bin.path().string() + ":" + std::getenv("PATH");
    ScopedEnv fake_path("PATH", path.c_str());
    const GitBounds short_limit{{}, 200ms, std::size_t{64} << 20};

    struct Case {
        const char* name;
        std::function<void()> run_and_check;
    };
    const std::vector<Case> cases = {
        {"today's commits",
         [&] {
             const CommitSubjects subjects = today_commit_subjects(dir(), short_limit);
             EXPECT_EQ(subjects, (CommitSubjects{{}, false}));
             for (const Language language : {Language::English, Language::Korean}) {
                 const std::string text = today_commit_summary(subjects, language).text;
                 EXPECT_EQ(text, i18n_lookup(language, "git.today.unknown"));
                 EXPECT_NE(text, i18n_lookup(language, "git.today.none"));
             }
         }},
        {"one file's diff",
         [&] { EXPECT_EQ(git_file_diff_within(dir(), {"f.txt", 1, 0}, short_limit), (FileDiff{{}, false, false})); }},
        {"change list", [&] { EXPECT_EQ(git_numstat_changes(dir(), short_limit), (ChangeList{{}, false})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(starts);
        c.run_and_check();
        const std::string started = fs::exists(starts) ? testing_support::read_file(starts) : "";
        EXPECT_LE(std::count(started.begin(), started.end(), '\n'), 1) << started;
    }
}

// Review asks the size first: a file far past the bound is too large at once, without the diff that
// would wait on the filter (or read hundreds of megabytes).
TEST_F(HungFilterTest, AFileFarPastTheBoundIsTooLargeWithoutADiff) {
    struct Case {
        const char* name;
        std::size_t file_bytes;
        NumstatEntry entry;
    };
    const std::size_t limit = 64 * 1024;
    const std::vector<Case> cases = {
        {"a huge file with one changed line", 16 * limit, {"f.txt", 1, 0}},
        {"more changed lines than the bound holds", 10, {"f.txt", static_cast<std::uint32_t>(limit), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(repo() / "f.txt", std::string(c.file_bytes, 'x'));
        EXPECT_EQ(git_file_diff_within(dir(), c.entry, {{}, kRoomyTime, limit}), (FileDiff{{}, true}));
        EXPECT_FALSE(fs::exists(started())) << "no diff was asked for";
    }
}

TEST(TodayCommitSummaryTest, GroupsSubjectsByType) {
    struct Case {
        std::vector<std::string> lines;
        CommitSummary expected;
        Language language = Language::Korean;
    };
    const std::vector<Case> cases = {
        {{}, {{}, "오늘 커밋 없음", 0}},
        {{"", "  ", "\t"}, {{}, "오늘 커밋 없음", 0}},
        {{"feat(ui): add grid", "fix: crash on start", "Fix: typo", "", "Merge branch main"},
         {{{"fix", 2}, {"feat", 1}, {"기타", 1}},
          "오늘 커밋 4건 · fix 2 · feat 1 · 기타 1\n- feat(ui): add grid\n- fix: crash on start\n- Fix: "
          "typo\n- Merge "
          "branch main",
          4}},
        {{"docs: a", "chore: b"},
         {{{"chore", 1}, {"docs", 1}}, "오늘 커밋 2건 · chore 1 · docs 1\n- docs: a\n- chore: b", 2}},
        {{"Feat!: drop v1", "feat : x", "  v2: release  ", ": note", "기능: 추가"},
         {{{"기타", 3}, {"feat", 2}},
          "오늘 커밋 5건 · 기타 3 · feat 2\n- Feat!: drop v1\n- feat : x\n- v2: release\n- : note\n- 기능: "
          "추가",
          5}},
        // In English: the count, the type without one and the empty day.
        {{}, {{}, "No commits today", 0}, Language::English},
        {{"fix: a", "wip", "Merge b"},
         {{{"other", 2}, {"fix", 1}}, "Commits today: 3 · other 2 · fix 1\n- fix: a\n- wip\n- Merge b", 3},
         Language::English},
        {{"docs: a"}, {{{"docs", 1}}, "Commits heute: 1 · docs 1\n- docs: a", 1}, Language::German},
    };
    for (const auto& c : cases) {
        const CommitSummary summary = today_commit_summary(c.lines, c.language);
        EXPECT_EQ(summary, c.expected) << summary.text;
    }
}

}  // namespace
}  // namespace vantorel_core
