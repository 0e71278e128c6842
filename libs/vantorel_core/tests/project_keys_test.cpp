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
