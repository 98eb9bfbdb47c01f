// Progress of a run: the phase names, the dispatch through the run
// context, and the console checker's progress file <stem>.tmp.
//
// The file gets one line per event, flushed at once: the name of each
// reading or reporting phase, one "Preliminaries for" line per attribute,
// and for every checked attribute a 20-step bar that is rewritten whenever
// its length changes. Workers and the main thread report at the same time;
// progress_mutex (created with the pool) guards the state and the file.
#include <array>
#include <cmath>
#include <string>

#include "engine/engine.h"

namespace {

constexpr auto phase_names = std::to_array<const char*>({
    "", "Reading training data", "Reading test data", "Reading cases file",
    "Preliminaries", "Checking", "Reporting anomalies", "Cleaning up",
});
static_assert(phase_names.size() == PHASE_COUNT, "one name per progress phase");

// Progress state of the file; guarded by progress_mutex once it exists.
// The file is kept on disk however the run ends, since it shows how far
// the run got, unless a write to it fails: then it goes, and the run ends
// with message 0 for it (on a worker the pool hands that to the main
// thread).
int progress_phase = PHASE_NONE;
OutputFile progress_file;
int progress_count = 0;
int progress_att = 0;
int progress_bar = 0;
int progress_last_phase = PHASE_NONE;

}  // namespace

const char* progress_phase_name(int phase) {
    return phase >= 0 && phase < PHASE_COUNT ? phase_names[static_cast<std::size_t>(phase)] : "";
}

void set_progress_phase(int phase) {
    if (run_context.progress) run_context.progress->set_phase(phase);
}

void report_progress(int n) {
    if (run_context.progress) run_context.progress->report(n);
}

ProgressFile::~ProgressFile() {
    // A run that ended early leaves the file as far as it got.
    progress_file.abandon();
    progress_phase = PHASE_NONE;
    progress_count = progress_att = progress_bar = 0;
    progress_last_phase = PHASE_NONE;
}

void ProgressFile::set_phase(int phase) {
    progress_phase = phase;
    if (phase == PHASE_READING_TRAINING && !progress_file.is_open()) progress_file.create(".tmp", "w", OutputKind::in_place);
}

void ProgressFile::close() { progress_file.close(); }

void ProgressFile::report(int n) {
    platform::MutexLock lock(progress_mutex);
    // Not yet created, or a write failed (on any thread): nothing to do.
    if (!progress_file.is_open()) return;
    if (n < 0) {
        progress_count = 0;
        progress_bar = -1;
        progress_att = -n;
        if (progress_phase == PHASE_PRELIMINARIES) {
            progress_file.print("Preliminaries for %-21.21s\n", att_name[progress_att]);
            progress_file.flush();
            return;
        }
    } else {
        const long long total = static_cast<long long>(progress_count) + n;
        progress_count = static_cast<int>(total < max_case + 1 ? total : max_case + 1);
        if (progress_phase == PHASE_PRELIMINARIES) return;
    }
    const int bar = static_cast<int>(std::floor(progress_count * 20.0 / (max_case + 1.01) + 0.5));
    if (bar != progress_bar || progress_phase != progress_last_phase) {
        progress_bar = bar;
        progress_last_phase = progress_phase;
        if (progress_phase == PHASE_CHECKING) {
            const int shown = bar < 0 ? 0 : (bar > 20 ? 20 : bar);
            const std::string filled(static_cast<std::size_t>(shown), '>');
            const std::string empty(static_cast<std::size_t>(20 - shown), '.');
            progress_file.print("Checking %-21.21s  %s%s  (%d cases checked)\n", att_name[progress_att],
                                filled.c_str(), empty.c_str(), progress_count);
        } else {
            progress_file.print("%s\n", progress_phase_name(progress_phase));
        }
        progress_file.flush();
    }
}
