#include "shell/state_writer.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel::shell {

void persist_workbench(const StateSnapshot& snapshot) {
    if (!snapshot.is_secondary) {
        (void)vantorel_core::write_messages_file(snapshot.messages_path, snapshot.messages);
        (void)vantorel_core::write_panes_file(snapshot.panes_path, snapshot.panes);
    }
    for (const StoredConversation& session : snapshot.sessions)
        (void)vantorel_core::save_session(session.project, session.label, session.messages);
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
    bool writing = false;
    bool thread_started = false;
    bool stopping = false;
    Write write;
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
            queue->write(next);
            lock.lock();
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
            queue->write(next);
            lock.lock();
        }
        queue->changed.notify_all();
    }
}

bool StateWriter::wait_until_written(std::chrono::milliseconds limit) {
    std::unique_lock lock(queue_->mutex);
    return queue_->changed.wait_for(lock, limit, [&] { return queue_->waiting.empty() && !queue_->writing; });
}

StateWriter& state_writer() {
    // Never destroyed: a window may save while the process is ending.
    static StateWriter* writer = new StateWriter();
    return *writer;
}

bool wait_for_pending_saves(std::chrono::milliseconds limit) { return state_writer().wait_until_written(limit); }

}  // namespace vantorel::shell
