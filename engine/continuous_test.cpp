// The continuous subset test: a value is anomalous when, walking outward
// from the inner boundary of one end of the sorted subset (which must lie
// within 2.67 SD of the robust mean), a gap of at least (minabnorm - 2.67)
// SD separates it from the bulk before any value lies more than minabnorm SD
// out.
//
// The subset is cases[first..last]; cell 0 holds the working value (the
// target's value, or its natural log on log scale). The test reorders only
// its own range: sorted, then the outliers grouped at the front, the
// unclaimed and explained ones first among them.
#include <climits>
#include <cmath>
#include <utility>

#include "engine/engine.h"

namespace {

constexpr int NO_BOUNDARY = INT_MIN;

// Cases trimmed at each end of a subset of n for the robust estimate, and
// the most anomalies one end may hold: int(1 + 0.01 n + 2 sqrt(0.0099 n)).
int max_anomaly_count(int n);
// True when the case meets every condition of the path, the tentative one
// (path[count]) included.
bool case_meets_conditions(const AttValue* record, const PathContext* ctx);

struct Estimate {
    double mean;
    double sd;
};

double z_of(int position, const Estimate& est) {
    return std::fabs(static_cast<double>(working_value(cases[position])) - est.mean) / est.sd;
}

float raw_target_value(int position) { return bits_to_float(cases[position][target_att]); }

// Robust mean and SD of a sorted range: the middle n - 2k values, with the
// SD inflated by (3k + m) / (k + m); mean 0 and SD 1e38 when it fails.
Estimate estimate_robust_mean_sd(int first, int last) {
    const Estimate failure{0.0, 1e38};
    const int n = last - first + 1;
    const int q = n / 4;
    const int k = max_anomaly_count(n);
    if (working_value(cases[first + q]) == working_value(cases[last - q])) return failure;
    int m = n - 2 * k;
    WorkingSums sums{0, 0};
    for (int i = first + k; i <= last - k; i++) {
        if (cases[i][target_att] == NA_VALUE_BITS) {
            m -= 1;
            continue;
        }
        add_working_value(&sums, working_value(cases[i]));
    }
    if (m < k) return failure;
    return Estimate{sums.sum / m, compute_standard_deviation(m, sums.sum, sums.sumsq) * (3 * k + m) / (k + m)};
}

// True when some case of the excluded tail on that side meets the path: the
// subset then has cases beyond the tail limit and its end cannot be judged.
bool tail_meets_conditions(int direction, const PathContext* ctx) {
    const int from = direction > 0 ? low_tail_first : high_tail_first;
    const int to = direction > 0 ? low_tail_last : max_case;
    for (int i = from; i <= to; i++)
        if (case_meets_conditions(cases[i], ctx)) return true;
    return false;
}

// The boundary of one end: a = the outermost position, s = the inner
// boundary, d = +1 (low end) or -1 (high end). The result is the innermost
// outlier, the position just outside the range when the end has none, or
// NO_BOUNDARY when the end cannot be tested.
int find_outlier_boundary(int a, int s, int d, const Estimate& est, const PathContext* ctx) {
    if (z_of(s, est) > NORMAL_RANGE_SD) return NO_BOUNDARY;
    const double outer = static_cast<double>(minabnorm);
    const double gap = static_cast<double>(minabnorm) - NORMAL_RANGE_SD;
    int b = s;
    double g = 0;
    while (b != a) {
        g = z_of(b, est);
        if (g > outer) break;
        if (z_of(b - d, est) - g >= gap) break;
        b -= d;
    }
    if (g > outer) return NO_BOUNDARY;
    if (tail_meets_conditions(d, ctx)) return NO_BOUNDARY;
    return b - d;
}

// Gives the outliers first..e - 1 their scores and descriptions, unless an
// earlier description with a weighted score at most as large holds them or
// another attribute explains them.
void assign_continuous_outliers(AnomalyDescription* low, AnomalyDescription* high, int first, int e,
                                int last, PathContext* ctx) {
    const AnomalyDescription* r = low ? low : high;
    const double center = r->center;
    const double sd = r->sd;
    const int weight = r->condition_count + 1;
    int f = first;
    for (int i = first; i < e; i++) {
        const double z = std::fabs(static_cast<double>(working_value(cases[i])) - center) / sd;
        const double s = 1 / (z * z);
        const AnomalyDescription* held = case_description(cases[i]);
        if (held &&
            weight * s >= static_cast<float>(held->condition_count + 1) * case_score(cases[i])) {
            std::swap(cases[i], cases[f]);
            f++;
        }
    }
    f = apply_caveats(f, e - 1, e, last, ctx);
    for (int i = f; i < e; i++) {
        const float w = working_value(cases[i]);
        const double z = std::fabs(static_cast<double>(w) - center) / sd;
        const double s = 1 / (z * z);
        set_case_anomaly(i, w < r->center ? low : high, static_cast<float>(s));
    }
}

int max_anomaly_count(int n) {
    const double s = std::sqrt(0.0099 * n);
    return static_cast<int>(0.01 * n + 1 + s + s);
}

bool case_meets_conditions(const AttValue* record, const PathContext* ctx) {
    for (int i = 0; i <= ctx->count; i++) {
        const PathCondition& pc = ctx->path[i];
        const AttValue cell = record[pc.att];
        if (cell == MISSING_VALUE_BITS) return false;
        if (pc.branch == BRANCH_NA) {
            if (cell != NA_VALUE_BITS) return false;
            continue;
        }
        if (cell == NA_VALUE_BITS) return false;
        const bool left = pc.branch == BRANCH_LEFT;
        bool meets = false;
        switch (condition_kind(pc.att, target_att)) {
        case ConditionKind::continuous:
            meets = (bits_to_float(cell) <= pc.threshold) == left;
            break;
        case ConditionKind::ordered:
            meets = ordered_code_at_or_below(value_code(cell), pc.threshold) == left;
            break;
        case ConditionKind::subset:
            meets = value_bit(pc.value_bits, value_code(cell)) == left;
            break;
        case ConditionKind::single:
            meets = pc.branch == value_code(cell);
            break;
        }
        if (!meets) return false;
    }
    return true;
}

}  // namespace

