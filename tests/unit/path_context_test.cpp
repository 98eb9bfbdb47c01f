// The making and freeing of a context, whole or the path part alone, and
// the growth of its condition path: every block made zeroed, the path grown
// by 100 entries keeping those stored, and a freed context empty.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine_tables.h"

namespace {

class PathContextBlocks : public RunStateTest {};

// Attribute 2 has 12 value codes: bit sets of two bytes.
void make_tables() {
    build_tables({{"x"}, {"c", 12}, {"y"}}, {});
    max_discr_val = 12;
}

// The split scratch and the analysis text: none made (a failure names the
// block by its place in this list).
void expect_empty(const PathContext& ctx) {
    const void* const blocks[] = {ctx.branch_target_counts, ctx.best_branch_target_counts, ctx.branch_totals,
                                  ctx.target_counts,        ctx.branch_row,                ctx.gain,
                                  ctx.split_info,           ctx.best_bits,                 ctx.threshold,
                                  ctx.text,                 ctx.candidates,                ctx.joint_counts,
                                  ctx.node_tables};
    for (std::size_t i = 0; i < std::size(blocks); i++) EXPECT_EQ(blocks[i], nullptr) << "block " << i;
}

void expect_zero_ints(const int* table, int n) {
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < n; i++) EXPECT_EQ(table[i], 0) << i;
}

TEST_F(PathContextBlocks, PathPartAloneHasNoSplitScratch) {
    make_tables();
    PathContext ctx{};
    allocate_path_context(&ctx);
    EXPECT_EQ(ctx.count, -1);
    expect_zero_ints(ctx.att_uses, max_att + 1);
    ASSERT_NE(ctx.allowed_values, nullptr);
    for (int code = 0; code <= max_discr_val; code++) EXPECT_EQ(ctx.allowed_values[code], 0) << code;
    EXPECT_EQ(ctx.path, nullptr);
    EXPECT_EQ(ctx.path_capacity, 0);
    expect_empty(ctx);
    free_context(&ctx);
    EXPECT_EQ(ctx.att_uses, nullptr);
    EXPECT_EQ(ctx.allowed_values, nullptr);
    EXPECT_EQ(ctx.count, 0);
}

// Conditions stored one after another in either form of context: the path
// grows by 100 entries when it is full, each entry with a bit set of its
// own, and keeps the entries stored before; free_context empties all.
TEST_F(PathContextBlocks, PathGrowsByOneHundredKeepingItsEntries) {
    struct Case {
        bool whole;
        int stored;
        int capacity;
    };
    const Case table[] = {
        {false, 1, 100}, {false, 100, 100}, {false, 101, 200}, {false, 201, 300},
        {true, 1, 100},  {true, 101, 200},
    };
    make_tables();
    for (const Case& c : table) {
        PathContext ctx{};
        if (c.whole) allocate_context(&ctx);
        else allocate_path_context(&ctx);
        for (int k = 0; k < c.stored; k++) {
            const std::uint8_t bits[2] = {static_cast<std::uint8_t>(k), 0x0F};
            ctx.count = k;
            store_path_condition(2, k + 1, static_cast<float>(k) / 4, k % 2 == 0 ? bits : nullptr, &ctx);
        }
        EXPECT_EQ(ctx.path_capacity, c.capacity) << c.stored;
        for (int k = 0; k < c.stored; k++) {
            const PathCondition& pc = ctx.path[k];
            EXPECT_EQ(pc.att, 2);
            EXPECT_EQ(pc.branch, k + 1);
            EXPECT_EQ(pc.threshold, static_cast<float>(k) / 4);
            EXPECT_EQ(pc.value_bits[0], k % 2 == 0 ? static_cast<std::uint8_t>(k) : 0) << k;
            EXPECT_EQ(pc.value_bits[1], k % 2 == 0 ? 0x0F : 0) << k;
        }
        for (int k = c.stored; k < ctx.path_capacity; k++) {
            ASSERT_NE(ctx.path[k].value_bits, nullptr) << k;
            EXPECT_EQ(ctx.path[k].value_bits[0], 0) << k;
            EXPECT_EQ(ctx.path[k].value_bits[1], 0) << k;
        }
        free_context(&ctx);
        EXPECT_EQ(ctx.path, nullptr);
        EXPECT_EQ(ctx.path_capacity, 0);
        EXPECT_EQ(ctx.att_uses, nullptr);
        EXPECT_EQ(ctx.allowed_values, nullptr);
        expect_empty(ctx);
    }
}

// The whole context: the split scratch made zeroed for the tables as they
// stand, a bit set for each discrete attribute and the caveats' in entry 0,
// and the analysis text only when the check saves its analysis.
TEST_F(PathContextBlocks, WholeContextHasTheSplitScratch) {
    make_tables();
    for (const std::uint8_t save : {0, 1}) {
        save_analysis = save;
        PathContext ctx{};
        allocate_context(&ctx);
        EXPECT_EQ(ctx.count, 0);
        for (int r = 0; r < 4; r++) {
            expect_zero_ints(ctx.branch_target_counts[r], max_discr_val + 1);
            expect_zero_ints(ctx.best_branch_target_counts[r], max_discr_val + 1);
        }
        expect_zero_ints(ctx.branch_totals, max_discr_val + 1);
        expect_zero_ints(ctx.target_counts, max_discr_val + 1);
        expect_zero_ints(ctx.branch_row, max_discr_val + 1);
        expect_zero_ints(ctx.att_uses, max_att + 1);
        expect_zero_ints(ctx.candidates, max_att + 1);
        ASSERT_NE(ctx.best_bits, nullptr);
        EXPECT_NE(ctx.best_bits[0], nullptr);
        EXPECT_EQ(ctx.best_bits[1], nullptr);
        EXPECT_NE(ctx.best_bits[2], nullptr);
        EXPECT_EQ(ctx.best_bits[3], nullptr);
        EXPECT_EQ(ctx.text != nullptr, save != 0);
        EXPECT_EQ(ctx.text_capacity, save ? 1000 : 0);
        free_context(&ctx);
        expect_empty(ctx);
        EXPECT_EQ(ctx.att_uses, nullptr);
        EXPECT_EQ(ctx.text_capacity, 0);
    }
}

}  // namespace
