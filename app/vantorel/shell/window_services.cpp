/*
 * Gathers what the window asks of the rest of the program (accounts, updates, relay, agents,
 * threads, clock, process facts) into one table of callables. `default_window_services` fills the
 * entries with lambdas, most of which forward straight to the real implementation, while the relay
 * takes also translate between the relay's types and the window's. One table serves the whole
 * process, and `install_window_services` swaps it in place. No lock guards that swap, so it
 * belongs before other threads start reading the table.
 */
#include "state/window_services.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "account/crash_records.hpp"
#include "account/feature_telemetry.hpp"
#include "account/health_sampler.hpp"
#include "account_client/token_store.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/cli_version_check.hpp"
#include "agent/turn/compaction.hpp"
#include "dashboard/snapshot.hpp"
#include "platform/process/self.hpp"
#include "relay/event_bus.hpp"
#include "relay_node/pairing_gate.hpp"
#include "relay_node/relay_inbox.hpp"
#include "relay_node/relay_node.hpp"
#include "relay_node/relay_registration.hpp"
#include "shell/update_threads.hpp"

namespace vantorel::shell {

namespace {

// The table is built from the defaults on first use, not at program start, so it does not depend
// on the order in which other files' globals are initialized. An install that comes first still
// builds the defaults and then assigns over them.
WindowServices& installed() {
    static WindowServices services = default_window_services();
    return services;
}

}  // namespace

// Building the table starts nothing: each lambda does its work only when its entry is called.
WindowServices default_window_services() {
    WindowServices services;
    services.make_account_client = [] { return account_client::AccountClient::from_env(); };
    services.has_stored_account = [](const account_client::AccountClient& client) {
        return account_client::load_account(client).has_account;
    };
    services.held_access_token = [](const account_client::AccountClient& client, std::int64_t now) {
        return account_client::held_access_token(client, now);
    };
    services.access_token = [](const account_client::AccountClient& client, std::int64_t now) {
        return account_client::access_token(client, now);
    };
    // Wall-clock time, which can jump when the system clock is set, so a difference between two
    // readings is not a reliable duration.
    services.now_millis = []() -> std::int64_t {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    services.set_usage_analytics = [](bool on) { vantorel::account::set_usage_analytics(on); };
    services.crash_reports_waiting = [] { return vantorel::account::crash_reports_waiting(); };
    services.send_crash_reports = [] { vantorel::account::send_crash_reports(); };
    services.spawn_health_sampler = [](std::string gateway) {
        return vantorel::account::spawn_health_sampler<HealthSlot>(std::move(gateway));
    };
    services.check_updates_daily = [](std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked) {
        run_daily_update_check(std::move(slot), std::move(checked));
    };
    services.check_updates_once = [](std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked) {
        run_update_check_once(std::move(slot), std::move(checked));
    };
    // The callee gets a plain reference; the lambda's own `slot` pointer keeps the object alive
    // until the check returns, and it must not be null.
    services.check_cli_versions = [](std::shared_ptr<agent::CliUpdates> slot) { agent::check_cli_versions(*slot); };
    services.download_and_run_installer = [](updater::InstallerRequest request,
                                             std::shared_ptr<DownloadStatusSlot> status,
                                             std::shared_ptr<DownloadedUpdateSlot> pending) {
        run_installer_download(std::move(request), std::move(status), std::move(pending));
    };
    // The relay's broadcast and inboxes exist once its node has started; before that the publishers find no
    // broadcast and the takes are empty.
    services.relay_event_bus = [] { return relay::installed_relay_event_bus(); };
    services.publish_relay_text = [](relay::RelayEventBus& bus, std::string_view session, std::string_view text) {
        relay::publish_relay_text(bus, session, text);
    };
    services.publish_relay_permission = [](relay::RelayEventBus& bus, std::string_view session,
                                           std::string_view permission_id, std::string_view detail) {
        relay::publish_relay_permission(bus, session, permission_id, detail);
    };
    services.take_relay_messages = [](const std::function<bool(std::string_view)>& placeable) {
        std::vector<RemoteSend> sends;
        for (auto& message : vantorel::take_relay_messages_for(placeable)) {
            RemoteSend send{std::move(message.session_id), std::move(message.text), {}};
            // A message without a receipt leaves `answer` empty, so it has to be tested before it
            // is called. Otherwise the callback owns the receipt and settles it with the error, or
            // with no value when there is none.
            if (message.receipt)
                send.answer = [receipt = std::move(message.receipt)](std::optional<std::string> error) {
                    receipt->settle(std::move(error));
                };
            sends.push_back(std::move(send));
        }
        return sends;
    };
    services.take_relay_permission_answers =
        [](const std::function<bool(const RemotePermissionAnswer&)>& wanted) {
            std::vector<RemotePermissionAnswer> answers;
            // Copies the fields instead of moving them: the predicate below also runs this on
            // answers that are still queued, and one it declines must keep its texts.
            const auto as_taken = [](const vantorel::RelayPermissionAnswer& answer) {
                return RemotePermissionAnswer{answer.session_id, answer.permission_id, answer.allow};
            };
            for (const vantorel::RelayPermissionAnswer& answer : vantorel::take_relay_permission_answers_for(
                     [&](const vantorel::RelayPermissionAnswer& queued) { return wanted(as_taken(queued)); }))
                answers.push_back(as_taken(answer));
            return answers;
        };
    services.start_relay_node = [] { vantorel::start_relay_node(); };
    services.pair_code_live = [](const std::string& code) { return vantorel::relay_pairing_gate().code_live(code); };
    services.request_pair_code = [](std::shared_ptr<PairCodeSlot> slot) {
        vantorel::request_pair_code(std::move(slot), vantorel::relay_node_id());
    };
    services.start_agent_worker = [](agent::WorkerJob job) { agent::spawn_agent_worker(std::move(job)); };
    // The detached thread is never joined, so the closure owns the job; `mutable` lets the job be
    // moved out of it again.
    services.start_compaction = [](agent::CompactionJob job) {
        std::thread([job = std::move(job)]() mutable { agent::compact_in_background(std::move(job)); }).detach();
    };
    // `body` may outlive the caller and must own, or share ownership of, whatever it touches. The
    // catch covers only the thread's creation: an exception leaving `body` itself ends the
    // process.
    services.start_thread = [](std::function<void()> body) {
        // A thread that cannot be created leaves its work undone; the window goes on without it.
        try {
            std::thread(std::move(body)).detach();
        } catch (const std::system_error&) {
        }
    };
    services.process_id = [] { return static_cast<std::uint64_t>(platform::process::current_process_id()); };
    services.unix_nanos = []() -> std::uint64_t {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
        // A clock set before 1970 counts negative; cast unclamped, -1 would become
        // 18446744073709551615.
        return nanos < 0 ? 0 : static_cast<std::uint64_t>(nanos);
    };
    services.current_executable = [] { return platform::process::current_executable(); };
    services.local_time = [] { return handlers::system_local_time(); };
    // The event is posted on a thread from the installed services, so fakes that run threads inline cover it.
    services.track_feature = [](std::string_view feature, const vantorel_core::Json& metadata) {
        // Looked up at each call, so a `start_thread` installed later is the one used. Looking it
        // up while the defaults are built would re-enter the static's initialization in
        // `installed`.
        const auto& start = installed_window_services().start_thread;
        if (start)
            vantorel::account::track_feature(feature, metadata, start);
        else
            vantorel::account::track_feature(feature, metadata);
    };
    services.start_dashboard_snapshot = [](vantorel::dashboard::DashboardJob job) {
        // A job whose thread cannot be started raises its done flag at once, so the window's in-flight mark
        // does not block every later refresh.
        auto done = job.dashboard_done;
        // `done` is copied out beforehand because the closure takes the job even when creating the
        // thread throws.
        try {
            std::thread([job = std::move(job)]() mutable { vantorel::dashboard::dashboard_snapshot(std::move(job)); })
                .detach();
        } catch (const std::system_error&) {
            // `take_dashboard_completion` swaps this flag back to false and clears
            // `dashboard_running`; until then `trigger_dashboard_refresh` starts nothing. The same
            // folder still waits out its interval: a job begun at tick 1000 is followed by another
            // at 1301 at the earliest.
            if (done) done->store(true);
        }
    };
    // `planner_lock_clock` is not set here; when it is null, `run_planner_writer` uses
    // `system_lock_clock()`.
    return services;
}

// Replaces the whole table without merging: an entry left empty in `services` is empty afterwards.
// To change a single entry, start from `default_window_services()`.
void install_window_services(WindowServices services) { installed() = std::move(services); }

// The reference is to the live table, not a snapshot, so a later install changes what its holder
// sees.
const WindowServices& installed_window_services() { return installed(); }

}  // namespace vantorel::shell
