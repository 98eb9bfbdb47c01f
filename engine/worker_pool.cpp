// The worker pool of the Checking phase.
//
// Design. A pass over a target's subset tree is one top-level task that the
// main thread pushes and then waits for; the main thread runs no task. Each
// task may push one task per branch of the node it creates. Tasks wait on
// one last-in-first-out stack (task_stack) guarded by task_mutex. Every
// pushed task is signalled once on work_semaphore; a worker waits there,
// pops the newest task, runs it and, under the same mutex, tests whether the
// stack is empty with nothing running. Tasks are pushed only by running
// tasks and by the waiting main thread, so that state occurs exactly once
// per pass, at its end: then the worker releases done_semaphore and the
// main thread goes on.
//
// A Stop (the workbench's) ends a pass early instead: a task's push made
// while a stop is requested drops its task and releases done_semaphore at
// once, so the main thread wakes while other tasks may still run and tasks
// may wait on the stack. It finds the stop and ends the run, and that is
// safe because the check stops the pool as it unwinds, before the run's
// release frees any table: until then workers go on taking waiting tasks
// (whose own pushes are dropped the same way); stop_thread_pool sets
// stop_workers, so a task still waiting then never runs, lets every running
// task finish and joins every worker, and only then are the tables and the
// stack freed. Any later release of done_semaphore finds it full, or finds
// no one waiting.
//
// Why results do not depend on timing: tasks work on disjoint ranges of the
// case array (a child's range lies inside its parent's, siblings do not
// overlap), each writes only its own node and slot, each worker uses only
// its own PathContext, nothing draws random numbers, and the analysis text
// is written by the main thread after the pass in tree order.
//
// Signals are never lost: work_semaphore counts at most 32767, so a push
// that finds it full counts the signal in deferred_signals, and every worker
// that pops a task moves deferred signals back into the semaphore. Thus
// semaphore count + deferred_signals >= tasks and jobs waiting on the
// stacks (a job that its owner runs itself takes no signal, so a signal may
// find nothing), and whenever a signal is deferred the semaphore is full,
// so some worker will wake and hand it on.
//
// Jobs: a task (or the main thread between passes) may split a large piece
// of work, such as sorting a range, into jobs that wait on a second stack
// under the same mutex and are signalled on the same semaphore; a woken
// worker prefers a job to a task. A group's count of unfinished jobs is kept
// under the mutex too. Its owner, in finish_jobs, runs queued jobs itself
// and sleeps on the group's own semaphore only while none is queued; that
// semaphore is released when a job of the group is queued (a running sort
// job queues more) or its last job ends. So a group finishes even when no
// worker is free or the workers are ending (the workbench stops the pool
// while tasks may still run), and the group is left only after its last
// job has let go of the mutex. A signal may thus find nothing to do, and the
// worker simply waits again; a job runs inside the task that made it, so it
// never ends a pass early.
//
// Failures: no exception leaves a worker, and no worker writes a message.
// Tasks and jobs run with diagnostics deferred (data/run_context.h): memory
// that runs out is std::bad_alloc, from the wrappers or the C++ library,
// and any other diagnostic (a progress file that cannot be written) a
// DeferredDiagnostic. The first such exception of a pass is kept; later
// tasks of the pass skip their bodies so the stack drains, and the main
// thread raises it after the pass's wait. A job group keeps the first
// failure of its jobs and of its owner's own share the same way, and its
// owner raises it once every job has ended.
#include <atomic>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "engine/engine.h"

PathContext* worker_contexts = nullptr;
PathContext* main_context = nullptr;
platform::Mutex* progress_mutex = nullptr;
std::atomic<bool> stop_workers{false};