void test_continuous_subset(int first, int last, bool presorted, PathContext* ctx) {
    const int n = last - first + 1;
    if (n < min_subset_continuous) return;
    if (!presorted) sort_cases_by_attribute(first, last, target_att);
    const Estimate est = estimate_robust_mean_sd(first, last);
    const int k = max_anomaly_count(n);
    const int lo = find_outlier_boundary(first, first + k, +1, est, ctx);
    const int hi = find_outlier_boundary(last, last - k, -1, est, ctx);

    bool record_written = false;
    if (save_analysis) {
        float u = 0, low_value = 0, v = 0, high_value = 0;
        if (lo != NO_BOUNDARY) {
            u = static_cast<float>(last - lo) / static_cast<float>(n);
            low_value = raw_target_value(lo + 1);
        }
        if (hi != NO_BOUNDARY) {
            v = static_cast<float>(hi - first) / static_cast<float>(n);
            high_value = raw_target_value(hi - 1);
        }
        if (u > 0 || v > 0) {
            write_continuous_test_record(static_cast<float>(est.mean), static_cast<float>(est.sd), n, u,
                                         low_value, v, high_value, ctx);
            record_written = true;
        }
    }

    AnomalyDescription* low = nullptr;
    AnomalyDescription* high = nullptr;
    const int low_count = (lo != NO_BOUNDARY && lo >= first) ? lo - first + 1 : 0;
    const int high_count = (hi != NO_BOUNDARY && hi <= last) ? last - hi + 1 : 0;
    if (low_count > 0)
        low = new_anomaly_description(static_cast<float>(est.mean), static_cast<float>(est.sd),
                                      raw_target_value(lo + 1), low_count, n, ctx);
    if (high_count > 0) {
        high = new_anomaly_description(static_cast<float>(est.mean), static_cast<float>(est.sd),
                                       raw_target_value(hi - 1), high_count, n, ctx);
        for (int i = 0; i < high_count; i++) std::swap(cases[first + low_count + i], cases[hi + i]);
    }
    const int e = first + low_count + high_count;
    if (e > first) assign_continuous_outliers(low, high, first, e, last, ctx);
    if (record_written) append_analysis_text("\n", ctx);
}
