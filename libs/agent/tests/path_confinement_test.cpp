/*
 * Checks that a path given to the file tools resolves to a place inside the project root or to
 * nothing. A fixture builds a project plus a sibling area outside its root holding secrets, and
 * the tests feed both resolvers plain paths, parent steps and symbolic links. The last tests go
 * through the tools themselves, so that a refusal is seen to leave the disk unchanged and an
 * allowed write lands on a link's target.
 */
#include "agent/tools/path_confinement.hpp"

#include <gtest/gtest.h>

#include "tool_test_support.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;

class PathConfinement : public ::testing::Test {
protected:
    PathConfinement() {
        project.write("src/main.rs", "fn main() {}\n");
        fs::create_directories(project.outside() / "proj2");
        testing_support::write_file(project.outside() / "proj2" / "x", "secret");
        testing_support::write_file(project.outside() / "secret.txt", "secret");
        // The resolvers answer with canonical paths, so expected values are built on the canonical
        // root. The plain root could differ from it where the temporary folder is itself reached
        // through a link.
        canonical_root = fs::canonical(project.root());
    }
    test::ToolProject project;
    fs::path canonical_root;
};

TEST_F(PathConfinement, ExistingPathsInsideAreCanonical) {
    EXPECT_EQ(resolve_existing_in_root(project.root(), "src/main.rs"), canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_existing_in_root(project.root(), (project.root() / "src/main.rs").string()),
              canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_existing_in_root(project.root(), "src/../src/./main.rs"), canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_existing_in_root(project.root(), "."), canonical_root);
}

TEST_F(PathConfinement, PathsOutsideAreRefused) {
    // The same places are tried as relative and as absolute paths, since an absolute path must not
    // bypass the check.
    for (const std::string& path : std::vector<std::string>{"../secret.txt", "../proj2/x", (project.outside() / "proj2/x").string(),
                                                          "/etc/passwd"}) {
        EXPECT_EQ(resolve_existing_in_root(project.root(), path), std::nullopt) << path;
        EXPECT_EQ(resolve_new_in_root(project.root(), path), std::nullopt) << path;
    }
    EXPECT_EQ(resolve_existing_in_root(project.root(), "missing.txt"), std::nullopt);
    // "/p2/x" begins with the characters "/p" but lies in another folder, so comparing plain
    // string prefixes would wrongly accept it.
    EXPECT_FALSE(lies_inside("/p", "/p2/x"));
    EXPECT_TRUE(lies_inside("/p", "/p/x"));
    EXPECT_TRUE(lies_inside("/p", "/p"));
}

TEST_F(PathConfinement, NewPathsNeedAnExistingFolderInside) {
    EXPECT_EQ(resolve_new_in_root(project.root(), "new.txt"), canonical_root / "new.txt");
    EXPECT_EQ(resolve_new_in_root(project.root(), "src/new.txt"), canonical_root / "src/new.txt");
    EXPECT_EQ(resolve_new_in_root(project.root(), "missing_dir/new.txt"), std::nullopt);
    // "src/.." leads back to the root, which is inside, but its last part names no new entry to
    // create.
    EXPECT_EQ(resolve_new_in_root(project.root(), "src/.."), std::nullopt);
    EXPECT_EQ(resolve_new_in_root(project.root(), "../new.txt"), std::nullopt);
}

TEST_F(PathConfinement, LinksAreFollowedToTheirFinalTarget) {
    fs::create_symlink(project.outside() / "secret.txt", project.path("out_link"));
    fs::create_symlink(project.outside() / "nowhere.txt", project.path("dangling_out"));
    fs::create_symlink(project.outside(), project.path("out_dir"));
    fs::create_symlink("src/main.rs", project.path("in_link"));
    // The target does not exist yet, though its folder "src" does, which is what a new path needs.
    fs::create_symlink("src/later.rs", project.path("dangling_in"));
    fs::create_symlink("in_link", project.path("chain"));

    // In the "out_dir" cases the link is a middle part of the path, so checking just the last part
    // would miss it.
    for (const char* path : {"out_link", "dangling_out", "out_dir/secret.txt", "out_dir/new.txt"}) {
        EXPECT_EQ(resolve_existing_in_root(project.root(), path), std::nullopt) << path;
        EXPECT_EQ(resolve_new_in_root(project.root(), path), std::nullopt) << path;
    }
    EXPECT_EQ(resolve_existing_in_root(project.root(), "in_link"), canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_new_in_root(project.root(), "in_link"), canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_new_in_root(project.root(), "chain"), canonical_root / "src/main.rs");
    EXPECT_EQ(resolve_new_in_root(project.root(), "dangling_in"), canonical_root / "src/later.rs");
    // The same link that is good for a new file is refused here, because nothing exists at its
    // end.
    EXPECT_EQ(resolve_existing_in_root(project.root(), "dangling_in"), std::nullopt);
}

TEST_F(PathConfinement, FileToolsRefuseLinksOutOfTheRoot) {
    fs::create_symlink(project.outside() / "secret.txt", project.path("out_link"));
    fs::create_symlink(project.outside() / "planted.txt", project.path("dangling_out"));
    const auto refused = ToolOutput::failure("루트 밖 경로 거부");
    EXPECT_EQ(project.call("read_file", {{"path", "out_link"}}), refused);
    EXPECT_EQ(project.call("write_file", {{"path", "out_link"}, {"content", "x"}}), refused);
    EXPECT_EQ(project.call("write_file", {{"path", "dangling_out"}, {"content", "x"}}), refused);
    EXPECT_EQ(project.call("edit_file", {{"path", "out_link"}, {"old_string", "secret"}, {"new_string", "x"}}), refused);
    EXPECT_EQ(project.call("grep", {{"pattern", "secret"}, {"path", "out_link"}}), refused);
    // The answer alone would not show a write made before the refusal, so the outside files are
    // checked too.
    EXPECT_EQ(testing_support::read_file(project.outside() / "secret.txt"), "secret");
    // Opening the dangling link for writing would have created this file.
    EXPECT_FALSE(fs::exists(project.outside() / "planted.txt"));
}

TEST_F(PathConfinement, WritesThroughALinkInsideReplaceTheTargetAndKeepTheLink) {
    fs::create_symlink("src/main.rs", project.path("in_link"));
    EXPECT_EQ(project.call("write_file", {{"path", "in_link"}, {"content", "new"}}),
              ToolOutput::success("in_link 작성 완료 (3 bytes)"));
    // Renaming a finished temporary file onto the link's own path would turn the link into a
    // regular file and leave "src/main.rs" old.
    EXPECT_TRUE(fs::is_symlink(project.path("in_link")));
    EXPECT_EQ(project.read("src/main.rs"), "new");
}

}  // namespace
}  // namespace agent
