/*
 * Checks which entries a folder walk hands to its callback, in what order and with what details.
 * Ignore rules are compared with the answers of the installed git on fixed and random trees, and
 * with hand-written sets where repositories, parent folders and options decide the outcome. Each
 * test builds its tree in a temporary folder and points git's configuration into it before
 * walking. The last tests share one large generated tree and compare walks under several pool
 * sizes with a walk under a pool of one, entry by entry, including where the callback stops or
 * skips.
 */
#include "platform/walk/walker.hpp"

#include "testing/file_pool_size.hpp"
#include "testing/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform::walk {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// A file to create: a path relative to the fixture root (ending in '/' for an empty folder) and
// its content.
struct FixtureFile {
    std::string path;
    std::string content;
};

void build(const fs::path& root, const std::vector<FixtureFile>& files) {
    for (const auto& f : files) {
        // The emptiness test comes first because back() on an empty string is undefined.
        if (!f.path.empty() && f.path.back() == '/') fs::create_directories(root / f.path);
        else write_file(root / f.path, f.content);
    }
}

// Collects paths in the order the walk hands them out. The start itself has depth 0 and is left
// out, so the expected lists name only what is below it.
std::vector<std::string> walked_relative(const fs::path& start, const WalkOptions& options) {
    std::vector<std::string> out;
    walk(start.string(), options, [&](const WalkEntry& e) {
        if (e.depth > 0) out.emplace_back(e.relative_path);
        return WalkControl::Continue;
    });
    return out;
}

// Drops the order and merges repeated paths, so comparisons made through it tell only which
// entries appear. Tests that care about order use walked_relative or keep their own list.
std::set<std::string> walked_set(const fs::path& start, const WalkOptions& options) {
    auto list = walked_relative(start, options);
    return {list.begin(), list.end()};
}

// Returns what the command writes to standard output, or an empty string when the pipe cannot be
// opened. The exit status is dropped: git check-ignore also exits with a nonzero status when no
// path is ignored, which is an ordinary answer here.
std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    // Output longer than the buffer arrives in several pieces. A read of zero bytes ends the loop.
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Keeps git away from the machine's own configuration.
struct IsolatedGit {
    // HOME and XDG_CONFIG_HOME lead git to files the test writes under home, and
    // GIT_CONFIG_NOSYSTEM makes it pass over the system-wide configuration. The tests create this
    // object before they run git or walk, and keep it in scope until both are done.
    explicit IsolatedGit(const fs::path& home)
        : home_("HOME", home.c_str()),
          xdg_("XDG_CONFIG_HOME", (home / ".config").c_str()),
          no_system_("GIT_CONFIG_NOSYSTEM", "1"),
          global_("GIT_CONFIG_GLOBAL", nullptr) {}
    ScopedEnv home_, xdg_, no_system_, global_;
};

// git check-ignore also applies the user's global ignore file, so the walk has to read it too.
// Otherwise "g.glob", which only that file's "*.glob" rule drops, would count as a disagreement.
WalkOptions git_like_options() {
    WalkOptions options = project_scan_options();
    options.global_ignore_file = GlobalIgnoreFile::Read;
    return options;
}

