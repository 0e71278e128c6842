#pragma once
// A pool of threads for file work: reading folders, searching and parsing files. The process has
// one (`file_pool`); the walk and the searches built on it spread their work over it and hand the
// results back in their own order.
//
// A job that no thread has begun when its result is wanted runs on the thread that wants it. So a
// wait never deadlocks, also on a pool thread, and a pool of size one has no threads of its own:
// its jobs are plain calls made where their results are taken.
//
// The pool's threads each keep a descriptor table of their own, holding only the standard streams
// when they start: a job opens and closes its own files (by path) and hands back what it read, never
// a descriptor, nor does it use one opened elsewhere.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantorel_core {

namespace detail {

class PoolJob {
public:
    virtual ~PoolJob() = default;
    // Takes the job for the calling thread; false when a thread has it already or it was withdrawn.
    bool claim();
    // Takes it away from every thread unless one has it: then it runs to its end, unobserved.
    void withdraw();
    // Withdraws the job, or waits for it when a thread has it.
    void cancel();
    // Runs a claimed job and wakes those waiting for it.
    void run_claimed();
    // Blocks until a job that another thread claimed has run.
    void wait_until_done() const;
    // Whether the job has run or was withdrawn: nothing of it runs any more.
    bool finished() const {
        const int state = state_.load(std::memory_order_acquire);
        return state == Done || state == Withdrawn;
    }

private:
    virtual void execute() noexcept = 0;
    enum State : int { Queued, Running, Done, Withdrawn };
    std::atomic<int> state_{Queued};
};

template <class T>
class TypedJob final : public PoolJob {
public:
    explicit TypedJob(std::function<T()> work) : work_(std::move(work)) {}
    T& result() {
        if (error_) std::rethrow_exception(error_);
        return *result_;
    }

private:
    void execute() noexcept override {
        try {
            result_.emplace(work_());
        } catch (...) {
            error_ = std::current_exception();
        }
        work_ = nullptr;  // what the work held goes now, not when the last handle does
    }
    std::function<T()> work_;
    std::optional<T> result_;
    std::exception_ptr error_;
};

}  // namespace detail

// A submitted job and, once it has run, its result.
template <class T>
class PoolTask {
public:
    PoolTask() = default;
    bool valid() const { return job_ != nullptr; }
    // The job's result: runs the job here when no thread has begun it, else waits for it. An
    // exception the job threw is thrown here. Not for a withdrawn job.
    T& get() {
        if (job_->claim()) job_->run_claimed();
        else job_->wait_until_done();
        return job_->result();
    }
    // A job no thread has begun never runs; one already running finishes unobserved.
    void withdraw() {
        if (job_) job_->withdraw();
    }
    // As `withdraw`, but waits for a job already running: for jobs that use what the caller owns.
    void cancel() {
        if (job_) job_->cancel();
    }
    // Whether the job has run or was withdrawn.
    bool finished() const { return !job_ || job_->finished(); }

private:
    friend class WorkPool;
    std::shared_ptr<detail::TypedJob<T>> job_;
};

// Where a job joins the queue: `Front` jobs are taken before those already waiting (work that
// discovers more work, such as reading folders depth first), `Back` jobs after them.
enum class QueuePlace { Front, Back };

