#include "agent/turn/cli_version_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/env.hpp"
#include "cli_fixture.hpp"
#include "testing/temp_dir.hpp"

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

// The default probes: the fixture agents' own versions (Claude 2.0.14, Codex 0.46.0) and a fake npm on a
// temporary PATH that fails for Claude's package.
TEST(CheckCliVersions, FixtureAgentsAndAFakeNpm) {
    testing_support::TempDir bin;
    testing_support::write_file(bin.path() / "npm",
                                "#!/bin/sh\n"
                                "echo \"$@\" >> \"$(dirname \"$0\")/asked\"\n"
                                "case \"$2\" in\n"
                                "  @openai/codex) echo '0.47.1' ;;\n"
                                "  *) echo 'npm ERR! 404' >&2; exit 1 ;;\n"
                                "esac\n");
    std::filesystem::permissions(bin.path() / "npm", std::filesystem::perms::owner_all);
    testing_support::ScopedEnv path("PATH", (bin.path().string() + ":/usr/bin:/bin").c_str());

    CliUpdates slot;
    check_cli_versions(slot);
    EXPECT_EQ(slot.updates, (std::vector<CliUpdate>{{1, "0.46.0", "0.47.1"}}));
    EXPECT_EQ(testing_support::read_file(bin.path() / "asked"),
              "view @anthropic-ai/claude-code version\nview @openai/codex version\n");
}

TEST(CheckCliVersions, NoNpmMeansNoEntry) {
    testing_support::TempDir empty;
    testing_support::ScopedEnv path("PATH", empty.path().c_str());
    CliUpdates slot;
    check_cli_versions(slot);
    EXPECT_TRUE(slot.updates.empty());
}

}  // namespace
}  // namespace agent
