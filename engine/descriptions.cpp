// Anomaly descriptions: why cases were found anomalous (the target, the
// subset's path summarised as one condition per attribute, and the test's
// statistics).
//
// The list `descriptions` (entries 0..description_count - 1) grows by half,
// by at least 1000 entries, since it grows with the anomalies found, and is
// only appended to; records never change once made, so readers take
// no lock. description_mutex guards the list and the building of a record;
// the conditions come from the calling thread's own PathContext.
//
// This file owns the list and its mutex in both kinds of run: the check's
// pool set-up and the inspection's record application open them through
// open_anomaly_descriptions, and the end of a run frees both.
#include <cfloat>
#include <cstdlib>

#include "engine/engine.h"

AnomalyDescription** descriptions = nullptr;
int description_count = 0;
int description_capacity = 0;

namespace {

platform::Mutex* description_mutex = nullptr;  // guards the list and the building of a record

constexpr int DESCRIPTION_STEP = 1000;

// The path conditions on att, in path order: indexes 0..count.
template <class F> void for_each_condition_on(int att, const PathContext* ctx, F f) {
    for (int i = 0; i <= ctx->count; i++)
        if (ctx->path[i].att == att && !f(ctx->path[i])) return;
}

// Bounds from the thresholds: "<=" sets the upper, ">" the lower; N/A is
// the pair low > high.
void describe_continuous_condition(int att, DescriptionCondition* dc, const PathContext* ctx) {
    dc->att = att;
    dc->low = -FLT_MAX;
    dc->high = FLT_MAX;
    for_each_condition_on(att, ctx, [&](const PathCondition& pc) {
        if (pc.branch == BRANCH_NA) {
            dc->low = 1.0f;
            dc->high = 0.0f;
            return false;
        }
        if (pc.branch == BRANCH_LEFT) dc->high = pc.threshold;
        else if (pc.branch == BRANCH_RIGHT) dc->low = pc.threshold;
        return true;
    });
}

// Code bounds: "<=" gives the highest code the threshold admits and ">" the
// next one, as the cases were divided.
void describe_ordered_condition(int att, DescriptionCondition* dc, const PathContext* ctx) {
    dc->att = att;
    int low = FIRST_VALUE_CODE;
    int high = max_att_val[att];
    for_each_condition_on(att, ctx, [&](const PathCondition& pc) {
        if (pc.branch == BRANCH_NA) {
            low = high = 1;
            return false;
        }
        if (pc.branch == BRANCH_LEFT) high = highest_code_at_or_below(pc.threshold);
        else if (pc.branch == BRANCH_RIGHT) low = highest_code_at_or_below(pc.threshold) + 1;
        return true;
    });
    dc->low = static_cast<float>(low);
    dc->high = static_cast<float>(high);
}

void describe_value_condition(int att, DescriptionCondition* dc, const PathContext* ctx) {
    dc->att = att;
    for_each_condition_on(att, ctx, [&](const PathCondition& pc) {
        dc->low = dc->high = static_cast<float>(pc.branch);
        return false;
    });
}

// The intersection of the "in" and "not in" sets of the path; an N/A
// branch gives the N/A code alone.
void describe_subset_condition(int att, DescriptionCondition* dc, PathContext* ctx) {
    const int v_max = max_att_val[att];
    std::uint8_t* allowed = ctx->allowed_values;
    allowed[1] = 0;
    for (int j = 2; j <= v_max; j++) allowed[j] = 1;
    for_each_condition_on(att, ctx, [&](const PathCondition& pc) {
        if (pc.branch == BRANCH_NA) {
            allowed[1] = 1;
            for (int j = 2; j <= v_max; j++) allowed[j] = 0;
            return false;
        }
        for (int j = 2; j <= v_max; j++) {
            const bool member = value_bit(pc.value_bits, j);
            allowed[j] = allowed[j] && ((member && pc.branch == BRANCH_LEFT) ||
                                        (!member && pc.branch == BRANCH_RIGHT));
        }
        return true;
    });
    dc->att = att;
    dc->low = dc->high = 0.0f;
    dc->value_bits = calloc_array<std::uint8_t>(static_cast<std::uint64_t>(value_bits_bytes(att)));
    for (int c = 1; c <= v_max; c++)
        if (allowed[c]) set_value_bit(dc->value_bits, c);
}

void build_description_conditions(AnomalyDescription* d, PathContext* ctx) {
    int used = 0;
    for (int a = 1; a <= max_att; a++)
        if (ctx->att_uses[a] != 0) used++;
    d->condition_count = used;
    d->conditions = calloc_array<DescriptionCondition>(static_cast<std::uint64_t>(used));
    int next = 0;
    for (int a = 1; a <= max_att && next < used; a++) {
        if (ctx->att_uses[a] == 0) continue;
        DescriptionCondition* dc = &d->conditions[next++];
        dc->kind = condition_kind(a, target_att);
        switch (dc->kind) {
        case ConditionKind::continuous:
            describe_continuous_condition(a, dc, ctx);
            break;
        case ConditionKind::ordered:
            describe_ordered_condition(a, dc, ctx);
            break;
        case ConditionKind::single:
            describe_value_condition(a, dc, ctx);
            break;
        case ConditionKind::subset:
            describe_subset_condition(a, dc, ctx);
            break;
        }
    }
}

}  // namespace

AnomalyDescription* new_anomaly_description(float center, float sd, float limit, int k, int n,
                                            PathContext* ctx) {
    platform::MutexLock lock(description_mutex);
    if (description_capacity <= description_count)
        grow_array(descriptions, description_capacity, static_cast<std::int64_t>(description_count) + 1,
                   DESCRIPTION_STEP);
    AnomalyDescription* d = calloc_array<AnomalyDescription>(1);
    descriptions[description_count++] = d;
    d->target_att = target_att;
    d->center = center;
    d->sd = sd;
    d->limit = limit;
    d->normal_fraction = 1.0f - static_cast<float>(k) / static_cast<float>(n);
    d->subset_size = n;
    // The whole-set tests of the preliminaries have no path (count -1).
    if (ctx->count >= 0) build_description_conditions(d, ctx);
    return d;
}

void open_anomaly_descriptions() {
    if (description_mutex) return;
    description_mutex = platform::create_mutex();
    if (!description_mutex) report_error(MessageCode::out_of_memory, "", "");
}

void free_anomaly_description(AnomalyDescription* description) {
    if (!description) return;
    if (description->conditions) {
        for (int i = 0; i < description->condition_count; i++) std::free(description->conditions[i].value_bits);
        std::free(description->conditions);
    }
    std::free(description);
}

void free_anomaly_descriptions() {
    for (int i = 0; i < description_count; i++) free_anomaly_description(descriptions[i]);
    description_count = 0;
    description_capacity = 0;
    std::free(descriptions);
    descriptions = nullptr;
    if (description_mutex) platform::destroy_mutex(description_mutex);
    description_mutex = nullptr;
}

bool anomaly_descriptions_released() {
    return !descriptions && description_count == 0 && description_capacity == 0 && !description_mutex;
}

void set_case_anomaly(int position, AnomalyDescription* description, float score) {
    set_case_score(cases[position], score);
    set_case_description(cases[position], description);
}
