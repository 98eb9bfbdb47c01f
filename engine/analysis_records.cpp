// Writing the numbered analysis records of <stem>.sift (their layouts are
// the table in engine.h).
//
// Tests run on the workers and append their records to their own thread's
// analysis text; the subset tree moves that text into the node; after each
// pass the main thread writes the nodes' texts in pre-order, each preceded
// by the path conditions the file does not hold yet. So the file does not
// depend on how the workers interleave.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "platform/number_format.h"

// Set once the record naming target_att has gone into the file, so each tree write emits it at
// most once, ahead of its first condition.
std::uint8_t attribute_record_written = 0;
// Index of the deepest path condition already in the file, -1 for none;
// write_condition_path_records continues from the next index.
int written_condition_depth = -1;

namespace {

constexpr int TEXT_STEP = 1000;

// Record type of a path condition.
int condition_record_type(const PathCondition& pc) {
    // A condition on the NA branch is always a value record, whatever its attribute; otherwise
    // continuous and ordered attributes give thresholds, and a discrete attribute of more than 3
    // values under a continuous target gives a subset.
    if (pc.branch == BRANCH_NA) return REC_VALUE_CONDITION;
    if (is_continuous_att(pc.att) || is_ordered_att(pc.att)) return REC_THRESHOLD_CONDITION;
    if (target_is_continuous() && max_att_val[pc.att] > 3) return REC_SUBSET_CONDITION;
    return REC_VALUE_CONDITION;
}

void format_condition_line(std::string& out, const PathCondition& pc, int depth) {
    const int type = condition_record_type(pc);
    // Every line starts with type, depth, attribute and branch; an NA branch adds nothing more, a
    // threshold adds one number and a subset adds value_bits_bytes(att) bytes in hex.
    platform::format_append(out, "%d %d %d %d", type, depth, pc.att, pc.branch);
    if (pc.branch != BRANCH_NA) {
        if (type == REC_THRESHOLD_CONDITION) {
            platform::format_append(out, " %.8g", static_cast<double>(pc.threshold));
        } else if (type == REC_SUBSET_CONDITION) {
            const int bytes = value_bits_bytes(pc.att);
            for (int i = 0; i < bytes; i++) platform::format_append(out, " %x", pc.value_bits[i]);
        }
    }
    out += '\n';
}

void write_to_analysis_file(const std::string& text) { write_analysis_text(text.data(), text.size()); }

void write_subset_node_records(SubsetNode* node, int depth) {
    if (!node) return;
    // Pre-order reaches this node after its earlier siblings' subtrees, whose conditions at index
    // depth-1 and deeper are not this node's, so the mark drops to depth-2 and those are written
    // again. Example: depth 3 with the mark at 4 leaves it at 1, keeping conditions 0 and 1.
    if (depth > 0 && written_condition_depth >= depth - 1) written_condition_depth = depth - 2;
    if (node->analysis_text) {
        if (save_analysis) {
            // Use counts are cleared before the path into this node is rebuilt in main_context,
            // and only conditions past the mark reach the file ahead of the node's own text.
            std::memset(main_context->att_uses, 0, sizeof(int) * static_cast<std::size_t>(max_att + 1));
            rebuild_condition_path(node->parent, node->branch_in_parent, main_context);
            write_condition_path_records(main_context);
            write_analysis_text(node->analysis_text, std::strlen(node->analysis_text));
        }
        // The text is freed even when analysis is not saved, so this walk releases every node's
        // text.
        std::free(node->analysis_text);
        node->analysis_text = nullptr;
    }
    if (node->split_type != SPLIT_LEAF)
        for (int b = 1; b <= node->branch_count; b++) write_subset_node_records(node->branches[b], depth + 1);
}

}  // namespace

// Capacity grows in steps of TEXT_STEP until the free space exceeds n, leaving room for the NUL;
// capacity 1000, length 990 and n 15 grow to 2000. A null buffer is always allocated, and a
// capacity past INT32_MAX is reported as out of memory.
void append_analysis_text(const char* text, PathContext* ctx) {
    const std::size_t n = std::strlen(text);
    if (n >= static_cast<std::size_t>(ctx->text_capacity - ctx->text_length) || !ctx->text) {
        std::uint64_t capacity = static_cast<std::uint64_t>(ctx->text_capacity);
        while (n >= capacity - static_cast<std::uint64_t>(ctx->text_length)) capacity += TEXT_STEP;
        if (capacity > INT32_MAX) report_error(MessageCode::out_of_memory, "", "");
        if (!ctx->text) {
            ctx->text = static_cast<char*>(calloc_or_die(capacity, 1));
        } else {
            ctx->text = static_cast<char*>(realloc_or_die(ctx->text, capacity));
        }
        ctx->text_capacity = static_cast<int>(capacity);
    }
    // The NUL is copied but not counted, so the next append overwrites it and the text stays
    // terminated.
    std::memcpy(ctx->text + ctx->text_length, text, n + 1);
    ctx->text_length += static_cast<int>(n);
}