// Every rule form of git's ignore syntax, checked entry by entry against `git check-ignore`.
TEST(Walker, IgnoreRulesAgreeWithGit) {
    TempDir tmp;
    const fs::path home = tmp / "home";
    const fs::path repo = tmp / "repo";
    fs::create_directories(repo);
    IsolatedGit isolated(home);
    // git supplies the expected answers, so the test ends here if it cannot be run.
    ASSERT_EQ(std::system(("git init -q " + repo.string()).c_str()), 0);
    // With no core.excludesFile set, git takes its global rules from git/ignore under
    // XDG_CONFIG_HOME, which is this file.
    write_file(home / ".config/git/ignore", "*.glob\n");
    write_file(repo / ".git/info/exclude", "excluded.txt\n*.exc\n");
    build(repo, {
        {".gitignore",
         "# a comment\n*.log\n!keep.log\n/build\nout/\ndocs/**/*.tmp\n**/cache\na/**/z\n\\#hash\ntrailing   \n"
         "\\!bang\n*.[oa]\nlib?.so\nnode_modules\nfoo/bar\nsrc/gen/*\n!src/gen/keep.c\ndeep/**\n!deep/keep/\n"
         "!override.exc\nspace\\ \n[!x]y.q\nmixed.txt\n!mixed.*\n"},
        {"sub/.gitignore", "!*.log\nlocal.txt\n/anchored.txt\n"},
        {"app.log", ""}, {"keep.log", ""}, {"sub/app.log", ""}, {"sub/x/y.log", ""},
        {"build/x.c", ""}, {"src/build/y.c", ""}, {"src/out/b.txt", ""}, {"out/a", ""}, {"notout/out", ""},
        {"docs/x.tmp", ""}, {"docs/a/b/c.tmp", ""}, {"x.tmp", ""},
        {"cache/f", ""}, {"src/cache/g", ""}, {"a/z", ""}, {"a/b/z", ""}, {"a/b/c/z", ""}, {"az", ""},
        {"#hash", ""}, {"trailing", ""}, {"!bang", ""}, {"space ", ""}, {"space", ""},
        {"main.o", ""}, {"lib.a", ""}, {"c.c", ""}, {"libx.so", ""}, {"libxy.so", ""},
        {"ay.q", ""}, {"xy.q", ""}, {"mixed.txt", ""},
        {"node_modules/p/index.js", ""}, {"src/node_modules/q.js", ""},
        {"foo/bar/baz.txt", ""}, {"x/foo/bar", ""},
        {"src/gen/a.c", ""}, {"src/gen/keep.c", ""}, {"src/main.c", ""},
        {"deep/keep/x", ""}, {"deep/y", ""},
        {"sub/local.txt", ""}, {"sub/anchored.txt", ""}, {"sub/deeper/anchored.txt", ""}, {"sub/deeper/local.txt", ""},
        {"excluded.txt", ""}, {"sub/excluded.txt", ""}, {"a.exc", ""}, {"override.exc", ""},
        {"g.glob", ""}, {"sub/h.glob", ""}, {"normal.txt", ""}, {"empty_dir/", ""},
    });

    // Every path of the fixture outside .git, folders included.
    std::vector<std::string> all;
    for (auto it = fs::recursive_directory_iterator(repo); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), repo).string();
        if (rel == ".git") {
            // The call has to come before the iterator advances, since it is the next step that
            // would enter the folder. The continue goes straight to that step.
            it.disable_recursion_pending();
            continue;
        }
        all.push_back(rel);
    }
    // git check-ignore with --stdin reads one path per line, so fixture names must not contain a
    // newline.
    write_file(tmp / "paths.txt", [&] {
        std::string text;
        for (const auto& p : all) text += p + "\n";
        return text;
    }());
    // The command runs inside the repository because the listed paths are relative to it, and it
    // prints back only the ignored ones. With --no-index the rules alone decide, whether or not a
    // file is tracked. git puts quotes around names with control characters, double quotes,
    // backslashes or, by default, non-ASCII bytes, so fixture names have to avoid these to compare
    // equal.
    const std::string ignored_text =
        run_command("cd '" + repo.string() + "' && git check-ignore --no-index --stdin < '" + (tmp / "paths.txt").string() + "'");
    std::set<std::string> ignored_by_git;
    // Splits on newlines and relies on git ending every path with one. For "build\nout\n" the
    // first turn takes "build" and moves to 6, the second takes "out" and moves to 10, the size,
    // which ends the loop.
    for (std::size_t at = 0; at < ignored_text.size();) {
        std::size_t end = ignored_text.find('\n', at);
        ignored_by_git.insert(ignored_text.substr(at, end - at));
        at = end + 1;
    }
    // The comparison only means something when git itself saw the rules the way they are meant.
    for (const char* path : {"build", "src/out", "app.log", "docs/a/b/c.tmp", "a/b/c/z", "deep/keep/x", "excluded.txt",
                             "g.glob", "sub/local.txt", "space "})
        EXPECT_EQ(ignored_by_git.count(path), 1u) << path;
    // These stay visible for different reasons. "/build" is tied to the top folder, so "src/build"
    // is free; "out/" matches folders only, and "notout/out" is a file; "!*.log" in sub overrides
    // the rule above it; and "!mixed.*" comes after "mixed.txt", so the later rule decides.
    for (const char* path : {"keep.log", "src/build", "notout/out", "sub/app.log", "src/gen/keep.c", "override.exc",
                             "sub/deeper/anchored.txt", "xy.q", "space", "mixed.txt"})
        EXPECT_EQ(ignored_by_git.count(path), 0u) << path;

    const auto walked = walked_set(repo, git_like_options());
    for (const std::string& path : all) {
        // An entry shows when neither it nor a folder above it is ignored.
        bool expected_visible = true;
        // Climbs from the entry to its top folder: "src/out/b.txt", then "src/out", then "src",
        // then an empty path that ends the loop. This works because the paths are relative; the
        // parent of "/" is "/" again, so an absolute path would never become empty.
        for (fs::path p = path; !p.empty(); p = p.parent_path())
            if (ignored_by_git.count(p.string())) expected_visible = false;
        // Checks both directions for each listed path: an ignored entry that shows fails, and so
        // does a visible one that is missing.
        EXPECT_EQ(walked.count(path) == 1, expected_visible) << path;
    }
    EXPECT_TRUE(walked.count(".git/HEAD")) << "the .git folder is walked like any other";
}

