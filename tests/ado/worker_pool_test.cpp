// The threads a search splits its work over: made once, reused, and a failing part reported to the caller.
#include "ado/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryPartOnceOnThreadsMadeOnce) {
    ado::WorkerPool pool;
    EXPECT_EQ(pool.threadCount(), 0u);  // none until a split needs them
    for (int round = 0; round < 200; ++round) {
        std::vector<std::atomic<int>> runs(5);
        pool.run(runs.size(), [&](std::size_t part) { ++runs[part]; });
        for (const auto& count : runs) ASSERT_EQ(count.load(), 1) << "round " << round;
    }
    EXPECT_EQ(pool.threadCount(), ado::coreCount() - 1);
}

TEST(WorkerPool, PartsRunOnTheCallerAndThePoolsThreads) {
    if (ado::coreCount() < 2) GTEST_SKIP() << "one core: the caller runs every part";
    ado::WorkerPool pool;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> waiting{0};
    pool.run(2, [&](std::size_t) {
        // Each part waits for the other: both run at once, on two threads.
        ++waiting;
        while (waiting.load() < 2) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads.size(), 2u);
}

TEST(WorkerPool, AFailingPartIsRethrownAndThePoolGoesOn) {
    ado::WorkerPool pool;
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.run(4,
                          [&](std::size_t part) {
                              if (part == 1) throw std::runtime_error("part 1");
                              ++finished;
                          }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);  // the other parts still ran
    std::atomic<int> again{0};
    pool.run(3, [&](std::size_t) { ++again; });
    EXPECT_EQ(again.load(), 3);
}

}  // namespace
