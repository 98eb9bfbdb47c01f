// The discrete subset test: when one value dominates a subset, another value
// is unusual there when the share of non-dominant cases, measured against
// that value's share of the whole data, is at most 1 / minabnorm^2.
//
// The subset is cases[first..last]; cell 0 holds the target's value code.
// When it marks cases the range ends up as: the dominant cases, the
// non-candidates, the explained candidates, the marked cases.
#include <cmath>
#include <utility>

#include "engine/engine.h"

double discrete_value_ratio(int count_v, int others, int n, double freq) {
    if (count_v > 0) return others / (freq * n);
    if (freq != 0) return (1.0 / (n + 2)) / freq;
    return 1.0 / (n + 2);
}

double discrete_ratio_limit() {
    const float square = minabnorm * minabnorm;
    return 1.0 / square;
}

void test_discrete_subset(int first, int last, const int* counts, PathContext* ctx) {
    const int n = last - first + 1;
    if (n < min_subset_discrete) return;
    if (!counts) {
        count_target_values(first, last, ctx);
        counts = ctx->target_counts;
    }
    const int v_max = max_att_val[target_att];
    int d = 1;
    for (int c = 2; c <= v_max; c++)
        if (counts[c] > counts[d]) d = c;
    const int others = n - counts[d];
    const double s = std::sqrt(0.0099 * n);
    if (others > 0.01 * n + 1 + 2 * s) return;

    const double limit = discrete_ratio_limit();
    const double* freq = value_frequency[target_att];
    int unusual = 0;
    for (int v = 1; v <= v_max; v++) {
        if (v == d) continue;
        if (discrete_value_ratio(counts[v], others, n, freq[v]) <= limit) {
            unusual = v;
            break;
        }
    }
    if (unusual == 0) return;

    if (save_analysis) write_discrete_test_record(d, others, n, counts, ctx);
    bool mark = others > 0;
    if (mark && counts[unusual] == 0) {
        // Only a value that the subset holds lets the test mark cases.
        mark = false;
        for (int v = unusual + 1; v <= v_max; v++) {
            if (v == d || counts[v] == 0) continue;
            if (others / (freq[v] * n) <= limit) {
                mark = true;
                break;
            }
        }
    }
    if (mark) {
        const int p = partition_by_condition(target_att, d, first, last, 0, nullptr);
        AnomalyDescription* description =
            new_anomaly_description(static_cast<float>(d), 0, 0, others, n, ctx);
        const int weight = description->condition_count + 1;
        int f = p;
        for (int j = p; j <= last; j++) {
            const double r = others / (freq[value_code(cases[j][0])] * n);
            bool candidate = r <= limit;
            if (candidate) {
                const AnomalyDescription* held = case_description(cases[j]);
                if (held && weight * r >= static_cast<float>(held->condition_count + 1) * case_score(cases[j]))
                    candidate = false;
            }
            if (!candidate) {
                std::swap(cases[j], cases[f]);
                f++;
            }
        }
        f = apply_caveats(f, last, first, p - 1, ctx);
        for (int j = f; j <= last; j++) {
            const double r = others / (freq[value_code(cases[j][0])] * n);
            set_case_anomaly(j, description, static_cast<float>(r));
        }
    }
    if (save_analysis) append_analysis_text("\n", ctx);
}