// Random trees and ignore files, compared with `git check-ignore`: a fixed seed keeps a failure
// repeatable, and the piece set is small so that rare shapes such as `**/**/x` come up often.
TEST(Walker, RandomIgnoreRulesAgreeWithGit) {
    TempDir tmp;
    const fs::path home = tmp / "home";
    IsolatedGit isolated(home);
    std::mt19937 random(20251215);
    // Takes the remainder of the raw number instead of using a standard distribution. The output
    // of mt19937 is fixed by the standard while that of the distributions is not, so the draws do
    // not depend on the library.
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> names{"a", "b", "d", "ab", "main.rs"};
    // "**" is listed twice to double its share to two draws in ten. The other pieces are chosen to
    // hit the names above: "a*" takes "a" and "ab", "?" takes only the one-letter names, and
    // "*.rs" takes "main.rs".
    const std::vector<std::string> pieces{"**", "**", "*", "a", "b", "d", "a*", "*.rs", "?", "[ab]"};
    for (int round = 0; round < 40; ++round) {
        const fs::path repo = tmp / ("repo" + std::to_string(round));
        fs::create_directories(repo);
        ASSERT_EQ(std::system(("git init -q '" + repo.string() + "'").c_str()), 0);
        // Every other round the rules come after sixteen that match nothing, so that both the rule by
        // rule match of small files and the index of larger ones meet every shape.
        std::string rules;
        if (round % 2 == 1)
            for (int filler = 0; filler < 16; ++filler) rules += "unused_" + std::to_string(filler) + "\n";
        for (int line = 0, lines = 1 + static_cast<int>(random() % 3); line < lines; ++line) {
            std::string pattern = random() % 4 == 0 ? "/" : "";
            for (int part = 0, parts = 1 + static_cast<int>(random() % 4); part < parts; ++part)
                pattern += (part > 0 ? "/" : "") + pick(pieces);
            if (random() % 6 == 0) pattern = "!" + pattern;
            rules += pattern + "\n";
        }
        write_file(repo / ".gitignore", rules);
        // These are attempts, not a count of files: repeated paths and clashes between files and
        // folders leave fewer than 25.
        for (int file = 0; file < 25; ++file) {
            std::string path;
            for (int level = 0, levels = 1 + static_cast<int>(random() % 4); level < levels; ++level)
                path += (level > 0 ? "/" : "") + pick(names);
            // Receives the failure when part of the parent path is already a file, as with "a/b/d"
            // after a file "a/b". The overload without it would throw and end the test.
            std::error_code error;
            // A name already used for a folder (or a file) at another depth is simply skipped.
            fs::create_directories(fs::path(repo / path).parent_path(), error);
            if (!error && !fs::exists(repo / path)) write_file(repo / path, "");
        }
        std::vector<std::string> all;
        std::string listing;
        for (auto it = fs::recursive_directory_iterator(repo); it != fs::recursive_directory_iterator(); ++it) {
            std::string rel = fs::relative(it->path(), repo).string();
            if (rel == ".git") {
                it.disable_recursion_pending();
                continue;
            }
            all.push_back(rel);
            listing += rel + "\n";
        }
        write_file(tmp / "paths.txt", listing);
        const std::string ignored_text = run_command("cd '" + repo.string() +
                                                     "' && git check-ignore --no-index --stdin < '" +
                                                     (tmp / "paths.txt").string() + "'");
        std::set<std::string> ignored_by_git;
        for (std::size_t at = 0; at < ignored_text.size();) {
            std::size_t end = ignored_text.find('\n', at);
            ignored_by_git.insert(ignored_text.substr(at, end - at));
            at = end + 1;
        }
        const auto walked = walked_set(repo, git_like_options());
        for (const std::string& path : all) {
            bool expected_visible = true;
            for (fs::path p = path; !p.empty(); p = p.parent_path())
                if (ignored_by_git.count(p.string())) expected_visible = false;
            // The message carries the whole rule file, so a failing round can be tried by hand
            // without replaying the earlier ones.
            EXPECT_EQ(walked.count(path) == 1, expected_visible) << "rules:\n" << rules << "path: " << path;
        }
    }
}

