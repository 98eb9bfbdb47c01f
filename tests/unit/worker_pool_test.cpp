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
    release_checking_data();
}

}  // namespace
