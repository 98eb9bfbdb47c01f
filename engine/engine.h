// engine/: the check. The checker's main and driver, the run set-up and
// random generator, the worker pool, the progress file, the continuous and
// discrete tests, caveats, anomaly descriptions, the subset tree and the
// split evaluators.
//
// Layering: engine/ includes data/ and platform/ and, for the analysis text
// and case marks, sift/sift.h; it never includes inspect/ or workbench/ or a
// system header of an operating system.
//
// Shared run state (filled by the set-up on the main thread, then read-only
// while tasks run) is kept apart from per-thread scratch (one PathContext
// per worker plus main_context). Case cells and the order of cases inside a
// task's range are written only by the task that owns the range.
#pragma once

#include <cstdint>

#include "data/data.h"
#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Progress phases (one numbering for the whole system)

enum ProgressPhase : int {
    PHASE_NONE = 0,
    PHASE_READING_TRAINING = 1,
    PHASE_READING_TEST = 2,
    PHASE_READING_CASES = 3,
    PHASE_PRELIMINARIES = 4,
    PHASE_CHECKING = 5,
    PHASE_REPORTING = 6,
    PHASE_CLEANING_UP = 7,
};
constexpr int PHASE_COUNT = 8;
const char* progress_phase_name(int phase);

// Through the run context's progress sink (the .tmp file in the console
// checker, the status bar in the workbench, nothing in the inspector).
void set_progress_phase(int phase);
void report_progress(int n);

// The console checker's progress file <stem>.tmp (progress_file.cpp).
class ProgressFile final : public ProgressSink {
public:
    ~ProgressFile() override;
    void set_phase(int phase) override;
    void report(int n) override;
};

// ---------------------------------------------------------------------------
// Branches and conditions

constexpr int BRANCH_NA = 1;
constexpr int BRANCH_LEFT = 2;   // "<=" or "in"
constexpr int BRANCH_RIGHT = 3;  // ">" or "not in"

// One condition of the current path.
struct PathCondition {
    int att;
    int branch;             // BRANCH_* or, for a split by value, the value code
    float threshold;
    std::uint8_t* value_bits;  // (max_discr_val >> 3) + 1 bytes owned by the entry
};

// ---------------------------------------------------------------------------
// Anomaly descriptions (descriptions.cpp)

struct DescriptionCondition {
    int flags;      // continuous 1 low, 2 high, 3 both, 4 N/A; ordered 5..7, 8 N/A; value 8; subset 9
    int att;
    float low;
    float high;
    std::uint8_t* value_bits;  // subset kind only: (max_att_val[att] >> 3) + 1 bytes
};

struct AnomalyDescription {
    int target_att;
    DescriptionCondition* conditions;  // in increasing attribute order; null when none
    int condition_count;
    float center;           // mean of the working value, or the dominant code
    float sd;
    float limit;            // raw value of the innermost normal case; 0 for discrete
    float normal_fraction;  // 1 - k/n (single precision)
    int subset_size;
};

// The list of all descriptions of a run, guarded by description_mutex.
extern AnomalyDescription** descriptions;
extern int description_count;
extern int description_capacity;
extern platform::Mutex* description_mutex;

struct PathContext;
AnomalyDescription* new_anomaly_description(float center, float sd, float limit, int k, int n,
                                            PathContext* ctx);

// ---------------------------------------------------------------------------
// Per-thread context (one per worker, plus main_context; the inspector's
// inspection_context uses only the path part and allowed_values).

struct PathContext {
    // split-evaluation scratch
    int** branch_target_counts;       // max_discr_val + 2 rows of max_discr_val + 1
    int** best_branch_target_counts;  // 4 rows of max_discr_val + 1
    int* branch_totals;               // max_discr_val + 1
    int* target_counts;               // max_discr_val + 1
    int branch_size[4];
    std::uint8_t* left_set;           // max_discr_val + 1
    std::uint8_t* allowed_values;     // max_discr_val + 1 (description scratch)
    double* gain;                     // max_att + 1
    double* split_info;               // max_att + 1
    double* code_sum;                 // max_discr_val + 1
    double* code_sumsq;               // max_discr_val + 1
    double branch_sum[4];
    double branch_sumsq[4];
    double subset_entropy;
    double sampling_fraction;
    double subset_sd;
    std::uint8_t** best_bits;         // max_att + 1 bit sets (discrete attributes; entry 0 scratch)
    float* threshold;                 // max_att + 1
    // the condition path
    int count;                        // index of the tentative condition; -1: no path
    int path_capacity;
    int* att_uses;                    // max_att + 1
    PathCondition* path;
    // the thread's analysis text
    char* text;
    int text_length;
    int text_capacity;
    // node tabulation
    int* candidates;                  // max_att + 1
    int*** joint_counts;              // per discrete attribute: V + 1 rows of max_discr_val + 1
    double** code_target_sum;         // per discrete attribute: max_discr_val + 1
    double** code_target_sumsq;
};

// ---------------------------------------------------------------------------
// Subset tree (subset_tree.cpp)

enum SplitType : std::uint8_t {
    SPLIT_LEAF = 0,
    SPLIT_BY_VALUE = 1,
    SPLIT_THRESHOLD = 2,
    SPLIT_SUBSET = 3,
};

struct SubsetNode {
    int first_case;
    int last_case;
    std::uint8_t split_type;
    int split_att;
    int branch_count;
    float threshold;
    std::uint8_t* subset_bits;
    int alt_att;
    float alt_threshold;
    std::uint8_t* alt_subset_bits;
    SubsetNode** branches;  // branch_count + 1 entries; entry 0 unused
    SubsetNode* parent;
    int branch_in_parent;
    char* analysis_text;
};

struct SubsetTask {
    int first_case;
    int last_case;
    int depth;
    int branch;
    SubsetNode** slot;
    SubsetNode* parent;
};

extern SubsetNode* subset_tree_root;

// ---------------------------------------------------------------------------
// Check driver, run set-up, pool (check_driver.cpp, run_setup.cpp, worker_pool.cpp)

extern int min_subset_continuous;
extern int min_subset_discrete;
extern int low_tail_first;
extern int low_tail_last;
extern int high_tail_first;
extern std::uint8_t attribute_header_printed;
extern int sample_size;

extern std::uint8_t* log_scale;
extern std::uint8_t* has_missing;
extern std::uint8_t* has_na;
extern float* low_limit;
extern float* high_limit;
extern double* log2_table;
extern double* random_table;
extern int random_table_size;
extern double** value_frequency;
extern std::uint8_t* att_prec;

struct SortEntry {
    float key;
    CaseRecord record;
};
extern SortEntry* sort_buffer;

extern PathContext* worker_contexts;
extern PathContext* main_context;
extern platform::Mutex* progress_mutex;

int checker_main(int argc, char** argv);
void check_all_attributes();
void prepare_checking();
void create_thread_pool();
void stop_thread_pool();
