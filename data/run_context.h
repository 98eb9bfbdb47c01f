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
// Beside these points the record holds only the state of the output (a
// write that failed, a line left open), which a fresh RunContext starts
// clear.
//
// The end of a run is the one exception type RunEnd. It is thrown by the
// diagnostics (report_error, check_option_range, read_names), by a stop
// request and by the allocation wrappers, and caught only at a program's
// entry or a run thread's entry; destructors close what is open on the way.
// Memory that the C++ library cannot get arrives there as std::bad_alloc,
// which the entry turns into message 8 (run_end_status, data.h).
//
// No exception crosses a thread boundary. Inside a pool task or job (on a
// worker, or the owner's own share of a job group) diagnostics are deferred:
// report_error writes nothing and throws a DeferredDiagnostic, an
// allocation failure throws std::bad_alloc; the pool keeps the first such
// exception and its owner raises it after the pass (raise_pool_failure,
// engine.h), so every message is written by the run's own thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "platform/number_format.h"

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
    // Called once when a write to output fails, just before the run ends;
    // null: the console programs' line on standard error.
    void (*output_failed)() = nullptr;
    bool output_lost = false;                   // a write to output failed; nothing more is written
    bool output_mid_line = false;               // the last text written did not end a line
    void (*allocation_notice)() = nullptr;      // null: message 8 is written
    ProgressSink* progress = nullptr;           // null: progress goes nowhere
    bool (*stop_requested)() = nullptr;         // null: never
    void (*case_counter)(int index) = nullptr;  // index > 0: "Case %d"; -1: clear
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

// Where printf-style text goes: the run's output, an output file. print
// and vprint form the whole text with the one formatter (three-digit
// exponents) and hand it to write in one call, so a writer never sees part
// of a line that one print formed. vprint is the body of every printf-style
// front end, out_printf's included.
class TextWriter {
public:
    virtual void write(const char* text, std::size_t length) = 0;
    void print(const char* format, ...) QUORVEX_PRINTF_FORMAT(2, 3);
    void vprint(const char* format, std::va_list args) QUORVEX_PRINTF_FORMAT(2, 0);
protected:
    ~TextWriter() = default;
};

// Writes formatted text to the run's output (as TextWriter::print). Every
// write is checked: one that fails ends the run (status 1) after
// output_failed, or after STANDARD_OUTPUT_FAILED on standard error.
// out_text takes no memory from the heap, so message 8 can always be
// written.
void out_printf(const char* format, ...) QUORVEX_PRINTF_FORMAT(1, 2);
void out_text(const char* text);

// The line a console program writes to standard error when its standard
// output cannot be written (message 0's form, naming standard output).
constexpr const char* STANDARD_OUTPUT_FAILED = "*** cannot open file standard output for writing\n";

// The end of the run's output: flushes it and checks its error indicator
// (sticky, so a failed write of any earlier call shows too). False after
// the failure has been reported as a failed write is; never throws.
bool flush_run_output();
// The end of a console program's standard output (the run's output): the
// flush as above, then the close, checked. Returns status, or 1 after a
// failure.
int close_standard_output(int status);

// Diagnostics are deferred while a scope lives on the calling thread (see
// above); scopes nest.
class DeferredDiagnosticsScope {
public:
    DeferredDiagnosticsScope();
    ~DeferredDiagnosticsScope();
    DeferredDiagnosticsScope(const DeferredDiagnosticsScope&) = delete;
    DeferredDiagnosticsScope& operator=(const DeferredDiagnosticsScope&) = delete;
};
bool diagnostics_deferred();

// The stop poll: true when the workbench's Stop was given.
bool is_stop_requested();
// Ends the run when a stop was requested (clearing the case counter first).
void stop_run_if_requested();
