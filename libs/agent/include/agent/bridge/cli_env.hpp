#pragma once
// Where the command-line agents are found and what their processes get: the agents' PATH (composed
// once per process from the login shell, fixed tool folders, node version folders and the inherited
// PATH), the certificate variables, the installed and version probes, the extra folders a Codex turn
// may write to, the program's own path for the MCP configuration, and the usage-limit classifier.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/cli/cli_kind.hpp"

namespace platform::process {
class Command;
}

namespace agent {

// What the agents' PATH is composed from. cli_path takes them from the program's environment; tests
// give their own.
struct CliPathSources {
    std::optional<std::string> shell;           // SHELL: the login shell asked for its PATH
    std::optional<std::string> home;            // HOME
    std::optional<std::string> inherited_path;  // PATH
    // How long the login shell may take to answer before its entries are left out.
    std::chrono::milliseconds shell_wait{1500};
};
CliPathSources cli_path_sources_from_env();

// The PATH value from the sources: login-shell entries, the fixed tool folders, the node version
// folders, the inherited entries; exact duplicates removed, first place kept, no empty entry.
std::string compose_cli_path(const CliPathSources& sources);
// The entries the login shell printed between its first two 0x01 marks (or after a lone one).
std::vector<std::string> login_shell_path_entries(std::string_view shell_output);

// The agents' PATH for this process: composed on first use (the first caller may wait for the login
// shell), then fixed.
const std::string& cli_path();
// Fixes cli_path to `value` when it has not been composed yet; false when it already had a value.
bool preset_cli_path(std::string value);
// Composes cli_path on a thread of its own, so that the window's first frame, which asks whether the
// agents are installed, finds it ready instead of waiting for the login shell.
void start_composing_cli_path();

// Puts PATH = cli_path and, when the system certificate bundle exists, NODE_EXTRA_CA_CERTS and
// SSL_CERT_FILE (each unless the program's own environment has it) into an agent's command.
void apply_cli_env(platform::process::Command& command);
// The certificate part, with the bundle's path given.
void apply_cli_certificate_env(platform::process::Command& command, const std::filesystem::path& bundle);
inline constexpr std::string_view kSystemCertificateBundle = "/etc/ssl/cert.pem";

// Whether the agent's executable is found along cli_path (looked up afresh on every call).
bool cli_installed(vantorel_core::CliKind kind);
// How long an agent's "--version" may take before it counts as giving no version.
inline constexpr std::chrono::milliseconds kCliVersionTimeLimit{10'000};
// The agent's version: the found executable run with "--version", its first version token; nothing
// when it does not answer within `time_limit`.
std::optional<std::string> detect_cli_version(vantorel_core::CliKind kind,
                                              std::chrono::milliseconds time_limit = kCliVersionTimeLimit);
// The first token of the form digits.digits[.digits…] (anything after a '-' cut away).
std::optional<std::string> parse_cli_version(std::string_view output);

// The SDK and build-tool folders that exist, each once: from ANDROID_HOME, ANDROID_SDK_ROOT, JAVA_HOME,
// GRADLE_HOME, GRADLE_USER_HOME, then four folders under HOME.
std::vector<std::filesystem::path> extra_writable_dirs();
// Appends `dir` when it is an existing directory (links followed) not yet in the list as a path.
void push_unique_existing_dir(std::vector<std::filesystem::path>& dirs, std::filesystem::path dir);

// The program's own executable path as text; none when it cannot be told or is not valid UTF-8.
std::optional<std::string> current_exe_string();

// Whether an agent's message speaks of a usage or rate limit (or an exhausted credit).
bool is_usage_limit_message(std::string_view text);

}  // namespace agent
