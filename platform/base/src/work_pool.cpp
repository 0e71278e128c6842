#include "base/work_pool.hpp"

#include <linux/close_range.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace vantorel_core {

namespace detail {

bool PoolJob::claim() {
    int expected = Queued;
    return state_.compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
}

void PoolJob::withdraw() {
    int expected = Queued;
    state_.compare_exchange_strong(expected, Withdrawn, std::memory_order_acq_rel);
}

void PoolJob::cancel() {
    int expected = Queued;
    if (state_.compare_exchange_strong(expected, Withdrawn, std::memory_order_acq_rel) || expected == Withdrawn) return;
    wait_until_done();
}

void PoolJob::run_claimed() {
    execute();
    state_.store(Done, std::memory_order_release);
    state_.notify_all();
}

void PoolJob::wait_until_done() const {
    for (int seen = state_.load(std::memory_order_acquire); seen != Done; seen = state_.load(std::memory_order_acquire))
        state_.wait(seen, std::memory_order_acquire);
}

}  // namespace detail

WorkPool::WorkPool(std::size_t threads) : size_(std::max<std::size_t>(threads, 1)) {
    if (size_ < 2) return;
    workers_.reserve(size_);
    for (std::size_t i = 0; i < size_; ++i) workers_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    // Jobs still queued were never begun: whoever takes their result runs them.
}

void WorkPool::enqueue(std::shared_ptr<detail::PoolJob> job, QueuePlace place) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (place == QueuePlace::Front) queue_.push_front(std::move(job));
        else queue_.push_back(std::move(job));
        queued_.store(queue_.size(), std::memory_order_relaxed);
        wake = idle_ > 0;
    }
    // Busy threads come back to the queue by themselves; waking only idle ones saves a system call
    // per job when the jobs are short.
    if (wake) wake_.notify_one();
}

namespace {

// Opening and closing files is most of what the searches cost the kernel, and threads that share
// one descriptor table queue on its lock there: on fifteen threads a tenth to a fifth of all their
// processor time. A pool thread therefore takes a table of its own, keeping only the standard
// streams, so that no other descriptor of the process (a pipe's end another thread closes to end
// it, say) stays open through it. A kernel that cannot do this in one step leaves the table shared.
void take_own_descriptor_table() {
    ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE);
}

}  // namespace

void WorkPool::work() {
    take_own_descriptor_table();
    for (;;) {
        std::shared_ptr<detail::PoolJob> job;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && queue_.empty()) {
                ++idle_;
                wake_.wait(lock);
                --idle_;
            }
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_relaxed);
        }
        if (job->claim()) job->run_claimed();
    }
}

std::size_t default_file_pool_size() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::size_t cores = 0;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&cpus));
    if (cores == 0) cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, kMaxFilePoolSize);
}

namespace {

std::mutex pool_mutex;
std::shared_ptr<WorkPool> current_pool;

}  // namespace

std::shared_ptr<WorkPool> file_pool() {
    std::lock_guard lock(pool_mutex);
    if (!current_pool) current_pool = std::make_shared<WorkPool>(default_file_pool_size());
    return current_pool;
}

void set_file_pool_size(std::size_t threads) {
    auto replacement = std::make_shared<WorkPool>(threads == 0 ? default_file_pool_size() : threads);
    std::shared_ptr<WorkPool> old;
    {
        std::lock_guard lock(pool_mutex);
        old = std::exchange(current_pool, std::move(replacement));
    }
    // `old` goes here, outside the lock: its threads finish their current jobs first.
}

}  // namespace vantorel_core
