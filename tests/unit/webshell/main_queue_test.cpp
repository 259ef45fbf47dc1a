/*
 * Posts closures to a MainQueue from another thread, from the test thread and from inside a
 * closure, then drains GLib's default main context on the test thread to see what ran. post()
 * gives an empty optional on success and an error otherwise, so has_value() means the closure was
 * refused.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <thread>
#include <vector>

#include "webshell/main_queue.h"

namespace {

// FALSE keeps each pass from blocking, and the loop ends once no source is ready.
void run_pending() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(MainQueue, RunsPostsInOrderFromAnyThread) {
    webshell::MainQueue queue;
    queue.open();
    std::vector<int> seen;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(queue.post([&seen, i] { seen.push_back(i); }).has_value());
    });
    poster.join();
    run_pending();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(MainQueue, FailsBeforeOpenAndAfterClose) {
    webshell::MainQueue queue;
    auto early = queue.post([] {});
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->text(), webshell::kLoopGone);

    queue.open();
    bool ran = false;
    auto owned = std::make_shared<int>(1);
    EXPECT_FALSE(queue.post([&ran, owned] { ran = true; }).has_value());
    queue.close();
    EXPECT_EQ(owned.use_count(), 1);  // the queued closure was released unrun
    run_pending();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queue.post([] {}).has_value());
}

TEST(MainQueue, ClosureMayPostAgain) {
    webshell::MainQueue queue;
    queue.open();
    int depth = 0;
    std::function<void()> again = [&] {
        if (++depth < 5) (void)queue.post([&] { again(); });
    };
    (void)queue.post([&] { again(); });
    run_pending();
    // The fifth run raises depth to 5, fails the "< 5" check and posts nothing more.
    EXPECT_EQ(depth, 5);
}

}  // namespace
