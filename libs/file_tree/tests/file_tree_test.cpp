#include "file_tree/file_tree.hpp"

#include "testing/file_pool_size.hpp"
#include "testing/temp_dir.hpp"
#include "tree_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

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

TEST(ScanProject, LimitCutsInWalkOrderBeforeSorting) {
    TempDir tmp;
    for (int i = 0; i < 30; ++i) write_file(tmp / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i)), "");
    EXPECT_TRUE(scan_project(tmp.path().string(), 0).entries.empty());
    std::vector<std::string> walk_order;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        walk_order.push_back(e.path().filename().string());
        for (const auto& inner : fs::directory_iterator(e.path()))
            walk_order.push_back(e.path().filename().string() + "/" + inner.path().filename().string());
    }
    const FileTree tree = scan_project(tmp.path().string(), 12);
    ASSERT_EQ(tree.entries.size(), 12u);
    std::vector<std::string> expected(walk_order.begin(), walk_order.begin() + 12);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got;
    for (const auto& e : tree.entries) got.push_back(e.path);
    EXPECT_EQ(got, expected);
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

}  // namespace
}  // namespace file_tree
