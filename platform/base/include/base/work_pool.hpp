#pragma once
// A pool of threads for file work: reading folders, searching and parsing files. The process has
// one (`file_pool`); the walk and the searches built on it spread their work over it and hand the
// results back in their own order.
//
// A job that no thread has begun when its result is wanted runs on the thread that wants it. So a
// wait never deadlocks, also on a pool thread, and a pool of size one has no threads of its own:
// its jobs are plain calls made where their results are taken.

#include <atomic>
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
    std::size_t idle_ = 0;  // threads waiting for a job
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// Jobs whose results are taken in the order they were submitted; `ahead_per_thread` jobs per thread
// run ahead. Jobs whose run times vary widely want more of them: a long job at the head of the
// order keeps the other threads busy only as far as the jobs behind it reach. On a pool of one
// thread none runs ahead: each job runs when its result is taken, right after it is submitted, as a
// plain call would.
// When it goes, jobs not begun are withdrawn and those running are waited for, so the jobs may use
// what its owner holds.
template <class T>
class OrderedJobs {
public:
    explicit OrderedJobs(WorkPool& pool, std::size_t ahead_per_thread = 8)
        : pool_(pool), ahead_(pool.size() > 1 ? ahead_per_thread * pool.size() : 0) {}
    ~OrderedJobs() {
        for (PoolTask<T>& task : tasks_) task.cancel();
    }
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    template <class F>
    void submit(F&& work) {
        tasks_.push_back(pool_.submit(std::forward<F>(work)));
    }
    // Whether the oldest result should be taken before another job is submitted.
    bool full() const { return tasks_.size() > ahead_; }
    bool empty() const { return tasks_.empty(); }
    // The oldest job's result.
    T take() {
        T result = std::move(tasks_.front().get());
        tasks_.pop_front();
        return result;
    }

private:
    WorkPool& pool_;
    std::size_t ahead_;
    std::deque<PoolTask<T>> tasks_;
};

// The number of processor cores this process may run on (its affinity mask), at most 8, at least 1.
std::size_t default_file_pool_size();

// The process's pool for file work, made on first use with `default_file_pool_size` threads.
// Holding the pointer keeps that pool alive through a later `set_file_pool_size`.
std::shared_ptr<WorkPool> file_pool();

// Replaces the pool by one of `threads` threads (0: the default), for tests and benchmarks.
void set_file_pool_size(std::size_t threads);

}  // namespace vantorel_core
