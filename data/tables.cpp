// The attribute tables and the case array of a run, with their release and
// the reset that makes a process ready for the next data set.
//
// Attribute tables are indexed 1..max_att (entry 0 unused) and are filled by
// read_names (a check) or by the analysis-header reader (an inspection).
// The case array is indexed 0..max_case and is filled by read_cases; the
// engines reorder it while partitioning (each task only inside its range).
// The tables own their strings: names, value names (codes 1..max_att_val),
// definition texts and the label pool.
//
// This file is the one owner of the attribute tables, the attribute run
// tables and the case array's copy in input order: it makes, grows and
// frees them, and the readers and the roads that fill them go through its
// routines. The attribute tables are made and grown for read_names and
// the analysis-header reader (create_attribute_tables,
// grow_attribute_tables), and so are the value lists inside them
// (create_value_list, append_value_name); the attribute run tables
// (log_scale, has_na, low_limit, high_limit, att_prec), what a check
// decides about each attribute and an inspection reads back from the
// analysis, for the check's set-up and the analysis-header reader
// (create_attribute_run_tables); the copy for the two roads
// (keep_case_order, restore_case_order).
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "data/data.h"

int max_att = 0;
char** att_name = nullptr;
std::uint8_t* special_status = nullptr;
int* max_att_val = nullptr;
char*** att_value_name = nullptr;
DefinitionElement** att_def = nullptr;
int label_att = 0;
int target_att = 0;
int max_discr_val = 3;
int attribute_list_mode = 0;

std::uint8_t* log_scale = nullptr;
std::uint8_t* has_na = nullptr;
float* low_limit = nullptr;
float* high_limit = nullptr;
std::uint8_t* att_prec = nullptr;

CaseRecord* cases = nullptr;
int max_case = -1;
int case_array_capacity = -1;
CaseRecord* saved_case_order = nullptr;
int last_data_case = -1;
CaseBlock* case_block_current = nullptr;
int case_record_cells = 0;
int case_block_records = 0;
char* label_pool = nullptr;
int label_pool_used = 0;
int label_pool_capacity = 0;
int max_label_length = 0;

float missing_marker = bits_to_float(MISSING_VALUE_BITS);
float na_marker = bits_to_float(NA_VALUE_BITS);

namespace {

// Entries allocated in each of the five attribute tables; 0 while they are
// released.
int attribute_entries = 0;

// A value list grows by half, by at least this many slots.
constexpr int VALUE_LIST_STEP = 100;

// table grown from old_entries to entries, the added entries zeroed at
// once, so a growth that a later table's failure cuts short leaves no
// entry that is not a null pointer or 0.
template <class T> void grow_zeroed(T*& table, int old_entries, int entries) {
    table = realloc_array(table, static_cast<std::uint64_t>(entries));
    std::memset(static_cast<void*>(table + old_entries), 0,
                sizeof(T) * static_cast<std::size_t>(entries - old_entries));
}

}  // namespace

void free_string_array(char** array, int first, int last) {
    if (!array) return;
    for (int i = first; i <= last; i++) std::free(array[i]);
    std::free(array);
}

namespace {

// The chain of case blocks from case_block_current.
void free_case_blocks() {
    while (CaseBlock* block = case_block_current) {
        case_block_current = block->previous;
        std::free(block->cells);
        std::free(block);
    }
}

}  // namespace

// The pool is freed whenever it exists: one left by an earlier data set
// with a label attribute must not outlive its run.
void free_cases() {
    std::free(label_pool);
    label_pool = nullptr;
    label_pool_used = 0;
    label_pool_capacity = 0;
    free_case_blocks();
    std::free(cases);
    cases = nullptr;
    case_array_capacity = -1;
    std::free(saved_case_order);
    saved_case_order = nullptr;
    max_case = -1;
}

void keep_case_order() {
    std::free(saved_case_order);
    saved_case_order = nullptr;
    const int n = max_case + 1;
    saved_case_order = calloc_array<CaseRecord>(static_cast<std::uint64_t>(n));
    if (n > 0) std::memcpy(saved_case_order, cases, sizeof(CaseRecord) * static_cast<std::size_t>(n));
}

void reorder_cases_as_kept() {
    if (max_case >= 0)
        std::memcpy(cases, saved_case_order, sizeof(CaseRecord) * static_cast<std::size_t>(max_case + 1));
}

void restore_case_order() {
    std::free(cases);
    cases = saved_case_order;
    case_array_capacity = max_case;  // the copy holds exactly the cases
    saved_case_order = nullptr;
}

bool cases_released() {
    return !cases && !saved_case_order && !case_block_current && !label_pool && label_pool_used == 0 &&
           max_case == -1 && case_array_capacity == -1;
}