void append_analysis_format(PathContext* ctx, const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    platform::vformat_append(text, format, args);
    va_end(args);
    append_analysis_text(text.c_str(), ctx);
}

void write_tentative_condition_record(PathContext* ctx) {
    // A count below 0 means no condition on the path; otherwise the current condition at index
    // count goes into the thread's text ahead of the test's record.
    if (ctx->count < 0) return;
    std::string line;
    format_condition_line(line, ctx->path[ctx->count], ctx->count);
    append_analysis_text(line.c_str(), ctx);
}

void write_discrete_test_record(int dominant, int others, int n, const int* counts, PathContext* ctx) {
    write_tentative_condition_record(ctx);
    std::string text;
    // The dominant share is (n - others) / (n + 0.001), for example 80/100.001 with n 100 and
    // others 20; the small term keeps n 0 from dividing by zero. Each other value whose ratio,
    // taken as a float, is at most the limit follows as code and ratio, and 0 ends the list.
    platform::format_append(text, "%d %d %g %d", REC_DISCRETE_TEST, n, (n - others) / (n + 0.001), dominant);
    const double limit = discrete_ratio_limit();
    const double* freq = value_frequency[target_att];
    for (int v = 1; v <= max_att_val[target_att]; v++) {
        if (v == dominant) continue;
        const float ratio = static_cast<float>(discrete_value_ratio(counts[v], others, n, freq[v]));
        if (limit >= ratio) platform::format_append(text, " %d %.5f", v, static_cast<double>(ratio));
    }
    text += " 0";
    append_analysis_text(text.c_str(), ctx);
}

void write_continuous_test_record(float mean, float sd, int n, float low_fraction, float low_limit_value,
                                  float high_fraction, float high_limit_value, PathContext* ctx) {
    write_tentative_condition_record(ctx);
    append_analysis_format(ctx, "%d %d %g %g %g %.8g %g %.8g", REC_CONTINUOUS_TEST, n, static_cast<double>(mean),
                           static_cast<double>(sd), static_cast<double>(low_fraction),
                           static_cast<double>(low_limit_value), static_cast<double>(high_fraction),
                           static_cast<double>(high_limit_value));
}

// Caveat items append no line end; each is the attribute followed by its value bytes in hex.
void append_discrete_caveat_item(int att, const std::uint8_t* bits, PathContext* ctx) {
    std::string text;
    platform::format_append(text, " %d", att);
    const int bytes = value_bits_bytes(att);
    for (int i = 0; i < bytes; i++) platform::format_append(text, " %x", bits[i]);
    append_analysis_text(text.c_str(), ctx);
}

void append_continuous_caveat_item(int att, double low, double high, PathContext* ctx) {
    append_analysis_format(ctx, " %d %.8g %.8g", att, low, high);
}

void write_subset_tree_records(SubsetNode* root) {
    if (!save_analysis) return;
    // Both markers restart for each tree, so the attribute record and the path conditions are
    // written anew on every pass.
    attribute_record_written = 0;
    written_condition_depth = -1;
    write_subset_node_records(root, 0);
}

void write_condition_path_records(PathContext* ctx) {
    if (!attribute_record_written) {
        write_analysis_format("%d %d\n", REC_ATTRIBUTE, target_att);
        attribute_record_written = 1;
    }
    if (ctx->count < 0) return;
    std::string lines;
    // Conditions stop at count - 1; the one at index count is written by the tests into the node's
    // own text.
    for (int i = written_condition_depth + 1; i <= ctx->count - 1; i++)
        format_condition_line(lines, ctx->path[i], i);
    write_to_analysis_file(lines);
    written_condition_depth = ctx->count - 1;
}

void set_case_anomaly(int position, AnomalyDescription* description, float score) {
    set_case_score(cases[position], score);
    set_case_description(cases[position], description);
}

void reset_record_writer() {
    attribute_record_written = 0;
    written_condition_depth = -1;
}
