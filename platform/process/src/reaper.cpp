// The process-wide reaper: one thread that collects the children whose Child was dropped unreaped and
// the orphans the program adopted. It sleeps on their pidfds (or looks every 100 ms where the kernel has
// none) and on an eventfd that announces new arrivals; once orphans are adopted it also looks for new
// ones after every collection and at least once a second. It lives until the program exits and is
// never joined.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "child_state.hpp"
#include "known_children.hpp"
#include "platform/process/self.hpp"

namespace platform::process::detail {

namespace {

// How often the reaper looks for orphans that came back to the program while nothing else woke it:
// one that re-parents to the program and ends stays a zombie for at most this long.
constexpr int kOrphanScanMs = 1000;

class Reaper {
  public:
    Reaper() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        std::thread([this] { run(); }).detach();
    }

    void add(std::shared_ptr<ChildState> state) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(state));
        }
        wake();
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(wake_.get(), &one, sizeof one);
    }

  private:
    void run() {
        name_current_thread("reaper");
        for (;;) {
            std::vector<pollfd> watched{{wake_.get(), POLLIN, 0}};
            bool needs_timer = false;
            {
                std::lock_guard lock(mutex_);
                for (const auto& state : pending_) {
                    if (state->pidfd.is_open())
                        watched.push_back({state->pidfd.get(), POLLIN, 0});
                    else
                        needs_timer = true;
                }
            }
            const bool adopting = adopting_orphans();
            ::poll(watched.data(), watched.size(), needs_timer ? 100 : adopting ? kOrphanScanMs : -1);
            std::uint64_t count;
            [[maybe_unused]] auto ignored = ::read(wake_.get(), &count, sizeof count);

            {
                std::lock_guard lock(mutex_);
                std::erase_if(pending_, [](const std::shared_ptr<ChildState>& state) {
                    std::lock_guard child_lock(state->mutex);
                    if (state->reaped)
                        return true;
                    auto ended = state->reap_if_ended_locked();
                    return !ended.ok() || ended->has_value();
                });
            }
            // An ending may have left its own children to the program; they are adopted here.
            if (adopting)
                collect_orphans();
        }
    }

    FileDescriptor wake_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<ChildState>> pending_;
};

Reaper& reaper() {
    // Never destroyed: the thread may still run while static objects are torn down at exit.
    static Reaper* instance = new Reaper();
    return *instance;
}

}  // namespace

void hand_to_reaper(std::shared_ptr<ChildState> state) {
    reaper().add(std::move(state));
}

void wake_reaper() {
    reaper().wake();
}

}  // namespace platform::process::detail
