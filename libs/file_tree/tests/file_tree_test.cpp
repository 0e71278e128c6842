#include "file_tree/file_tree.hpp"

#include "testing/file_pool_size.hpp"
#include "testing/temp_dir.hpp"
#include "tree_builder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <unordered_set>

namespace file_tree {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_file;

struct Row {
    std::string path;
    std::size_t depth;
    bool is_dir;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const FileTree& tree) {
    std::vector<Row> out;
    for (const auto& e : tree.entries) out.push_back({e.path, e.depth, e.is_dir});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.path << "(" << r.depth << (r.is_dir ? ",dir)" : ")"); }

TEST(ScanProject, EntriesAreSortedByPathBytes) {
    TempDir tmp;
    for (const char* p : {"b.txt", "A.md", "src/main.c", "src/lib/x.c", "src-old/y", "Zeta.md"}) write_file(tmp / p, "");
    FileTree tree = scan_project(tmp.path().string(), scan_limit);
    EXPECT_EQ(rows(tree), (std::vector<Row>{{"A.md", 0, false},
                                            {"Zeta.md", 0, false},
                                            {"b.txt", 0, false},
                                            {"src", 0, true},
                                            {"src-old", 0, true},
                                            {"src-old/y", 1, false},
                                            {"src/lib", 1, true},
                                            {"src/lib/x.c", 2, false},
                                            {"src/main.c", 1, false}}));
    EXPECT_EQ(tree.entries[7].name, "x.c");
    EXPECT_TRUE(tree.expanded.empty());
}

TEST(ScanProject, RepositoryRulesDotFilesAndLinks) {
    TempDir tmp;
    const fs::path repo = tmp / "repo";
    write_file(repo / ".gitignore", "target/\n");
    write_file(repo / ".git/HEAD", "ref\n");
    write_file(repo / "target/debug/app", "");
    write_file(repo / ".env", "");
    write_file(repo / "real/inside.txt", "");
    fs::create_directory_symlink(repo / "real", repo / "link");
    std::set<std::string> paths;
    for (const auto& e : scan_project(repo.string(), scan_limit).entries) paths.insert(e.path);
    EXPECT_EQ(paths, (std::set<std::string>{".env", ".gitignore", "link", "real", "real/inside.txt"}));
    const FileTree tree = scan_project(repo.string(), scan_limit);
    auto link = std::find_if(tree.entries.begin(), tree.entries.end(), [](const FileEntry& e) { return e.path == "link"; });
    ASSERT_NE(link, tree.entries.end());
    EXPECT_FALSE(link->is_dir);

    // Outside a repository the .gitignore line has no effect; a .ignore line always does.
    const fs::path plain = tmp / "plain";
    write_file(plain / ".gitignore", "target/\n");
    write_file(plain / "target/a", "");
    write_file(plain / "other/.ignore", "target/\n");
    write_file(plain / "other/target/b", "");
    paths.clear();
    for (const auto& e : scan_project(plain.string(), scan_limit).entries) paths.insert(e.path);
    EXPECT_EQ(paths, (std::set<std::string>{".gitignore", "target", "target/a", "other", "other/.ignore"}));
}

// A project larger than the limit keeps its entries breadth-first: every top-level entry, then the
// entries one level down in path order, and so on; a kept entry's folder is always kept. Every entry
// the walk found is counted, so the panel can say how many were left out.
TEST(ScanProject, LimitKeepsEntriesBreadthFirstAndCountsAll) {
    TempDir tmp;
    // A walk into "a" alone would fill the limit: it holds far more than the others.
    for (int i = 0; i < 40; ++i) write_file(tmp / "a/deep/er" / ("f" + std::to_string(i)), "");
    write_file(tmp / "a/top.c", "");
    write_file(tmp / "b/one.c", "");
    write_file(tmp / "b/sub/two.c", "");
    write_file(tmp / "z/last.c", "");
    write_file(tmp / "README", "");
    const std::size_t all = 40 + 3 /* a, a/deep, a/deep/er */ + 1 + 3 /* b, b/one.c, b/sub */ + 1 + 2 + 1;
    struct Case {
        std::size_t limit;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases{
        {0, {}},
        {2, {"README", "a"}},
        {4, {"README", "a", "b", "z"}},
        {7, {"README", "a", "a/deep", "a/top.c", "b", "b/one.c", "z"}},
        {9, {"README", "a", "a/deep", "a/top.c", "b", "b/one.c", "b/sub", "z", "z/last.c"}},
        {11, {"README", "a", "a/deep", "a/deep/er", "a/top.c", "b", "b/one.c", "b/sub", "b/sub/two.c", "z",
              "z/last.c"}},
    };
    for (std::size_t pool_size : {std::size_t{1}, std::size_t{8}}) {
        testing_support::ScopedFilePoolSize pool(pool_size);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "limit " << c.limit << " pool " << pool_size);
            const FileTree tree = scan_project(tmp.path().string(), c.limit);
            std::vector<std::string> got;
            for (const auto& e : tree.entries) got.push_back(e.path);
            EXPECT_EQ(got, c.kept);
            EXPECT_EQ(tree.found, all);
            EXPECT_TRUE(tree.cut());
        }
    }
    const FileTree whole = scan_project(tmp.path().string(), scan_limit);
    EXPECT_EQ(whole.entries.size(), all);
    EXPECT_EQ(whole.found, all);
    EXPECT_FALSE(whole.cut());
}

