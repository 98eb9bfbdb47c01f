// The release of a run's tables: the inspector's end of run, and the
// routines the workbench calls after every run before the next one fills
// the tables again. Every pointer freed is left null and every count 0, so
// a second call frees nothing twice.
#include <cstdlib>

#include "inspect/inspect.h"
#include "platform/platform.h"

namespace {

template <class T> void free_table(T*& table) {
    std::free(table);
    table = nullptr;
}

// The caveat table with each entry's bit set (max_att entries).
void free_caveats() {
    if (!caveats) return;
    for (int i = 0; i < max_att; i++) std::free(caveats[i].value_bits);
    free_table(caveats);
    caveat_count = 0;
}

// The path part of the context: every entry's bit set up to its capacity,
// not only the entries in use.
void free_inspection_context() {
    PathContext* ctx = inspection_context;
    if (!ctx) return;
    std::free(ctx->allowed_values);
    std::free(ctx->att_uses);
    for (int i = 0; i < ctx->path_capacity; i++) std::free(ctx->path[i].value_bits);
    std::free(ctx->path);
    free_table(inspection_context);
}

}  // namespace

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
    free_table(descriptions);
}

void clean_up_inspection() {
    close_analysis_file();
    free_table(has_na);
    free_table(att_prec);
    free_table(log_scale);
    free_table(low_limit);
    free_table(high_limit);
    free_table(condition_bits_buffer);
    free_table(value_score);
    free_table(depth_last_case);
    depth_table_capacity = 0;
    free_caveats();
    free_inspection_context();
    if (description_mutex) platform::destroy_mutex(description_mutex);
    description_mutex = nullptr;
    // Also without cases: a run that read none may still have made the
    // array and a case block, which the next run must not find.
    free_cases();
    free_table(saved_case_order);
    free_attribute_tables();
    free_anomaly_descriptions();
}