// One row of a table test: what to build, where to start and which paths should come back.
struct Scenario {
    const char* name;
    // Paths are relative to the fixture root even when the walk starts lower down.
    std::vector<FixtureFile> files;
    std::vector<std::string> markers;  // folders that get a repository marker (".git/" or ".jj/" inside)
    std::string start;                 // below the fixture root
    WalkOptions options;
    // Relative to the start, not to the root, and without repository markers or their contents: a
    // walk from "sub" lists "a.txt", not "sub/a.txt".
    std::set<std::string> expected;
};

// Builds a new tree for every row, so rules and markers from one cannot reach the next. A
// difference is reported under the row's name and the remaining rows still run.
void run_scenarios(const std::vector<Scenario>& scenarios) {
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        TempDir tmp;
        IsolatedGit isolated(tmp / "home");
        const fs::path root = tmp / "root";
        fs::create_directories(root);
        build(root, s.files);
        // The markers are plain empty folders, with no git init: their presence alone has to make
        // the walker see a repository.
        for (const auto& marker : s.markers) fs::create_directories(root / marker);
        // Joining an empty path would add a final slash to root, so an empty start uses root as it
        // is.
        const fs::path start = s.start.empty() ? root : root / s.start;
        auto walked = walked_set(start, s.options);
        // The walk reports marker folders like any others. Taking them out here spares each row
        // from listing them.
        std::set<std::string> without_markers;
        for (const auto& w : walked) {
            bool in_marker = false;
            // Compares whole path components, so ".git/info/exclude" and "inner/.git" are dropped
            // while ".gitignore" stays.
            for (const auto& component : fs::path(w)) in_marker |= component == ".git" || component == ".jj";
            if (!in_marker) without_markers.insert(w);
        }
        EXPECT_EQ(without_markers, s.expected);
    }
}

// Makes .gitignore rules count even where no repository marker exists at or above the folder.
WalkOptions everywhere_options() {
    WalkOptions options = project_scan_options();
    options.git_rules = GitRulesScope::Everywhere;
    return options;
}

// Makes ignore files above the start count. Without this they have no effect, though a repository
// marker above the start is still noticed.
WalkOptions with_parents() {
    WalkOptions options = project_scan_options();
    options.parent_ignore_files = ParentIgnoreFiles::Read;
    return options;
}