// A name that is not UTF-8 keeps its real bytes, so the entry still names the file on disk; the
// shown form is safe.
TEST(ScanProject, EntriesKeepTheNamesRealBytes) {
    TempDir tmp;
    const std::string odd = std::string("caf\xE9") + ".c";
    write_file(tmp / "src" / odd, "int x;");
    const FileTree tree = scan_project(tmp.path().string(), scan_limit);
    ASSERT_EQ(tree.entries.size(), 2u);
    EXPECT_EQ(tree.entries[1].path, "src/" + odd);
    EXPECT_EQ(tree.entries[1].name, odd);
    EXPECT_TRUE(fs::exists(tmp.path() / tree.entries[1].path));
    EXPECT_EQ(shown_name(tree.entries[1].name), "caf\xEF\xBF\xBD.c");
}

TEST(ShownName, ControlsDirectionMarksAndInvalidBytesAreVisible) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"main.c", "main.c"},
        {"Über straße.txt", "Über straße.txt"},
        {"日本語 😀.md", "日本語 😀.md"},
        {"two\nlines.c", "two\u240Alines.c"},
        {"tab\there\r", "tab\u2409here\u240D"},
        {std::string("nul\0x", 5), "nul\u2400x"},
        {"del\x7F", "del\u2421"},
        {"c1\xC2\x85x", "c1[U+0085]x"},
        {"rtl\u202Etxt.exe.c", "rtl[U+202E]txt.exe.c"},
        {"a\u2066b\u2069\u200F\u061C", "a[U+2066]b[U+2069][U+200F][U+061C]"},
        {"bad\xFF\xFE" "end", "bad\uFFFD\uFFFDend"},
        {"cut\xE2\x82", "cut\uFFFD\uFFFD"},
        {"over\xC0\xAFlong", "over\uFFFD\uFFFDlong"},
        {"", ""},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shown_name(name), shown);
    }
}

