#include "agent/turn/cli_version_check.hpp"

#include <chrono>
#include <filesystem>
#include <limits>
#include <mutex>

#include "agent/bridge/cli_env.hpp"
#include "base/utf8.hpp"
#include "platform/process/lookup.hpp"
#include "platform/process/run.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace process = platform::process;
using vantorel_core::CliKind;

namespace {

// npm asks the registry over the network; a hung registry must not keep the thread forever.
constexpr std::chrono::seconds kNpmTimeLimit{120};
// A version is a line; a registry or an npm that floods is cut off.
constexpr std::size_t kNpmOutputLimit = std::size_t{1} << 20;

}  // namespace

// A folder of the program's own for npm to run in: npm reads the `.npmrc` of the folder it runs in (and of
// the project around it), so run in a project's folder the registry it asks, and so the update notice,
// would be the project's to choose. The user's own npm configuration still applies.
namespace {

std::filesystem::path npm_neutral_folder() {
    const std::filesystem::path folder = vantorel_core::data_dir() / "version-check";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::filesystem::path("/") : folder;
}

}  // namespace

// Looked up and run along the agents' PATH, the one their install uses: an npm found only there (a user's
// own node folder) answers too, and the npm asked is the one that installs the agents.
std::optional<std::string> npm_view_version(std::string_view package, const std::string& search_path) {
    const std::filesystem::path neutral = npm_neutral_folder();
    std::optional<std::filesystem::path> npm = process::find_executable("npm", search_path, neutral);
    if (!npm)
        return std::nullopt;
    process::Command command(npm->string());
    command.arg("view").arg(std::string(package)).arg("version").standard_input(process::Stdio::Null);
    command.working_dir(neutral);
    apply_cli_env(command);
    auto captured = process::run_and_capture(std::move(command), {{}, kNpmTimeLimit, kNpmOutputLimit});
    if (!captured.ok() || captured->timed_out || !captured->status.success())
        return std::nullopt;
    return captured->standard_output;
}

std::string_view cli_package_name(CliKind kind) {
    return kind == CliKind::Claude ? kClaudePackage : kCodexPackage;
}

CliVersionProbes default_cli_version_probes() {
    CliVersionProbes probes;
    probes.installed = [](CliKind kind) { return detect_cli_version(kind); };
    probes.published = [](std::string_view package) { return npm_view_version(package, cli_path()); };
    return probes;
}

void check_cli_versions(CliUpdates& slot) { check_cli_versions(slot, default_cli_version_probes()); }

void check_cli_versions(CliUpdates& slot, const CliVersionProbes& probes) {
    std::vector<CliUpdate> updates;
    for (CliKind kind : {CliKind::Claude, CliKind::Codex}) {
        const std::optional<std::string> installed = probes.installed(kind);
        const std::optional<std::string> output = probes.published(cli_package_name(kind));
        if (!output)
            continue;
        const std::string decoded = vantorel_core::to_valid_utf8(*output);
        const std::string latest(vantorel_core::trim(decoded));
        if (latest.empty() || !installed)
            continue;
        if (version_is_behind(*installed, latest))
            updates.push_back({static_cast<std::uint8_t>(kind), *installed, latest});
    }
    if (updates.empty())
        return;
    {
        std::lock_guard lock(slot.mutex);
        slot.updates = std::move(updates);
    }
    slot.changes.fetch_add(1, std::memory_order_release);
}

std::optional<std::uint64_t> next_version_number(std::string_view text, std::size_t& position) {
    if (position > text.size())
        return std::nullopt;
    const std::size_t dot = text.find('.', position);
    const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    std::string_view part = text.substr(position, end - position);
    position = end + 1;  // past the end once the last part is read
    if (part.empty() || part == "+" || part == "-")
        return 0;
    if (part.front() == '+')
        part.remove_prefix(1);
    std::uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<std::uint64_t> parse_version_parts(std::string_view text) {
    const std::string_view core = text.substr(0, text.find('-'));
    std::vector<std::uint64_t> parts;
    std::size_t position = 0;
    while (auto number = next_version_number(core, position)) parts.push_back(*number);
    return parts;
}

bool version_is_behind(std::string_view installed, std::string_view latest) {
    const std::vector<std::uint64_t> have = parse_version_parts(installed);
    const std::vector<std::uint64_t> want = parse_version_parts(latest);
    const std::size_t length = std::max(have.size(), want.size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t a = i < have.size() ? have[i] : 0;
        const std::uint64_t b = i < want.size() ? want[i] : 0;
        if (a != b)
            return a < b;
    }
    return false;
}

}  // namespace agent
