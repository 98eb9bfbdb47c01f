// The run context: the six points where a workbench run differs from a
// console run. Each program fills one RunContext before a run; the library
// reads it and names no program.
//
//   point            console checker / inspector     workbench run
//   output           standard output                 <stem>.quor / <stem>.newquor
//   end of a run     RunEnd unwinds to main          RunEnd unwinds to the run thread
//   allocation       message 8 in the output         the "Fatal Error" box
//   progress         the .tmp file / none            status bar and progress bar
//   stop poll        never set                       the Stop command's flag
//   case counter     none                            status bar part 2
//
// The end of a run is the one exception type RunEnd. It is thrown by the
// diagnostics (report_error, check_option_range, read_names), by a stop
// request and by the allocation wrappers, and caught only at a program's
// entry or a run thread's entry; destructors close what is open on the way.
// No exception crosses a thread boundary: a worker records it and the pool's
// owner rethrows it after the pass.
#pragma once

#include <cstdio>

// Thrown to end a run; status is the console exit status (1).
struct RunEnd {
    int status;
};

[[noreturn]] void end_run(int status);

// Where progress goes (progress phases are numbered PHASE_*, engine.h).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void set_phase(int phase) = 0;
    // n < 0: a new attribute -n; n >= 0: n more cases counted as checked.
    virtual void report(int n) = 0;
};

struct RunContext {
    std::FILE* output = stdout;                 // every line of the run
    void (*allocation_notice)() = nullptr;      // null: message 8 is written
    ProgressSink* progress = nullptr;           // null: progress goes nowhere
    bool (*stop_requested)() = nullptr;         // null: never
    void (*case_counter)(int index) = nullptr;  // index > 0: "Case %d"; -1: clear
    bool check_run = false;                     // a check (not an inspection)
};

extern RunContext run_context;

// Installs a progress sink for one scope.
class ProgressSinkScope {
public:
    explicit ProgressSinkScope(ProgressSink* sink) : old_(run_context.progress) { run_context.progress = sink; }
    ~ProgressSinkScope() { run_context.progress = old_; }
    ProgressSinkScope(const ProgressSinkScope&) = delete;
    ProgressSinkScope& operator=(const ProgressSinkScope&) = delete;
private:
    ProgressSink* old_;
};

// Writes formatted text to the run's output (the one formatter, three-digit
// exponents).
void out_printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void out_text(const char* text);
// The same formatter to another stream (progress file, list file).
void out_printf_to(std::FILE* stream, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// The stop poll: true when the workbench's Stop was given.
bool is_stop_requested();
// Ends the run when a stop was requested (clearing the case counter first).
void stop_run_if_requested();