// The program's own change (a file made, renamed, moved to the trash) scans again and keeps the open
// folders that are still folders; one that is gone or became a file is closed.
TEST(RescanProject, KeepsOpenFoldersThatAreStillFolders) {
    TempDir tmp;
    write_file(tmp / "src/lib/x.c", "");
    write_file(tmp / "src/main.c", "");
    write_file(tmp / "docs/guide.md", "");
    write_file(tmp / "old/a.txt", "");
    FileTree tree = scan_project(tmp.path().string(), scan_limit);
    for (const char* folder : {"src", "src/lib", "docs", "old"}) tree.toggle_dir(folder);
    ASSERT_EQ(tree.expanded.size(), 4u);

    fs::remove(tmp / "src/main.c");
    write_file(tmp / "src/new.c", "");
    fs::remove_all(tmp / "docs");
    write_file(tmp / "docs", "now a file");
    fs::rename(tmp / "old", tmp / "renamed");
    rescan_project(tree, tmp.path().string(), scan_limit);

    EXPECT_EQ(tree.expanded, (std::unordered_set<std::string>{"src", "src/lib"}));
    EXPECT_EQ(paths_of(tree.visible_entries()),
              (std::vector<std::string>{"docs", "renamed", "src", "src/lib", "src/lib/x.c", "src/new.c"}));
}

// Git's own folder is never entered nor counted: a working repository's loose objects, more of them
// than the limit, leave every project file in the tree, also those the walk reaches after ".git".
TEST(ScanProject, GitFoldersAreNeitherListedNorCounted) {
    TempDir tmp;
    for (std::size_t i = 0; i < scan_limit + 127; ++i)
        write_file(tmp / ".git/objects" / ("o" + std::to_string(i % 40)) / ("x" + std::to_string(i)), "");
    write_file(tmp / "vendor/lib/.git/config", "");
    write_file(tmp / "vendor/sub/.git", "gitdir: ../../.git/modules/sub\n");
    std::vector<Row> expected{{"vendor", 0, true}, {"vendor/lib", 1, true}, {"vendor/sub", 1, true}};
    for (int i = 0; i < 30; ++i) {
        const std::string folder = "d" + std::to_string(i);
        write_file(tmp / folder / "main.c", "");
        expected.push_back({folder, 0, true});
        expected.push_back({folder + "/main.c", 1, false});
    }
    std::sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) { return a.path < b.path; });
    for (std::size_t pool_size : {std::size_t{1}, std::size_t{8}}) {
        SCOPED_TRACE(pool_size);
        testing_support::ScopedFilePoolSize pool(pool_size);
        EXPECT_EQ(rows(scan_project(tmp.path().string(), scan_limit)), expected);
        EXPECT_EQ(rows(scan_project(tmp.path().string(), expected.size())), expected)
            << "a limit of exactly the project's entries keeps them all";
    }
}