TEST(Walker, IgnoreFileKindsAndRepositories) {
    // One file for each kind of rule and one that no rule names, so the result shows which ignore
    // files were read. If only .ignore counts, "a.md" goes and "a.txt" stays; if both count, "a.c"
    // is the only one of the three left.
    const std::vector<FixtureFile> txt_and_md = {
        {".gitignore", "*.txt\n"}, {".ignore", "*.md\n"}, {"a.txt", ""}, {"a.md", ""}, {"a.c", ""}};
    // The ignore files appear in the expected sets because the project scan includes hidden
    // entries. In the anchored rows, "/sub/deep/" sits above the start "sub": it has to drop
    // "deep" there, yet leave "other/deep", whose path from the rule's folder is "sub/other/deep".
    // In the last row "[broken" is an unclosed class and drops nothing, while "*.o" on the next
    // line still removes "a.o".
    run_scenarios({
        {"outside a repository only .ignore applies", txt_and_md, {}, "", project_scan_options(),
         {".gitignore", ".ignore", "a.txt", "a.c"}},
        {"inside a repository both apply", txt_and_md, {".git/"}, "", project_scan_options(),
         {".gitignore", ".ignore", "a.c"}},
        {"a .jj folder marks a repository", txt_and_md, {".jj/"}, "", project_scan_options(),
         {".gitignore", ".ignore", "a.c"}},
        {"git rules everywhere when asked", txt_and_md, {}, "", everywhere_options(),
         {".gitignore", ".ignore", "a.c"}},
        {".ignore wins over .gitignore",
         {{".gitignore", "*.txt\n"}, {".ignore", "!keep.txt\n"}, {"a.txt", ""}, {"keep.txt", ""}},
         {".git/"}, "", project_scan_options(), {".gitignore", ".ignore", "keep.txt"}},
        {"the deeper .ignore wins",
         {{".ignore", "*.md\n"}, {"sub/.ignore", "!*.md\n"}, {"a.md", ""}, {"sub/b.md", ""}},
         {}, "", project_scan_options(), {".ignore", "sub", "sub/.ignore", "sub/b.md"}},
        {".gitignore wins over exclude",
         {{".git/info/exclude", "*.txt\n"}, {".gitignore", "!keep.txt\n"}, {"a.txt", ""}, {"keep.txt", ""}},
         {".git/"}, "", project_scan_options(), {".gitignore", "keep.txt"}},
        {"a nested repository does not inherit .gitignore or exclude",
         {{".gitignore", "*.txt\n"}, {".git/info/exclude", "*.c\n"}, {".ignore", "*.md\n"},
          {"inner/x.txt", ""}, {"inner/y.c", ""}, {"inner/z.md", ""}, {"inner/.gitignore", "*.h\n"}, {"inner/w.h", ""},
          {"a.txt", ""}, {"b.c", ""}},
         {".git/", "inner/.git/"}, "", project_scan_options(),
         {".gitignore", ".ignore", "inner", "inner/x.txt", "inner/y.c", "inner/.gitignore"}},
        {"a repository above the start counts, its ignore files only when asked",
         {{".gitignore", "*.txt\n"}, {"sub/.gitignore", "*.c\n"}, {"sub/a.txt", ""}, {"sub/b.c", ""}, {"sub/d.h", ""}},
         {".git/"}, "sub", project_scan_options(), {".gitignore", "a.txt", "d.h"}},
        {"parent ignore files read when asked",
         {{".gitignore", "*.txt\n"}, {"sub/.gitignore", "*.c\n"}, {"sub/a.txt", ""}, {"sub/b.c", ""}, {"sub/d.h", ""}},
         {".git/"}, "sub", with_parents(), {".gitignore", "d.h"}},
        {"anchored parent rules see the path from their own folder",
         {{".ignore", "/sub/deep/\n"}, {"sub/deep/x", ""}, {"sub/other/deep/y", ""}},
         {}, "sub", with_parents(), {"other", "other/deep", "other/deep/y"}},
        {"a start written with a final '.' has the same parents",
         {{".ignore", "/sub/deep/\n"}, {"sub/deep/x", ""}, {"sub/other/deep/y", ""}},
         {}, "sub/.", with_parents(), {"other", "other/deep", "other/deep/y"}},
        {"ignore files disregarded",
         {{".ignore", "*\n"}, {"a", ""}}, {}, "", WalkOptions{HiddenEntries::Include, IgnoreFiles::Disregard},
         {".ignore", "a"}},
        {"hidden entries skipped, with what is below them",
         {{".env", ""}, {".config/x", ""}, {"a/.hidden", ""}, {"a/b", ""}}, {}, "",
         WalkOptions{HiddenEntries::Skip}, {"a", "a/b"}},
        {"an unusable line is passed over, the others hold",
         {{".ignore", "[broken\n*.o\n"}, {"a.o", ""}, {"[broken", ""}}, {}, "", project_scan_options(),
         {".ignore", "[broken"}},
    });
}

TEST(Walker, GlobalExcludesFile) {
    TempDir tmp;
    IsolatedGit isolated(tmp / "home");
    // The setting sits in a second section and starts with "~/", so finding the file takes both
    // section handling and expansion to the fixture's HOME.
    write_file(tmp / "home/.gitconfig", "[user]\n\tname = x\n[core]\n\texcludesFile = ~/my-excludes\n");
    write_file(tmp / "home/my-excludes", "*.bak\n");
    EXPECT_EQ(global_excludes_path(), (tmp / "home/my-excludes").string());
    // The tree has no repository marker, so the first result below also shows that the global
    // rules apply outside a repository.
    build(tmp / "root", {{"a.bak", ""}, {"b.c", ""}});
    WalkOptions options = search_tool_options();
    EXPECT_EQ(walked_set(tmp / "root", options), (std::set<std::string>{"b.c"}));
    // Only this option changes between the two walks, so the return of "a.bak" can come from
    // nothing else.
    options.global_ignore_file = GlobalIgnoreFile::Skip;
    EXPECT_EQ(walked_set(tmp / "root", options), (std::set<std::string>{"a.bak", "b.c"}));
}

