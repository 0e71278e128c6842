#include "agent/turn/cli_version_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "agent/bridge/cli_env.hpp"
#include "base/env.hpp"
#include "cli_fixture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {
namespace {

using vantorel_core::CliKind;

TEST(VersionParts, EachPieceBeforeTheDash) {
    const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
        {"1.0.44", {1, 0, 44}},
        {"2.1.0-beta.3", {2, 1, 0}},
        {"1.x", {1, 0}},
        {"1..2", {1, 0, 2}},
        {"2.0.14", {2, 0, 14}},
        {"v1.2", {0, 2}},
        {"+3.1", {3, 1}},
        {"", {0}},
        {"+.-", {0, 0}},
        {"18446744073709551615.18446744073709551616", {18446744073709551615ull, 0}},
        {"1.++2", {1, 0}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_version_parts(text), expected) << text;
}

TEST(VersionParts, NextNumberWalksThePieces) {
    std::size_t position = 0;
    EXPECT_EQ(next_version_number("3.+7", position), 3u);
    EXPECT_EQ(next_version_number("3.+7", position), 7u);
    EXPECT_EQ(next_version_number("3.+7", position), std::nullopt);
}

TEST(VersionParts, BehindComparesPartByPart) {
    struct Case {
        const char* installed;
        const char* latest;
        bool behind;
    };
    for (const Case& c : std::vector<Case>{{"1.0.44", "1.0.44", false},
                                           {"1.0.44", "1.0.45", true},
                                           {"0.40.1", "0.40", false},
                                           {"1.2.0-beta", "1.2.0", false},
                                           {"1.9", "1.10", true},
                                           {"2.0", "1.99.99", false},
                                           {"1.0", "1.0.0.1", true}}) {
        EXPECT_EQ(version_is_behind(c.installed, c.latest), c.behind) << c.installed << " vs " << c.latest;
    }
}

// Probes answering from fixed tables; a missing entry is a failure.
CliVersionProbes table_probes(std::optional<std::string> claude_installed, std::optional<std::string> claude_latest,
                              std::optional<std::string> codex_installed, std::optional<std::string> codex_latest) {
    CliVersionProbes probes;
    probes.installed = [=](CliKind kind) { return kind == CliKind::Claude ? claude_installed : codex_installed; };
    probes.published = [=](std::string_view package) {
        return package == kClaudePackage ? claude_latest : codex_latest;
    };
    return probes;
}

TEST(CheckCliVersions, EntriesOnlyForAgentsBehind) {
    CliUpdates slot;
    check_cli_versions(slot, table_probes("1.0.44", "1.0.45\n", "0.40.1", " 0.40 "));
    EXPECT_EQ(slot.updates, (std::vector<CliUpdate>{{0, "1.0.44", "1.0.45"}}));

    // A run that finds nothing leaves what an earlier run published.
    check_cli_versions(slot, table_probes("1.0.45", "1.0.45", std::nullopt, "9.9.9"));
    EXPECT_EQ(slot.updates.size(), 1u);

    // Empty published text, and no installed version, give no entry; a new finding replaces the list.
    check_cli_versions(slot, table_probes(std::nullopt, "3.0.0", "0.1.0", "0.2.0"));
    EXPECT_EQ(slot.updates, (std::vector<CliUpdate>{{1, "0.1.0", "0.2.0"}}));
    check_cli_versions(slot, table_probes("1.0.0", " \n", "0.2.0", "0.2.0"));
    EXPECT_EQ(slot.updates, (std::vector<CliUpdate>{{1, "0.1.0", "0.2.0"}}));
}

// The default probes: the fixture agents' own versions (Claude 2.0.14, Codex 0.46.0) and the fixture npm,
// found along the agents' PATH (the one their install uses) and run with it, which publishes a newer Codex
// and fails for Claude's package. An npm only on the program's own PATH is not asked.
TEST(CheckCliVersions, FixtureAgentsAndTheNpmAlongTheAgentsPath) {
    testing::FakeAgentDir agents;
    agents.write_scenario("npm", {{"versions", {{"@openai/codex", "0.47.1"}}}});
    testing_support::TempDir elsewhere;
    testing_support::write_file(elsewhere.path() / "npm", "#!/bin/sh\necho 9.9.9\n");
    std::filesystem::permissions(elsewhere.path() / "npm", std::filesystem::perms::owner_all);
    testing_support::ScopedEnv path("PATH", (elsewhere.path().string() + ":/usr/bin:/bin").c_str());

    CliUpdates slot;
    check_cli_versions(slot);
    EXPECT_EQ(slot.updates, (std::vector<CliUpdate>{{1, "0.46.0", "0.47.1"}}));
    std::vector<std::vector<std::string>> asked;
    for (const nlohmann::json& record : agents.records()) {
        if (!record.contains("npm")) continue;
        asked.push_back(record["npm"].get<std::vector<std::string>>());
        EXPECT_EQ(record["env"]["PATH"], cli_path());
    }
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"view", "@anthropic-ai/claude-code", "version"},
                                                            {"view", "@openai/codex", "version"}}));
}

// npm reads the .npmrc of the folder it runs in: a project's file in the program's working folder would
// choose the registry asked, and so the update notice. It runs in a folder of the program's own instead,
// and a relative entry of the agents' PATH finds no npm of the project's either.
TEST(CheckCliVersions, NpmRunsInAFolderOfTheProgramsOwn) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv data("VANTOREL_DATA_DIR", (temp / "data").c_str());
    const std::filesystem::path project = temp / "project";
    testing_support::write_file(project / ".npmrc", "registry=http://127.0.0.1:9/\n");
    testing_support::write_file(project / "bin" / "npm", "#!/bin/sh\necho 6.6.6\n");
    std::filesystem::permissions(project / "bin" / "npm", std::filesystem::perms::owner_all);
    const std::filesystem::path npm_bin = temp / "npm-bin";
    testing_support::write_file(npm_bin / "npm", "#!/bin/sh\npwd > '" + (temp / "ran-in").string() + "'\necho 1.2.3\n");
    std::filesystem::permissions(npm_bin / "npm", std::filesystem::perms::owner_all);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(project);
    const std::optional<std::string> relative = npm_view_version(kCodexPackage, "bin");
    const std::optional<std::string> answer = npm_view_version(kCodexPackage, npm_bin.string());
    std::filesystem::current_path(before);
    EXPECT_EQ(relative, std::nullopt) << "the project's own npm was found";
    EXPECT_EQ(answer, std::optional<std::string>("1.2.3\n"));
    const std::string ran_in(vantorel_core::trim(testing_support::read_file(temp / "ran-in")));
    EXPECT_EQ(std::filesystem::path(ran_in), std::filesystem::canonical(temp / "data" / "version-check"));
}

TEST(CheckCliVersions, NoNpmAlongThePathMeansNoAnswer) {
    testing_support::TempDir empty;
    EXPECT_EQ(npm_view_version(kCodexPackage, empty.path().string()), std::nullopt);
}

}  // namespace
}  // namespace agent
