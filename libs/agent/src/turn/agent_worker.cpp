/*
 * Runs one agent turn on a detached thread and settles what the pane waits for when it ends. The
 * turn runs under a guard that turns an error or an exception into an outcome; then the relay is
 * told of the end, the history goes back to the pane, and a failure's text is appended to the
 * output. Only then is the busy flag cleared, followed by the sound, the notice and the live
 * worker count. When no thread can start, the flag and the count are still settled.
 */
#include "agent/turn/agent_worker.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/core.h>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/turn_runner.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace agent {
namespace {

using vantorel_core::Language;

struct Outcome {
    enum class Kind { Success, Failed, Crashed } kind = Kind::Success;
    std::string text;  // the error's text, or the crash's message
    // False for an empty what() and for an exception that is no std::exception; report then shows
    // err.unknown.
    bool crash_has_text = false;
};

Outcome run_guarded(WorkerJob& work, const TurnServices& services) {
    Outcome outcome;
    try {
        AgentJob job = work.job;  // the turn consumes its own copy, session key included
        vantorel_core::Status status = run_agent_turn(std::move(job), work.history, services);
        if (!status) {
            outcome.kind = Outcome::Kind::Failed;
            outcome.text = status.error().message;
        }
    } catch (const std::exception& crash) {
        outcome.kind = Outcome::Kind::Crashed;
        outcome.text = crash.what();
        outcome.crash_has_text = !outcome.text.empty();
    } catch (...) {
        outcome.kind = Outcome::Kind::Crashed;
    }
    // A crash can leave an assistant message last whose tool calls have no results; they are
    // answered as not run before this history is handed back to the pane.
    if (outcome.kind == Outcome::Kind::Crashed)
        answer_unanswered_tool_calls(work.history);
    return outcome;
}

// The version tells whether the pane's history changed during the turn. Submitted at 4 and still
// at 4, the turn's history replaces the pane's and the version becomes 5; at any other version
// only the messages from history_base on are appended, so the other change survives.
void hand_back_history(WorkerJob& work) {
    if (!work.pane_history || !work.history_version)
        return;
    std::lock_guard lock(work.pane_history->mutex);
    if (work.history_version->load() == work.version_at_submit) {
        work.pane_history->messages = std::move(work.history);
        work.history_version->store(work.version_at_submit + 1);
        return;
    }
    // A history shorter than its base adds nothing: with base 10, a history of 12 appends indexes
    // 10 and 11, one of 8 appends none.
    std::size_t base = std::min(work.history_base, work.history.size());
    for (std::size_t i = base; i < work.history.size(); ++i)
        work.pane_history->messages.push_back(std::move(work.history[i]));
}

void report(const WorkerJob& work, const Outcome& outcome, const TurnServices& services) {
    if (outcome.kind == Outcome::Kind::Success)
        return;
    Language language = Language::from_index(work.job.language);
    std::string text;
    if (outcome.kind == Outcome::Kind::Failed) {
        // The hint hangs on the error's wording: text with the Korean for login or authentication
        // gets err.relogin, other text err.network, so rewording those errors changes the hint.
        bool login = outcome.text.find("로그인") != std::string::npos ||
                     outcome.text.find("인증") != std::string::npos;
        std::string_view hint = vantorel_core::i18n_lookup(language, login ? "err.relogin" : "err.network");
        std::string detail = fmt::format("{}\n{}", shown_gateway_error(outcome.text, language), hint);
        text = vantorel_core::i18n_lookup_with(language, "err.no_response", detail);
    } else {
        std::string message = outcome.crash_has_text
                                  ? outcome.text
                                  : std::string(vantorel_core::i18n_lookup(language, "err.unknown"));
        if (services.record_crash)
            services.record_crash(CrashKind::ThreadPanic, "AgentWorkerPanic", message, "");
        text = vantorel_core::i18n_lookup_with(language, "err.internal", message);
    }
    // Written straight into the buffer, not mirrored: the phone learnt of the end already.
    if (work.job.output) {
        std::lock_guard lock(work.job.output->mutex);
        // On a line of its own, never glued to the partial answer the failure cut short.
        std::string& output = work.job.output->text;
        if (!output.empty() && output.back() != '\n') output += '\n';
        output += text;
    }
}

}  // namespace

void run_agent_worker(WorkerJob job) {
    run_agent_worker(std::move(job), installed_turn_services());
}

void run_agent_worker(WorkerJob work, const TurnServices& services) {
    Outcome outcome = run_guarded(work, services);
    if (work.job.relay_events && services.publish_relay_turn_done)
        services.publish_relay_turn_done(*work.job.relay_events, work.job.session_key);
    hand_back_history(work);
    report(work, outcome, services);
    if (work.busy)
        work.busy->store(false);
    if (work.sound && services.play_sound)
        services.play_sound();
    if (work.notifications && services.show_notice)
        services.show_notice("vantorel",
                             vantorel_core::i18n_lookup(Language::from_index(work.job.language), "notice.turn_done"));
    std::size_t left = lower_live_workers();
    vantorel_core::log::info("vantorel", "agent worker 종료 pane={} (살아있는 워커={})", work.pane_index,
                             left);
}

void spawn_agent_worker(WorkerJob job) {
    // Copied out first: the lambda's capture moves from job before the thread constructor can
    // throw, and the catch block still needs both.
    SharedFlag busy = job.busy;
    const std::size_t pane = job.pane_index;
    try {
        std::thread([job = std::move(job)]() mutable { run_agent_worker(std::move(job)); }).detach();
    } catch (const std::system_error&) {
        // No thread: the turn never runs, so the pane must not wait for it.
        if (busy)
            busy->store(false);
        std::size_t left = lower_live_workers();
        vantorel_core::log::info("vantorel", "agent worker 종료 pane={} (살아있는 워커={})", pane, left);
    }
}

}  // namespace agent