// Depth first, a folder before its contents, each folder in the file system's listing order.
TEST(Walker, OrderIsDepthFirstInListingOrder) {
    TempDir tmp;
    const fs::path root = tmp / "root";
    for (const char* p : {"b/2", "b/1/x", "a", "c/d/e/f", "z", "m/n"}) write_file(root / p, "");
    std::vector<std::string> expected;
    // Builds the expected order with a plain recursive listing. It is a std::function because the
    // lambda calls itself. The comparison relies on an unchanged folder being listed in the same
    // order twice.
    std::function<void(const fs::path&)> visit = [&](const fs::path& dir) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            expected.push_back(fs::relative(entry.path(), root).string());
            // is_directory follows links, so the second test is what keeps a link to a folder from
            // being entered.
            if (entry.is_directory() && !entry.is_symlink()) visit(entry.path());
        }
    };
    visit(root);
    EXPECT_EQ(walked_relative(root, project_scan_options()), expected);
}

TEST(Walker, EntriesCarryDepthKindAndName) {
    TempDir tmp;
    const fs::path root = tmp / "root";
    write_file(root / "dir/file.txt", "x");
    fs::create_directory_symlink(root / "dir", root / "link");
    struct Seen {
        std::string path, relative, name;
        std::size_t depth;
        EntryKind kind;
    };
    std::vector<Seen> seen;
    // The start is passed with a final slash, but the first entry is expected to carry the path
    // without it.
    walk(root.string() + "/", project_scan_options(), [&](const WalkEntry& e) {
        // The strings are copies, so they can be read after the callback has returned.
        seen.push_back({std::string(e.path), std::string(e.relative_path), std::string(e.name), e.depth, e.kind});
        return WalkControl::Continue;
    });
    // The listing order depends on the file system, so everything after the start is sorted to
    // give fixed positions: "dir", "dir/file.txt", "link". The start keeps position 0.
    std::sort(seen.begin() + 1, seen.end(), [](const Seen& a, const Seen& b) { return a.path < b.path; });
    // Ends the test on a wrong count, before the fixed positions below are read.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].path, root.string());
    EXPECT_EQ(seen[0].depth, 0u);
    EXPECT_EQ(seen[0].kind, EntryKind::Directory);
    EXPECT_EQ(seen[1].path, (root / "dir").string());
    EXPECT_EQ(seen[1].kind, EntryKind::Directory);
    EXPECT_EQ(seen[2].path, (root / "dir/file.txt").string());
    EXPECT_EQ(seen[2].name, "file.txt");
    EXPECT_EQ(seen[2].relative, "dir/file.txt");
    EXPECT_EQ(seen[2].depth, 2u);
    EXPECT_EQ(seen[2].kind, EntryKind::File);
    // The link is reported, its target's contents are not walked again through it.
    EXPECT_EQ(seen[3].path, (root / "link").string());
    EXPECT_EQ(seen[3].kind, EntryKind::Symlink);
}

TEST(Walker, StartingAtAFileOrAMissingPath) {
    TempDir tmp;
    write_file(tmp / "one.txt", "x");
    // Names the very file the walk starts at. The file is still expected, so ignore rules do not
    // apply to the start itself.
    write_file(tmp / ".ignore", "one.txt\n");
    std::vector<std::string> seen;
    // Keeps entries of every depth, unlike walked_relative, because here the start is the entry
    // being checked.
    auto collect = [&](const WalkEntry& e) {
        seen.emplace_back(e.path);
        return WalkControl::Continue;
    };
    walk((tmp / "one.txt").string(), search_tool_options(), collect);
    EXPECT_EQ(seen, (std::vector<std::string>{(tmp / "one.txt").string()}));
    seen.clear();
    // A missing start gives no entries: the callback is not called, and an exception would fail
    // the test.
    walk((tmp / "missing").string(), search_tool_options(), collect);
    EXPECT_TRUE(seen.empty());
}

