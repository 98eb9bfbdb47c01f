// The run tables of a check and the one random generator.
//
// prepare_checking runs once per check on the main thread, after the cases
// are read and before the worker pool starts and the analysis file is
// opened (its header prints the precisions made here). It reseeds the
// generator and fills random_table; nothing draws while tasks run, so every sample of
// a check depends only on the number of cases and max_discr_val.
//
// Per-attribute tables are indexed 0..max_att (entry 0 belongs to no
// attribute). Who writes them after the set-up: has_missing the driver, and
// of the attribute run tables (data/) log_scale, has_na and the limits the
// continuous preliminaries; all of them only on the main thread while no
// task runs.
#include <cstdlib>

#include "engine/engine.h"

std::uint8_t* has_missing = nullptr;
double* log2_table = nullptr;
double* random_table = nullptr;
int random_table_size = 0;
double** value_frequency = nullptr;
SortEntry* sort_buffer = nullptr;

namespace {

// Subtractive generator over 55 doubles in [0, 1]. random_lag_index runs 31
// places ahead of random_index once the state is initialised; both equal
// means not initialised.
double random_state[55];
int random_index = 0;
int random_lag_index = 0;

constexpr int RANDOM_SEED_SKIP = 1230;

void initialise_random_state() {
    double d = 0.314159285;
    double e = 1.0;
    for (int i = 1; i <= 55; i++) {
        random_state[(21 * i) % 55] = e;
        double next = d - e;
        if (next < 0) next += 1.0;
        d = e;
        e = next;
    }
    for (int sweep = 0; sweep < 6; sweep++) {
        for (int k = 0; k < 55; k++) {
            random_state[k] -= random_state[(k + 30) % 55];
            if (random_state[k] < 0) random_state[k] += 1.0;
        }
    }
    random_index = 0;
    random_lag_index = 31;
}

bool is_numeric_kind(int att) { return !is_discrete_att(att); }

double draw_random() {
    if (random_index == random_lag_index) initialise_random_state();
    random_index = (random_index + 1) % 55;
    random_lag_index = (random_lag_index + 1) % 55;
    random_state[random_index] -= random_state[random_lag_index];
    if (random_state[random_index] < 0) random_state[random_index] += 1.0;
    return random_state[random_index];
}

void reseed_random(int n) {
    random_index = random_lag_index = 0;
    for (int i = 0; i < n + 1000; i++) draw_random();
}

int find_attribute_decimal_scale(int att) {
    int scale = 0;
    for (int c = 0; c <= max_case; c++) {
        const AttValue cell = cases[c][att];
        if (cell == MISSING_VALUE_BITS || cell == NA_VALUE_BITS) continue;
        const int s = find_decimal_scale(bits_to_float(cell));
        if (s > scale) scale = s;
    }
    return scale;
}

}  // namespace

void prepare_checking() {
    const std::uint64_t atts = static_cast<std::uint64_t>(max_att) + 1;
    const std::uint64_t case_count = static_cast<std::uint64_t>(max_case + 1);
    create_attribute_run_tables();
    has_missing = calloc_array<std::uint8_t>(atts);

    log2_table = calloc_array<double>(case_count + 1);
    for (std::uint64_t i = 2; i <= case_count; i++)
        log2_table[i] = platform::fixed_log(static_cast<double>(i)) / 0.6931471805599453;

    const std::uint64_t half = case_count / 2 + 1;
    const std::uint64_t cap = 2000u * static_cast<std::uint64_t>(max_discr_val > 5 ? max_discr_val : 5);
    random_table_size = static_cast<int>(half < cap ? half : cap);
    random_table = calloc_array<double>(static_cast<std::uint64_t>(random_table_size));
    reseed_random(RANDOM_SEED_SKIP);
    for (int i = 0; i < random_table_size; i++) random_table[i] = draw_random();

    value_frequency = calloc_array<double*>(atts);
    for (int a = 1; a <= max_att; a++) {
        if (!is_discrete_att(a)) continue;
        const int v_max = max_att_val[a];
        double* freq = calloc_array<double>(static_cast<std::uint64_t>(v_max) + 1);
        value_frequency[a] = freq;
        for (int c = 0; c <= max_case; c++) {
            const int code = value_code(cases[c][a]);
            if (code <= v_max) freq[code] += 1;
        }
        if (freq[0] > 0) has_missing[a] = 1;
        if (v_max >= 1 && freq[1] > 0) has_na[a] = 1;
        for (int v = 0; v <= v_max; v++) freq[v] /= static_cast<double>(max_case + 1);
    }

    for (int a = 1; a <= max_att; a++) {
        if ((special_status[a] & SSTAT_IGNORED) || !is_numeric_kind(a)) continue;
        const int s = find_attribute_decimal_scale(a);
        // No known value: no scale, and no logarithm of 0.
        att_prec[a] = s > 0 ? static_cast<std::uint8_t>(static_cast<int>(
                                  platform::fixed_log(s) / platform::fixed_log(10) + 0.5))
                            : 0;
    }

    sort_buffer = calloc_array<SortEntry>(case_count);
}

void release_checking_data() {
    std::free(has_missing);
    std::free(log2_table);
    std::free(random_table);
    if (value_frequency) {
        for (int a = 1; a <= max_att; a++) std::free(value_frequency[a]);
        std::free(value_frequency);
    }
    std::free(sort_buffer);
    has_missing = nullptr;
    log2_table = random_table = nullptr;
    random_table_size = 0;
    value_frequency = nullptr;
    sort_buffer = nullptr;
}

bool checking_data_released() {
    return !has_missing && !log2_table && !random_table && !value_frequency && !sort_buffer;
}
