/*
 * Checks how new_anomaly_description turns the conditions stored in a path context into one
 * condition per attribute: a range for continuous and ordered attributes, and the common value set
 * for a subset attribute. The fixture builds four attributes, stores conditions through
 * store_path_condition while counting uses per attribute, and then makes a description. Other
 * tests check how the global descriptions list grows and that freeing null descriptions or arrays
 * does nothing.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <vector>

#include "engine_tables.h"

namespace {

// x continuous, grade ordered with codes 2..6, district a subset attribute,
// y the continuous target.
class DescriptionTest : public RunStateTest {
protected:
    void SetUp() override {
        // Attribute 2 is ordered with codes 2 to 6, attribute 3 is a subset attribute, and one
        // case is given. Attribute 4, y, is made the target.
        build_tables({{"x"},
                      {"grade", 6, SSTAT_ORDERED, {"a", "b", "c", "d", "e"}},
                      {"district", 7, 0, {"n", "e", "w", "s", "r", "h"}},
                      {"y"}},
                     {{cont(1), code(2), code(2), cont(1)}});
        target_att = 4;
        set_up_check(1, 0);
        ctx = main_context;
        // Clears use counts and conditions left in the shared main context, so each test starts
        // with no conditions.
        std::memset(ctx->att_uses, 0, sizeof(int) * (max_att + 1));
        ctx->count = 0;
    }

    void add(int att, int branch, float threshold, std::vector<int> members = {}) {
        // Two bytes hold the member set for a subset condition. Members are the value codes to
        // set.
        std::uint8_t bits[2] = {0, 0};
        for (int m : members) set_value_bit(bits, m);
        store_path_condition(att, branch, threshold, bits, ctx);
        ctx->att_uses[att] += 1;
        ctx->count += 1;
    }
    AnomalyDescription* make() {
        ctx->count -= 1;  // the last condition added is the tentative one
        return new_anomaly_description(0, 0, 0, 3, 60, ctx);
    }
    PathContext* ctx = nullptr;
};

TEST_F(DescriptionTest, ContinuousBoundsLaterConditionReplaces) {
    add(1, BRANCH_RIGHT, 10);
    add(1, BRANCH_LEFT, 20);
    const AnomalyDescription* d = make();
    // Both conditions on x merge into one range: the right branch gives the low bound and the left
    // branch the high bound.
    ASSERT_EQ(d->condition_count, 1);
    EXPECT_EQ(d->conditions[0].low, 10);
    EXPECT_EQ(d->conditions[0].high, 20);
    EXPECT_EQ(d->conditions[0].kind, ConditionKind::continuous);
    EXPECT_FLOAT_EQ(d->normal_fraction, 0.95f);
}

TEST_F(DescriptionTest, NotApplicableBranchIsLowAboveHigh) {
    // A not-applicable branch is marked by low 1 above high 0, whatever the threshold.
    add(1, BRANCH_NA, 5);
    const AnomalyDescription* d = make();
    EXPECT_EQ(d->conditions[0].low, 1.0f);
    EXPECT_EQ(d->conditions[0].high, 0.0f);
    EXPECT_EQ(d->conditions[0].kind, ConditionKind::continuous);
}

TEST_F(DescriptionTest, OrderedCodesFromThresholds) {
    // Code 4 is at or below 4.1, so the left branch ends at 4. Code 2 is at or below 2.1, so the
    // right branch starts at 3.
    add(2, BRANCH_LEFT, 4.1f);
    add(2, BRANCH_RIGHT, 2.1f);
    const AnomalyDescription* d = make();
    EXPECT_EQ(d->conditions[0].low, 3);
    EXPECT_EQ(d->conditions[0].high, 4);
    EXPECT_EQ(d->conditions[0].kind, ConditionKind::ordered);
}

// The described codes of each side are exactly the codes the cases of that
// side can hold: the checker's thresholds (a code, or a code + 0.1) and any
// other a saved analysis may give, such as 3.95, which admits code 4.
TEST_F(DescriptionTest, OrderedBoundsAreTheCodesEachSideHolds) {
    for (const float t : {2.0f, 2.1f, 3.0999999f, 3.9f, 3.95f, 4.0f, 4.5f, 5.9f}) {
        SCOPED_TRACE(t);
        // last_left is the highest code the left side admits at threshold t. The right side starts
        // one code above it.
        int last_left = 0;
        for (int c = FIRST_VALUE_CODE; c <= max_att_val[2]; c++)
            if (ordered_code_at_or_below(c, t)) last_left = c;
        for (const int branch : {BRANCH_LEFT, BRANCH_RIGHT}) {
            // Clearing count here and att_uses below leaves each description with only the
            // condition just added.
            ctx->count = 0;
            add(2, branch, t);
            const AnomalyDescription* d = make();
            ASSERT_EQ(d->condition_count, 1);
            EXPECT_EQ(d->conditions[0].low, branch == BRANCH_LEFT ? FIRST_VALUE_CODE : last_left + 1);
            EXPECT_EQ(d->conditions[0].high, branch == BRANCH_LEFT ? last_left : max_att_val[2]);
            ctx->att_uses[2] = 0;
        }
    }
}

TEST_F(DescriptionTest, SubsetIsTheIntersectionInAttributeOrder) {
    add(3, BRANCH_LEFT, 0, {2, 3, 4});
    add(1, BRANCH_LEFT, 7);
    // The left branch keeps {2, 3, 4}. The right branch on {3} removes 3, which leaves codes 2 and
    // 4.
    add(3, BRANCH_RIGHT, 0, {3});
    const AnomalyDescription* d = make();
    // Conditions come out in attribute order, so x comes first although it was added second.
    ASSERT_EQ(d->condition_count, 2);
    EXPECT_EQ(d->conditions[0].att, 1);
    EXPECT_EQ(d->conditions[1].att, 3);
    EXPECT_EQ(d->conditions[0].kind, ConditionKind::continuous);
    EXPECT_EQ(d->conditions[1].kind, ConditionKind::subset);
    EXPECT_EQ(d->conditions[1].value_bits[0], (1 << 2) | (1 << 4));
}

// The list grows by 1000 while it holds less than 2000, then by half, and
// keeps every record it holds where it was.
TEST_F(DescriptionTest, ListGrowsByThousandsThenByHalfAndKeepsRecords) {
    // Empties the global list so growth starts from nothing. With count -1 no condition is taken,
    // as the check of made[0] shows.
    description_count = description_capacity = 0;
    std::free(descriptions);
    descriptions = nullptr;
    ctx->count = -1;
    std::vector<AnomalyDescription*> made;
    std::vector<int> sizes;
    for (int i = 0; i < 7000; i++) {
        made.push_back(new_anomaly_description(0, 0, 0, 1, 40 + i, ctx));
        if (sizes.empty() || sizes.back() != description_capacity) sizes.push_back(description_capacity);
    }
    // The capacity goes 1000, 2000, 3000 by adding 1000, then 3000 + 1500 = 4500, 4500 + 2250 =
    // 6750, and 6750 + 3375 = 10125 by adding half.
    EXPECT_EQ(sizes, (std::vector<int>{1000, 2000, 3000, 4500, 6750, 10125}));
    ASSERT_EQ(description_count, 7000);
    for (int i = 0; i < 7000; i++) {
        // Growth leaves each record pointer in its slot. The fifth argument is kept as
        // subset_size.
        ASSERT_EQ(descriptions[i], made[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(descriptions[i]->subset_size, 40 + i);
    }
    EXPECT_EQ(made[0]->condition_count, 0);
}

}  // namespace

namespace {

TEST(FreeAnomalyDescription, NullDescriptionAndNullArrayDoNothing) {
    free_anomaly_description(nullptr);
    free_string_array(nullptr, 1, 5);
    // Freeing an empty list leaves descriptions null.
    free_anomaly_descriptions();
    EXPECT_EQ(descriptions, nullptr);
}

}  // namespace