// The scan takes the parallel walk: the limit keeps the same entries as a walk on one thread.
TEST(ScanProject, ParallelScanKeepsTheOneThreadScansEntries) {
    TempDir tmp;
    fs::create_directories(tmp / ".git");
    write_file(tmp / ".gitignore", "out/\n*.o\n");
    for (int i = 0; i < 3000; ++i) {
        const std::string folder = "m" + std::to_string(i % 9) + "/s" + std::to_string(i % 5) + (i % 4 == 0 ? "/out" : "");
        write_file(tmp / folder / ("f" + std::to_string(i) + (i % 3 == 0 ? ".o" : ".c")), "");
    }
    for (std::size_t limit : {std::size_t{1}, std::size_t{50}, std::size_t{2000}, std::size_t{100'000}}) {
        SCOPED_TRACE(limit);
        const auto single = [&] {
            testing_support::ScopedFilePoolSize pool(1);
            return rows(scan_project(tmp.path().string(), limit));
        }();
        testing_support::ScopedFilePoolSize pool(8);
        EXPECT_EQ(rows(scan_project(tmp.path().string(), limit)), single);
    }
}

TEST(ScanProject, MissingRootOrFileRootGivesEmptyTree) {
    TempDir tmp;
    write_file(tmp / "file.txt", "x");
    EXPECT_TRUE(scan_project((tmp / "missing").string(), scan_limit).entries.empty());
    EXPECT_TRUE(scan_project((tmp / "file.txt").string(), scan_limit).entries.empty());
}

TEST(FileTree, ToggleAndVisibleEntries) {
    FileTree tree = tree_of({"b.txt", "A.md", "src/", "src/main.c", "src/lib/", "src/lib/x.c"});
    const std::vector<std::string> collapsed{"A.md", "b.txt", "src"};
    EXPECT_EQ(paths_of(tree.visible_entries()), collapsed);
    tree.toggle_dir("src");
    EXPECT_EQ(paths_of(tree.visible_entries()), (std::vector<std::string>{"A.md", "b.txt", "src", "src/lib", "src/main.c"}));
    tree.toggle_dir("src");
    EXPECT_EQ(paths_of(tree.visible_entries()), collapsed);
    tree.toggle_dir("b.txt");
    tree.toggle_dir("nothing");
    EXPECT_TRUE(tree.expanded.empty());

    // An expanded folder inside a collapsed one stays hidden, and shows again still expanded.
    tree.toggle_dir("src/lib");
    EXPECT_EQ(paths_of(tree.visible_entries()), collapsed);
    tree.toggle_dir("src");
    EXPECT_EQ(paths_of(tree.visible_entries()),
              (std::vector<std::string>{"A.md", "b.txt", "src", "src/lib", "src/lib/x.c", "src/main.c"}));
}

TEST(FuzzySearchFiles, RanksByScoreThenLengthThenTreeOrder) {
    const FileTree tree = tree_of({"bcd/", "bcd/a.txt", "xyz/", "xyz/a.h", "a/", "zz.c", "src/main.rs", "src/mr.rs"});
    EXPECT_EQ(paths_of(fuzzy_search_files(tree, "a", 10)), (std::vector<std::string>{"xyz/a.h", "bcd/a.txt", "src/main.rs"}));
    EXPECT_EQ(paths_of(fuzzy_search_files(tree, "mr", 10)), (std::vector<std::string>{"src/mr.rs", "src/main.rs"}));
    EXPECT_EQ(paths_of(fuzzy_search_files(tree, "", 3)), (std::vector<std::string>{"zz.c", "xyz/a.h", "bcd/a.txt"}));
    EXPECT_TRUE(fuzzy_search_files(tree, "a", 0).empty());
    EXPECT_TRUE(fuzzy_search_files(tree, "qqq", 10).empty());
}

// The picker and the mention list offer the project's files, not git's own: every file under a ".git"
// folder is left out, at the root or in a nested repository, while names that only look alike stay.
TEST(FuzzySearchFiles, LeavesOutFilesInsideGitFolders) {
    const FileTree tree = tree_of({".git/", ".git/HEAD", ".git/hooks/", ".git/hooks/pre-commit", ".github/",
                                   ".github/ci.yml", ".gitignore", "hooks.c", "vendor/", "vendor/lib/",
                                   "vendor/lib/.git/", "vendor/lib/.git/config", "vendor/lib/a.git"});
    EXPECT_EQ(paths_of(fuzzy_search_files(tree, "", 50)),
              (std::vector<std::string>{"hooks.c", ".gitignore", ".github/ci.yml", "vendor/lib/a.git"}));
    EXPECT_EQ(paths_of(fuzzy_search_files(tree, "hooks", 50)), (std::vector<std::string>{"hooks.c"}));
    EXPECT_EQ(paths_of(tree.visible_entries()),
              (std::vector<std::string>{".git", ".github", ".gitignore", "hooks.c", "vendor"}))
        << "the tree itself still lists .git";
}

// The file search walks the whole project, not the scanned entries: a deep file past the scan's limit
// is found, ranked as the tree's search ranks, git's own files left out.
TEST(SearchProjectFiles, FindsFilesBeyondTheScansLimit) {
    TempDir tmp;
    for (int i = 0; i < 300; ++i) write_file(tmp / ("d" + std::to_string(i % 30)) / ("f" + std::to_string(i) + ".c"), "");
    write_file(tmp / "zz/one/two/three/e1000_main.c", "");
    write_file(tmp / "zz/one/e1000_main.h", "");
    write_file(tmp / ".git/e1000_main.c", "");
    ASSERT_TRUE(scan_project(tmp.path().string(), 40).cut());
    const std::atomic<bool> go{false};
    EXPECT_EQ(search_project_files(tmp.path().string(), "e1000_main", 10, go),
              (std::vector<std::string>{"zz/one/e1000_main.h", "zz/one/two/three/e1000_main.c"}));
    EXPECT_EQ(search_project_files(tmp.path().string(), "e1000_main", 1, go),
              (std::vector<std::string>{"zz/one/e1000_main.h"}));
    EXPECT_TRUE(search_project_files(tmp.path().string(), "qqqq", 10, go).empty());
    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(search_project_files(tmp.path().string(), "e1000_main", 10, stopped).empty());
}

// The window's search runs each query on a thread of its own and keeps only the latest query's
// answer: an older search that finishes late is dropped and told to stop.
TEST(ProjectFileSearch, KeepsTheLatestQuerysAnswer) {
    TempDir tmp;
    write_file(tmp / "src/alpha.c", "");
    write_file(tmp / "src/beta.c", "");
    const std::string root = tmp.path().string();
    std::vector<std::function<void()>> started;
    const ProjectFileSearch::StartThread defer = [&](std::function<void()> body) { started.push_back(std::move(body)); };
    const auto run_on_thread = [](std::function<void()>& body) { std::thread(std::move(body)).join(); };

    ProjectFileSearch search;
    EXPECT_FALSE(search.find(root, "alpha", 10, defer));
    EXPECT_FALSE(search.find(root, "alpha", 10, defer)) << "asked again while running";
    ASSERT_EQ(started.size(), 1u) << "one search per query";
    EXPECT_FALSE(search.find(root, "beta", 10, defer));
    ASSERT_EQ(started.size(), 2u);
    run_on_thread(started[0]);
    EXPECT_FALSE(search.take_arrival()) << "the older query's answer is dropped";
    EXPECT_FALSE(search.find(root, "beta", 10, defer));
    run_on_thread(started[1]);
    EXPECT_TRUE(search.take_arrival());
    EXPECT_FALSE(search.take_arrival());
    EXPECT_EQ(search.find(root, "beta", 10, defer), (std::vector<std::string>{"src/beta.c"}));
    EXPECT_EQ(started.size(), 2u) << "an answered query starts nothing";
    EXPECT_FALSE(search.find(root, "alpha", 10, defer)) << "another query starts again";
    EXPECT_EQ(started.size(), 3u);
}


}  // namespace
}  // namespace file_tree

