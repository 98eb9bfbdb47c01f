#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine_tables.h"

namespace {

// Counts progress reports; the first one waits until the gate opens, which
// holds the only worker while tasks pile up.
class GateSink final : public ProgressSink {
public:
    void set_phase(int) override {}
    void report(int) override {
        if (calls.fetch_add(1) == 0)
            while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<int> calls{0};
    std::atomic<bool> open{false};
};

// More tasks wait at once than the work semaphore can count: every one of
// them must still run, and the pass must end.
TEST(WorkerPool, NoTaskIsLostPastTheSemaphoreMaximum) {
    build_tables({{"x"}}, {{cont(1)}, {cont(2)}});
    worker_count = 1;
    save_analysis = 0;
    prepare_checking();
    target_att = 1;
    min_subset_continuous = 35;
    GateSink sink;
    ProgressSinkScope scope(&sink);
    SubsetNode parent{};
    parent.split_att = 1;
    constexpr int CHILDREN = 40000;
    std::vector<SubsetNode*> slots(CHILDREN + 1, nullptr);
    for (int i = 0; i < CHILDREN; i++) push_subset_task(0, -1, 0, &slots[i], &parent, BRANCH_LEFT);
    std::thread opener([&sink] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sink.open.store(true);
    });
    push_subset_task(0, 1, 0, &slots[CHILDREN], nullptr, 0);
    opener.join();
    EXPECT_EQ(sink.calls.load(), CHILDREN + 1);
    release_set_up();
}

}  // namespace

namespace {

// A running job that queues another job of its group after the group's
// owner has begun to wait: the workbench stops the pool while a task may
// still be sorting, and a stopping worker takes no job, so the owner must
// run such a job itself or it waits for ever.
struct LateJob {
    JobGroup* group;
    std::atomic<bool> inner_ran{false};
};

void late_inner_job(void* argument) { static_cast<LateJob*>(argument)->inner_ran.store(true); }

void late_outer_job(void* argument) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the owner waits by now
    stop_workers = 1;
    submit_job(static_cast<LateJob*>(argument)->group, late_inner_job, argument);
}

TEST(WorkerPool, OwnerRunsAJobQueuedWhileItWaits) {
    build_tables({{"x"}}, {{cont(1)}, {cont(2)}});
    worker_count = 2;
    save_analysis = 0;
    prepare_checking();
    JobGroup group;
    LateJob late{&group};
    std::atomic<bool> finished{false};
    std::thread owner([&] {
        submit_job(&group, late_outer_job, &late);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a worker takes it
        finish_jobs(&group);
        finished.store(true);
    });
    for (int i = 0; i < 500 && !finished.load(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished.load()) {
        owner.detach();  // blocked for good: leave the pool as it is
        FAIL() << "the owner still waits for a queued job";
    }
    owner.join();
    EXPECT_TRUE(late.inner_ran.load());
    release_set_up();
}

}  // namespace
