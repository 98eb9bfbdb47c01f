// Application of the numbered records of a saved analysis to new cases.
//
// The records replay the check: a record 1 starts the tests of one target
// attribute over every new case with a usable value of it; condition
// records narrow the cases to the subsets the checker examined; test
// records flag, within the current subset, the cases whose value is
// unusual by the checker's own saved statistics. The records, their fields
// and the entry text that names each in message 30 are the table in
// sift/sift.h, whose field readers read every field as the scanf conversion
// named there would read it. The records end with record 0, which the
// checker always writes alone on the last line: the end of the file before
// it is message 30 "EOF", anything after the type 0 but its line end
// message 30 "0", and a record type that is not a number message 30
// "entry", as an unknown type is.
//
// The file is outside input: beyond the grammar every number is checked
// against what the checker can write and the tables can hold before it is
// used, with message 30 naming the record's entry:
//   - attribute numbers 1..max_att; a target, condition or caveat attribute
//     is never an ignored one (the tables are sized for the others), and a
//     condition or caveat is never on the target itself;
//   - conditions and tests only after a record 1; a condition depth at most
//     one beyond the previous condition's (a deeper block would be stale);
//   - each condition's kind agrees with its attribute: 11 a value code of a
//     single-value attribute (or the N/A branch of any), 12 a threshold on
//     a continuous or ordered one (an ordered threshold between its first
//     and last codes, so the description names real codes), 13 a bit set
//     on a subset-kind one; branches 2 and 3 for 12 and 13 (an N/A
//     branch is always a record 11); bytes 0..ff;
//   - test 21 only for a discrete target, 22 only for a continuous one;
//     n >= 1; shares and fractions 0..1; codes 1..max_att_val; a positive
//     SD; statistics, thresholds and scores finite (they are printed);
//     scores 0..1;
//   - at most max_att caveats per test.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "inspect/inspect.h"
#include "platform/platform.h"