class WorkPool {
public:
    // `threads` below 2 makes a pool without threads: jobs run where their results are taken.
    explicit WorkPool(std::size_t threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The number of threads the work is spread over, at least 1.
    std::size_t size() const { return size_; }
    // The number of jobs waiting for a thread: a long-running job can give its thread back to them.
    std::size_t waiting_jobs() const { return queued_.load(std::memory_order_relaxed); }

    // Queues `work` (a callable returning a value). A job must not own the pool it runs on.
    template <class F>
    auto submit(F&& work, QueuePlace place = QueuePlace::Back) -> PoolTask<std::invoke_result_t<F&>> {
        using T = std::invoke_result_t<F&>;
        PoolTask<T> task;
        task.job_ = std::make_shared<detail::TypedJob<T>>(std::function<T()>(std::forward<F>(work)));
        if (!workers_.empty()) enqueue(task.job_, place);
        return task;
    }

private:
    void enqueue(std::shared_ptr<detail::PoolJob> job, QueuePlace place);
    void work();

    std::size_t size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<detail::PoolJob>> queue_;
    std::atomic<std::size_t> queued_{0};  // the queue's length, read without the lock
    std::size_t idle_ = 0;  // threads waiting for a job
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// Items put in order, each worked on by one of the pool's threads, their results taken in the
// order the items were put. A thread takes the oldest item no thread has begun, one item at a time,
// so a long item holds up only the thread on it: the others go on with the items behind it, as far
// as the window of items put and not yet taken reaches. Threads are asked for only while items
// wait, and give themselves back to the pool when other jobs wait for a thread or no item has come
// for a moment (the pool's other work, such as reading the folders of the walk that puts the items,
// goes on between). Taking an item no thread has begun works on it right there; on a pool of one
// thread every item is worked on where it is taken, right after it is put.
// The window's slots are made as items first reach them, so a wide window costs only what is used.
// When it goes, no item is begun any more and those being worked on are waited for, so the work
// may use what its owner holds. Put and take from one thread.
template <class In, class Out>
class OrderedItems {
public:
    OrderedItems(WorkPool& pool, std::function<Out(const In&)> work, std::size_t window_per_thread)
        : pool_(pool),
          state_(std::make_shared<State>(std::move(work),
                                         pool.size() > 1 ? std::max<std::size_t>(window_per_thread, 1) * pool.size() : 1)) {}
    ~OrderedItems() {
        state_->stopping.store(true, std::memory_order_release);
        for (PoolTask<int>& helper : helpers_) helper.cancel();
    }
    OrderedItems(const OrderedItems&) = delete;
    OrderedItems& operator=(const OrderedItems&) = delete;

    // Whether the oldest result must be taken before another item is put.
    bool full() const { return state_->put_count() - taken_ >= state_->window; }
    bool empty() const { return state_->put_count() == taken_; }
    // Whether the oldest item's result is there: taking it now does not wait.
    bool ready() const {
        return !empty() && state_->slot(taken_).done.load(std::memory_order_acquire) != 0;
    }

    void put(In item) {
        State& state = *state_;
        const std::size_t index = state.put_count();
        Slot& slot = state.make_slot(index);
        slot.in.emplace(std::move(item));
        slot.out.reset();
        slot.error = nullptr;
        slot.done.store(0, std::memory_order_relaxed);
        state.put.store(index + 1, std::memory_order_release);
        ask_for_helpers(kWaitingForHelper);
    }

    // The oldest item and its result; not when empty. An exception its work threw is thrown here.
    std::pair<In, Out> take() {
        State& state = *state_;
        Slot& slot = state.slot(taken_);
        if (!state.claim(taken_)) {
            ask_for_helpers(1);
            while (slot.done.load(std::memory_order_acquire) == 0) slot.done.wait(0, std::memory_order_acquire);
        }
        ++taken_;
        if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
        std::pair<In, Out> result{std::move(*slot.in), std::move(*slot.out)};
        slot.in.reset();
        slot.out.reset();
        return result;
    }

private:
    struct Slot {
        std::optional<In> in;
        std::optional<Out> out;
        std::exception_ptr error;
        std::atomic<int> done{0};  // an int: waited on by the address itself, not a shared proxy
    };

    // Slots come in blocks, made by the thread that puts before it publishes the item, and kept
    // until the end: a thread working on an item finds its block in place.
    static constexpr std::size_t kBlockSlots = 256;

    struct State {
        State(std::function<Out(const In&)> work_, std::size_t window_)
            : work(std::move(work_)), window(window_), blocks((window_ + kBlockSlots - 1) / kBlockSlots) {}
        std::size_t put_count() const { return put.load(std::memory_order_acquire); }
        Slot& slot(std::size_t index) {
            const std::size_t at = index % window;
            return blocks[at / kBlockSlots][at % kBlockSlots];
        }
        Slot& make_slot(std::size_t index) {
            std::unique_ptr<Slot[]>& block = blocks[index % window / kBlockSlots];
            if (!block) block = std::make_unique<Slot[]>(kBlockSlots);
            return slot(index);
        }
        std::size_t waiting() const {
            return put.load(std::memory_order_acquire) - next.load(std::memory_order_acquire);
        }

        // Takes the oldest item no thread has begun if that is item `only` (any item when npos),
        // and works on it here.
        bool claim(std::size_t only = static_cast<std::size_t>(-1)) {
            std::size_t index = next.load(std::memory_order_acquire);
            for (;;) {
                if (index >= put.load(std::memory_order_acquire)) return false;
                if (only != static_cast<std::size_t>(-1) && index != only) return false;
                if (next.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel)) break;
            }
            Slot& item = slot(index);
            try {
                item.out.emplace(work(*item.in));
            } catch (...) {
                item.error = std::current_exception();
            }
            item.done.store(1, std::memory_order_release);
            item.done.notify_all();
            return true;
        }

        // Whether an item nobody has begun comes within a few tens of microseconds; spins, as a
        // wait that sleeps would cost as much as the thread's giving itself back.
        bool wait_for_item() const {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            for (;;) {
                for (int spin = 0; spin < 64; ++spin) {
                    if (next.load(std::memory_order_acquire) < put.load(std::memory_order_acquire)) return true;
                    if (stopping.load(std::memory_order_acquire)) return false;
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                }
                if (std::chrono::steady_clock::now() >= until) return false;
            }
        }

        const std::function<Out(const In&)> work;
        const std::size_t window;
        std::vector<std::unique_ptr<Slot[]>> blocks;
        std::atomic<std::size_t> put{0};   // items put so far
        std::atomic<std::size_t> next{0};  // the oldest item no thread has begun
        std::atomic<std::size_t> helpers{0};         // pool jobs asked for and not yet ended
        std::atomic<std::size_t> helpers_queued{0};  // and of those, the ones not yet begun
        std::atomic<bool> stopping{false};
    };

    // A pool thread more while at least `waiting` items wait and fewer threads than the pool has are
    // on them.
    void ask_for_helpers(std::size_t waiting) {
        State& state = *state_;
        if (pool_.size() < 2 || state.waiting() < waiting) return;
        if (state.helpers.load(std::memory_order_acquire) >= pool_.size()) return;
        state.helpers.fetch_add(1, std::memory_order_acq_rel);
        state.helpers_queued.fetch_add(1, std::memory_order_acq_rel);
        std::erase_if(helpers_, [](const PoolTask<int>& helper) { return helper.finished(); });
        // A helper stays while items come, and gives its thread back as soon as other jobs than
        // helpers wait for one (such as reading the folders of the walk that puts the items) or no
        // item has come for a moment: asking for a thread again costs the asker a wake-up of it.
        helpers_.push_back(pool_.submit([shared = state_, pool = &pool_] {
            shared->helpers_queued.fetch_sub(1, std::memory_order_acq_rel);
            const auto others_wait = [&] {
                return pool->waiting_jobs() > shared->helpers_queued.load(std::memory_order_acquire);
            };
            while (!shared->stopping.load(std::memory_order_acquire) && !others_wait())
                if (!shared->claim() && !shared->wait_for_item()) break;
            shared->helpers.fetch_sub(1, std::memory_order_acq_rel);
            return 0;
        }));
    }

    // Short items are worth a thread's wake-up only a few at a time.
    static constexpr std::size_t kWaitingForHelper = 8;

    WorkPool& pool_;
    std::shared_ptr<State> state_;
    std::size_t taken_ = 0;
    std::vector<PoolTask<int>> helpers_;
};

// The bound on the default pool. File work scales with the cores it is given: searching and parsing
// files keep every core busy, and a peer search that uses every core is what the searches are
// measured against. Beyond this many threads one walk handing out files in order cannot keep them
// busy, while each thread still keeps its read buffer and parser.
inline constexpr std::size_t kMaxFilePoolSize = 64;

// The number of processor cores this process may run on (its affinity mask), at least 1 and at most
// `kMaxFilePoolSize`.
std::size_t default_file_pool_size();

// The process's pool for file work, made on first use with `default_file_pool_size` threads.
// Holding the pointer keeps that pool alive through a later `set_file_pool_size`.
std::shared_ptr<WorkPool> file_pool();

// Replaces the pool by one of `threads` threads (0: the default), for tests and benchmarks.
void set_file_pool_size(std::size_t threads);

}  // namespace vantorel_core
