// Test-side release of the tables the analysis-header reader builds, so a
// test or a fuzz input starts from empty tables and leaves none behind.
// (The inspector's end-of-run release does the same for a real run.)
#pragma once

#include <cstdlib>

#include "data/data.h"
#include "engine/engine.h"
#include "sift/sift.h"

template <class T> void release_table(T*& table) {
    std::free(table);
    table = nullptr;
}

// Closes an open analysis file and frees the attribute tables, the limits,
// the print precisions and the label pool.
inline void release_header_tables() {
    if (analysis_file) close_analysis_file();
    free_attribute_tables();
    release_table(att_prec);
    release_table(log_scale);
    release_table(low_limit);
    release_table(high_limit);
    release_table(label_pool);
    label_pool_used = 0;
    label_pool_capacity = 0;
    max_att = 0;
    label_att = 0;
}
