/*
 * Checks how the surroundings of the agent CLIs are worked out: the PATH, the certificate
 * variables, the extra writable folders, and what is read from version output and error texts.
 * compose_cli_path takes its inputs as arguments, so a test can call it with any home or shell.
 * cli_path is fixed once per process, so the CliPath tests depend on the global environment in
 * cli_fixture.cpp having set it first. The login shells are small scripts in a temporary folder
 * that leave files behind, through which a test sees what they were asked and whether they
 * finished.
 */
#include "agent/bridge/cli_env.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "cli_fixture.hpp"
#include "platform/process/command.hpp"
#include "testing/temp_dir.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;
using vantorel_core::CliKind;

// Keeps empty pieces, so "a::b" gives three. A stray empty entry in a composed PATH, which would
// mean the current directory, therefore fails the comparison. An empty value gives one empty piece
// and not an empty list.
std::vector<std::string> split_path(const std::string& value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = value.find(':', start);
        // After the last colon the count is npos - start, which still reaches past the end, and
        // substr shortens it to what is left.
        parts.push_back(value.substr(start, colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

// A login shell that records its arguments and prints `output` (a printf format).
fs::path fake_shell(const TempDir& temp, const std::string& output, int exit_code = 0) {
    const fs::path shell = temp / "shell";
    // The first printf puts each argument on a line of its own in argv. The second takes the
    // output as its format, so \001 becomes a real byte 1, while a single quote or a percent sign
    // in it would change the script.
    write_file(shell, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (temp / "argv").string() + "'\nprintf '" +
                          output + "'\nexit " + std::to_string(exit_code) + "\n");
    ::chmod(shell.c_str(), 0755);
    return shell;
}

// The order matters, since a lookup in PATH takes the first match. With an empty home the entries
// begin at "/", as in /.local/bin.
std::vector<std::string> fixed_entries(const std::string& home) {
    return {"/opt/homebrew/bin",  "/usr/local/bin",   home + "/.npm-global/bin", home + "/.local/bin",
            home + "/.volta/bin", home + "/.bun/bin", home + "/.deno/bin"};
}

// The marks set the PATH apart from whatever a shell's startup files print. A missing second mark
// is accepted, and the newline at the end is trimmed: the second case gives /a and /b. Without a
// first mark nothing is taken, and a blank piece gives nothing even if text follows it. Empty
// entries are dropped.
TEST(LoginShellEntries, TakeThePieceBetweenTheMarks) {
    struct Case {
        std::string output;
        std::vector<std::string> entries;
    };
    // The literal before a::b is split because the hex escape \x01 would otherwise take in the a.
    const Case cases[] = {
        {"Welcome!\n\x01/usr/bin:/bin\x01more text", {"/usr/bin", "/bin"}},
        {"\x01/a:/b\n", {"/a", "/b"}},
        {"no marker at all /usr/bin", {}},
        {"\x01"
         "a::b\x01",
         {"a", "b"}},
        {"\x01 \t\n\x01/x", {}},
        {"\x01:/only:\x01", {"/only"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login_shell_path_entries(c.output), c.entries) << c.output;
}

TEST(ComposeCliPath, LoginShellFirstThenFixedFoldersNodeVersionsAndInheritedPath) {
    TempDir temp;
    const std::string home = (temp / "home").string();
    fs::create_directories(home + "/.nvm/versions/node/v20.1.0/bin");
    // A version folder without bin must add no entry.
    fs::create_directories(home + "/.nvm/versions/node/without-bin");
    // The doubled backslash leaves \001 in the script, where printf turns it into the mark. The
    // banner and the trailer lie outside the marks, and the "::" adds empty entries to be dropped.
    const fs::path shell = fake_shell(temp, "banner\\001/usr/local/bin:/shell/bin::\\001 trailer");

    const std::string composed =
        compose_cli_path({.shell = shell.string(),
                          .home = home,
                          .inherited_path = "/inherited:/usr/local/bin::/shell/bin:/last"});

    std::vector<std::string> expected = {"/usr/local/bin", "/shell/bin", "/opt/homebrew/bin"};
    // Each folder keeps its first place only. /usr/local/bin already came from the shell and
    // /opt/homebrew/bin is listed above, so both are skipped here; the inherited PATH likewise
    // adds just /inherited and /last.
    for (const auto& entry : fixed_entries(home)) {
        if (entry != "/opt/homebrew/bin" && entry != "/usr/local/bin")
            expected.push_back(entry);
    }
    expected.push_back(home + "/.nvm/versions/node/v20.1.0/bin");
    expected.push_back("/inherited");
    expected.push_back("/last");
    EXPECT_EQ(split_path(composed), expected);
    // The shell was asked as a login shell, with the PATH between two 0x01 marks.
    EXPECT_EQ(testing_support::read_file(temp / "argv"), "-lic\nprintf '\\001%s\\001' \"$PATH\"\n");
}

TEST(ComposeCliPath, NoShellEntriesWhenTheShellFailsIsMissingOrUnset) {
    TempDir temp;
    const std::string home = "/home/u";
    // The first shell prints a well-marked PATH, so it is the exit code that rules out
    // /from/shell. An empty shell name counts the same as an unset one.
    const std::vector<std::optional<std::string>> shells = {
        fake_shell(temp, "\\001/from/shell\\001", 1).string(),  // exits non-zero
        (temp / "no-such-shell").string(),
        std::string(),
        std::nullopt,
    };
    std::vector<std::string> expected = fixed_entries(home);
    expected.push_back("/inherited");
    for (const auto& shell : shells) {
        EXPECT_EQ(
            split_path(compose_cli_path({.shell = shell, .home = home, .inherited_path = "/inherited"})),
            expected)
            << shell.value_or("(unset)");
    }
}

// An unset home works like an empty one, and an unset inherited PATH adds nothing, not even an
// empty entry at the end.
TEST(ComposeCliPath, WithoutHomeTheHomeEntriesStartAtTheRoot) {
    EXPECT_EQ(split_path(compose_cli_path(
                  {.shell = std::nullopt, .home = std::nullopt, .inherited_path = std::nullopt})),
              fixed_entries(""));
}

TEST(ComposeCliPath, ASlowShellIsLeftBehindAfterTheWait) {
    TempDir temp;
    const fs::path release = temp / "release";
    const fs::path finished = temp / "finished";
    const fs::path shell = temp / "slow-shell";
    // The script loops until the release file appears, so it cannot answer within the 50 ms wait.
    // Only then does it print a PATH and touch the finished file.
    write_file(shell, "#!/bin/sh\nwhile [ ! -e '" + release.string() +
                          "' ]; do sleep 0.01; done\nprintf '\\001/late\\001'\n" + "touch '" +
                          finished.string() + "'\n");
    ::chmod(shell.c_str(), 0755);

    const auto started = std::chrono::steady_clock::now();
    const std::string composed = compose_cli_path(
        {.shell = shell.string(), .home = "/h", .inherited_path = std::nullopt, .shell_wait = 50ms});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // the shell never ends on its own
    // No /late here: the composed PATH goes on without the shell.
    EXPECT_EQ(split_path(composed), fixed_entries("/h"));

    // Let the shell finish, so that it does not outlive the test.
    write_file(release, "");
    // The finished file is the script's last step, so its appearance shows that the shell was left
    // running and not killed.
    EXPECT_TRUE(testing::eventually([&] { return fs::exists(finished); }));
}

TEST(CliPath, IsFixedOnceAndGoesIntoEveryAgentProcess) {
    // The fixture has already set the PATH before the first test, so this second attempt is
    // refused and the fixture folder stays in front.
    EXPECT_FALSE(preset_cli_path("/somewhere/else"));
    EXPECT_EQ(split_path(cli_path()).front(), testing::fixture_agent_bin().string());

    platform::process::Command command("claude");
    apply_cli_env(command);
    EXPECT_EQ(command.child_env("PATH"), cli_path());
}

TEST(CliPath, WhatIsInstalledIsWhatRuns) {
    EXPECT_TRUE(cli_installed(CliKind::Claude));
    EXPECT_TRUE(cli_installed(CliKind::Codex));
    // The fixture agents are scripts whose start can take seconds on a loaded machine.
    constexpr std::chrono::minutes generous{2};
    // The versions are those of the fixture scripts, which come before a real CLI that the machine
    // may have on its PATH.
    EXPECT_EQ(detect_cli_version(CliKind::Claude, generous), "2.0.14");
    EXPECT_EQ(detect_cli_version(CliKind::Codex, generous), "0.46.0");
}

// A version needs at least one dot, so "7" gives none. It may follow a letter v, a slash or a
// bracket, and it ends at a hyphen, a comma or a space. "1..2" and "1.2a" are refused as a whole
// and not shortened to a valid beginning.
TEST(CliVersion, FirstDottedNumberToken) {
    struct Case {
        std::string output;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"2.0.14 (Claude Code)\n", "2.0.14"},
        {"codex-cli 0.46.0", "0.46.0"},
        {"v1.2.3", "1.2.3"},
        {"1.2.3-beta.1", "1.2.3"},
        {"node/20.1.0", "20.1.0"},
        {"tool (build 4.5, 2024)", "4.5"},
        {"version\u30001.0", "1.0"},
        {"7", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2a", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_cli_version(c.output), c.version) << c.output;
}

// Letter case is ignored but the phrase must match otherwise: "Rate Limit" counts, and
// "rate-limited" with its hyphen does not.
TEST(UsageLimit, PhrasesInAnyLetterCase) {
    struct Case {
        std::string text;
        bool limit;
    };
    const Case cases[] = {
        {"Rate Limit exceeded", true},
        {"error 429", true},
        {"Your credit balance is too low to access the API", true},
        {"USAGE LIMIT reached", true},
        {"Claude AI usage limit will reset at 5pm", true},
        {"Quota exceeded", true},
        {"API is Overloaded", true},
        {"rate-limited", false},
        {"everything is fine", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_usage_limit_message(c.text), c.limit) << c.text;
}

TEST(CertificateEnv, SetsOnlyWhatTheProgramLacksAndOnlyForARegularFile) {
    TempDir temp;
    const fs::path bundle = temp / "cert.pem";
    // One header line is enough, because the file's type is checked here and not its content.
    write_file(bundle, "-----BEGIN CERTIFICATE-----\n");
    fs::create_directory(temp / "a-folder");

    {
        // nullptr leaves the variable unset for this block, which is not the same as the empty
        // value below.
        ScopedEnv node("NODE_EXTRA_CA_CERTS", nullptr);
        ScopedEnv ssl("SSL_CERT_FILE", "");  // set, though empty: the program's own value stays
        platform::process::Command command("codex");
        apply_cli_certificate_env(command, bundle);
        EXPECT_EQ(command.child_env("NODE_EXTRA_CA_CERTS"), bundle.string());
        EXPECT_EQ(command.child_env("SSL_CERT_FILE"), "");
    }
    {
        ScopedEnv node("NODE_EXTRA_CA_CERTS", nullptr);
        ScopedEnv ssl("SSL_CERT_FILE", nullptr);
        // A path that is missing or names a folder sets neither variable, though both are free.
        // OpenSSL would otherwise be pointed at a bundle it cannot load.
        for (const fs::path& not_a_bundle : {temp / "missing.pem", temp / "a-folder"}) {
            platform::process::Command command("codex");
            apply_cli_certificate_env(command, not_a_bundle);
            EXPECT_EQ(command.child_env("NODE_EXTRA_CA_CERTS"), std::nullopt) << not_a_bundle;
            EXPECT_EQ(command.child_env("SSL_CERT_FILE"), std::nullopt) << not_a_bundle;
        }
        platform::process::Command command("codex");
        apply_cli_certificate_env(command, bundle);
        EXPECT_EQ(command.child_env("SSL_CERT_FILE"), bundle.string());
    }
}

// The variables come first and the folders under home after them. ANDROID_HOME names a missing
// folder and GRADLE_HOME a file, so both are left out.
TEST(ExtraWritableDirs, ExistingFoldersOnceInTheirFirstPlace) {
    TempDir temp;
    const fs::path home = temp / "home";
    const fs::path sdk = temp / "sdk";
    fs::create_directories(home / ".sdkman/candidates/java/current");
    fs::create_directories(home / ".gradle");
    fs::create_directories(home / "Android/Sdk");
    fs::create_directories(sdk);
    write_file(temp / "a-file", "");

    ScopedEnv android_home("ANDROID_HOME", (temp / "missing").c_str());
    ScopedEnv android_root("ANDROID_SDK_ROOT", sdk.c_str());
    // The slash at the end makes this a different fs::path from the same folder without it. The
    // expected list has the folder once, in the spelling of JAVA_HOME.
    const std::string java = (home / ".sdkman/candidates/java/current").string() + "/";
    ScopedEnv java_home("JAVA_HOME", java.c_str());
    ScopedEnv gradle_home("GRADLE_HOME", (temp / "a-file").c_str());
    ScopedEnv gradle_user("GRADLE_USER_HOME", nullptr);
    ScopedEnv home_env("HOME", home.c_str());

    EXPECT_EQ(extra_writable_dirs(),
              (std::vector<fs::path>{sdk, fs::path(java), home / ".gradle", home / "Android/Sdk"}));
}

TEST(CurrentExe, IsThisProgram) {
    auto exe = current_exe_string();
    ASSERT_TRUE(exe.has_value());
    // Tied to the name of the test binary, so renaming that target means changing this line.
    EXPECT_EQ(fs::path(*exe).filename(), "agent_tests");
}

}  // namespace
}  // namespace agent