void free_attribute_tables() {
    if (att_value_name) {
        // Names are codes 1..max_att_val; slot 0 of a "discrete N" table
        // holds its limit, never a name.
        for (int att = 1; att <= max_att; att++) {
            const int last = max_att_val ? max_att_val[att] : 0;
            free_string_array(att_value_name[att], 1, last);
        }
        std::free(att_value_name);
        att_value_name = nullptr;
    }
    std::free(max_att_val);
    max_att_val = nullptr;
    free_string_array(att_name, 1, max_att);
    att_name = nullptr;
    std::free(special_status);
    special_status = nullptr;
    if (att_def) {
        for (int att = 1; att <= max_att; att++) {
            DefinitionElement* def = att_def[att];
            if (!def) continue;
            for (const DefinitionElement* e = def; e->op != OP_END; e++)
                if (e->op == OP_STRING) std::free(e->operand.text);
            std::free(def);
        }
        std::free(att_def);
        att_def = nullptr;
    }
    attribute_entries = 0;
}

bool attribute_tables_released() {
    return !att_name && !special_status && !max_att_val && !att_value_name && !att_def && attribute_entries == 0;
}

// max_att becomes 0 before anything is made: a growth that ends the run
// half-way leaves tables whose entries 1..max_att all exist.
void create_attribute_tables(int entries) {
    free_attribute_tables();
    max_att = 0;
    grow_attribute_tables(entries);
}

void grow_attribute_tables(int entries) {
    assert(entries >= attribute_entries);
    const int old = attribute_entries;
    if (entries == old) return;
    grow_zeroed(att_name, old, entries);
    grow_zeroed(special_status, old, entries);
    grow_zeroed(max_att_val, old, entries);
    grow_zeroed(att_value_name, old, entries);
    grow_zeroed(att_def, old, entries);
    attribute_entries = entries;
}

int attribute_table_entries() { return attribute_entries; }

// The list is in place before its first name is copied, and max_att_val
// counts a name only once it is stored: a copy that ends the run leaves
// nothing that free_attribute_tables would miss or free twice.
char** create_value_list(int att, int slots, const char* first_name) {
    assert(slots >= 2);
    max_att_val[att] = 0;
    char** list = calloc_array<char*>(static_cast<std::uint64_t>(slots));
    att_value_name[att] = list;
    list[1] = copy_text(first_name);
    max_att_val[att] = 1;
    return list;
}

void append_value_name(int att, const char* name, int& slots) {
    const int code = max_att_val[att] + 1;
    if (code >= slots) {
        const int grown = static_cast<int>(
            grown_capacity(slots, static_cast<std::int64_t>(code) + 1, VALUE_LIST_STEP, INT32_MAX));
        grow_zeroed(att_value_name[att], slots, grown);
        slots = grown;
    }
    att_value_name[att][code] = copy_text(name);
    max_att_val[att] = code;
}

void create_attribute_run_tables() {
    release_attribute_run_tables();
    const std::uint64_t atts = static_cast<std::uint64_t>(max_att) + 1;
    log_scale = calloc_array<std::uint8_t>(atts);
    has_na = calloc_array<std::uint8_t>(atts);
    low_limit = calloc_array<float>(atts);
    high_limit = calloc_array<float>(atts);
    att_prec = calloc_array<std::uint8_t>(atts);
}

void release_attribute_run_tables() {
    std::free(log_scale);
    std::free(has_na);
    std::free(low_limit);
    std::free(high_limit);
    std::free(att_prec);
    log_scale = has_na = att_prec = nullptr;
    low_limit = high_limit = nullptr;
}

bool attribute_run_tables_released() {
    return !log_scale && !has_na && !low_limit && !high_limit && !att_prec;
}

namespace {

constexpr RunGlobal data_globals[] = {
    run_global<max_att, 0>("max_att"),
    run_global<label_att, 0>("label_att"),
    run_global<target_att, 0>("target_att"),
    run_global<max_discr_val, 3>("max_discr_val"),
    run_global<attribute_list_mode, 0>("attribute_list_mode"),
    run_global<last_data_case, -1>("last_data_case"),
    run_global<case_record_cells, 0>("case_record_cells"),
    run_global<case_block_records, 0>("case_block_records"),
    run_global<label_pool_used, 0>("label_pool_used"),
    run_global<label_pool_capacity, 0>("label_pool_capacity"),
    run_global<max_label_length, 0>("max_label_length"),
    run_global<timestamp_base_day, 0>("timestamp_base_day"),
    run_global<error_count, 0>("error_count"),
    run_global<input_line_number, 0>("input_line_number"),
    run_global<worker_count, 1>("worker_count"),
    {"file_path", [] { file_path[0] = '\0'; }, [] { return file_path[0] == '\0'; }},
    {"the token reader", reset_token_reader, token_reader_at_reset},
};

}  // namespace

std::span<const RunGlobal> data_table_globals() { return data_globals; }

void reset_data_tables() {
    free_cases();
    free_attribute_tables();
    for (const RunGlobal& g : data_globals) g.reset();
}
