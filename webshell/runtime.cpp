/*
 * Feeds closures from two queues to two groups of threads that share one mutex, one condition
 * variable and one stop flag. Each thread runs worker_loop, which sleeps until its own queue has
 * work, runs the job with the mutex released and comes back for the next. shutdown sets the flag,
 * empties both queues and joins the threads; from then on spawn returns false and enqueue_blocking
 * drops its job.
 */
#include "webshell/runtime.h"

#include <cstdio>

#include "webshell/fatal.h"

namespace webshell {

namespace {
thread_local const Runtime* current_worker_runtime = nullptr;
}

// Zero workers means one per hardware thread but at least 2, which also covers a
// hardware_concurrency of 0.
Runtime::Runtime(std::size_t workers, std::size_t max_blocking)
    : worker_count_(workers ? workers : std::max<std::size_t>(2, std::thread::hardware_concurrency())),
      max_blocking_(std::max<std::size_t>(1, max_blocking)) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::start_thread(Pool& pool) {
    try {
        pool.threads.emplace_back([this, &pool] { worker_loop(pool); });
    } catch (const std::system_error&) {
        fatal("cannot start a thread of the task runtime");
    }
}

bool Runtime::spawn(Closure task) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    workers_.queue.push_back(std::move(task));
    // A thread is added only when queued tasks outnumber idle threads: with 1 idle and 2 queued
    // another starts, with 1 and 1 none does.
    if (workers_.threads.size() < worker_count_ && workers_.idle < workers_.queue.size()) start_thread(workers_);
    // Both pools wait on wake_, so waking a single thread could pick one whose own queue is empty.
    wake_.notify_all();
    return true;
}

void Runtime::enqueue_blocking(Closure job) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        lock.unlock();
        return;  // dropping the job breaks its promise: the waiter learns it never ran
    }
    blocking_.queue.push_back(std::move(job));
    if (blocking_.threads.size() < max_blocking_ && blocking_.idle < blocking_.queue.size()) start_thread(blocking_);
    wake_.notify_all();
}

void Runtime::worker_loop(Pool& pool) {
    if (&pool == &workers_) current_worker_runtime = this;
    std::unique_lock lock(mutex_);
    while (true) {
        ++pool.idle;
        wake_.wait(lock, [&] { return stopped_ || !pool.queue.empty(); });
        --pool.idle;
        if (stopped_) return;
        Closure job = std::move(pool.queue.front());
        pool.queue.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "webshell: a task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "webshell: a task failed\n");
        }
        job = Closure();  // release what the task owned before taking the lock again
        lock.lock();
    }
}

void Runtime::shutdown() {
    // Declared outside the locked block because destroying a closure can run code that calls back
    // into the runtime, and mutex_ is not recursive.
    std::deque<Closure> dropped_tasks, dropped_jobs;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped_tasks.swap(workers_.queue);
        dropped_jobs.swap(blocking_.queue);
        for (auto* pool : {&workers_, &blocking_})
            for (auto& t : pool->threads) threads.push_back(std::move(t));
        workers_.threads.clear();
        blocking_.threads.clear();
    }
    wake_.notify_all();
    // Dropped jobs break their promises first, so a running task waiting on one ends.
    dropped_jobs.clear();
    dropped_tasks.clear();
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

bool Runtime::running_on_worker() const { return current_worker_runtime == this; }

}  // namespace webshell