namespace {

platform::Mutex* task_mutex = nullptr;  // guards the task stack and running_tasks

// The task stack starts with this many entries, the job stack grows to as
// many at its first job; both grow by half, by at least as many: a split by
// the codes of a long value list pushes a task per code at once.
constexpr int TASK_STACK_STEP = 128;
constexpr int WORK_SIGNAL_MAXIMUM = 32767;

platform::Thread** thread_handles = nullptr;
int pool_size = 0;  // workers started with the current pool

// Guarded by task_mutex.
SubsetTask* task_stack = nullptr;
int task_capacity = 0;
int task_count = 0;
int running_tasks = 0;
int deferred_signals = 0;

struct QueuedJob {
    JobBody body;
    void* argument;
    JobGroup* group;
    bool flush_to_zero;
};
QueuedJob* job_stack = nullptr;  // guarded by task_mutex
int job_capacity = 0;
int job_count = 0;

platform::Semaphore* work_semaphore = nullptr;
platform::Semaphore* done_semaphore = nullptr;

// The first failure met by a task of the current pass.
std::atomic<bool> pass_failed{false};
std::exception_ptr pass_failure;  // guarded by task_mutex

// Called with task_mutex held: one signal for one stored task.
void signal_task() {
    if (!platform::release_semaphore(work_semaphore)) deferred_signals += 1;
}

// Called with task_mutex held after a pop.
void forward_deferred_signals() {
    while (deferred_signals > 0 && platform::release_semaphore(work_semaphore)) deferred_signals -= 1;
}

void keep_pass_failure(std::exception_ptr failure) {
    platform::MutexLock lock(task_mutex);
    if (!pass_failure) pass_failure = failure;
    pass_failed.store(true);
}

void run_task(const SubsetTask& task, PathContext* ctx) {
    DeferredDiagnosticsScope deferred;
    try {
        if (*task.slot) deepen_subset_tree(task.depth, task.slot, task.parent, task.branch, ctx);
        else expand_subset_node(task.first_case, task.last_case, task.depth, task.parent, task.branch,
                                task.slot, ctx);
    } catch (...) {
        keep_pass_failure(std::current_exception());
    }
}

// Called with task_mutex held.
void keep_group_failure(JobGroup* group, std::exception_ptr failure) {
    if (!group->failure) group->failure = failure;
}

// Runs one job in its submitter's floating-point mode and counts it done.
void run_job(const QueuedJob& job) {
    const bool was_flush = platform::denormals_are_zero();
    if (job.flush_to_zero != was_flush) {
        if (job.flush_to_zero) platform::set_flush_to_zero_mode();
        else platform::set_default_fp_mode();
    }
    std::exception_ptr failure;
    {
        DeferredDiagnosticsScope deferred;
        try {
            job.body(job.argument);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (job.flush_to_zero != was_flush) {
        if (was_flush) platform::set_flush_to_zero_mode();
        else platform::set_default_fp_mode();
    }
    platform::MutexLock lock(task_mutex);
    JobGroup* group = job.group;
    if (failure) keep_group_failure(group, failure);
    group->pending -= 1;
    if (group->pending == 0 && group->owner_waiting) (void)platform::release_semaphore(group->wake);
}

// The body of every worker; its argument is the worker's own context.
void run_subset_worker(void* argument) {
    platform::set_default_fp_mode();
    PathContext* ctx = static_cast<PathContext*>(argument);
    for (;;) {
        platform::wait_semaphore(work_semaphore);
        if (stop_workers) return;
        SubsetTask task;
        QueuedJob job;
        bool have_job = false;
        {
            platform::MutexLock lock(task_mutex);
            forward_deferred_signals();
            if (job_count > 0) {
                job = job_stack[--job_count];
                have_job = true;
            } else if (task_count > 0) {
                task_count -= 1;
                task = task_stack[task_count];
                running_tasks += 1;
            } else {
                continue;  // its job was run by the job's submitter
            }
        }
        if (have_job) {
            run_job(job);
            continue;
        }
        if (!pass_failed.load()) run_task(task, ctx);
        {
            platform::MutexLock lock(task_mutex);
            running_tasks -= 1;
            if (running_tasks == 0 && task_count == 0) (void)platform::release_semaphore(done_semaphore);
        }
    }
}

// Raises a failure kept by the pool on its owner's thread: within a task or
// job it goes on as it is; otherwise a deferred diagnostic is written now
// (and ends the run), and anything else, std::bad_alloc above all, is
// thrown again for the run's entry.
[[noreturn]] void raise_pool_failure(std::exception_ptr failure) {
    if (diagnostics_deferred()) std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const DeferredDiagnostic& diagnostic) {
        report_deferred(diagnostic);
    }
    end_run(1);  // not reached: a deferred message is fatal
}

}  // namespace

void submit_job(JobGroup* group, JobBody body, void* argument) {
    platform::MutexLock lock(task_mutex);
    if (!group->wake) {
        group->wake = platform::create_semaphore(0, 1);
        if (!group->wake) report_error(MessageCode::out_of_memory, "", "");
    }
    if (job_count == job_capacity)
        grow_array(job_stack, job_capacity, static_cast<std::int64_t>(job_count) + 1, TASK_STACK_STEP);
    // Counted only once stored: a failed growth leaves the group as it was.
    job_stack[job_count++] = QueuedJob{body, argument, group, platform::denormals_are_zero()};
    group->pending += 1;
    signal_task();
    if (group->owner_waiting) (void)platform::release_semaphore(group->wake);
}

void finish_jobs(JobGroup* group) {
    for (;;) {
        QueuedJob job;
        {
            platform::MutexLock lock(task_mutex);
            group->owner_waiting = false;
            if (group->pending == 0) break;
            if (job_count > 0) {
                job = job_stack[--job_count];
            } else {
                group->owner_waiting = true;
                job.body = nullptr;
            }
        }
        if (job.body) run_job(job);
        else platform::wait_semaphore(group->wake);
    }
    platform::destroy_semaphore(group->wake);
    group->wake = nullptr;
    if (group->failure) {
        std::exception_ptr failure = group->failure;
        group->failure = nullptr;
        raise_pool_failure(failure);
    }
}

void keep_owner_failure(JobGroup* group, std::exception_ptr failure) {
    platform::MutexLock lock(task_mutex);
    keep_group_failure(group, failure);
}

namespace {

struct PartJob {
    PartBody body;
    void* argument;
    int part;
};

void run_part_job(void* argument) {
    const PartJob* job = static_cast<const PartJob*>(argument);
    job->body(job->argument, job->part);
}

}  // namespace

int parallel_parts() { return worker_contexts && pool_size > 1 ? pool_size : 1; }

void run_parts(int parts, PartBody body, void* argument) {
    if (parts <= 1) {
        body(argument, 0);
        return;
    }
    ScratchArray<PartJob> jobs(static_cast<std::uint64_t>(parts));
    JobGroup group;
    run_owner_share(&group, [&] {
        for (int p = 1; p < parts; p++) {
            jobs[p] = PartJob{body, argument, p};
            submit_job(&group, run_part_job, &jobs[p]);
        }
        body(argument, 0);
    });
    finish_jobs(&group);
}

// Every step may end the run for want of memory; stop_thread_pool then
// releases whatever the steps before it made.
void create_thread_pool() {
    // Workers wait on the pool's globals, which a second pool would take
    // over while the first one's workers still run.
    if (worker_contexts) throw std::logic_error("create_thread_pool: a worker pool is already running");
    pool_size = worker_count < 1 ? 1 : worker_count;
    stop_workers = false;
    pass_failed.store(false);
    pass_failure = nullptr;
    task_count = running_tasks = deferred_signals = 0;
    worker_contexts = calloc_array<PathContext>(static_cast<std::uint64_t>(pool_size));
    main_context = calloc_array<PathContext>(1);
    thread_handles = calloc_array<platform::Thread*>(static_cast<std::uint64_t>(pool_size));
    task_stack = calloc_array<SubsetTask>(static_cast<std::uint64_t>(TASK_STACK_STEP));
    task_capacity = TASK_STACK_STEP;
    work_semaphore = platform::create_semaphore(0, WORK_SIGNAL_MAXIMUM);
    done_semaphore = platform::create_semaphore(0, 1);
    task_mutex = platform::create_mutex();
    open_anomaly_descriptions();
    progress_mutex = platform::create_mutex();
    if (!work_semaphore || !done_semaphore || !task_mutex || !progress_mutex)
        report_error(MessageCode::out_of_memory, "", "");
    // The address space a check needs then grows with its data, not with
    // the number of its workers.
    platform::share_heap_among_threads();
    for (int w = 0; w < pool_size; w++) {
        allocate_context(&worker_contexts[w]);
        thread_handles[w] = platform::start_thread(run_subset_worker, &worker_contexts[w],
                                                   platform::WORKER_STACK_BYTES);
        if (!thread_handles[w]) report_error(MessageCode::out_of_memory, "", "");
    }
    allocate_context(main_context);
}

void push_subset_task(int first, int last, int depth, SubsetNode** slot, SubsetNode* parent,
                      int branch) {
    if (is_stop_requested()) {
        if (parent) {
            (void)platform::release_semaphore(done_semaphore);
            return;
        }
        stop_run_if_requested();
    }
    {
        platform::MutexLock lock(task_mutex);
        if (task_count == task_capacity)
            grow_array(task_stack, task_capacity, static_cast<std::int64_t>(task_count) + 1, TASK_STACK_STEP);
        task_stack[task_count] = SubsetTask{first, last, depth, branch, slot, parent};
        task_count += 1;
        signal_task();
    }
    if (parent) return;
    platform::wait_semaphore(done_semaphore);
    if (pass_failed.load()) {
        std::exception_ptr failure;
        {
            platform::MutexLock lock(task_mutex);
            failure = pass_failure;
            pass_failure = nullptr;
            pass_failed.store(false);
        }
        raise_pool_failure(failure);
    }
    stop_run_if_requested();
}

// Also after a set-up that ended half way: each part is released only when
// it was made, and a worker was started only after the semaphores existed.
void stop_thread_pool() {
    // The set-up makes worker_contexts first: without it nothing was made.
    if (!worker_contexts) return;
    stop_workers = true;
    if (thread_handles) {
        for (int w = 0; w < pool_size; w++) {
            if (!thread_handles[w]) continue;
            // After a Stop tasks may still wait, and the semaphore may be
            // full; a release that fails then is not needed: a full count
            // wakes more workers than there are, and a woken worker ends
            // before it pops.
            (void)platform::release_semaphore(work_semaphore);
        }
        for (int w = 0; w < pool_size; w++) platform::join_thread(thread_handles[w]);
    }
    std::free(thread_handles);
    std::free(task_stack);
    std::free(job_stack);
    thread_handles = nullptr;
    task_stack = nullptr;
    job_stack = nullptr;
    task_capacity = task_count = job_capacity = job_count = 0;
    platform::destroy_semaphore(work_semaphore);
    platform::destroy_semaphore(done_semaphore);
    platform::destroy_mutex(task_mutex);
    platform::destroy_mutex(progress_mutex);
    work_semaphore = done_semaphore = nullptr;
    task_mutex = progress_mutex = nullptr;
    for (int w = 0; w < pool_size; w++) free_context(&worker_contexts[w]);
    if (main_context) free_context(main_context);
    std::free(worker_contexts);
    std::free(main_context);
    worker_contexts = main_context = nullptr;
    pass_failure = nullptr;
    pass_failed.store(false);
    pool_size = 0;
    // Every worker has ended: no thread reads the flag until the next pool.
    stop_workers = false;
}

bool thread_pool_released() { return !worker_contexts && !main_context && !task_mutex && !thread_handles; }
