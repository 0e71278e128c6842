#include "shell/state_writer.hpp"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <thread>

#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel::shell {

bool persist_workbench(const StateSnapshot& snapshot) {
    bool written = true;
    if (!snapshot.is_secondary) {
        written = vantorel_core::write_messages_file(snapshot.messages_path, snapshot.messages).ok() && written;
        written = vantorel_core::write_panes_file(snapshot.panes_path, snapshot.panes).ok() && written;
    }
    for (const StoredConversation& session : snapshot.sessions)
        written = vantorel_core::save_session(session.project, session.label, session.messages).ok() && written;
    for (const auto& retired : snapshot.retired) {
        const std::string& project = retired.first;
        const std::string& label = retired.second;
        const bool written_again = std::any_of(
            snapshot.sessions.begin(), snapshot.sessions.end(), [&](const StoredConversation& session) {
                return session.project == project && session.label == label;
            });
        if (!written_again)
            vantorel_core::delete_session(project, label);
    }
    return written;
}

namespace {

// Whether `newer` writes every session `older` writes, so that writing `older` first would change nothing
// that stays.
bool covers(const StateSnapshot& newer, const StateSnapshot& older) {
    return std::all_of(older.sessions.begin(), older.sessions.end(), [&](const StoredConversation& old) {
        return std::any_of(newer.sessions.begin(), newer.sessions.end(),
                           [&](const StoredConversation& session) {
                               return session.project == old.project && session.label == old.label;
                           });
    });
}

}  // namespace

// Shared by the writer object and its thread, so that a thread still running when the object goes away (or
// the process ends) never touches freed state.
struct StateWriter::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<StateSnapshot> waiting;
    // Snapshots whose write failed, each window's latest; written again before that window's next one.
    std::deque<StateSnapshot> failed;
    bool writing = false;
    bool thread_started = false;
    bool stopping = false;
    Write write;

    // Keeps a snapshot that failed: the window's older failed one goes unless it holds a session this one
    // does not write. Called with the mutex held.
    void keep_failed(StateSnapshot snapshot) {
        std::erase_if(failed, [&](const StateSnapshot& older) {
            return older.window_key == snapshot.window_key && covers(snapshot, older);
        });
        failed.push_back(std::move(snapshot));
    }
};

StateWriter::StateWriter(Write write) : queue_(std::make_shared<Queue>()) { queue_->write = std::move(write); }

StateWriter::~StateWriter() {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->changed.notify_all();
}

void StateWriter::submit(StateSnapshot snapshot) {
    bool start_thread = false;
    {
        std::lock_guard lock(queue_->mutex);
        // Only a snapshot whose sessions the new one all writes is superseded: one that stores another
        // session (the one left by a switch) still has to reach its file. The sessions it was to delete are
        // deleted by the new one.
        std::vector<std::pair<std::string, std::string>> retired;
        std::erase_if(queue_->waiting, [&](StateSnapshot& queued) {
            if (queued.window_key != snapshot.window_key || !covers(snapshot, queued))
                return false;
            retired.insert(retired.end(), queued.retired.begin(), queued.retired.end());
            return true;
        });
        snapshot.retired.insert(snapshot.retired.begin(), retired.begin(), retired.end());
        // A snapshot of this window that failed is tried again first, unless the new one writes all it held.
        std::erase_if(queue_->failed, [&](StateSnapshot& failed) {
            if (failed.window_key != snapshot.window_key) return false;
            if (!covers(snapshot, failed)) queue_->waiting.push_back(std::move(failed));
            return true;
        });
        queue_->waiting.push_back(std::move(snapshot));
        start_thread = !queue_->thread_started;
        queue_->thread_started = true;
        queue_->changed.notify_all();
    }
    if (start_thread) run();
}

void StateWriter::run() {
    std::shared_ptr<Queue> queue = queue_;
    auto body = [queue] {
        std::unique_lock lock(queue->mutex);
        while (true) {
            queue->changed.wait(lock, [&] { return queue->stopping || !queue->waiting.empty(); });
            if (queue->waiting.empty()) return;
            StateSnapshot next = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            queue->writing = true;
            lock.unlock();
            const bool written = queue->write(next);
            lock.lock();
            if (!written) queue->keep_failed(std::move(next));
            queue->writing = false;
            queue->changed.notify_all();
        }
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        // Without a thread the saves are written here, on the caller's thread, one after the other.
        std::unique_lock lock(queue->mutex);
        queue->thread_started = false;
        while (!queue->waiting.empty()) {
            StateSnapshot next = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            lock.unlock();
            const bool written = queue->write(next);
            lock.lock();
            if (!written) queue->keep_failed(std::move(next));
        }
        queue->changed.notify_all();
    }
}

bool StateWriter::wait_until_written(std::chrono::milliseconds limit) {
    bool start_thread = false;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->waiting.insert(queue_->waiting.begin(), std::make_move_iterator(queue_->failed.begin()),
                               std::make_move_iterator(queue_->failed.end()));
        queue_->failed.clear();
        start_thread = !queue_->waiting.empty() && !queue_->thread_started;
        queue_->thread_started = queue_->thread_started || start_thread;
        queue_->changed.notify_all();
    }
    if (start_thread) run();
    std::unique_lock lock(queue_->mutex);
    return queue_->changed.wait_for(lock, limit, [&] { return queue_->waiting.empty() && !queue_->writing; }) &&
           queue_->failed.empty();
}

StateWriter& state_writer() {
    // Never destroyed: a window may save while the process is ending.
    static StateWriter* writer = new StateWriter();
    return *writer;
}

bool wait_for_pending_saves(std::chrono::milliseconds limit) { return state_writer().wait_until_written(limit); }

}  // namespace vantorel::shell
