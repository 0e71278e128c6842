/*
 * Keeps crashes as lines in a local file and later turns those lines into posts to the account
 * service. Recording cuts the two long texts, serialises the record and appends it on the calling
 * thread. Uploading reads the file, removes it, then rebuilds each record into a report and posts
 * it from a started thread. The two halves share nothing but the file, whose path the entry points
 * without a path argument take from `crash_pending_path`.
 */
#include "account/crash_records.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "agent/turn/turn_services.hpp"
#include "base/utf8.hpp"
#include "platform/process/regular_file.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel::account {

using vantorel_core::Json;

namespace {

constexpr const char* crash_file_name = "crash-pending.jsonl";

void append_line(const std::filesystem::path& file, const std::string& line) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    // Append mode puts each write at the file's current end, so earlier records are kept; a newly
    // created file is readable by its owner alone.
    int fd = platform::process::open_regular_file(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return;
    const char* bytes = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, left);
        if (written < 0) {
            // A signal can interrupt the write before any byte is out, which is retried; any other
            // error gives up the rest of the line.
            if (errno == EINTR) continue;
            break;
        }
        // A write may take fewer bytes than asked: with 60 of 100 written, the next round starts
        // at byte 60 with 40 left.
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::string text_or(const Json& record, const char* key, std::string_view fallback) {
    // Members are looked up on objects only, so a line such as `5`, which is valid JSON, gives a
    // report made of defaults.
    if (record.is_object()) {
        auto it = record.find(key);
        if (it != record.end() && it->is_string()) return it->get<std::string>();
    }
    return std::string(fallback);
}

}  // namespace

std::filesystem::path crash_pending_path() {
    const std::filesystem::path settings = vantorel_core::settings_path();
    if (!settings.has_parent_path()) return crash_file_name;
    return settings.parent_path() / crash_file_name;
}

void record_crash(const std::filesystem::path& file, std::string_view kind, std::string_view name,
                  std::string_view message, std::string_view stack) {
    Json record = Json::object();
    record["errorType"] = kind;
    record["name"] = name;
    // The limits count the text before JSON escaping, so the stored line can be longer than their
    // sum.
    record["message"] = vantorel_core::cut_to_bytes(message, crash_message_limit);
    record["stack"] = vantorel_core::cut_to_bytes(stack, crash_stack_limit);
    // Newlines inside the texts are escaped by the JSON writer, so this one ends the record and
    // the upload can split on it.
    append_line(file, vantorel_core::to_compact_json(record) + "\n");
}

Json crash_report_from_record(const Json& record) {
    Json report = Json::object();
    report["errorType"] = text_or(record, "errorType", crash_kind_panic);
    report["name"] = text_or(record, "name", crash_name_panic);
    report["message"] = text_or(record, "message", "");
    report["stack"] = text_or(record, "stack", "");
    report["platform"] = telemetry_platform;
    report["os"] = telemetry_os;
    // Records hold no version, so this is the version of the program that uploads.
    report["appVersion"] = vantorel_core::program_version;
    report["context"] = Json::object();
    return report;
}

void upload_crash_reports(const std::filesystem::path& file, std::string_view builtin) {
    vantorel_core::WholeFile text = vantorel_core::read_file_text(file);
    if (!text.ok()) return;
    std::error_code ignored;
    // Removed before the posts, so an exit midway does not send the same records again at the next
    // start; a failed post is not repeated.
    std::filesystem::remove(file, ignored);

    std::vector<Json> records;
    std::string_view rest = text.contents;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        // Without a newline `end` is npos and the whole rest is taken, so an unfinished last line
        // still gets its parse attempt.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto value = vantorel_core::parse_outside_json(line)) records.push_back(std::move(*value));
    }
    if (records.empty()) return;

    const std::string url = telemetry_base_url({}, builtin) + "/telemetry/crash";
    // Checked before the token is fetched, so a refused address causes no token refresh; one token
    // then serves the whole batch.
    if (!account_client::is_token_safe_url(url)) return;
    const std::optional<std::string> token = telemetry_access_token();
    for (const Json& record : records)
        post_telemetry(url, vantorel_core::to_compact_json(crash_report_from_record(record)), token);
}

bool crash_reports_waiting() {
    std::error_code ignored;
    // On an error file_size returns its largest value, which is above 0, so the error code must be
    // checked after it; a missing or empty file gives false.
    return std::filesystem::file_size(crash_pending_path(), ignored) > 0 && !ignored;
}

void spawn_crash_upload(const StartThread& start) {
    // Sent on their own only while the user's usage-analytics switch is on (an unreadable value reads as
    // off); otherwise they stay on disk until the user sends them.
    if (!vantorel_core::settings_load(vantorel_core::settings_path()).usage_analytics) return;
    send_crash_reports(start);
}

void send_crash_reports(const StartThread& start) {
    // The path is resolved on the calling thread and captured by value.
    start([file = crash_pending_path()] { upload_crash_reports(file); });
}

void install_agent_crash_recording() {
    // Start from the installed services: installing a fresh set would drop the hooks set by
    // others, such as the access token.
    agent::TurnServices services = agent::installed_turn_services();
    // The worker catches the exception of a failed turn itself, so the crash hook never sees it: this record
    // is the only one such a crash leaves. Both kinds the worker passes are reported under the one kind text
    // of this program's crashes.
    services.record_crash = [](agent::CrashKind, std::string_view name, std::string_view message,
                               std::string_view stack) {
        record_crash(crash_pending_path(), crash_kind_panic, name, message, stack);
    };
    agent::install_turn_services(std::move(services));
}

}  // namespace vantorel::account
