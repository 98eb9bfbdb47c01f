// Screening of one continuous attribute (continuous, date, time, timestamp)
// over all cases in the phase "Preliminaries": N/A values set aside, the
// log-scale decision, the exclusion of an attribute whose middle values are
// all equal, the heavy tails cut off with the limits they leave, and the
// continuous test on the whole data. What it decides holds for the whole
// check (has_na, log_scale, low_limit, high_limit).
#include <cmath>
#include <utility>

#include "engine/engine.h"

namespace {

// Prints the header once per attribute; start_screening clears the flag, and sets it when it has
// already printed the header for missing values, so later lines share one header.
void print_attribute_header() {
    if (attribute_header_printed) return;
    out_printf("\n    while checking %s:\n", att_name[target_att]);
    attribute_header_printed = 1;
}

float raw_value(int position) { return bits_to_float(cases[position][target_att]); }

// Right-skewed quartiles whose spread is more even on the log scale.
bool prefers_log_scale(int a, int b, int q, int p) {
    const float smallest = raw_value(a);
    const float q1 = raw_value(a + q);
    const float median = raw_value(p);
    const float q3 = raw_value(b - q);
    // Logs need positive values, and the smallest sorted value bounds every other; the negated
    // test also rejects NaN.
    if (!(static_cast<double>(smallest) > 1e-6)) return false;
    if (!(median < q3)) return false;
    const float v = (median - q1) / (q3 - median);
    if (!(v < 1)) return false;
    const double log_q1 = platform::fixed_log(q1);
    const double log_median = platform::fixed_log(median);
    const double log_q3 = platform::fixed_log(q3);
    // Example: q1 = 2, median = 4, q3 = 10 gives v ≈ 0.33; the log ratio 0.693 / 0.916 ≈ 0.76 is
    // nearer 1, so log scale wins.
    return std::fabs((log_median - log_q1) / (log_q3 - log_median) - 1) < std::fabs(v - 1);
}

}  // namespace

// Expects first to be the count of missing cases that start_screening moved to the front.
void prepare_continuous_attribute(int first) {
    const int att = target_att;
    const int b = max_case;
    int a = first;
    // Gathers N/A cases into first..a-1, which leaves the known values in a..b.
    for (int i = first; i <= b; i++) {
        if (cases[i][att] == NA_VALUE_BITS) {
            std::swap(cases[i], cases[a]);
            a++;
        }
    }
    has_na[att] = a > first;
    const bool checked = (special_status[att] & (SSTAT_IGNORED | SSTAT_NOT_CHECKED)) == 0;
    if (a > first && checked) {
        print_attribute_header();
        out_printf(a - first > 1 ? "\texcluding %d N/A values\n" : "\texcluding %d N/A value\n", a - first);
    }

    const int n = b - a + 1;
    // Too few known values: no log-scale decision and no limits are set.
    if (n <= min_subset_continuous) return;
    sort_cases_by_attribute(a, b, att);

    const int q = n / 4;
    const int p = (a + b) / 2;
    log_scale[att] = prefers_log_scale(a, b, q, p);
    if (log_scale[att] && save_analysis) write_log_scale_record(att);
    // Unchecked attributes still get their log-scale decision, which caveats read, but no further
    // screening.
    if (!checked) return;

    for (int i = a; i <= b; i++) {
        const float v = raw_value(i);
        cases[i][0] = float_to_bits(log_scale[att] ? platform::fixed_logf(v) : v);
    }

    // Margin k grows with n: n = 400 gives root ≈ 1.99 and k = 8; equal values at q + k inside
    // both quartiles mean a flat middle.
    const double root = std::sqrt(0.0099 * n);
    const int k = static_cast<int>(1 + 2 * root + 0.01 * n);
    if (!(working_value(cases[b - q - k]) > working_value(cases[a + q + k]))) {
        print_attribute_header();
        out_text("\ttoo many identical values -- excluded\n");
        special_status[att] |= SSTAT_NOT_CHECKED;
        return;
    }

    const int m = n - 2 * q;
    // Mean and SD come only from the middle half, so the tails cannot inflate them.
    const WorkingSums sums = sum_working_values(a + q, b - q);
    const double mean = sums.sum / m;
    const double sd = compute_standard_deviation(m, sums.sum, sums.sumsq);
    auto in_tail = [&](int i) {
        // The test amounts to lying at least 13.35 SD from the mean.
        return std::fabs(static_cast<double>(working_value(cases[i])) - mean) / (2.5 * sd) >= 5.34;
    };

    char text[FORMATTED_VALUE_CAPACITY];
    int w = a;
    while (w < p && in_tail(w)) w++;
    // A tail is cut only when more than k cases lie in it.
    const bool low_cut = w - a > k;
    if (low_cut) {
        print_attribute_header();
        format_value(raw_value(w), att, text);
        out_printf("\texcluding low tail (%d cases below %s)\n", w - a, text);
        a = w;
    }
    int r = b;
    while (r > p && in_tail(r)) r--;
    const bool high_cut = b - r > k;
    int kept_last = b;
    if (high_cut) {
        print_attribute_header();
        format_value(raw_value(r), att, text);
        out_printf("\texcluding high tail (%d cases above %s)\n", b - r, text);
        kept_last = r;
    }
    // Raw limits of the kept range; cut_tails sets aside cases outside them when the attribute is
    // checked.
    low_limit[att] = raw_value(a);
    high_limit[att] = raw_value(kept_last);
    if (save_analysis && (low_cut || high_cut)) {
        // An uncut side is written as minus or plus NO_LIMIT.
        write_limits_record(att, low_cut ? static_cast<double>(low_limit[att]) : -static_cast<double>(NO_LIMIT),
                            high_cut ? static_cast<double>(high_limit[att]) : static_cast<double>(NO_LIMIT));
    }
    test_continuous_subset(a, kept_last, true, main_context);
}
