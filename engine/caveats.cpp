// Caveats: a candidate anomaly is explained away when the case is also
// unusual, against the subset's normal cases, in another attribute: a
// common value (held by at least 25% of all cases) that is rare among the
// reference cases, or a continuous value more than 2.67 SD from their mean.
//
// Candidates cand_first..cand_last and the reference ref_first..ref_last are
// disjoint ranges of one task's subset. Explained candidates move to the
// front of the candidate range; each attribute judges only the candidates
// that no lower-numbered attribute explained.
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

constexpr int MINIMUM_REFERENCE = 25;
constexpr int MINIMUM_KNOWN = 25;
constexpr double COMMON_VALUE = 0.25;
constexpr double RARE_IN_REFERENCE = 0.025;

double caveat_value(AttValue cell, int att) {
    const double x = bits_to_float(cell);
    return log_scale[att] ? platform::fixed_log(x) : x;
}

}  // namespace

int apply_caveats(int cand_first, int cand_last, int ref_first, int ref_last, PathContext* ctx) {
    if (ctx->count < 0 || cand_first > cand_last) return cand_first;
    int r_count = ref_last - ref_first + 1;
    if (r_count < MINIMUM_REFERENCE) return cand_first;
    if (static_cast<std::int64_t>(r_count) > 2000LL * max_discr_val) {
        r_count = static_cast<int>(1000.0 * max_discr_val);
        shuffle_cases(ref_first, ref_last, r_count);
        ref_last = ref_first + r_count - 1;
    }
    for (int a = 1; a <= max_att && cand_first <= cand_last; a++) {
        if (a == target_att || (special_status[a] & SSTAT_IGNORED)) continue;
        if (is_discrete_att(a)) {
            const int v_max = max_att_val[a];
            int* counts = ctx->branch_totals;
            std::memset(counts, 0, sizeof(int) * static_cast<std::size_t>(v_max + 1));
            for (int i = ref_first; i <= ref_last; i++) {
                const int code = value_code(cases[i][a]);
                if (code <= v_max) counts[code]++;
            }
            std::uint8_t* bits = ctx->best_bits[0];
            std::memset(bits, 0, static_cast<std::size_t>(value_bits_bytes(a)));
            const double* freq = value_frequency[a];
            bool explained = false;
            for (int i = cand_first; i <= cand_last; i++) {
                const int o = value_code(cases[i][a]);
                if (o > v_max) continue;
                if (freq[o] >= COMMON_VALUE &&
                    (counts[o] + 1) / static_cast<double>(r_count + 2) < RARE_IN_REFERENCE) {
                    std::swap(cases[i], cases[cand_first]);
                    cand_first++;
                    set_value_bit(bits, o);
                    explained = true;
                }
            }
            if (save_analysis && explained) append_discrete_caveat_item(a, bits, ctx);
        } else {
            int m = 0;
            double s = 0;
            double ss = 0;
            for (int i = ref_first; i <= ref_last; i++) {
                const AttValue cell = cases[i][a];
                if (cell == MISSING_VALUE_BITS || cell == NA_VALUE_BITS) continue;
                const double x = caveat_value(cell, a);
                m++;
                s += x;
                ss += x * x;
            }
            if (m < MINIMUM_KNOWN) continue;
            const double mean = s / m;
            const double sd = compute_standard_deviation(m, s, ss);
            const double lo = mean - NORMAL_RANGE_SD * sd;
            const double hi = mean + NORMAL_RANGE_SD * sd;
            bool written = false;
            for (int i = cand_first; i <= cand_last; i++) {
                const AttValue cell = cases[i][a];
                if (cell == MISSING_VALUE_BITS || cell == NA_VALUE_BITS) continue;
                const double x = caveat_value(cell, a);
                if (std::fabs(mean - x) / sd > NORMAL_RANGE_SD) {
                    std::swap(cases[i], cases[cand_first]);
                    cand_first++;
                    if (save_analysis && !written) {
                        append_continuous_caveat_item(
                            a, log_scale[a] ? platform::fixed_exp(lo) : lo,
                            log_scale[a] ? platform::fixed_exp(hi) : hi, ctx);
                        written = true;
                    }
                }
            }
        }
    }
    return cand_first;
}
