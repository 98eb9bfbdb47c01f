#include "data/run_context.h"

#include <cstdarg>

#include "platform/number_format.h"

RunContext run_context;

void end_run(int status) { throw RunEnd{status}; }

void out_printf(const char* format, ...) {
    std::va_list ap;
    va_start(ap, format);
    platform::vformat_to_stream(run_context.output, format, ap);
    va_end(ap);
}

void out_printf_to(std::FILE* stream, const char* format, ...) {
    std::va_list ap;
    va_start(ap, format);
    platform::vformat_to_stream(stream, format, ap);
    va_end(ap);
}

void out_text(const char* text) { std::fputs(text, run_context.output); }

bool is_stop_requested() { return run_context.stop_requested && run_context.stop_requested(); }

void stop_run_if_requested() {
    if (!is_stop_requested()) return;
    if (run_context.case_counter) run_context.case_counter(-1);
    end_run(1);
}
