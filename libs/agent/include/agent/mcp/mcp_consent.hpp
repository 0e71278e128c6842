#pragma once
// The user's yes for a project's MCP servers. A cloned repository's .vantorel/mcp.json names programs to
// start; none of them starts until the user allowed exactly those programs for that folder. The answer is
// remembered with a fingerprint of the file's bytes and of the programs as they would be started, so a
// changed file (or a name that now finds another program) asks again. The question waits for the window
// to show it; the turn that found it goes on without the servers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/mcp/mcp_client.hpp"
#include "base/result.hpp"

namespace agent {

// One configured server with the program it would start: the command looked up as the start looks it up
// (on the `env`'s PATH when it sets one, else the program's; a name with "/" against the folder the server
// starts in). None: no such program.
struct McpLaunch {
    McpServerConfig config;  // as the file has it
    std::optional<std::filesystem::path> program;

    bool operator==(const McpLaunch&) const = default;
};

// What a project's mcp.json would start, as the user is asked about it. The servers start in the program's
// own working folder, not the project's: a relative path in a command or an argument ("./tools/server.sh")
// means a file there, so the folder is part of what the user answers.
struct McpProjectServers {
    std::filesystem::path root;
    std::filesystem::path start_folder;  // the working folder the servers start in
    std::vector<McpLaunch> launches;     // sorted by name, as the configuration is
    std::string fingerprint;             // SHA-256 (hex) of the file's bytes, the start folder and the programs found

    bool operator==(const McpProjectServers&) const = default;
};

// The project's mcp.json with its programs looked up; an empty list when there is none. Fails as
// mcp_load_config fails, saying why through `problem` when given.
vantorel_core::Result<McpProjectServers> mcp_read_project_servers(const std::filesystem::path& project_root,
                                                                  McpConfigProblem* problem = nullptr);
// The program `config` starts when it starts in `start_folder`.
McpLaunch mcp_resolve_launch(const McpServerConfig& config, const std::filesystem::path& start_folder);

enum class McpConsentAnswer : std::uint8_t { Unasked, Allowed, Refused };

// The answers, kept in a JSON file of the user's (one per project folder, the last answer counting), and
// the questions that wait for the window. Shared by a window's turns and its UI.
class McpConsent {
public:
    explicit McpConsent(std::filesystem::path book);

    // The answer given for exactly these programs of this folder.
    McpConsentAnswer answer_for(const McpProjectServers& servers) const;
    // Puts the question up for the window, in place of an earlier one for the same folder.
    void ask(McpProjectServers servers);
    // The questions waiting, oldest first, and a number that changes whenever that list changes.
    std::vector<McpProjectServers> questions() const;
    std::uint64_t version() const;
    // Remembers the answer for the folder's waiting question with this fingerprint and takes the question
    // down; a question asked again since (another fingerprint) stays. Fails when the book cannot be written
    // (the answer then holds for this program's run only).
    vantorel_core::Status answer(const std::filesystem::path& root, const std::string& fingerprint, bool allow);
    // The two halves of `answer`: the answer taken for this run (cheap, for the window's thread), and the
    // answer written to the book (for a worker).
    void settle(const std::filesystem::path& root, const std::string& fingerprint, bool allow);
    vantorel_core::Status remember(const std::filesystem::path& root, const std::string& fingerprint, bool allow);

private:
    struct Remembered {
        std::string fingerprint;
        bool allowed = false;
    };
    std::map<std::string, Remembered> read_book() const;

    std::filesystem::path book_;
    mutable std::mutex mutex_;
    std::map<std::string, Remembered> given_;  // answers of this run, over the book's
    std::vector<McpProjectServers> questions_;
    std::uint64_t version_ = 0;
};

// The file the answers are kept in, beneath the user's data folder.
std::filesystem::path mcp_consent_book_path();

}  // namespace agent
