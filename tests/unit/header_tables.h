// Test-side release of the tables the analysis-header reader builds, so a
// test or a fuzz input starts from empty tables and leaves none behind.
// (The inspector's end-of-run release does the same for a real run.)
#pragma once

#include <cstdlib>

#include "data/data.h"
#include "engine/engine.h"
#include "sift/sift.h"

// Closes an open analysis file and frees what the header reader made: the
// attribute tables, the per-attribute run tables and the label pool, each
// through its owner's release.
inline void release_header_tables() {
    if (analysis_file) close_analysis_file();
    free_attribute_tables();
    release_attribute_run_tables();
    free_cases();
    max_att = 0;
    label_att = 0;
}
