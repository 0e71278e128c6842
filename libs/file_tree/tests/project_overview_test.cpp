/*
 * These tests pin the exact text project_overview returns for small in-memory trees from tree_of.
 * They cover how the line budget cuts a listing, how a folder's extension summary is counted and
 * ordered, and when a folder's files are left out. Whole strings are compared in most tests, so a
 * change in spacing or order fails them.
 */
#include "file_tree/project_overview.hpp"

#include "tree_builder.hpp"

#include <gtest/gtest.h>

namespace file_tree {
namespace {

const std::vector<std::string> example = {"Makefile", "README.md", "src/", "src/lib.c", "src/main.c",
                                          "src/util/", "src/util/a.c", "src/util/b.h"};

std::string wrap(const std::string& lines) {
    return "Working directory: C:\\proj\n<project-tree>\n" + lines + "</project-tree>";
}

// The budget counts entry lines only, not the header, the tags or the truncation line: budget 2
// yields two names plus the truncation line. An empty tree has nothing to cut, so even budget 0
// adds no such line.
TEST(ProjectOverview, BudgetTable) {
    const FileTree tree = tree_of(example);
    const std::pair<std::size_t, std::string> cases[] = {
        {300, "Makefile\nREADME.md\nsrc/ (3 .c, 1 .h)\n  lib.c\n  main.c\n  util/ (1 .c, 1 .h)\n    a.c\n    b.h\n"},
        // The cut falls inside the last top-level block: no truncation line.
        {5, "Makefile\nREADME.md\nsrc/ (3 .c, 1 .h)\n  lib.c\n  main.c\n"},
        {2, "Makefile\nREADME.md\n... (truncated)\n"},
        {0, "... (truncated)\n"},
    };
    for (const auto& [budget, lines] : cases) {
        SCOPED_TRACE(budget);
        EXPECT_EQ(project_overview(tree, "C:\\proj", budget), wrap(lines));
    }
    EXPECT_EQ(project_overview(FileTree{}, "C:\\proj", 300), wrap(""));
    EXPECT_EQ(project_overview(FileTree{}, "C:\\proj", 0), wrap(""));
}

// Larger counts come first and ties go by label in byte order, so .C precedes .gz. Only the last
// dot counts (archive.tar.gz is .gz), while .gitignore has no extension.
TEST(ProjectOverview, ExtensionLabelsAndTheirOrder) {
    const FileTree tree = tree_of({"d/", "d/archive.tar.gz", "d/.gitignore", "d/Makefile", "d/x.h", "d/y.c", "d/z.C",
                                   "d/.env.local", "d/end.", "d/w.c"});
    const std::string text = project_overview(tree, "/p", 1);
    EXPECT_EQ(text, "Working directory: /p\n<project-tree>\nd/ (2 (no ext), 2 .c, 1 ., 1 .C, 1 .gz, 1 .h, 1 .local)\n"
                    "</project-tree>");
}

TEST(ProjectOverview, WideFoldersListOnlySubfolders) {
    auto folder_with = [](std::size_t files, std::size_t subfolders) {
        std::vector<std::string> paths{"w/"};
        for (std::size_t i = 0; i < files; ++i) paths.push_back("w/f" + std::to_string(100 + i) + ".txt");
        for (std::size_t i = 0; i < subfolders; ++i) paths.push_back("w/s" + std::to_string(100 + i) + "/");
        return tree_of(paths);
    };
    // 20 files plus 11 subfolders make 31 children and hide the files; 30 children still show
    // them.
    const std::string wide = project_overview(folder_with(20, 11), "/p", 300);
    EXPECT_EQ(wide.find("f100.txt"), std::string::npos);
    EXPECT_NE(wide.find("\n  s110/\n"), std::string::npos);
    const std::string narrow = project_overview(folder_with(19, 11), "/p", 300);
    // A missing f118.txt would give npos, the largest value, and fail too.
    EXPECT_LT(narrow.find("  f118.txt\n"), narrow.find("  s100/\n"));
}

TEST(ProjectOverview, FolderOfEmptyFoldersHasNoSummary) {
    const FileTree tree = tree_of({"a/", "a/b/", "a/c/", "top.txt"});
    EXPECT_EQ(project_overview(tree, "/p", 300), "Working directory: /p\n<project-tree>\na/\n  b/\n  c/\ntop.txt\n</project-tree>");
}

TEST(ProjectOverview, NestedBlocksShareTheBudget) {
    const FileTree tree = tree_of({"a/", "a/b/", "a/b/c/", "a/b/c/x.rs", "a/b/y.rs", "z.md"});
    // y.rs precedes c/ because files are listed before subfolders.
    EXPECT_EQ(project_overview(tree, "/p", 3),
              "Working directory: /p\n<project-tree>\na/ (2 .rs)\n  b/ (2 .rs)\n    y.rs\n... (truncated)\n</project-tree>");
}

}  // namespace
}  // namespace file_tree
