// The per-thread contexts (PathContext): making and freeing them, and the
// growth of their condition paths. This file is the one owner of a
// context's blocks; the record that holds them belongs to whoever keeps the
// context (the worker pool its array and main_context, the record
// application inspection_context).
//
// A context comes in two forms: the whole one of a worker or the check's
// main thread, and the path part alone that the inspection's record
// application uses (the path, att_uses and allowed_values). free_context
// frees either, also one whose making ended half-way: every block made is
// held by the record at once, and every block not made is null.
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace {

constexpr int PATH_STEP = 100;

std::uint8_t* zeroed_bytes(int n) { return calloc_array<std::uint8_t>(static_cast<std::uint64_t>(n)); }

// rows x columns int32 in one block, with a row pointer table.
int** int_table(int rows, int columns) {
    int* block = calloc_array<int>(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns));
    int** table;
    try {
        table = calloc_array<int*>(static_cast<std::uint64_t>(rows));
    } catch (...) {
        std::free(block);
        throw;
    }
    for (int r = 0; r < rows; r++) table[r] = block + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
    return table;
}

void free_int_table(int** table) {
    if (!table) return;
    std::free(table[0]);
    std::free(table);
}

// The path's entries and the bit set each one owns, up to its capacity,
// not only the entries in use.
void free_condition_path(PathContext* ctx) {
    for (int i = 0; i < ctx->path_capacity; i++) std::free(ctx->path[i].value_bits);
    std::free(ctx->path);
    ctx->path = nullptr;
    ctx->path_capacity = 0;
}

}  // namespace

// The scratch of a context grows with max_discr_val and max_att, never
// with their squares; the tables of a node's discrete candidates are made
// for each node (tabulate_discrete_attributes).
void allocate_context(PathContext* ctx) {
    const int d = max_discr_val + 1;
    const std::uint64_t atts = static_cast<std::uint64_t>(max_att) + 1;
    ctx->branch_target_counts = int_table(4, d);
    ctx->best_branch_target_counts = int_table(4, d);
    ctx->branch_totals = calloc_array<int>(static_cast<std::uint64_t>(d));
    ctx->target_counts = calloc_array<int>(static_cast<std::uint64_t>(d));
    ctx->branch_row = calloc_array<int>(static_cast<std::uint64_t>(d));
    ctx->allowed_values = zeroed_bytes(d);
    ctx->att_uses = calloc_array<int>(atts);
    ctx->candidates = calloc_array<int>(atts);
    ctx->gain = calloc_array<double>(atts);
    ctx->split_info = calloc_array<double>(atts);
    ctx->threshold = calloc_array<float>(atts);
    ctx->best_bits = calloc_array<std::uint8_t*>(atts);
    ctx->best_bits[0] = zeroed_bytes((max_discr_val >> 3) + 1);
    ctx->joint_counts = calloc_array<JointCounts>(atts);
    for (int a = 1; a <= max_att; a++)
        if (is_discrete_att(a)) ctx->best_bits[a] = zeroed_bytes(value_bits_bytes(a));
    if (save_analysis) {
        ctx->text = static_cast<char*>(calloc_or_die(1000, 1));
        ctx->text_capacity = 1000;
    }
    ctx->count = 0;
}

void allocate_path_context(PathContext* ctx) {
    ctx->count = -1;
    ctx->att_uses = calloc_array<int>(static_cast<std::uint64_t>(max_att) + 1);
    ctx->allowed_values = zeroed_bytes(max_discr_val + 1);
}

void free_context(PathContext* ctx) {
    free_int_table(ctx->branch_target_counts);
    free_int_table(ctx->best_branch_target_counts);
    std::free(ctx->branch_totals);
    std::free(ctx->target_counts);
    std::free(ctx->branch_row);
    std::free(ctx->allowed_values);
    std::free(ctx->att_uses);
    std::free(ctx->candidates);
    std::free(ctx->gain);
    std::free(ctx->split_info);
    std::free(ctx->threshold);
    if (ctx->best_bits)
        for (int a = 0; a <= max_att; a++) std::free(ctx->best_bits[a]);
    std::free(ctx->best_bits);
    std::free(ctx->joint_counts);
    release_node_tables(ctx);
    free_condition_path(ctx);
    std::free(ctx->text);
    *ctx = PathContext{};
}

// Each new entry counts in path_capacity as soon as its bit set is made, so
// a growth that runs out of memory half-way leaves every bit set it made
// to free_context.
void store_path_condition(int att, int branch, float threshold, const std::uint8_t* bits,
                          PathContext* ctx) {
    if (ctx->count >= ctx->path_capacity) {
        const int capacity = ctx->path_capacity + PATH_STEP;
        ctx->path = realloc_array(ctx->path, static_cast<std::uint64_t>(capacity));
        while (ctx->path_capacity < capacity) {
            PathCondition& entry = ctx->path[ctx->path_capacity];
            entry = PathCondition{};
            entry.value_bits = zeroed_bytes((max_discr_val >> 3) + 1);
            ctx->path_capacity += 1;
        }
    }
    PathCondition& pc = ctx->path[ctx->count];
    pc.att = att;
    pc.branch = branch;
    pc.threshold = threshold;
    if (bits) std::memcpy(pc.value_bits, bits, static_cast<std::size_t>(value_bits_bytes(att)));
}