TEST(Walker, SkipDirectoryAndStop) {
    TempDir tmp;
    const fs::path root = tmp / "root";
    for (const char* p : {"skip/a", "skip/b", "keep/c", "d", "e", "f"}) write_file(root / p, "");
    std::vector<std::string> seen;
    walk(root.string(), project_scan_options(), [&](const WalkEntry& e) {
        if (e.depth > 0) seen.emplace_back(e.name);
        // The name is recorded before the answer is given, so "skip" itself is seen and only its
        // contents are left out.
        return e.name == "skip" ? WalkControl::SkipDirectory : WalkControl::Continue;
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "a"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "c"), 1);
    std::size_t count = 0;
    walk(root.string(), project_scan_options(), [&](const WalkEntry&) {
        // The count includes the start and the entry that returns Stop, so a single further call
        // after Stop would make it 4.
        return ++count == 3 ? WalkControl::Stop : WalkControl::Continue;
    });
    EXPECT_EQ(count, 3u);
}


// One entry as the caller saw it.
struct SeenEntry {
    std::string path, relative, name;
    std::size_t depth;
    EntryKind kind;
    // Compares all five members, so two walks agree only if the paths, names, depths and kinds do.
    bool operator==(const SeenEntry&) const = default;
};

// A generated project of 20,000 files: packages with build output and dependencies that nested
// ".gitignore" and ".ignore" files drop and re-include, hidden folders, nested repositories,
// links and empty folders. Its folders are few and wide: removing a folder is what costs.
const fs::path& generated_tree() {
    // Declared before root so that the temporary folder exists when the tree is built inside it.
    static TempDir tmp;
    static const fs::path root = [] {
        const fs::path root = tmp / "tree";
        fs::create_directories(root / ".git/info");
        write_file(root / ".git/info/exclude", "*.bak\n");
        // The first slash ties "/generated/" to the top of the tree, so the "generated" folders
        // inside packages stay. The other rules apply at any depth.
        write_file(root / ".gitignore", "target/\n*.log\n!keep.log\nnode_modules/\n/generated/\n");
        std::mt19937 random(95);
        const char* areas[] = {"src", "src/a/b", "tests", "node_modules/lib", "target/debug", ".cache/x", "docs",
                               "generated", "src/gen", "vendor/inner"};
        const char* extensions[] = {".c", ".h", ".log", ".bak", ".snap", ".md", ".tmp", ""};
        std::size_t made = 0;
        // A package takes up to 1000 files, so 20,000 files make packages 0 to 19. The remainders
        // below give them different mixes: package 0 gets only a .gitignore, while package 17 gets
        // both an .ignore file and a nested repository.
        for (std::size_t package = 0; made < 20'000; ++package) {
            const fs::path base = root / ("pkg" + std::to_string(package));
            if (package % 3 == 0) write_file(base / ".gitignore", "*.snap\n!keep.snap\nsrc/gen/\n");
            // "!*.log" brings back the logs that the top .gitignore drops, because .ignore wins
            // over .gitignore.
            if (package % 4 == 1) write_file(base / ".ignore", "*.tmp\ndocs/\n!*.log\n");
            if (package % 5 == 2) {
                // The nested marker cuts off the .gitignore rules from above, so logs under
                // vendor/inner are no longer dropped by them.
                fs::create_directories(base / "vendor/inner/.git");
                write_file(base / "vendor/inner/.gitignore", "*.md\n");
            }
            if (package % 6 == 3) fs::create_directories(base / "empty/folder");
            // Applies to packages 4, 11 and 18. The link can be made before its package folder
            // exists, since a symbolic link does not need its target. Links are reported but not
            // entered, so these packages are not walked twice.
            if (package % 7 == 4) fs::create_directory_symlink(base, root / ("link" + std::to_string(package)));
            for (std::size_t i = 0; i < 1000 && made < 20'000; ++i, ++made) {
                // The index makes each name unique within its package, so no file overwrites
                // another and the count of files made is exact. About one name in thirteen starts
                // with a dot and is hidden.
                const std::string name = (random() % 13 == 0 ? "." : "") + ("f" + std::to_string(i)) +
                                         extensions[random() % std::size(extensions)];
                write_file(base / areas[random() % std::size(areas)] / ("m" + std::to_string(random() % 2)) / name, "");
            }
        }
        return root;
    }();
    return root;
}

