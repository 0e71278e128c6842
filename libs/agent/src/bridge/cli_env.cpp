/*
 * Works out where command-line agents are found and in what environment they run. One search path
 * is composed per process from the login shell, common install directories, nvm's Node versions
 * and the inherited PATH; it serves both to look up an agent and as the PATH of its process.
 * Whoever reaches that path first, be it a preset, the background start or an ordinary caller,
 * settles it for good, so a preset has to come before any lookup or launch. Further helpers read
 * an agent's version, collect toolchain directories to make writable, and recognise usage-limit
 * messages.
 */
#include "agent/bridge/cli_env.hpp"

#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "base/env.hpp"
#include "base/utf8.hpp"
#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"
#include "platform/process/run.hpp"
#include "platform/process/self.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace fs = std::filesystem;
namespace process = platform::process;

namespace {

using namespace std::chrono_literals;

// Neither a login shell that never ends (one stopped waiting for a terminal, say) nor a hung
// "--version" may keep its process tree alive for the rest of the program.
constexpr auto kProbeTimeLimit = 10s;
// A PATH or a version line is short; a shell profile that prints without end is cut off.
constexpr std::size_t kProbeOutputLimit = std::size_t{1} << 20;

using ShellAnswer = std::optional<process::CapturedOutput>;

// Asks the login shell for its PATH on a thread of its own, so that a slow shell costs at most the
// wait. The thread is never joined: when it answers after the wait, its answer is dropped.
ShellAnswer capture_login_shell_path(const std::string& shell, std::chrono::milliseconds wait) {
    // Shared with the thread, which may outlive this call; a promise on the stack would be gone by
    // the time a slow shell answers.
    auto answer = std::make_shared<std::promise<ShellAnswer>>();
    std::future<ShellAnswer> result = answer->get_future();
    try {
        std::thread([shell, answer] {
            process::Command command(shell);
            // The shell runs as both login and interactive shell, because PATH may be set in the
            // start-up files of either. printf turns each \001 into a control byte, which fences
            // the PATH off from whatever the profile prints; login_shell_path_entries cuts between
            // the two.
            command.args({"-lic", "printf '\\001%s\\001' \"$PATH\""}).standard_input(process::Stdio::Null);
            auto captured = process::run_and_capture(std::move(command), {{}, kProbeTimeLimit, kProbeOutputLimit});
            answer->set_value(captured.ok() ? ShellAnswer(std::move(captured).value()) : std::nullopt);
        }).detach();
    } catch (const std::system_error&) {
        // Thrown when no thread can be started; the path is then composed without the shell's
        // part.
        return std::nullopt;
    }
    if (result.wait_for(wait) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

// Appends to what is already there. "/a::/b" adds "/a" and "/b": the empty part is dropped, as an
// empty PATH entry would mean the current directory.
void append_nonempty_parts(std::vector<std::string>& entries, std::string_view text, char separator) {
    while (true) {
        const std::size_t end = text.find(separator);
        std::string_view part = text.substr(0, end);
        if (!part.empty())
            entries.emplace_back(part);
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// Adds the bin directory of each Node version installed through nvm, in whatever order the
// directory lists them. Without such a directory nothing is added.
void append_node_version_dirs(std::vector<std::string>& entries, const std::string& home) {
    std::error_code error;
    fs::directory_iterator versions(fs::path(home + "/.nvm/versions/node"), error);
    if (error)
        return;
    // Stepping with an error code avoids an exception; on a failure the entries found so far are
    // kept.
    for (auto it = versions; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        fs::path bin = it->path() / "bin";
        std::error_code is_dir_error;
        if (fs::is_directory(bin, is_dir_error))
            entries.push_back(vantorel_core::to_valid_utf8(bin.string()));
    }
}

// The value is written only inside call_once on this flag, which is why it can be read afterwards
// without a lock.
struct CliPathSlot {
    std::once_flag once;
    std::string value;
};

CliPathSlot& cli_path_slot() {
    static CliPathSlot slot;
    return slot;
}

// A variable set to an empty value counts as present.
bool has_env(const char* name) {
    return std::getenv(name) != nullptr;
}

// The first call may have to wait until cli_path is composed. If the current directory cannot be
// determined, the root stands in for it.
std::optional<fs::path> find_cli(vantorel_core::CliKind kind) {
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (error)
        here = "/";
    return process::find_executable(vantorel_core::cli_executable_name(kind), cli_path(), here);
}

// A path compared as its components; a trailing separator adds no component.
fs::path without_trailing_separator(const fs::path& path) {
    // "/opt/sdk/" has an empty file name and becomes "/opt/sdk"; "/" has no relative part and
    // stays as it is.
    return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

// Counting 'v' as a separator lets "v1.2.3" yield the token "1.2.3".
bool is_version_separator(char32_t c) {
    return vantorel_core::is_white_space(c) || c == U'(' || c == U')' || c == U',' || c == U'/' || c == U'v';
}

// Wants at least two dot-separated parts made of digits only: "1.2.3" passes, "2024" has just one
// part, and "1..2" fails on the empty one.
bool is_version_core(std::string_view core) {
    std::size_t parts = 0;
    while (true) {
        const std::size_t dot = core.find('.');
        std::string_view part = core.substr(0, dot);
        if (part.empty())
            return false;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        ++parts;
        if (dot == std::string_view::npos)
            break;
        core.remove_prefix(dot + 1);
    }
    return parts >= 2;
}

}  // namespace

CliPathSources cli_path_sources_from_env() {
    return CliPathSources{
        .shell = vantorel_core::env_var("SHELL"),
        .home = vantorel_core::env_var("HOME"),
        .inherited_path = vantorel_core::env_var("PATH"),
    };
}

// Takes what lies between the first two control bytes, so "hi\x01/a:/b\x01bye" gives "/a" and
// "/b". Without a second byte the rest of the text is used; without a first one the result is
// empty.
std::vector<std::string> login_shell_path_entries(std::string_view shell_output) {
    std::vector<std::string> entries;
    const std::size_t first = shell_output.find('\x01');
    if (first == std::string_view::npos)
        return entries;
    std::string_view piece = shell_output.substr(first + 1);
    piece = piece.substr(0, piece.find('\x01'));
    append_nonempty_parts(entries, vantorel_core::trim(piece), ':');
    return entries;
}

// The order of the entries is their priority: the shell's own come first and the inherited PATH
// last. A shell that is missing, slow or failing only costs its own entries.
std::string compose_cli_path(const CliPathSources& sources) {
    std::vector<std::string> entries;
    if (sources.shell && !sources.shell->empty()) {
        ShellAnswer answer = capture_login_shell_path(*sources.shell, sources.shell_wait);
        // Output of a shell that failed or was cut off by the time limit is not used, as its PATH
        // may be incomplete.
        if (answer && answer->status.success() && !answer->timed_out) {
            entries = login_shell_path_entries(vantorel_core::to_valid_utf8(answer->standard_output));
        }
    }
    const std::string home = sources.home.value_or("");
    for (const char* fixed : {"/opt/homebrew/bin", "/usr/local/bin"})
        entries.emplace_back(fixed);
    for (const char* under_home :
         {"/.npm-global/bin", "/.local/bin", "/.volta/bin", "/.bun/bin", "/.deno/bin"}) {
        entries.push_back(home + under_home);
    }
    append_node_version_dirs(entries, home);
    if (sources.inherited_path)
        append_nonempty_parts(entries, *sources.inherited_path, process::path_list_separator);

    // The first occurrence wins, which preserves the priority: "/a", "/b", "/a" become "/a:/b"
    // with ':' as separator. Entries are compared as text, so "/a" and "/a/" both stay.
    std::unordered_set<std::string> seen;
    std::string joined;
    for (const std::string& entry : entries) {
        if (!seen.insert(entry).second)
            continue;
        if (!joined.empty())
            joined += process::path_list_separator;
        joined += entry;
    }
    return joined;
}

// The first caller composes the path and others arriving meanwhile wait for it. The value does not
// change after that, so the returned reference can be kept. If composing throws, the flag stays
// unset and the next caller tries again.
const std::string& cli_path() {
    CliPathSlot& slot = cli_path_slot();
    std::call_once(slot.once, [&] { slot.value = compose_cli_path(cli_path_sources_from_env()); });
    return slot.value;
}

// Returns false, and drops the value, when the path was already settled. If another thread is
// composing it just now, this call waits for that to finish first.
bool preset_cli_path(std::string value) {
    CliPathSlot& slot = cli_path_slot();
    bool taken = false;
    std::call_once(slot.once, [&] {
        slot.value = std::move(value);
        taken = true;
    });
    return taken;
}

// Gets the slow shell question going early; a caller that needs the path before it is ready waits
// for this run and does not start a second one.
void start_composing_cli_path() {
    try {
        std::thread([] { (void)cli_path(); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the first caller composes it.
    }
}

// Replaces the child's PATH, so programs the agent starts by name are searched for in the same
// directories as the agent itself.
void apply_cli_env(process::Command& command) {
    command.env("PATH", cli_path());
    apply_cli_certificate_env(command, fs::path(kSystemCertificateBundle));
}

// Sets nothing when the bundle is not a regular file, since naming a missing one could leave the
// child without certificates. A variable the user has already set is respected, even when it is
// empty.
void apply_cli_certificate_env(process::Command& command, const fs::path& bundle) {
    std::error_code error;
    if (!fs::is_regular_file(bundle, error))
        return;
    for (const char* name : {"NODE_EXTRA_CA_CERTS", "SSL_CERT_FILE"}) {
        if (!has_env(name))
            command.env(name, bundle.string());
    }
}

bool cli_installed(vantorel_core::CliKind kind) {
    return find_cli(kind).has_value();
}

// Gives none when the agent is not found, does not finish in time, exits with a failure or prints
// no version. The limit covers only the agent's own run; the lookup before it may also wait for
// cli_path.
std::optional<std::string> detect_cli_version(vantorel_core::CliKind kind, std::chrono::milliseconds time_limit) {
    std::optional<fs::path> executable = find_cli(kind);
    if (!executable)
        return std::nullopt;
    process::Command command(executable->string());
    command.arg("--version").standard_input(process::Stdio::Null);
    auto captured = process::run_and_capture(std::move(command), {{}, time_limit, kProbeOutputLimit});
    if (!captured.ok() || captured->timed_out || !captured->status.success())
        return std::nullopt;
    return parse_cli_version(vantorel_core::to_valid_utf8(captured->standard_output));
}

// Splits the text at separators and returns the first token whose part before '-' is a version. In
// "tool 1.2.3-beta", "tool" is refused, and "1.2.3-beta" is cut to "1.2.3" and returned.
std::optional<std::string> parse_cli_version(std::string_view output) {
    const std::string text = vantorel_core::to_valid_utf8(output);
    std::size_t token_start = 0;
    std::size_t at = 0;
    while (true) {
        const bool at_end = at >= text.size();
        vantorel_core::DecodedChar decoded{0, 0};
        if (!at_end)
            decoded = vantorel_core::decode_char_at(text, at);
        // The end of the text closes the last token, so a version with nothing after it is still
        // found.
        if (at_end || is_version_separator(decoded.code_point)) {
            std::string_view token(text.data() + token_start, at - token_start);
            std::string_view core = token.substr(0, token.find('-'));
            if (is_version_core(core))
                return std::string(core);
            if (at_end)
                return std::nullopt;
            token_start = at + decoded.length;
        }
        at += decoded.length;
    }
}

// Several of these variables often name the same directory, so each goes through
// push_unique_existing_dir, which also leaves out those that do not exist. The usual places under
// HOME come after the ones named explicitly.
std::vector<fs::path> extra_writable_dirs() {
    std::vector<fs::path> dirs;
    for (const char* name :
         {"ANDROID_HOME", "ANDROID_SDK_ROOT", "JAVA_HOME", "GRADLE_HOME", "GRADLE_USER_HOME"}) {
        if (const char* value = std::getenv(name))
            push_unique_existing_dir(dirs, fs::path(value));
    }
    if (const char* home = std::getenv("HOME")) {
        for (const char* under :
             {".gradle", "Library/Android/sdk", "Android/Sdk", ".sdkman/candidates/java/current"}) {
            push_unique_existing_dir(dirs, fs::path(home) / under);
        }
    }
    return dirs;
}

// Compares the paths as written, without resolving links: "/sdk" and "/sdk/" count as one, but a
// symbolic link to that directory is added separately.
void push_unique_existing_dir(std::vector<fs::path>& dirs, fs::path dir) {
    std::error_code error;
    if (!fs::is_directory(dir, error))
        return;
    const fs::path compared = without_trailing_separator(dir);
    for (const fs::path& existing : dirs) {
        if (without_trailing_separator(existing) == compared)
            return;
    }
    dirs.push_back(std::move(dir));
}

// A path that is not valid UTF-8 gives none, because a repaired string would name a different
// file.
std::optional<std::string> current_exe_string() {
    std::optional<fs::path> executable = process::current_executable();
    if (!executable)
        return std::nullopt;
    std::string text = executable->string();
    if (!vantorel_core::is_valid_utf8(text))
        return std::nullopt;
    return text;
}

// The text is lowered before the search, so every phrase in the table must be in lower case or it
// can never match.
bool is_usage_limit_message(std::string_view text) {
    static constexpr std::string_view kPhrases[] = {
        "usage limit", "rate limit",     "rate_limit",          "ratelimit",         "too many requests",
        "429",         "quota",          "resets at",           "limit reached",     "limit will reset",
        "overloaded",  "credit balance", "insufficient credit", "too low to access",
    };
    const std::string lower = vantorel_core::to_lower(text);
    for (std::string_view phrase : kPhrases) {
        if (lower.find(phrase) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace agent
