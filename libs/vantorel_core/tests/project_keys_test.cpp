#include "vantorel_core/store/project_keys.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

class ProjectKeys : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::ScopedEnv data{"VANTOREL_DATA_DIR", dir.path().c_str()};
};

// Two folders never share a project: the first folder known under a base name keeps the base name as its
// key (sessions stored before keep loading), every other folder of that base name is known by its path, and
// one folder is one key however it is written.
TEST_F(ProjectKeys, AFolderIsAProject) {
    struct Ask {
        const char* folder;
        const char* key;
    };
    const std::vector<Ask> asks = {
        {"/work/x/app", "app"},
        {"/work/y/app", "/work/y/app"},
        {"/work/x/app/", "app"},
        {"/work/x/./app", "app"},
        {"/work//y/app", "/work/y/app"},
        {"/work/y/web", "web"},
        {"/work/z/app", "/work/z/app"},
        {"/", "/"},
    };
    for (const Ask& ask : asks) EXPECT_EQ(project_key(ask.folder), ask.key) << ask.folder;
}

// The choice is recorded, so another process (and the next start) gives each folder the key it had, whichever
// folder asks first there.
TEST_F(ProjectKeys, KeysAreReadFromTheRecord) {
    std::filesystem::create_directories(project_keys_path().parent_path());
    std::ofstream(project_keys_path()) << R"([{"folder": "/work/x/app", "project": "app"},
                                              {"folder": "/work/y/app", "project": "/work/y/app"}])";
    EXPECT_EQ(project_key("/work/y/app"), "/work/y/app");
    EXPECT_EQ(project_key("/work/x/app"), "app");
    EXPECT_EQ(project_key("/work/w/app"), "/work/w/app") << "the base name is taken";
    const std::string written = testing_support::read_file(project_keys_path());
    EXPECT_NE(written.find("/work/w/app"), std::string::npos) << written;
}

// One folder is one project however it is reached: through a link it is known by its real place, whether the
// link or the folder itself was opened first, and a folder recorded before keeps the key it had.
TEST_F(ProjectKeys, AFolderReachedThroughALinkIsTheSameProject) {
    struct Case {
        const char* name;
        const char* recorded;  // the record before the first ask ("" for none), {FOLDER} the real folder
        bool link_first;
        const char* key;  // {FOLDER} for the real folder's text
    };
    const Case cases[] = {
        {"new, the link first", "", true, "p"},
        {"new, the folder first", "", false, "p"},
        {"recorded by its real place", R"([{"folder": "{FOLDER}", "project": "p"}])", true, "p"},
        {"recorded by its path while another p holds the base name",
         R"([{"folder": "/elsewhere/p", "project": "p"}, {"folder": "{FOLDER}", "project": "{FOLDER}"}])", true,
         "{FOLDER}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data_root;
        testing_support::ScopedEnv own_data{"VANTOREL_DATA_DIR", data_root.path().c_str()};
        testing_support::TempDir work;
        const std::filesystem::path real = work.path() / "ws" / "p";
        std::filesystem::create_directories(real);
        std::filesystem::create_directory_symlink(work.path() / "ws", work.path() / "lnk");
        const std::string folder = std::filesystem::canonical(real).string();
        const auto filled = [&](std::string text) {
            for (std::size_t at; (at = text.find("{FOLDER}")) != std::string::npos;) text.replace(at, 8, folder);
            return text;
        };
        if (*c.recorded != '\0') {
            std::filesystem::create_directories(project_keys_path().parent_path());
            std::ofstream(project_keys_path()) << filled(c.recorded);
        }
        const std::string through_link = (work.path() / "lnk" / "p").string();
        const std::string first = c.link_first ? through_link : real.string();
        const std::string second = c.link_first ? real.string() : through_link;
        EXPECT_EQ(project_key(first), filled(c.key));
        EXPECT_EQ(project_key(second), filled(c.key));
        const std::string written = testing_support::read_file(project_keys_path());
        EXPECT_EQ(written.find("lnk"), std::string::npos) << "the record names the real folder: " << written;
    }
}

// A folder moved (or its parent renamed) while the program was closed keeps its sessions: its project's key
// moves to the one new folder of its base name, and the record says so from then on. A folder renamed to
// another base name, a project whose folder is still there, and a move two projects could have made move
// nothing.
TEST_F(ProjectKeys, AMovedFolderTakesItsProjectAlong) {
    struct Case {
        const char* name;
        std::vector<const char*> known;  // folders under the work folder known before, in this order
        std::vector<const char*> gone;   // of those, the ones missing at the second start
        const char* opened;              // the folder opened at the second start
        int follows;                     // the known folder whose key it takes; -1 for none
    };
    const Case cases[] = {
        {"its parent renamed", {"x/app"}, {"x/app"}, "z/app", 0},
        {"moved deeper", {"x/app", "x/web"}, {"x/app"}, "z/deep/app", 0},
        {"a path-keyed project moved", {"a/app", "x/app"}, {"x/app"}, "z/app", 1},
        {"the folder renamed", {"x/app"}, {"x/app"}, "x/app2", -1},
        {"the old folder still there", {"x/app"}, {}, "z/app", -1},
        {"two projects of that name gone", {"x/app", "y/app"}, {"x/app", "y/app"}, "z/app", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data_root;
        testing_support::ScopedEnv own_data{"VANTOREL_DATA_DIR", data_root.path().c_str()};
        testing_support::TempDir work;
        const std::filesystem::path root = std::filesystem::canonical(work.path());
        std::vector<std::string> keys;
        for (const char* folder : c.known) {
            std::filesystem::create_directories(root / folder);
            keys.push_back(project_key((root / folder).string()));
        }
        for (const char* folder : c.gone) std::filesystem::remove_all(root / folder);
        std::filesystem::create_directories(root / c.opened);
        const std::string opened = (root / c.opened).string();
        const std::string key = project_key(opened);
        if (c.follows >= 0) {
            EXPECT_EQ(key, keys[static_cast<std::size_t>(c.follows)]);
        } else {
            for (const std::string& before : keys) EXPECT_NE(key, before);
        }
        const std::string written = testing_support::read_file(project_keys_path());
        EXPECT_NE(written.find(opened), std::string::npos) << written;
        if (c.follows >= 0) {
            const std::string old_place = (root / c.known[static_cast<std::size_t>(c.follows)]).string();
            EXPECT_EQ(written.find("\"folder\": \"" + old_place + "\""), std::string::npos)
                << "the old place is no longer recorded: " << written;
            // Made again at its old place, the old folder is a folder of its own.
            std::filesystem::create_directories(old_place);
            EXPECT_NE(project_key(old_place), key);
        }
    }
}

TEST(ProjectNames, AHeadingTellsFoldersOfOneBaseNameApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"app", "app"},
        {"/work/y/app", "y/app"},
        {"/app", "/app"},
        {"C:\\work\\y\\app", "y/app"},
    };
    for (const auto& [key, shown] : cases) EXPECT_EQ(shown_project_name(key), shown) << key;
}

}  // namespace
}  // namespace vantorel_core