// Walks the shared tree with the given pool size and returns every entry handed out, the start
// included. The control callback decides how the walk goes on and also receives the number of
// entries so far, counting the current one.
std::vector<SeenEntry> walk_with_pool(std::size_t threads, const WalkOptions& options,
                                      const std::function<WalkControl(const WalkEntry&, std::size_t)>& control) {
    // Has to stay in scope until the walk is over, so that the whole walk runs with this size.
    testing_support::ScopedFilePoolSize pool(threads);
    std::vector<SeenEntry> seen;
    walk(generated_tree().string(), options, [&](const WalkEntry& e) {
        // The vector has no lock, so this relies on the callbacks not overlapping, whatever the
        // pool size. The entry is added before control is asked, so the one that stops the walk is
        // part of the result.
        seen.push_back({std::string(e.path), std::string(e.relative_path), std::string(e.name), e.depth, e.kind});
        return control(e, seen.size());
    });
    return seen;
}

// Entry by entry: the first difference names the case and the entry.
void expect_same_walk(const std::vector<SeenEntry>& parallel, const std::vector<SeenEntry>& single) {
    for (std::size_t i = 0; i < std::min(parallel.size(), single.size()); ++i) {
        // Returns at the first difference, because one missing entry shifts all later ones and
        // would report thousands of failures.
        if (parallel[i] == single[i]) continue;
        ADD_FAILURE() << "entry " << i << ": parallel " << parallel[i].path << ", one thread " << single[i].path;
        return;
    }
    // Reached only when the shared length agrees, so a failure here means that one walk ended
    // early.
    EXPECT_EQ(parallel.size(), single.size());
}

TEST(Walker, ParallelWalkHandsTheOneThreadWalksEntries) {
    // The home folder lies beside the tree, not in it, so it does not show up in the walks.
    IsolatedGit isolated(generated_tree().parent_path() / "home");
    const auto all = [](const WalkEntry&, std::size_t) { return WalkControl::Continue; };
    const struct {
        const char* name;
        WalkOptions options;
    } cases[] = {
        {"project scan", project_scan_options()},
        {"search tools", search_tool_options()},
        {"structural search", structural_search_options()},
        {"ignore files disregarded", WalkOptions{HiddenEntries::Include, IgnoreFiles::Disregard}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto single = walk_with_pool(1, c.options, all);
        // Two empty walks would compare equal, so the one-thread result must first be shown to
        // hold a real number of entries.
        ASSERT_GT(single.size(), 1000u);
        expect_same_walk(walk_with_pool(8, c.options, all), single);
    }
}

// Stop and SkipDirectory keep their meaning: a caller's limit cuts at the same entry, and a
// skipped folder read ahead leaves nothing of it behind.
TEST(Walker, ParallelWalkStopsAndSkipsWhereTheOneThreadWalkDoes) {
    IsolatedGit isolated(generated_tree().parent_path() / "home");
    using Control = std::function<WalkControl(const WalkEntry&, std::size_t)>;
    const auto stop_after = [](std::size_t limit) -> Control {
        // The limit is captured by value because the closure outlives the call that made it. A
        // limit of 1 stops at the start itself.
        return [limit](const WalkEntry&, std::size_t seen) { return seen >= limit ? WalkControl::Stop : WalkControl::Continue; };
    };
    const struct {
        const char* name;
        Control control;
    } cases[] = {
        {"stop at the start", stop_after(1)},
        {"stop at the second entry", stop_after(2)},
        {"stop at entry 2000", stop_after(2000)},
        {"stop at entry 12345", stop_after(12345)},
        {"skip the folders named m1 and src",
         [](const WalkEntry& e, std::size_t) {
             return e.name == "m1" || e.name == "src" ? WalkControl::SkipDirectory : WalkControl::Continue;
         }},
        {"skip every package but the first, then stop",
         [](const WalkEntry& e, std::size_t seen) {
             // Tested before the skip rule, so the limit holds even at an entry that would
             // otherwise be skipped.
             if (seen >= 5000) return WalkControl::Stop;
             // Depth 1 also holds files and links, such as .gitignore, so SkipDirectory is
             // returned for entries that are not folders as well.
             return e.depth == 1 && e.name != "pkg0" ? WalkControl::SkipDirectory : WalkControl::Continue;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference for both pool sizes. The control functions keep no state between calls, so
        // the same one can serve all three walks.
        const auto single = walk_with_pool(1, project_scan_options(), c.control);
        expect_same_walk(walk_with_pool(8, project_scan_options(), c.control), single);
        expect_same_walk(walk_with_pool(3, project_scan_options(), c.control), single);
    }
}

}  // namespace
}  // namespace platform::walk
