#pragma once
// What a main window reaches outside itself while it is built and while it runs: the account service, the
// usage-analytics switch, the health sampler, the update check, the command-line agents' version check, the
// phone relay and the way background threads are started. One process-wide record, installed at start-up;
// tests install fakes that start no thread and reach no network.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantorel_core/store/json_value.hpp"

#include "account/health_status.hpp"
#include "account_client/account_client.hpp"
#include "account_client/token_store.hpp"
#include "state/shared_slot.hpp"
#include "state/today_local.hpp"
#include "relay_node/pair_code_answer.hpp"
#include "updater/hand_off.hpp"
#include "updater/installer.hpp"
#include "updater/release.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace agent {
struct CliUpdates;
struct CompactionJob;
struct WorkerJob;
}
namespace relay {
struct RelayEventBus;
}
namespace vantorel::dashboard {
struct DashboardJob;
}

namespace vantorel::shell {

using HealthSlot = SharedSlot<vantorel::account::HealthStatus>;
using ReleaseSlot = SharedSlot<std::optional<updater::ReleaseInfo>>;
// What the window knows of the last update check: none finished yet, one read the manifest, or the last
// one could not fetch it.
enum class UpdateCheck : std::uint8_t { Pending, Read, Failed };
using UpdateCheckSlot = SharedSlot<UpdateCheck>;
using DownloadStatusSlot = SharedSlot<updater::UpdateStatus>;
using DownloadedUpdateSlot = SharedSlot<std::optional<updater::PendingInstall>>;
using PairCodeSlot = SharedSlot<std::optional<PairCodeAnswer>>;

// A phone's send as a window takes it. `answer` tells the phone what became of it: none when the text
// reached a conversation, else the error text it shows; it may be empty when nobody waits for the answer.
struct RemoteSend {
    std::string session_id;
    std::string text;
    std::function<void(std::optional<std::string> error)> answer;
};

// A phone's answer to a permission request as a window takes it: the session whose turn asked, the id the
// request was announced with, and whether it allows.
struct RemotePermissionAnswer {
    std::string session_id;
    std::string permission_id;
    bool allow = false;
};

struct WindowServices {
    // The account-service client of a new window, and whether it holds a stored account record.
    std::function<account_client::AccountClient()> make_account_client;
    std::function<bool(const account_client::AccountClient&)> has_stored_account;
    // The stored access token as the file holds it, without asking the account service (the UI thread asks
    // this), and the token refreshed through the service when it is due (blocks: run on a worker). Given the
    // current time in milliseconds since the Unix epoch.
    std::function<account_client::HeldToken(const account_client::AccountClient&, std::int64_t now_millis)>
        held_access_token;
    std::function<account_client::AccessToken(const account_client::AccountClient&, std::int64_t now_millis)>
        access_token;
    // Wall-clock time in milliseconds since the Unix epoch.
    std::function<std::int64_t()> now_millis;

    // Sets the process-wide usage-analytics switch that feature tracking reads.
    std::function<void(bool on)> set_usage_analytics;
    // Crash records kept on disk unsent, and the user's send of them.
    std::function<bool()> crash_reports_waiting;
    std::function<void()> send_crash_reports;

    // Starts the health sampler for the gateway address and returns its shared state.
    std::function<std::shared_ptr<HealthSlot>(std::string gateway_url)> spawn_health_sampler;
    // Thread bodies started once per window: the daily update check and the agents' version check.
    std::function<void(std::shared_ptr<ReleaseSlot>, std::shared_ptr<UpdateCheckSlot>)> check_updates_daily;
    // Thread body: one check now (the user's "Try again").
    std::function<void(std::shared_ptr<ReleaseSlot>, std::shared_ptr<UpdateCheckSlot>)> check_updates_once;
    std::function<void(std::shared_ptr<agent::CliUpdates>)> check_cli_versions;
    // Thread body of one installer download: the release's address and digest, and the window's download
    // status and staged-update slots it reports to.
    std::function<void(updater::InstallerRequest, std::shared_ptr<DownloadStatusSlot>,
                       std::shared_ptr<DownloadedUpdateSlot>)>
        download_and_run_installer;

    // The phone relay: the event broadcast (none until the relay node runs), publishing to it, and its two
    // process-wide inboxes (empty while they were never created).
    std::function<std::shared_ptr<relay::RelayEventBus>()> relay_event_bus;
    std::function<void(relay::RelayEventBus&, std::string_view session, std::string_view text)>
        publish_relay_text;
    std::function<void(relay::RelayEventBus&, std::string_view session, std::string_view permission_id,
                       std::string_view detail)>
        publish_relay_permission;
    // The phone's queued sends whose session id `placeable` accepts (the others stay for another window);
    // each is answered through its `answer`.
    std::function<std::vector<RemoteSend>(const std::function<bool(std::string_view)>& placeable)>
        take_relay_messages;
    // The phone's permission answers that `wanted` accepts, in arrival order (the others stay for another
    // window).
    std::function<std::vector<RemotePermissionAnswer>(
        const std::function<bool(const RemotePermissionAnswer&)>& wanted)>
        take_relay_permission_answers;
    // Starts the relay node when remote access is on (at most once per process).
    std::function<void()> start_relay_node;
    // Thread body: asks for a pairing code and stores its text in the slot.
    std::function<void(std::shared_ptr<PairCodeSlot>)> request_pair_code;
    // Whether a pairing code the dialog shows can still pair a phone (not used, revoked or expired).
    std::function<bool(const std::string& code)> pair_code_live;

    // Starts a built-in turn's worker, and a compaction, each on a thread of its own (the live-worker count
    // is raised by the caller).
    std::function<void(agent::WorkerJob)> start_agent_worker;
    std::function<void(agent::CompactionJob)> start_compaction;
    // Runs a body on a new detached thread; tests may run it inline.
    std::function<void(std::function<void()>)> start_thread;

    // The local wall clock (calendar days and reminders).
    std::function<handlers::LocalTime()> local_time;
    // Sends one feature-usage event while usage analytics are on.
    std::function<void(std::string_view feature, const vantorel_core::Json& metadata)> track_feature;
    // Starts one dashboard job on a thread of its own; the job raises its done flag when it ends.
    std::function<void(vantorel::dashboard::DashboardJob)> start_dashboard_snapshot;

    // The process id (window ids carry it) and the wall-clock time in nanoseconds since the Unix epoch
    // (0 before 1970).
    std::function<std::uint64_t()> process_id;
    std::function<std::uint64_t()> unix_nanos;
    // The path of the running executable; none when the system cannot tell it.
    std::function<std::optional<std::filesystem::path>()> current_executable;
    // Where the update hand-off writes its script and how it starts it.
    updater::HandOffEnvironment hand_off;
    // The clock and the sleep of each window's planner writer while it waits for the planner file's lock
    // (its polling, and the bound of a way out's wait); none: the system's. Shared with the writers' threads,
    // which may outlive the services.
    std::shared_ptr<const vantorel_core::LockClock> planner_lock_clock;
};

// The account client from the environment, the stored record as the account test, the process-wide
// analytics switch of feature tracking, the health sampler on its own thread, the daily update check and the
// installer download, a version check that returns at once (until it is wired in at start-up), the relay's
// process-wide broadcast, inboxes and pairing code, real detached threads, the real process id and clocks,
// feature tracking and the dashboard job on its own thread.
WindowServices default_window_services();

// Installed once at start-up, before the first window is built; the defaults until then.
void install_window_services(WindowServices services);
const WindowServices& installed_window_services();

}  // namespace vantorel::shell
