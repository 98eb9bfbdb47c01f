// Builds a data set in memory for the engine's unit tests: attribute tables
// and case records as the readers would leave them.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/data.h"
#include "engine/engine.h"
#include "run/run.h"
#include "test_support.h"

struct TestAttribute {
    TestAttribute(const char* n, int v = 0, std::uint8_t st = 0, std::vector<std::string> nm = {})
        : name(n), values(v), status(st), names(std::move(nm)) {}
    std::string name;
    int values;                       // 0: continuous; else value codes incl. code 1 (N/A)
    std::uint8_t status;              // SSTAT_* bits
    std::vector<std::string> names;   // value names of codes 2.. (discrete)
};

// Fills the attribute tables and allocates one record per row, through the
// tables' owner, as the readers do; a row gives each attribute's cell (use
// cont() and code() below). Cases held before are released first.
inline void build_tables(const std::vector<TestAttribute>& atts, const std::vector<std::vector<AttValue>>& rows) {
    free_cases();
    create_attribute_tables(static_cast<int>(atts.size()) + 1);
    max_att = static_cast<int>(atts.size());
    max_discr_val = 3;
    for (int a = 1; a <= max_att; a++) {
        const TestAttribute& t = atts[a - 1];
        att_name[a] = copy_text(t.name.c_str());
        special_status[a] = t.status;
        max_att_val[a] = t.values;
        if (t.values > max_discr_val) max_discr_val = t.values;
        if (t.values) {
            int slots = t.values + 1;
            create_value_list(a, slots);
            for (int c = 2; c <= t.values; c++)
                append_value_name(a, c - 2 < static_cast<int>(t.names.size()) ? t.names[c - 2].c_str() : "v", slots);
        }
    }
    label_att = 0;
    case_record_cells = max_att + 4;
    max_case = static_cast<int>(rows.size()) - 1;
    last_data_case = max_case;
    cases = calloc_array<CaseRecord>(rows.size() + 1);
    case_array_capacity = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); i++) {
        AttValue* r = alloc_case_record();
        for (int a = 1; a <= max_att; a++) r[a] = rows[i][a - 1];
        set_case_score(r, 1.0f);
        cases[i] = r;
    }
}

// The run set-up of a check over the tables and its worker pool, as the
// check road makes them, with the given workers and saving.
inline void set_up_check(int workers, bool save) {
    worker_count = workers;
    save_analysis = save;
    prepare_checking();
    create_thread_pool();
}

inline AttValue cont(float v) { return float_to_bits(v); }
inline AttValue code(int c) { return static_cast<AttValue>(c); }

// Runs the check on the tables as a check run does (check_cases), with
// saving switched off unless asked; the cases end in input order and the
// run tables stay for the report (the test's reset frees them).
inline void run_check(int workers, bool save = false) {
    worker_count = workers;
    save_analysis = save;
    check_cases();
    stop_thread_pool();
}