namespace {

// ---- the tables of the application ---------------------------------------------
//
// All are made by apply_saved_analysis, written only by it, and released by
// release_record_tables.

// Another attribute that excuses a case of the current test: a discrete
// one by its value codes, a continuous one by a normal range.
struct Caveat {
    int att;
    std::uint8_t* value_bits;  // (max_discr_val >> 3) + 1 bytes: codes that excuse a case
    float low;                 // continuous att: a known value outside low..high excuses
    float high;
};

// Bit set of the subset condition (record 13) being read:
// (max_discr_val >> 3) + 1 bytes.
std::uint8_t* condition_bits_buffer = nullptr;
// Scores of the discrete test (record 21) being applied, by value code
// 0..max_discr_val; 1 means not unusual.
float* value_score = nullptr;
// Last position of the active block after k conditions, k = 0..
// depth_table_capacity - 1: entry 0 set by record 1, entry d + 1 by a
// condition at depth d. Grows with the path.
int* depth_last_case = nullptr;
int depth_table_capacity = 0;
// The condition path of the records read (path, count, att_uses and the
// description scratch allowed_values; none of the split scratch). The
// record is this file's; its blocks are made by
// allocate_path_context and freed by free_context (engine/).
PathContext* inspection_context = nullptr;
// max_att entries (the checker writes at most one caveat per attribute);
// caveat_count of them belong to the current test record.
Caveat* caveats = nullptr;
int caveat_count = 0;

template <class T> void free_table(T*& table) {
    std::free(table);
    table = nullptr;
}

constexpr int DEPTH_TABLE_FIRST = 101;
constexpr int DEPTH_TABLE_STEP = 100;

// ---- the state of the application ---------------------------------------------

bool target_started = false;  // a record 1 has been read

bool is_ignored_att(int att) { return (special_status[att] & SSTAT_IGNORED) != 0; }

int target_field(const char* entry) {
    const int att = read_int_field(entry, 1, max_att);
    if (is_ignored_att(att)) refuse_analysis_entry(entry);
    return att;
}

// The attribute of a condition or caveat.
int other_att_field(const char* entry) {
    const int att = read_int_field(entry, 1, max_att);
    if (att == target_att || is_ignored_att(att)) refuse_analysis_entry(entry);
    return att;
}

// The depth of a condition record, which becomes the context's count.
int depth_field(const char* entry) {
    if (!target_started) refuse_analysis_entry(entry);
    return read_int_field(entry, 0, inspection_context->count + 1);
}

int active_block_last() { return depth_last_case[inspection_context->count + 1]; }

// Entry d + 1 of the depth table must exist for a condition at depth d.
void reserve_depth(int depth) {
    if (depth + 1 < depth_table_capacity) return;
    const int capacity = depth_table_capacity + DEPTH_TABLE_STEP;
    depth_last_case = realloc_array(depth_last_case, static_cast<std::uint64_t>(capacity));
    for (int k = depth_table_capacity; k < capacity; k++) depth_last_case[k] = -1;
    depth_table_capacity = capacity;
}

// The tables of the record application, for the attribute tables the
// header reader made.
void make_record_tables() {
    for (int a = 1; a <= max_att; a++) {
        if (is_discrete_att(a) && !is_ignored_att(a) && max_att_val[a] > max_discr_val) {
            max_discr_val = max_att_val[a];
        }
    }
    const std::uint64_t set_bytes = static_cast<std::uint64_t>(max_discr_val >> 3) + 1;
    const std::uint64_t codes = static_cast<std::uint64_t>(max_discr_val) + 1;
    condition_bits_buffer = calloc_array<std::uint8_t>(set_bytes);
    value_score = calloc_array<float>(codes);
    depth_table_capacity = DEPTH_TABLE_FIRST;
    depth_last_case = calloc_array<int>(static_cast<std::uint64_t>(depth_table_capacity));
    // Made by the header reader with the other attribute run tables.
    for (int a = 1; a <= max_att; a++) has_na[a] = 1;
    inspection_context = calloc_array<PathContext>(1);
    allocate_path_context(inspection_context);
    caveats = calloc_array<Caveat>(static_cast<std::uint64_t>(max_att));
    for (int i = 0; i < max_att; i++) caveats[i].value_bits = calloc_array<std::uint8_t>(set_bytes);
    caveat_count = 0;
}

// ---- records 1 to 3 ---------------------------------------------------------------

bool usable_target_value(AttValue cell, int t, bool continuous) {
    if (cell == MISSING_VALUE_BITS) return false;
    if (!continuous) return true;  // a discrete target's N/A is an ordinary value
    if (cell == NA_VALUE_BITS) return false;
    const float v = bits_to_float(cell);
    return !(v < low_limit[t] || v > high_limit[t]);
}

// Record 1: the active block becomes every case with a usable value of t,
// the others moved behind it.
void start_attribute_tests() {
    const int t = target_field("1");
    target_att = t;
    target_started = true;
    // The workbench's status bar names the attribute (no sink: nothing).
    report_progress(-t);
    const bool continuous = !is_discrete_att(t);
    int last = max_case;
    for (int i = max_case; i >= 0; i--) {
        if (usable_target_value(cases[i][t], t, continuous)) continue;
        std::swap(cases[i], cases[last]);
        last--;
    }
    inspection_context->count = -1;
    depth_last_case[0] = last;
}

void read_log_scale_flag() { log_scale[read_int_field("2", 1, max_att)] = 1; }

void read_attribute_limits() {
    const int att = read_int_field("3", 1, max_att);
    const float low = read_float_field("3");
    const float high = read_float_field("3");
    low_limit[att] = low;
    high_limit[att] = high;
}

// ---- condition records ------------------------------------------------------------

// Stores the condition at depth d (the context's count) and narrows the
// block of depth d to the cases that meet it.
void push_path_condition(int att, int branch, float threshold, const std::uint8_t* bits) {
    const int d = inspection_context->count;
    reserve_depth(d);
    store_path_condition(att, branch, threshold, bits, inspection_context);
    const int m = partition_by_condition(att, branch, 0, depth_last_case[d], threshold, bits);
    depth_last_case[d + 1] = m - 1;
}

ConditionKind kind_of(int att) { return condition_kind(att, target_att); }

// Record 11: a value code of a single-value attribute, or N/A of any.
void read_value_condition() {
    const int depth = depth_field("11");
    const int att = other_att_field("11");
    const int code = read_int_field("11");
    const bool valid = code == BRANCH_NA || (kind_of(att) == ConditionKind::single && code >= FIRST_VALUE_CODE &&
                                             code <= max_att_val[att]);
    if (!valid) refuse_analysis_entry("11");
    inspection_context->count = depth;
    push_path_condition(att, code, 0.0f, nullptr);
}

// Record 12: a threshold on a continuous or ordered attribute.
void read_threshold_condition() {
    const int depth = depth_field("12");
    const int att = other_att_field("12");
    const int branch = read_int_field("12", BRANCH_LEFT, BRANCH_RIGHT);
    const float threshold = read_finite_field("12");
    const bool ordered = kind_of(att) == ConditionKind::ordered;
    if (!ordered && kind_of(att) != ConditionKind::continuous) refuse_analysis_entry("12");
    // The description of an ordered condition names codes (int) t and
    // (int) (t + 1): both must be codes of the attribute.
    if (ordered && !(threshold >= 1.0f && threshold < static_cast<float>(max_att_val[att]))) {
        refuse_analysis_entry("12");
    }
    inspection_context->count = depth;
    push_path_condition(att, branch, threshold, nullptr);
}

// Record 13: a set of value codes of a subset-kind attribute.
void read_subset_condition() {
    const int depth = depth_field("13");
    const int att = other_att_field("13");
    const int branch = read_int_field("13", BRANCH_LEFT, BRANCH_RIGHT);
    if (kind_of(att) != ConditionKind::subset) refuse_analysis_entry("13");
    read_bit_set_field(att, condition_bits_buffer, "13+");
    inspection_context->count = depth;
    push_path_condition(att, branch, 0.0f, condition_bits_buffer);
}

// ---- caveats and descriptions -------------------------------------------------------

// caveats := (' ' item)* any-other-character; the character that ends the
// list (normally the record's line feed) is consumed.
void read_caveats() {
    caveat_count = 0;
    for (int c = read_record_char(); c == ' '; c = read_record_char()) {
        if (caveat_count >= max_att) refuse_analysis_entry("caveat");
        Caveat& caveat = caveats[caveat_count];
        caveat.att = other_att_field("caveat");
        if (is_discrete_att(caveat.att)) {
            read_bit_set_field(caveat.att, caveat.value_bits, "caveat");
        } else {
            caveat.low = read_float_field("caveat");
            caveat.high = read_float_field("caveat");
        }
        caveat_count++;
    }
}

bool case_passes_caveats(const AttValue* record) {
    for (int i = 0; i < caveat_count; i++) {
        const Caveat& caveat = caveats[i];
        const AttValue cell = record[caveat.att];
        if (is_discrete_att(caveat.att)) {
            if (value_bit(caveat.value_bits, value_code(cell))) return false;
        } else if (cell != MISSING_VALUE_BITS && cell != NA_VALUE_BITS) {
            const float v = bits_to_float(cell);
            if (v < caveat.low || v > caveat.high) return false;
        }
    }
    return true;
}

// In the inspector att_uses[a] is 1 when a condition of path[0..count] is
// on a.
void mark_path_attributes() {
    PathContext* ctx = inspection_context;
    std::memset(ctx->att_uses, 0, sizeof(int) * static_cast<std::size_t>(max_att + 1));
    for (int k = 0; k <= ctx->count; k++) ctx->att_uses[ctx->path[k].att] = 1;
}

AnomalyDescription* new_test_description(float center, float sd, float limit, int k, int n) {
    mark_path_attributes();
    return new_anomaly_description(center, sd, limit, k, n, inspection_context);
}

// A case keeps the description with the smaller (conditions + 1) x score,
// and its own one on a tie.
void keep_better_description(int position, AnomalyDescription* d, float score) {
    const AttValue* record = cases[position];
    const AnomalyDescription* e = case_description(record);
    if (e) {
        const float held = static_cast<float>(e->condition_count + 1) * case_score(record);
        const float offered = static_cast<float>(d->condition_count + 1) * score;
        if (!(held > offered)) return;
    }
    set_case_anomaly(position, d, score);
}

// Cases of the subset of n on the other side of the share f: the product
// in single precision, rounded in double.
int other_count(int n, float f) {
    const float product = static_cast<float>(n) * (1.0f - f);
    return static_cast<int>(std::floor(static_cast<double>(product) + 0.5));
}

// ---- test records ---------------------------------------------------------------------

// Record 21: a value is unusual when the saved test lists its code with a
// score below 1.
void apply_discrete_test() {
    if (!target_started || !is_discrete_att(target_att)) refuse_analysis_entry("21");
    const int t = target_att;
    const int n = read_int_field("21", 1, INT32_MAX);
    const float f = read_fraction_field("21");
    const int dominant = read_int_field("21", 1, max_att_val[t]);
    const int k = other_count(n, f);
    // Code 0 (a missing value, a logical unknown included) is never unusual.
    for (int code = 0; code <= max_att_val[t]; code++) value_score[code] = 1.0f;
    for (;;) {
        const int code = read_int_field("21+", 0, max_att_val[t]);
        if (code == 0) break;
        // A score is a ratio from 0 to 1 (the checker lists a value only
        // for one of at most 1/minabnorm^2, 1/16 or less, but reads no
        // tighter bound than a score's own range): a negative score would
        // rank before every real anomaly, and one above 1 could flag
        // nothing.
        const float score = read_finite_field("21++");
        if (!(score >= 0.0f && score <= 1.0f)) refuse_analysis_entry("21++");
        value_score[code] = score;
    }
    read_caveats();

    AnomalyDescription* description = nullptr;
    const int last = active_block_last();
    for (int i = 0; i <= last; i++) {
        const float s = value_score[value_code(cases[i][t])];
        if (!(s < 1.0f) || !case_passes_caveats(cases[i])) continue;
        if (!description) description = new_test_description(static_cast<float>(dominant), 0, 0, k, n);
        keep_better_description(i, description, s);
    }
}

// One side of a continuous test, as saved.
struct TestSide {
    float fraction;
    float limit;
    float distance;  // of the limit from the mean, in SDs
    AnomalyDescription* description = nullptr;
};

float limit_distance(float limit, float mean, float sd, bool log) {
    if (log) {
        return static_cast<float>(std::fabs(platform::fixed_log(static_cast<double>(limit)) - mean) / sd);
    }
    const float difference = limit - mean;
    return static_cast<float>(std::fabs(difference) / static_cast<double>(sd));
}

// Record 22: a value is unusual when it lies on a tested side and its
// distance from the saved mean exceeds the limit's by minabnorm - 2.67 SDs.
void apply_continuous_test() {
    if (!target_started || is_discrete_att(target_att)) refuse_analysis_entry("22");
    const int t = target_att;
    const int n = read_int_field("22", 1, INT32_MAX);
    const float mean = read_finite_field("22");
    const float sd = read_finite_field("22");
    if (!(sd > 0.0f)) refuse_analysis_entry("22");
    TestSide low{read_fraction_field("22"), read_finite_field("22"), 0};
    TestSide high{read_fraction_field("22"), read_finite_field("22"), 0};
    read_caveats();

    const bool log = log_scale[t] != 0;
    low.distance = limit_distance(low.limit, mean, sd, log);
    high.distance = limit_distance(high.limit, mean, sd, log);
    const double gap = static_cast<double>(minabnorm) - NORMAL_RANGE_SD;
    const int last = active_block_last();
    for (int i = 0; i <= last; i++) {
        float v = bits_to_float(cases[i][t]);
        if (log) v = v > 0 ? static_cast<float>(platform::fixed_log(static_cast<double>(v))) : -1e38f;
        const float difference = mean - v;
        const float z = static_cast<float>(std::fabs(difference) / static_cast<double>(sd));
        TestSide* side = v < mean ? &low : v > mean ? &high : nullptr;
        if (!side || !(side->fraction > 0)) continue;
        const float excess = z - side->distance;
        if (!(static_cast<double>(excess) >= gap) || !case_passes_caveats(cases[i])) continue;
        if (!side->description) {
            side->description = new_test_description(mean, sd, side->limit, other_count(n, side->fraction), n);
        }
        keep_better_description(i, side->description, 1.0f / (z * z));
    }
}

}  // namespace

