// Test-side release of the tables the analysis-header reader builds, so a
// test or a fuzz input starts from empty tables and leaves none behind.
// (The library's own release of a run's tables belongs to the inspector.)
#pragma once

#include <cstdlib>

#include "data/data.h"
#include "engine/engine.h"
#include "sift/sift.h"

template <class T> void release_table(T*& table) {
    std::free(table);
    table = nullptr;
}

// Frees the attribute tables (value names from code 1, definition texts up
// to OP_END) and the limits, closes an open analysis file, and empties the
// label pool.
inline void release_header_tables() {
    if (analysis_file) close_analysis_file();
    for (int a = 1; a <= max_att; a++) {
        if (att_value_name && att_value_name[a]) {
            const int last = max_att_val ? max_att_val[a] : 0;
            for (int code = 1; code <= last; code++) std::free(att_value_name[a][code]);
            std::free(att_value_name[a]);
        }
        if (att_name) std::free(att_name[a]);
        if (att_def && att_def[a]) {
            for (DefinitionElement* e = att_def[a]; e->op != OP_END; e++) {
                if (e->op == OP_STRING) std::free(e->operand.text);
            }
            std::free(att_def[a]);
        }
    }
    release_table(att_value_name);
    release_table(max_att_val);
    release_table(att_name);
    release_table(special_status);
    release_table(att_def);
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
