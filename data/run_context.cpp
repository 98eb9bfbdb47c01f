/*
 * Carries the run's output and its end: every write goes through write_output, which checks fwrite
 * against run_context.output, reports a lost output once and ends the run by throwing RunEnd.
 * Formatted text is built whole before its single write. Once output_lost is set, writes and
 * flushes do nothing. Deferred diagnostics are a per-thread count of live scopes.
 */
#include "data/run_context.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "data/data.h"
#include "platform/number_format.h"

RunContext run_context;

namespace {

// Per thread, so a scope on a worker never defers diagnostics on the run's own thread.
thread_local int deferred_scopes = 0;

// Reports, once per run, that the run's output cannot be written.
void report_lost_output() {
    if (run_context.output_lost) return;
    run_context.output_lost = true;
    if (run_context.output_failed) run_context.output_failed();
    else std::fputs(STANDARD_OUTPUT_FAILED, stderr);
}

void write_output(const char* text, std::size_t length) {
    if (length == 0 || run_context.output_lost) return;
    if (std::fwrite(text, 1, length, run_context.output) != length) {
        report_lost_output();
        end_run(1);
    }
    // Reached only after a full write; the last byte tells whether a line was left open.
    run_context.output_mid_line = text[length - 1] != '\n';
}

// The run's output as a writer of formatted text.
class RunOutput final : public TextWriter {
public:
    void write(const char* text, std::size_t length) override { write_output(text, length); }
};

RunOutput run_output;

}  // namespace

void end_run(int status) { throw RunEnd{status}; }

void TextWriter::vprint(const char* format, std::va_list args) {
    std::string text;
    platform::vformat_append(text, format, args);
    write(text.data(), text.size());
}

void TextWriter::print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void out_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    run_output.vprint(format, args);
    va_end(args);
}

void out_text(const char* text) { write_output(text, std::strlen(text)); }

bool flush_run_output() {
    if (run_context.output_lost) return false;
    if (!flush_output_stream(run_context.output)) {
        report_lost_output();
        return false;
    }
    return true;
}

int close_standard_output(int status) {
    const bool flushed = flush_run_output();
    // A failed close is reported only after a good flush, since a failed flush has already
    // reported the loss.
    if (std::fclose(stdout) != 0 && flushed) report_lost_output();
    return flushed && !run_context.output_lost ? status : 1;
}

DeferredDiagnosticsScope::DeferredDiagnosticsScope() { deferred_scopes += 1; }
DeferredDiagnosticsScope::~DeferredDiagnosticsScope() { deferred_scopes -= 1; }
bool diagnostics_deferred() { return deferred_scopes > 0; }

bool is_stop_requested() { return run_context.stop_requested && run_context.stop_requested(); }

void stop_run_if_requested() {
    if (!is_stop_requested()) return;
    // The counter is cleared before the throw, which skips read_cases' own clearing after its
    // loop.
    if (run_context.case_counter) run_context.case_counter(-1);
    end_run(1);
}
