// The task runtime: worker threads for asynchronous command bodies and a separate pool
// of blocking threads for jobs that wait (network, secret store, locks). Threads start
// on first use. A task may wait for a job (that blocks a worker, never the main thread),
// or hand the job a continuation, so that no worker waits at all.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "webshell/error.h"
#include "webshell/unique_function.h"

namespace webshell {

// A job handed to the blocking pool; wait() gives its result, or the error that kept
// it from one (it threw, or the runtime stopped before it ran).
template <class R>
class JobHandle {
public:
    explicit JobHandle(std::future<R> future) : future_(std::move(future)) {}

    Result<R> wait() {
        try {
            return Result<R>(future_.get());
        } catch (const std::future_error&) {
            return Error("the task runtime has stopped");
        } catch (const std::exception& e) {
            return Error(e.what());
        } catch (...) {
            return Error("the job failed");
        }
    }

private:
    std::future<R> future_;
};

class Runtime {
public:
    explicit Runtime(std::size_t workers = 0, std::size_t max_blocking = 64);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `task` on a worker thread. False once the runtime has stopped (the task is
    // then dropped unrun). A task that throws is logged and ends; the worker goes on.
    bool spawn(Closure task);

    // Runs `job` on a blocking thread; its handle gives the result (true for a job
    // that returns nothing).
    template <class F>
    auto spawn_blocking(F job) {
        using R = std::invoke_result_t<F&>;
        using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
        std::promise<Value> promise;
        JobHandle<Value> handle(promise.get_future());
        enqueue_blocking([job = std::move(job), promise = std::move(promise)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    promise.set_value(true);
                } else {
                    promise.set_value(job());
                }
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
        return handle;
    }

    // Runs `job` on a blocking thread, then `then(Result)` as a new task on a worker, so
    // no worker waits for the job. A job that throws gives an error Result. Once the
    // runtime has stopped, the job or its continuation is dropped unrun (with whatever
    // it owns, such as a reply that then rejects its call).
    template <class F, class Then>
    void spawn_blocking_then(F job, Then then) {
        using Value = JobValue<F>;
        enqueue_blocking([this, job = std::move(job), then = std::move(then)]() mutable {
            Result<Value> result = run_job<Value>(job);
            spawn([then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); });
        });
    }

    // Stops taking work, drops queued work, waits for running work and joins all
    // threads. The destructor does the same.
    void shutdown();

    bool running_on_worker() const;

private:
    template <class F>
    using JobValue = std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, bool, std::invoke_result_t<F&>>;

    template <class Value, class F>
    static Result<Value> run_job(F& job) {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                job();
                return Result<Value>(true);
            } else {
                return Result<Value>(job());
            }
        } catch (const std::exception& e) {
            return Error(e.what());
        } catch (...) {
            return Error("the job failed");
        }
    }

    struct Pool {
        std::deque<Closure> queue;
        std::vector<std::thread> threads;
        std::size_t idle = 0;
    };
    void enqueue_blocking(Closure job);
    void worker_loop(Pool& pool);
    void start_thread(Pool& pool);

    const std::size_t worker_count_;
    const std::size_t max_blocking_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    Pool workers_;
    Pool blocking_;
};

}  // namespace webshell
