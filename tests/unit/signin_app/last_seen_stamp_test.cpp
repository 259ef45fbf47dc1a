// The last-seen sign-out stamp: the watcher's thread and the focus listener check at the
// same moment, and only the one that raises the stamp may wipe the window.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "src/signin/last_seen_stamp.h"

namespace orvek::signin {
namespace {

constexpr int kThreads = 8;

TEST(LastSeenStamp, OnlyALargerStampRaisesIt) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t seen, stamp;
        bool raised;
        std::int64_t after;
    };
    const Case cases[] = {
        {0, 1, true, 1},
        {5, 5, false, 5},    // already acted on
        {5, 4, false, 5},    // the file was rewritten with an older stamp
        {5, 0, false, 5},    // or deleted
        {0, -1, false, 0},
        {-10, -5, true, -5},  // a negative stamp taken over at start
        {kMax - 1, kMax, true, kMax},
        {kMin, kMin, false, kMin},
    };
    for (const auto& c : cases) {
        std::atomic<std::int64_t> seen{c.seen};
        EXPECT_EQ(raise_stamp(seen, c.stamp), c.raised) << c.seen << " -> " << c.stamp;
        EXPECT_EQ(seen.load(), c.after) << c.seen << " -> " << c.stamp;
    }
}

TEST(LastSeenStamp, OfCheckersRacingOnOneStampExactlyOneWins) {
    constexpr int kRounds = 10000;
    std::atomic<std::int64_t> seen{0};
    std::vector<std::atomic<int>> winners(kRounds + 1);
    std::barrier start_together(kThreads);
    std::vector<std::jthread> checkers;
    for (int t = 0; t < kThreads; ++t)
        checkers.emplace_back([&] {
            for (int stamp = 1; stamp <= kRounds; ++stamp) {
                start_together.arrive_and_wait();
                if (raise_stamp(seen, stamp)) winners[stamp].fetch_add(1);
            }
        });
    checkers.clear();

    int rounds_not_won_once = 0;
    for (int stamp = 1; stamp <= kRounds; ++stamp) rounds_not_won_once += winners[stamp].load() != 1;
    EXPECT_EQ(rounds_not_won_once, 0) << "of " << kRounds << " sign-outs";
    EXPECT_EQ(seen.load(), kRounds);
}

// Each checker reads a different, growing series of stamps, as checks that read the file
// before and after another program's sign-out do.
TEST(LastSeenStamp, RacingRaisesNeverMoveItBack) {
    constexpr std::int64_t kPerThread = 100'000;
    constexpr std::int64_t kLargest = kPerThread * kThreads;
    std::atomic<std::int64_t> seen{0};
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> setbacks{0};
    std::jthread observer([&] {
        for (std::int64_t last = 0; !done.load();) {
            const std::int64_t now = seen.load();
            if (now < last) setbacks.fetch_add(1);
            last = now;
        }
    });
    {
        std::vector<std::jthread> checkers;
        for (int t = 1; t <= kThreads; ++t)
            checkers.emplace_back([&, t] {
                for (std::int64_t stamp = t; stamp <= kLargest; stamp += kThreads) raise_stamp(seen, stamp);
            });
    }
    done = true;
    observer.join();

    EXPECT_EQ(setbacks.load(), 0);
    EXPECT_EQ(seen.load(), kLargest);  // no late raise left a smaller stamp behind
}

}  // namespace
}  // namespace orvek::signin