void apply_saved_analysis() {
    make_record_tables();
    open_anomaly_descriptions();
    target_started = false;
    start_reading_records();
    for (;;) {
        stop_run_if_requested();
        switch (read_record_type()) {
        case REC_END:
            read_end_record();
            return;
        case REC_ATTRIBUTE:
            start_attribute_tests();
            break;
        case REC_LOG_SCALE:
            read_log_scale_flag();
            break;
        case REC_LIMITS:
            read_attribute_limits();
            break;
        case REC_VALUE_CONDITION:
            read_value_condition();
            break;
        case REC_THRESHOLD_CONDITION:
            read_threshold_condition();
            break;
        case REC_SUBSET_CONDITION:
            read_subset_condition();
            break;
        case REC_DISCRETE_TEST:
            apply_discrete_test();
            break;
        case REC_CONTINUOUS_TEST:
            apply_continuous_test();
            break;
        default:
            refuse_analysis_entry("entry");
        }
    }
}

void release_record_tables() {
    free_table(condition_bits_buffer);
    free_table(value_score);
    free_table(depth_last_case);
    depth_table_capacity = 0;
    if (caveats) {
        for (int i = 0; i < max_att; i++) std::free(caveats[i].value_bits);
        free_table(caveats);
    }
    caveat_count = 0;
    if (inspection_context) {
        free_context(inspection_context);
        free_table(inspection_context);
    }
}

bool record_tables_released() {
    return !condition_bits_buffer && !value_score && !depth_last_case && depth_table_capacity == 0 && !caveats &&
           caveat_count == 0 && !inspection_context;
}
