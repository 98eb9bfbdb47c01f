// The records a check writes into <stem>.sift, in the formats of sift/.
//
// Tests run on the workers and append their records to their own thread's
// analysis text; the subset tree moves that text into the node; after each
// pass the main thread writes the nodes' texts in pre-order, each preceded
// by the path conditions the file does not hold yet. So the file does not
// depend on how the workers interleave.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"

std::uint8_t attribute_record_written = 0;
int written_condition_depth = -1;

namespace {

// A thread's analysis text grows by half, by at least TEXT_STEP bytes, and
// stops at the largest multiple of the step within the int range; a record
// that does not fit it then is message 8.
constexpr int TEXT_STEP = 1000;
constexpr int TEXT_LIMIT = INT32_MAX / TEXT_STEP * TEXT_STEP;

void format_path_condition(std::string& out, const PathCondition& pc, int depth) {
    format_condition_record(out, depth, pc.att, pc.branch, pc.threshold, pc.value_bits);
}

// The tentative condition, path[count], appended to the thread's analysis
// text; nothing without a path.
void write_tentative_condition_record(PathContext* ctx) {
    if (ctx->count < 0) return;
    std::string line;
    format_path_condition(line, ctx->path[ctx->count], ctx->count);
    append_analysis_text(line.c_str(), ctx);
}

// The target's attribute record unless it is written, then the conditions
// of the path (path[0..count - 1]) that the file does not hold yet.
void write_condition_path_records(PathContext* ctx) {
    if (!attribute_record_written) {
        write_attribute_record(target_att);
        attribute_record_written = 1;
    }
    if (ctx->count < 0) return;
    std::string lines;
    for (int i = written_condition_depth + 1; i <= ctx->count - 1; i++)
        format_path_condition(lines, ctx->path[i], i);
    write_analysis_text(lines);
    written_condition_depth = ctx->count - 1;
}

void write_subset_node_records(SubsetNode* node, int depth) {
    if (!node) return;
    if (depth > 0 && written_condition_depth >= depth - 1) written_condition_depth = depth - 2;
    if (node->analysis_text) {
        if (save_analysis) {
            std::memset(main_context->att_uses, 0, sizeof(int) * static_cast<std::size_t>(max_att + 1));
            rebuild_condition_path(node->parent, node->branch_in_parent, main_context);
            write_condition_path_records(main_context);
            write_analysis_text(node->analysis_text, std::strlen(node->analysis_text));
        }
        std::free(node->analysis_text);
        node->analysis_text = nullptr;
    }
    if (node->split_type != SPLIT_LEAF)
        for (int b = 1; b <= node->branch_count; b++) write_subset_node_records(node->branches[b], depth + 1);
}

}  // namespace

void append_analysis_text(const char* text, PathContext* ctx) {
    const std::size_t n = std::strlen(text);
    if (n >= static_cast<std::size_t>(ctx->text_capacity - ctx->text_length) || !ctx->text) {
        // The texts and the terminator.
        const std::int64_t needed = static_cast<std::int64_t>(ctx->text_length) + static_cast<std::int64_t>(n) + 1;
        const std::uint64_t capacity =
            static_cast<std::uint64_t>(grown_capacity(ctx->text_capacity, needed, TEXT_STEP, TEXT_LIMIT));
        if (!ctx->text) {
            ctx->text = static_cast<char*>(calloc_or_die(capacity, 1));
        } else {
            ctx->text = static_cast<char*>(realloc_or_die(ctx->text, capacity));
        }
        ctx->text_capacity = static_cast<int>(capacity);
    }
    std::memcpy(ctx->text + ctx->text_length, text, n + 1);
    ctx->text_length += static_cast<int>(n);
}

void write_discrete_test_record(int dominant, int others, int n, const int* counts, PathContext* ctx) {
    write_tentative_condition_record(ctx);
    std::string text;
    format_discrete_test_head(text, n, (n - others) / (n + 0.001), dominant);
    const double limit = discrete_ratio_limit();
    const double* freq = value_frequency[target_att];
    for (int v = 1; v <= max_att_val[target_att]; v++) {
        if (v == dominant) continue;
        const float ratio = static_cast<float>(discrete_value_ratio(counts[v], others, n, freq[v]));
        if (limit >= ratio) format_discrete_test_item(text, v, static_cast<double>(ratio));
    }
    format_discrete_test_end(text);
    append_analysis_text(text.c_str(), ctx);
}

void write_continuous_test_record(float mean, float sd, int n, float low_fraction, float low_limit_value,
                                  float high_fraction, float high_limit_value, PathContext* ctx) {
    write_tentative_condition_record(ctx);
    std::string text;
    format_continuous_test_record(text, n, static_cast<double>(mean), static_cast<double>(sd),
                                  static_cast<double>(low_fraction), static_cast<double>(low_limit_value),
                                  static_cast<double>(high_fraction), static_cast<double>(high_limit_value));
    append_analysis_text(text.c_str(), ctx);
}

void append_discrete_caveat_item(int att, const std::uint8_t* bits, PathContext* ctx) {
    std::string text;
    format_discrete_caveat_item(text, att, bits);
    append_analysis_text(text.c_str(), ctx);
}

void append_continuous_caveat_item(int att, double low, double high, PathContext* ctx) {
    std::string text;
    format_continuous_caveat_item(text, att, low, high);
    append_analysis_text(text.c_str(), ctx);
}

void write_subset_tree_records(SubsetNode* root) {
    if (!save_analysis) return;
    attribute_record_written = 0;
    written_condition_depth = -1;
    write_subset_node_records(root, 0);
}

namespace {

constexpr RunGlobal writer_globals[] = {
    run_global<attribute_record_written, 0>("attribute_record_written"),
    run_global<written_condition_depth, -1>("written_condition_depth"),
};

}  // namespace

std::span<const RunGlobal> record_writer_globals() { return writer_globals; }
