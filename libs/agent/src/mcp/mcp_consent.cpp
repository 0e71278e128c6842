#include "agent/mcp/mcp_consent.hpp"

#include <algorithm>
#include <system_error>

#include "base/env.hpp"
#include "base/sha256.hpp"
#include "platform/process/lookup.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace agent {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

namespace {

constexpr const char* log_target = "agent::mcp";


// One folder is one entry of the book, however it was reached.
std::string folder_key(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(root, error);
    if (error) canonical = std::filesystem::absolute(root, error);
    return canonical.lexically_normal().string();
}

// The answers of every process that wrote the book go through this one lock of this process; the file is
// replaced whole, so a reader never sees half of a write.
std::mutex& book_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

McpLaunch mcp_resolve_launch(const McpServerConfig& config, const std::filesystem::path& start_folder) {
    // The start looks a bare name up on the child's PATH, which the file's env may set.
    const auto path_entry = config.env.find("PATH");
    const std::string search_path =
        path_entry != config.env.end() ? path_entry->second : vantorel_core::env_var("PATH").value_or("");
    return {config, platform::process::find_executable(config.command, search_path, start_folder)};
}

Result<McpProjectServers> mcp_read_project_servers(const std::filesystem::path& project_root,
                                                   McpConfigProblem* problem) {
    auto text = mcp_read_config_text(project_root, problem);
    if (!text) return text.error();
    // The servers start in the program's own working folder, as it is now; every server is started there
    // (not wherever the program's folder is by then), so the folder the user was shown is the one used.
    std::error_code error;
    std::filesystem::path start_folder = std::filesystem::current_path(error);
    if (error) start_folder = "/";
    McpProjectServers project{project_root, start_folder, {}, {}};
    if (!*text) return project;
    auto configs = mcp_parse_config(**text, problem);
    if (!configs) return configs.error();
    // The fingerprint covers what would run: the file as it is, the folder the servers start in (what a
    // relative path in them means) and each program its name finds now.
    std::string identity = **text;
    identity += '\0';
    identity += start_folder.string();
    for (McpServerConfig& config : *configs) {
        config.working_dir = start_folder;
        project.launches.push_back(mcp_resolve_launch(config, start_folder));
        identity += '\0';
        identity += project.launches.back().program ? project.launches.back().program->string() : std::string();
    }
    project.fingerprint = vantorel_core::sha256_hex(identity);
    return project;
}

McpConsent::McpConsent(std::filesystem::path book) : book_(std::move(book)) {}

std::map<std::string, McpConsent::Remembered> McpConsent::read_book() const {
    std::map<std::string, Remembered> answers;
    std::lock_guard lock(book_mutex());
    vantorel_core::read_json_file_with(book_, [&](const vantorel_core::Json& value) {
        auto projects = value.find("projects");
        if (!value.is_object() || projects == value.end() || !projects->is_object()) return;
        for (auto it = projects->begin(); it != projects->end(); ++it) {
            const vantorel_core::Json& entry = it.value();
            if (!entry.is_object()) continue;
            auto fingerprint = entry.find("fingerprint");
            auto allowed = entry.find("allowed");
            if (fingerprint == entry.end() || !fingerprint->is_string() || allowed == entry.end() ||
                !allowed->is_boolean())
                continue;
            answers[it.key()] = {fingerprint->get<std::string>(), allowed->get<bool>()};
        }
    });
    return answers;
}

McpConsentAnswer McpConsent::answer_for(const McpProjectServers& servers) const {
    const std::string key = folder_key(servers.root);
    std::optional<Remembered> remembered;
    {
        std::lock_guard lock(mutex_);
        if (auto given = given_.find(key); given != given_.end()) remembered = given->second;
    }
    if (!remembered) {
        std::map<std::string, Remembered> book = read_book();
        if (auto found = book.find(key); found != book.end()) remembered = found->second;
    }
    if (!remembered || remembered->fingerprint != servers.fingerprint) return McpConsentAnswer::Unasked;
    return remembered->allowed ? McpConsentAnswer::Allowed : McpConsentAnswer::Refused;
}

void McpConsent::ask(McpProjectServers servers) {
    std::lock_guard lock(mutex_);
    const std::string key = folder_key(servers.root);
    auto same_folder = std::find_if(questions_.begin(), questions_.end(),
                                    [&](const McpProjectServers& q) { return folder_key(q.root) == key; });
    if (same_folder != questions_.end()) {
        if (*same_folder == servers) return;
        questions_.erase(same_folder);
    }
    questions_.push_back(std::move(servers));
    ++version_;
}

std::vector<McpProjectServers> McpConsent::questions() const {
    std::lock_guard lock(mutex_);
    return questions_;
}

std::uint64_t McpConsent::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

Status McpConsent::answer(const std::filesystem::path& root, const std::string& fingerprint, bool allow) {
    settle(root, fingerprint, allow);
    return remember(root, fingerprint, allow);
}

void McpConsent::settle(const std::filesystem::path& root, const std::string& fingerprint, bool allow) {
    const std::string key = folder_key(root);
    std::lock_guard lock(mutex_);
    given_[key] = {fingerprint, allow};
    const auto before = questions_.size();
    std::erase_if(questions_, [&](const McpProjectServers& q) {
        return q.fingerprint == fingerprint && folder_key(q.root) == key;
    });
    if (questions_.size() != before) ++version_;
}

Status McpConsent::remember(const std::filesystem::path& root, const std::string& fingerprint, bool allow) {
    const std::string key = folder_key(root);
    std::lock_guard lock(book_mutex());
    vantorel_core::Json projects = vantorel_core::Json::object();
    // An unreadable book is kept aside by the read (".bad"); the answers in it are asked again.
    vantorel_core::read_json_file_with(book_, [&](const vantorel_core::Json& value) {
        if (auto found = value.find("projects"); value.is_object() && found != value.end() && found->is_object())
            projects = *found;
    });
    projects[key] = vantorel_core::Json::object({{"fingerprint", fingerprint}, {"allowed", allow}});
    Status written = vantorel_core::write_json_atomic(book_, vantorel_core::Json::object({{"projects", projects}}));
    if (!written)
        vantorel_core::log::warn(log_target, "MCP 허용 기록 저장 실패: {}", written.error().message);
    return written;
}

std::filesystem::path mcp_consent_book_path() { return vantorel_core::data_dir() / "mcp_consent.json"; }

}  // namespace agent