namespace file_tree {
namespace {

// A project whose scan stops before "drivers/net": opening the folders down to it lists each on its own,
// by the scan's rules (the root's ignore file applies inside), each with its own bound and count.
TEST(ListFolder, AnOpenedFolderTheScanDidNotReachIsListedOnItsOwn) {
    TempDir tmp;
    write_file(tmp / ".gitignore", "*.o\n");
    fs::create_directories(tmp / ".git");
    for (int i = 0; i < 30; ++i) write_file(tmp / "Documentation" / ("doc" + std::to_string(i) + ".rst"), "");
    for (int i = 0; i < 7; ++i) write_file(tmp / "drivers/net/ethernet/intel" / ("e" + std::to_string(i) + ".c"), "");
    write_file(tmp / "drivers/net/ethernet/intel/e1.o", "");
    write_file(tmp / "drivers/net/dev.c", "");
    write_file(tmp / "drivers/net/loopback.o", "");
    write_file(tmp / "drivers/gpu/drm.c", "");
    const std::string root = tmp.path().string();

    FileTree tree = scan_project(root, 20);
    ASSERT_TRUE(tree.cut());
    const auto holds = [&](const std::string& path) {
        return std::any_of(tree.entries.begin(), tree.entries.end(), [&](const FileEntry& e) { return e.path == path; });
    };
    ASSERT_TRUE(holds("drivers"));
    ASSERT_FALSE(holds("drivers/net"));
    EXPECT_TRUE(tree.unlisted.contains("drivers"));
    EXPECT_TRUE(tree.unlisted.contains("Documentation"));
    EXPECT_FALSE(tree.unlisted.contains(".gitignore"));

    tree.toggle_dir("drivers");
    EXPECT_EQ(open_unlisted_folders(tree), std::vector<std::string>{"drivers"});
    merge_folder_listing(tree, list_folder(root, "drivers", 20));
    EXPECT_TRUE(open_unlisted_folders(tree).empty());
    tree.toggle_dir("drivers/net");
    FolderListing net = list_folder(root, "drivers/net", 20);
    FileTree listed;
    listed.entries = net.entries;
    EXPECT_EQ(rows(listed),
              (std::vector<Row>{{"drivers/net/dev.c", 2, false}, {"drivers/net/ethernet", 2, true}}))
        << "the root's ignore file leaves out loopback.o";
    EXPECT_EQ(net.found, 2u);
    merge_folder_listing(tree, std::move(net));
    tree.toggle_dir("drivers/net/ethernet");
    merge_folder_listing(tree, list_folder(root, "drivers/net/ethernet", 20));
    tree.toggle_dir("drivers/net/ethernet/intel");
    EXPECT_EQ(open_unlisted_folders(tree), std::vector<std::string>{"drivers/net/ethernet/intel"});

    // Its own bound: three of the seven files, and the count of all of them for "3 of 7 shown".
    FolderListing intel = list_folder(root, "drivers/net/ethernet/intel", 3);
    EXPECT_EQ(intel.found, 7u);
    merge_folder_listing(tree, std::move(intel));
    EXPECT_EQ(tree.folder_cuts.at("drivers/net/ethernet/intel").shown, 3u);
    EXPECT_EQ(tree.folder_cuts.at("drivers/net/ethernet/intel").found, 7u);
    std::vector<std::string> shown = paths_of(tree.visible_entries());
    const auto from = std::find(shown.begin(), shown.end(), "drivers");
    ASSERT_NE(from, shown.end());
    EXPECT_EQ(std::vector<std::string>(from, from + 9),
              (std::vector<std::string>{"drivers", "drivers/gpu", "drivers/net", "drivers/net/dev.c",
                                        "drivers/net/ethernet", "drivers/net/ethernet/intel",
                                        "drivers/net/ethernet/intel/e0.c", "drivers/net/ethernet/intel/e1.c",
                                        "drivers/net/ethernet/intel/e2.c"}));

    // A rescan keeps the folders open and what they showed, until each is listed again; a listing
    // replaces what the folder showed, so a file gone since goes.
    fs::remove(tmp / "drivers/net/dev.c");
    write_file(tmp / "drivers/net/new.c", "");
    FileTree fresh = scan_project(root, 20);
    keep_open_folders(fresh, tree);
    EXPECT_EQ(fresh.expanded, tree.expanded);
    EXPECT_EQ(paths_of(fresh.visible_entries()), paths_of(tree.visible_entries()));
    EXPECT_EQ(open_unlisted_folders(fresh),
              (std::vector<std::string>{"drivers", "drivers/net", "drivers/net/ethernet", "drivers/net/ethernet/intel"}));
    for (const std::string& folder : open_unlisted_folders(fresh)) merge_folder_listing(fresh, list_folder(root, folder, 20));
    shown = paths_of(fresh.visible_entries());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "drivers/net/new.c"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "drivers/net/dev.c"), 0);
    EXPECT_FALSE(fresh.folder_cuts.contains("drivers/net/ethernet/intel")) << "listed whole this time";
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& p) { return p.starts_with("drivers/net/ethernet/intel/"); }),
              7);

    // A folder that is gone lists nothing.
    EXPECT_EQ(list_folder(root, "drivers/none", 20).found, 0u);
}

}  // namespace
}  // namespace file_tree
