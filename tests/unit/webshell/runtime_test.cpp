/*
 * Runs the task runtime on real threads, with promises and futures fixing the order of events
 * between the test thread, the workers and the blocking jobs. spawn() queues a task and returns
 * whether it was accepted. spawn_blocking() returns a handle whose wait() gives the job's value or
 * its error, while spawn_blocking_then() passes such a result to a callback on a worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

#include "webshell/runtime.h"

namespace {

using namespace std::chrono_literals;

TEST(Runtime, TasksRunOnWorkersAndMayWaitForBlockingJobs) {
    webshell::Runtime runtime(2);
    std::promise<std::pair<std::thread::id, std::string>> done;
    ASSERT_TRUE(runtime.spawn([&] {
        EXPECT_TRUE(runtime.running_on_worker());
        auto job = runtime.spawn_blocking([&] {
            EXPECT_FALSE(runtime.running_on_worker());  // a pool of its own
            return std::string("job result");
        });
        auto result = job.wait();
        // A failed job sends its error text instead, so the failure shows in the comparison below
        // rather than leaving the test thread waiting.
        done.set_value({std::this_thread::get_id(), result ? *result : result.error().text()});
    }));
    auto [worker, text] = done.get_future().get();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(text, "job result");
    EXPECT_FALSE(runtime.running_on_worker());
}

TEST(Runtime, AContinuationFreesTheWorkerWhileItsJobWaits) {
    // One worker: if the first task kept it while its job waits for the second task,
    // the second task could never run.
    webshell::Runtime runtime(1);
    std::promise<void> second_ran;
    // Shared because the job's lambda captures the future by copy, which a plain std::future does
    // not allow.
    auto second_ran_future = second_ran.get_future().share();
    std::promise<std::string> finished;
    ASSERT_TRUE(runtime.spawn([&] {
        runtime.spawn_blocking_then(
            [second_ran_future] {
                // The time limit turns starvation into a wrong string instead of a test that
                // hangs.
                if (second_ran_future.wait_for(10s) != std::future_status::ready) return std::string("starved");
                return std::string("job result");
            },
            [&](webshell::Result<std::string> result) {
                EXPECT_TRUE(runtime.running_on_worker());
                finished.set_value(result ? *result : result.error().text());
            });
        ASSERT_TRUE(runtime.spawn([&] { second_ran.set_value(); }));
    }));
    EXPECT_EQ(finished.get_future().get(), "job result");
}

TEST(Runtime, AContinuationGetsTheJobsFailure) {
    webshell::Runtime runtime(1);
    std::promise<std::string> finished;
    runtime.spawn_blocking_then([]() -> int { throw std::runtime_error("no network"); },
                                [&](webshell::Result<int> result) {
                                    finished.set_value(result ? "value" : result.error().text());
                                });
    EXPECT_EQ(finished.get_future().get(), "no network");
}

TEST(Runtime, BlockingJobsDoNotStarveEachOther) {
    // More waiting jobs than workers: the blocking pool grows so all finish.
    webshell::Runtime runtime(1, 16);
    std::atomic<int> arrived{0};
    // The lambda below returns nothing, yet its handle is a JobHandle<bool>; only ok() is of
    // interest.
    std::vector<webshell::JobHandle<bool>> jobs;
    for (int i = 0; i < 8; ++i)
        jobs.push_back(runtime.spawn_blocking([&] {
            // No job returns until all eight have started. Run one at a time, the first would loop
            // forever and its wait() would never end.
            ++arrived;
            while (arrived.load() < 8) std::this_thread::sleep_for(1ms);
        }));
    for (auto& job : jobs) EXPECT_TRUE(job.wait().ok());
}

TEST(Runtime, FailingJobAndTaskAreContained) {
    webshell::Runtime runtime(1);
    auto job = runtime.spawn_blocking([]() -> int { throw std::runtime_error("no network"); });
    auto result = job.wait();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "no network");

    // This task has no handle to carry its exception. With a single worker, the next task can run
    // only if the runtime survives the throw.
    ASSERT_TRUE(runtime.spawn([] { throw std::runtime_error("task failed"); }));
    std::promise<void> after;
    ASSERT_TRUE(runtime.spawn([&] { after.set_value(); }));  // the worker lives on
    EXPECT_EQ(after.get_future().wait_for(5s), std::future_status::ready);
}

TEST(Runtime, ShutdownDropsQueuedWorkAndRefusesMore) {
    webshell::Runtime runtime(1);
    std::promise<void> started, release;
    auto release_future = release.get_future().share();
    // Holds the only worker until release is set, so the task spawned next has to stay in the
    // queue.
    ASSERT_TRUE(runtime.spawn([&] {
        started.set_value();
        release_future.wait();
    }));
    started.get_future().wait();
    bool queued_ran = false;
    ASSERT_TRUE(runtime.spawn([&] { queued_ran = true; }));

    // shutdown() gets its own thread, leaving this one free to release the worker should
    // shutdown() wait for the running task.
    std::thread stopper([&] { runtime.shutdown(); });
    // Gives shutdown() time to begin; released earlier, the worker could take the queued task
    // first.
    std::this_thread::sleep_for(20ms);
    release.set_value();
    stopper.join();
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(runtime.spawn([] {}));
    // Unlike spawn(), which returns false, a late blocking job still yields a handle, and the
    // refusal arrives through wait().
    auto late = runtime.spawn_blocking([] { return 1; });
    auto result = late.wait();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "the task runtime has stopped");
}

TEST(Runtime, ManyTasksEachRunOnce) {
    std::atomic<int> runs{0};
    {
        webshell::Runtime runtime(4);
        std::vector<std::promise<void>> done(1000);
        for (auto& p : done) ASSERT_TRUE(runtime.spawn([&runs, &p] { ++runs; p.set_value(); }));
        for (auto& p : done) p.get_future().wait();
    }
    // Each task counts before it sets its promise, so after all the waits no first run is missing;
    // a repeated run would push the total past 1000.
    EXPECT_EQ(runs.load(), 1000);
}

}  // namespace
