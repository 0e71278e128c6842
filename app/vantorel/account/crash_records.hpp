#pragma once
// Crash records: one compact JSON line each in "crash-pending.jsonl" beside "settings.json", written when a
// thread fails without recovery or an agent turn crashes, and uploaded to the account service's
// "/telemetry/crash" (then deleted) at the next start while usage analytics are on, or when the user sends them.

#include "vantorel_core/store/json_value.hpp"

#include <filesystem>
#include <string_view>

#include "account/telemetry_post.hpp"

namespace vantorel::account {

// The kind and name every crash of this program is reported with (the agent worker names its own crashes).
inline constexpr std::string_view crash_kind_panic = "panic";
inline constexpr std::string_view crash_name_panic = "DesktopPanic";
inline constexpr std::size_t crash_message_limit = 4000;
inline constexpr std::size_t crash_stack_limit = 16000;

// The settings file's folder joined with "crash-pending.jsonl"; the bare name when it has no folder.
std::filesystem::path crash_pending_path();

// Appends one record (message and stack cut on character boundaries to 4000 and 16000 bytes) with one
// open-append-close; creates the folders first. Every error is ignored: the record is then lost.
void record_crash(const std::filesystem::path& file, std::string_view kind, std::string_view name,
                  std::string_view message, std::string_view stack);

// The report sent for one record: its four texts where they are strings (defaults otherwise) and the fixed
// identity, with an empty "context".
vantorel_core::Json crash_report_from_record(const vantorel_core::Json& record);

// Takes the whole file (a file that cannot be read as UTF-8 text stays where it is), deletes it and posts one
// report per line that parses as JSON, in file order; the account service's base address is `builtin` unless
// the environment overrides it. Every failure is silent.
void upload_crash_reports(const std::filesystem::path& file,
                          std::string_view builtin = account_client::builtin_base_url());

// The start's upload: while the usage-analytics switch in the settings is on, `send_crash_reports`; with
// it off nothing is sent and the records stay on disk.
void spawn_crash_upload(const StartThread& start = start_detached_thread);
// Runs `upload_crash_reports` for `crash_pending_path()` on a thread of its own, without waiting: the
// user asked for it, or the switch is on.
void send_crash_reports(const StartThread& start = start_detached_thread);
// Whether crash records wait in `crash_pending_path()`.
bool crash_reports_waiting();

// Makes the agent worker's crash records go to `crash_pending_path()` under the fixed kind text.
void install_agent_crash_recording();

}  // namespace vantorel::account
