#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine_tables.h"
#include "test_support.h"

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

class WorkerPool : public RunStateTest {};

// More tasks wait at once than the work semaphore can count: every one of
// them must still run, and the pass must end.
TEST_F(WorkerPool, NoTaskIsLostPastTheSemaphoreMaximum) {
    build_tables({{"x"}}, {{cont(1)}, {cont(2)}});
    set_up_check(1, 0);
    start_check_driver();
    target_att = 1;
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
    stop_workers = true;
    submit_job(static_cast<LateJob*>(argument)->group, late_inner_job, argument);
}

TEST_F(WorkerPool, OwnerRunsAJobQueuedWhileItWaits) {
    build_tables({{"x"}}, {{cont(1)}, {cont(2)}});
    set_up_check(2, 0);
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
}

}  // namespace

namespace {

// A group whose jobs fail one after the other raises the failure of the
// job that failed first, however many fail after it. With one worker held
// by a gate job, the owner runs the two queued jobs itself, newest first.
struct GateJob {
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};

void gate_job(void* argument) {
    GateJob* gate = static_cast<GateJob*>(argument);
    gate->started.store(true);
    while (!gate->open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Each names its file in message 0, as a progress file that cannot be
// written would.
void failing_job_first(void*) {
    std::strcpy(file_path, "queued-first");
    report_error(MessageCode::cannot_open, "", " for writing");
}
void failing_job_second(void*) {
    std::strcpy(file_path, "queued-second");
    report_error(MessageCode::cannot_open, "", " for writing");
}

TEST_F(WorkerPool, JobGroupRaisesItsFirstFailure) {
    build_tables({{"x"}}, {{cont(1)}, {cont(2)}});
    set_up_check(1, 0);
    error_count = 0;
    CapturedOutput out;
    GateJob gate;
    JobGroup group;
    submit_job(&group, gate_job, &gate);
    while (!gate.started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    submit_job(&group, failing_job_first, nullptr);
    submit_job(&group, failing_job_second, nullptr);  // runs first: the stack is last in, first out
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open.store(true);
    });
    EXPECT_THROW(finish_jobs(&group), RunEnd);
    opener.join();
    // Written once, by the owner, after every job had ended.
    EXPECT_EQ(out.text(), "\n*** cannot open file queued-second for writing\n");
    EXPECT_EQ(error_count, 1);
}

// What tasks on the workers meet reaches the main thread after the pass:
// a diagnostic as its message, written there once, and memory that ran out
// (the C++ library's std::bad_alloc) as std::bad_alloc for the run's entry.
class FailingSink final : public ProgressSink {
public:
    explicit FailingSink(bool memory) : memory_(memory) {}
    void set_phase(int) override {}
    void report(int n) override {
        if (n < 0 || main_thread_ == std::this_thread::get_id()) return;
        if (memory_) throw std::bad_alloc();
        std::strcpy(file_path, "progress-on-a-worker");
        report_error(MessageCode::cannot_open, "", " for writing");
    }
    const std::thread::id main_thread_ = std::this_thread::get_id();
    bool memory_;
};

TEST_F(WorkerPool, WorkersFailuresAreRaisedByTheMainThreadAfterThePass) {
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "diagnostic");
        std::vector<std::vector<AttValue>> rows;
        for (int i = 0; i < 80; i++) rows.push_back({cont(static_cast<float>(i % 7))});
        build_tables({{"x"}}, rows);
        set_up_check(4, 0);
        start_check_driver();
        target_att = 1;
        set_working_values(0, max_case);
        error_count = 0;
        FailingSink sink(memory);
        ProgressSinkScope scope(&sink);
        CapturedOutput out;
        SubsetNode* root = nullptr;
        if (memory) {
            EXPECT_THROW(push_subset_task(0, max_case, 0, &root, nullptr, 0), std::bad_alloc);
            EXPECT_EQ(out.text(), "");
        } else {
            EXPECT_THROW(push_subset_task(0, max_case, 0, &root, nullptr, 0), RunEnd);
            EXPECT_EQ(out.text(), "\n*** cannot open file progress-on-a-worker for writing\n");
        }
        free_subset_tree(root);
        reset_run_state();
    }
}

}  // namespace

namespace {

// A second pool over a live one would take over the globals its workers
// wait on: refused, and the running pool still runs a pass to its end.
TEST_F(WorkerPool, StartingAPoolOverALiveOneIsRefused) {
    std::vector<std::vector<AttValue>> rows;
    for (int i = 0; i < 80; i++) rows.push_back({cont(static_cast<float>(i % 7))});
    build_tables({{"x"}}, rows);
    set_up_check(2, 0);
    PathContext* const contexts = worker_contexts;
    EXPECT_THROW(create_thread_pool(), std::logic_error);
    EXPECT_EQ(worker_contexts, contexts);
    start_check_driver();
    target_att = 1;
    set_working_values(0, max_case);
    SubsetNode* root = nullptr;
    push_subset_task(0, max_case, 0, &root, nullptr, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->last_case, max_case);
    free_subset_tree(root);
}

}  // namespace
