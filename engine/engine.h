// engine/: the check. In the order of its road: the driver, the run set-up
// and random generator, the worker pool with its per-thread contexts and the
// progress output, the subset tree, the candidate splits, the subset tests
// with their caveats, the anomaly descriptions, and the records the check
// writes into the analysis file (in the formats of sift/).
//
// Layering: engine/ includes sift/, data/ and platform/ only; never
// inspect/, report/, run/ or workbench/, nor a system header of an
// operating system.
//
// Shared run state (filled by the set-up on the main thread, then read-only
// while tasks run) is kept apart from per-thread scratch (one PathContext
// per worker plus main_context). Case cells and the order of cases inside a
// task's range are written only by the task that owns the range.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "platform/platform.h"
#include "sift/sift.h"

// The working value of a case (cell 0) as a float.
inline float working_value(const AttValue* record) { return bits_to_float(record[0]); }

struct JointCounts;
struct PathCondition;
struct PathContext;
struct SubsetNode;

// ---------------------------------------------------------------------------
// Check driver (check_driver.cpp): the globals of one check. All are
// written by the main thread between two top-level pushes, when no task
// runs; tasks read them.

extern int min_subset_continuous;   // (int) max(35, 0.005 (max_case + 1))
extern int min_subset_discrete;     // the same value
extern int low_tail_first;          // low tail of the current continuous target, positions
extern int low_tail_last;           //   low_tail_first..low_tail_last (empty: 0, -1)
extern int high_tail_first;         // high tail high_tail_first..max_case (empty: max_case + 1)
extern std::uint8_t attribute_header_printed;  // "while checking" line written for the attribute
extern int sample_size;             // cases per sample of a large node

// The check's set-up of what the subset tests read, one step each; public
// so that a test of one subset test starts from the state the check gives it.
//
// The start of a check of cases 0..max_case: the minimum subset sizes, and
// empty tails.
void start_check_driver();
// The start of the screening of target_att in the preliminaries: its
// missing values moved to the front (has_missing set) and, when it is
// checked, their count written under its heading (attribute_header_printed
// says whether the heading is out). With two known values or more,
// main_context is made ready for the whole-set tests: no path, no
// attribute record written yet. Returns the first known position.
int start_screening();
// Cell 0 of cases first..last for target_att: the attribute's value, or its
// log (fixed_logf) for a continuous attribute on log scale.
void set_working_values(int first, int last);

// A check of the cases read, as a run makes it: the case order kept, the
// run set-up, the worker pool of worker_count workers, the analysis file
// when saving, both phases, and the cases back in the order read for the
// report. The pool is left running: the caller stops it
// (stop_thread_pool), also when the check ends the run.
void check_cases();
// A subset tree left by a check that ended inside an attribute.
void release_subset_tree();
bool subset_tree_released();
// The driver's run globals (data.h's RunGlobal): the minimum subset
// sizes, the tails and the attribute's heading and sample size.
std::span<const RunGlobal> check_driver_globals();

// ---------------------------------------------------------------------------
// Run set-up and random generator (run_setup.cpp)
//
// Per-attribute tables are indexed 0..max_att (entry 0 belongs to no
// attribute). All are created by prepare_checking on the main thread before
// the pool starts and are read-only while tasks run; has_missing is also
// written by the driver between passes. The attribute run tables (log_scale,
// has_na, the limits, att_prec) are data/'s; the set-up makes them too.

extern std::uint8_t* has_missing;   // some case has a missing value
extern double* log2_table;          // 0..max_case + 1: log2(i), 0 for 0 and 1
extern double* random_table;        // pre-drawn uniform numbers in [0, 1), read from entry 0
extern int random_table_size;
extern double** value_frequency;    // discrete attributes: share of all cases per code 0..max_att_val

struct SortEntry {
    float key;
    CaseRecord record;
};
extern SortEntry* sort_buffer;      // 0..max_case; each sort uses only its own positions

// The run tables of a check over the read cases (log2_table, the random
// table, value shares, precisions, sort_buffer, the attribute run tables).
// The worker pool is started after it, on its own (create_thread_pool).
void prepare_checking();
// The tables only a check makes (has_missing, log2_table, random_table,
// value_frequency, sort_buffer); the pool must be stopped first.
void release_checking_data();
bool checking_data_released();

// ---------------------------------------------------------------------------
// Worker pool and task stack (worker_pool.cpp)

// Per-thread context: one per worker (worker_contexts) and one for the main
// thread (main_context), whole contexts that create_thread_pool makes and
// stop_thread_pool frees, and the inspector's inspection_context, which
// the record application makes and frees with only the path part and
// allowed_values. Either way the blocks of a context are made and freed
// by path_context.cpp alone (below the record).
//
// A context is written and read only by the thread it belongs to, except
// the tables of a node's tabulation, which the jobs of a split tabulation
// (run by idle workers while the owning task waits for them) write, each
// its own candidates'. Arrays are zeroed when allocated. M = max_discr_val;
// T = max_att_val[target_att]; per-attribute arrays have max_att + 1
// entries, indexed by attribute (entry 0 unused unless said); the branch
// arrays are indexed by branch, 1 N/A, 2 left, 3 right, and their entry 0
// is unused.
struct PathContext {
    // Split-evaluation scratch, written by the evaluators of the node that
    // the thread is expanding (candidates.cpp, threshold_splits.cpp,
    // discrete_splits.cpp) and read by them and by the branch tests they run.
    int** branch_target_counts;       // rows 0..3 of M + 1: cases by branch and target code (1..T) of
                                      //   a cut under a discrete target; row 0 cleared, never read
    int** best_branch_target_counts;  // rows 0..3 of M + 1: rows 1..3 of the best cut, handed to the
                                      //   discrete tests of its branches
    int* branch_totals;               // M + 1: cases per branch of a discrete-target threshold cut
                                      //   (entries 1..3); per value code in the caveats (caveats.cpp)
    int* target_counts;               // M + 1: cases per target code 1..T of the node or sample, or of
                                      //   the subset that the discrete test counts itself
    int* branch_row;                  // M + 1, all 0 between uses: a branch's target counts taken from
                                      //   a listed table for the discrete test
    int branch_size[4];               // cases per branch
    std::uint8_t* allowed_values;     // M + 1: scratch of the subset description (descriptions.cpp)
    double* gain;                     // per attribute: score of its best split at the node; -1 none
    double* split_info;               // per attribute: split information of that split, bits per case
    double branch_sum[4];             // per branch: sum of the working values
    double branch_sumsq[4];           // per branch: sum of their squares
    double subset_entropy;            // discrete target: entropy of the node or sample, bits per case
    double sampling_fraction;         // sample size / node size while a sample is scored; else 1
    double subset_sd;                 // continuous target: SD of the working values of the node or sample
    std::uint8_t** best_bits;         // per discrete attribute a (ignored ones too): the bit set of its
                                      //   best grouping or cut, (max_att_val[a] >> 3) + 1 bytes; null for
                                      //   the others; entry 0, (M >> 3) + 1 bytes, the caveats' scratch
    float* threshold;                 // per attribute: threshold of its best split

    // The condition path (subset_tree.cpp), rebuilt for every node by its
    // task; the record writer rebuilds main_context's between passes. The
    // path grows only in store_path_condition and is freed only with its
    // context (path_context.cpp).
    int count;                        // conditions path[0..count - 1]; path[count] is the tentative
                                      //   one; -1: no path (the whole-set tests of the preliminaries)
    int path_capacity;                // entries allocated in path, in steps of 100, each with its bit set
    int* att_uses;                    // per attribute: its conditions in path[0..count - 1], plus one
                                      //   while it is the candidate under evaluation; the deepening
                                      //   walk's scratch on its worker's context
    PathCondition* path;              // grows on first use, each entry with its own bit-set buffer

    // The thread's analysis text (check_records.cpp), only when save_analysis is set.
    char* text;
    int text_length;
    int text_capacity;                // bytes allocated: 1000, then growing by half (at least 1000)

    // Node tabulation (candidates.cpp). The jobs of a large tabulation each
    // write the tables of their own candidates while the task waits.
    int* candidates;                  // max_att + 1: the node's discrete candidates in attribute order
    JointCounts* joint_counts;        // per attribute: the candidate's table over the node, valid from
                                      //   the tabulation to the end of the node's evaluation
    std::uint8_t* node_tables;        // the storage of those tables, allocated for each node by the
                                      //   tabulation and freed at the end of its evaluation
};

// Making and freeing a context (path_context.cpp), on the thread that runs
// the check or inspection while no task runs. The record is its keeper's;
// these fill it and empty it. allocate_context: the whole context, for the
// tables as they stand (max_att, max_att_val, max_discr_val,
// special_status, save_analysis), count 0. allocate_path_context: only
// att_uses and allowed_values, count -1 (no path); everything else stays
// null. free_context frees whatever either made (the condition path with
// it), also one whose making ended half-way, and zeroes the record.
void allocate_context(PathContext* ctx);
void allocate_path_context(PathContext* ctx);
void free_context(PathContext* ctx);
// Stores the condition as path[ctx->count], on the thread the context
// belongs to, growing the path by 100 entries when it is full (each new
// entry with a bit set of (max_discr_val >> 3) + 1 bytes); bits, when not
// null, gives the set's value_bits_bytes(att) bytes.
void store_path_condition(int att, int branch, float threshold, const std::uint8_t* bits,
                          PathContext* ctx);

extern PathContext* worker_contexts;  // worker_count records, one per worker
extern PathContext* main_context;     // the main thread's (preliminaries, record writer)
extern platform::Mutex* progress_mutex;     // guards the progress state and file
// True from the start of stop_thread_pool until its workers have ended
// (false before a pool and after its release), and read by every worker
// after each wake, with no lock: a worker may wake on a signal given before
// the stop.
extern std::atomic<bool> stop_workers;

// Fork-join jobs inside one task (or on the main thread between passes):
// parts of one piece of work that idle workers may run while the submitter
// runs the rest. A job runs in the floating-point mode of its submitter, and
// its result must not depend on which thread runs it. A job never waits
// (it may queue further jobs of its group), so the owner, which runs queued
// jobs itself while it waits, never depends on an idle worker: workers that
// are ending take no job.
struct JobGroup {
    int pending = 0;                      // jobs queued or running; guarded by task_mutex
    bool owner_waiting = false;           // guarded by task_mutex
    platform::Semaphore* wake = nullptr;  // maximum 1: a job was queued or the last one ended
    std::exception_ptr failure;           // the first failure of a job or of the owner's share;
                                          // guarded by task_mutex
};
using JobBody = void (*)(void* argument);
void submit_job(JobGroup* group, JobBody body, void* argument);
// Runs queued jobs until every job of the group has finished; then raises
// the group's first failure (raise_pool_failure).
void finish_jobs(JobGroup* group);
// Keeps failure as the group's unless it already has an earlier one.
void keep_owner_failure(JobGroup* group, std::exception_ptr failure);
// The owner's own share of a group's work (submitting its jobs included),
// with diagnostics deferred as in a job: its failure is kept with the
// group's, so finish_jobs still waits for every job before raising the
// first. Call finish_jobs after it.
template <class Share> void run_owner_share(JobGroup* group, Share&& share) {
    DeferredDiagnosticsScope deferred;
    try {
        share();
    } catch (...) {
        keep_owner_failure(group, std::current_exception());
    }
}

// Runs body(argument, part) for part = 0..parts - 1, parts 1.. possibly on
// idle workers; returns when all are done. Each part must touch only what
// is its own, so the result does not depend on which thread ran it.
using PartBody = void (*)(void* argument, int part);
void run_parts(int parts, PartBody body, void* argument);
// How many parts a large piece of work is split into (1: no split).
int parallel_parts();

// Starts the pool for the check's tables, which must be final
// (max_att, max_att_val, max_discr_val, special_status, save_analysis). A
// pool that is already running is a programming error: std::logic_error,
// and the running pool stays as it is.
void create_thread_pool();
void push_subset_task(int first, int last, int depth, SubsetNode** slot, SubsetNode* parent,
                      int branch);
void stop_thread_pool();
bool thread_pool_released();

// ---------------------------------------------------------------------------
// Progress (progress_file.cpp): phases, one numbering for the whole system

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

// The console checker's progress file <stem>.tmp. The file is kept however
// the run ends (it shows how far it got); close ends it, checked, after a
// complete run.
class ProgressFile final : public ProgressSink {
public:
    ~ProgressFile() override;
    void set_phase(int phase) override;
    void report(int n) override;
    void close();
};

// ---------------------------------------------------------------------------
// Subset tree (subset_tree.cpp)

// One condition of a path: a thread's current path (PathContext::path) or
// the inspection's conditions read so far.
struct PathCondition {
    int att;
    int branch;             // BRANCH_* or, for a split by value, the value code
    float threshold;
    std::uint8_t* value_bits;  // (max_discr_val >> 3) + 1 bytes owned by the entry
};

enum SplitType : std::uint8_t {
    SPLIT_LEAF = 0,
    SPLIT_BY_VALUE = 1,
    SPLIT_THRESHOLD = 2,
    SPLIT_SUBSET = 3,
};

// One node of the current target's subset tree: the cases at positions
// first_case..last_case of `cases` that meet every condition on the path
// from the root to it (each ancestor's split on the branch that leads here).
// Branches are numbered as conditions are: 1 N/A, 2 left, 3 right, or for a
// split by value the code; cases missing the split attribute go to none.
//
// Writers: the expanding task that makes the node fills it (range, split,
// alternative, analysis text) before it pushes one task per non-empty
// branch; the task of branch b then stores its own node in branches[b],
// which no other task writes. Later, only the deepening walk of a pass
// changes a node (it replaces a split by the alternative, freeing the
// children), and between passes the main thread's record writer takes the
// texts. Readers: a task reads its ancestors' split fields, parent and
// branch_in_parent, which do not change while any task below them exists;
// the main thread reads the whole tree between passes, when no task runs.
// A node owns its branch array, its two bit sets and its analysis text.
struct SubsetNode {
    int first_case;                 // the node's range: positions first_case..last_case,
    int last_case;                  //   a sub-range of its parent's
    std::uint8_t split_type;        // a SplitType; SPLIT_LEAF: not split
    int split_att;                  // attribute of the split, 1..max_att (0 for a leaf)
    int branch_count;               // 3 for threshold and subset splits, max_att_val[split_att]
                                    //   for a split by value; 0 for a leaf
    float threshold;                // SPLIT_THRESHOLD: the cut, a value (continuous) or a code
                                    //   threshold (ordered); branch 2 takes what lies at or below
    std::uint8_t* subset_bits;      // SPLIT_SUBSET: the codes of branch 2, (max_att_val[split_att]
                                    //   >> 3) + 1 bytes, the node's own copy; otherwise null
    int alt_att;                    // the best split attribute already on the path, kept where
                                    //   the node chose a new one; 0 when none
    float alt_threshold;            // the alternative's threshold (threshold or ordered kind)
    std::uint8_t* alt_subset_bits;  // own copy of the alternative's bit set when alt_att is of the
                                    //   subset kind, else null
    SubsetNode** branches;          // branch_count + 1 entries, index 0 unused; entry b the child
                                    //   of branch b, null when the branch had no case or its task
                                    //   made no node; null for a leaf
    SubsetNode* parent;             // null for the root
    int branch_in_parent;           // the parent's branch that holds the node; 0 for the root
    char* analysis_text;            // the records of the tests made while the node was evaluated;
                                    //   null when none or once the record writer has written them
};

// An entry of the workers' task stack, guarded by task_mutex: a range to
// expand into a new node, or, when *slot already holds a node, a tree to
// deepen (the top-level task of passes 1 and later). The main thread pushes
// the top-level task of each pass; a task splitting a node pushes one task
// per non-empty branch. Exactly one worker pops an entry, and it alone then
// owns the range and the slot.
struct SubsetTask {
    int first_case;       // the range first_case..last_case of `cases`
    int last_case;
    int depth;            // the pass number plus the distinct attributes on the path
                          //   (the top-level task of pass p: p)
    int branch;           // the branch of parent that the new node hangs on; 0 at the top
    SubsetNode** slot;    // where the node goes: &parent->branches[branch], or &subset_tree_root
    SubsetNode* parent;   // the node whose branch this is; null for a pass's top-level task
};

void expand_subset_node(int first, int last, int depth, SubsetNode* parent, int branch,
                        SubsetNode** slot, PathContext* ctx);
// The body of a deepening task; ctx is its worker's context, whose use
// counts it takes as scratch.
void deepen_subset_tree(int depth, SubsetNode** slot, SubsetNode* parent, int branch, PathContext* ctx);
void rebuild_condition_path(const SubsetNode* node, int branch, PathContext* ctx);
int partition_by_condition(int att, int branch, int first, int last, float threshold,
                           const std::uint8_t* bits);
int move_missing_to_front(int att, int first, int last);
// Tests every non-empty branch of a candidate split, each as the tentative
// condition; under a discrete target `counts` (or null) holds each branch's
// target counts in its row b.
void test_branches(int att, int branch_count, int first, int last, float threshold,
                   const std::uint8_t* bits, const JointCounts* counts, PathContext* ctx);
void free_subset_tree(SubsetNode* node);
void sort_cases_by_attribute(int first, int last, int att);

// ---------------------------------------------------------------------------
// Candidate evaluation and sampling (candidates.cpp), threshold splits and
// the statistics the tests share with them (threshold_splits.cpp), splits
// on discrete attributes (discrete_splits.cpp)

// A discrete candidate's table over the node being evaluated (made by
// tabulate_discrete_attributes, read by the discrete split evaluators and
// the branch tests): its cases by value code v = 0..V (0 missing, 1 N/A) and,
// under a discrete target, by target code t = 1..T as well, V and T being
// the candidate's and the target's own value counts. The counts by (v, t)
// are held as dense rows when those are no larger than a list of the node's
// cells that are not zero, and as that list otherwise, so a node's tables
// grow with its cases and value counts and never with V x T alone.

struct JointCounts {
    int* code_cases;            // 0..V: cases of code v (discrete target: those whose target code is 1..T)
    double* code_target_sum;    // continuous target, 0..V: sum of the working values of code v, in case order
    double* code_target_sumsq;  // continuous target, 0..V: sum of their squares, in case order
    int** rows;                 // discrete target, dense: rows[v][t] for v = 0..V, t = 1..T; else null
    int* row_start;             // discrete target, listed: V + 2 offsets, code v's cells being the
                                //   entries row_start[v]..row_start[v + 1] - 1; else null
    int* cell_target;           // listed: an entry's target code, increasing within a code
    int* cell_cases;            // listed: an entry's cases, at least 1
};

// Gains of at most NO_GAIN count as no gain everywhere in the split search,
// and inside one evaluator a new best must beat the old one by more than it.
constexpr double NO_GAIN = 1e-6;

// The score on which attributes are compared: the gain for a continuous
// target, the gain ratio for a discrete one.
inline double split_score(double gain, double split_info) {
    return target_is_continuous() ? gain : gain / (split_info + 1e-6);
}

// Fills candidates and joint_counts for the node's discrete candidates.
void tabulate_discrete_attributes(int first, int last, int depth, PathContext* ctx);
// Frees the node's tables (the evaluations call it when they end).
void release_node_tables(PathContext* ctx);
void evaluate_splits_full(int first, int last, int depth, PathContext* ctx);
void evaluate_splits_sampled(int first, int last, int depth, PathContext* ctx);
void evaluate_split_attribute(int att, int first, int last, PathContext* ctx);
void shuffle_cases(int base, int last, int count);

// Sum and sum of squares of working values, each value added as a double
// in position order.
struct WorkingSums {
    double sum;
    double sumsq;
};
inline void add_working_value(WorkingSums* sums, double w) {
    sums->sum += w;
    sums->sumsq += w * w;
}
// Over cases first..last.
WorkingSums sum_working_values(int first, int last);

// sqrt((1e-4 + squared deviations) / (n - 1)); 1e38 for n < 2, 1e-10 when
// rounding makes the squared deviations negative.
double compute_standard_deviation(int n, double s, double ss);
double compute_sd_reduction(PathContext* ctx);
// The entropy of a set of counts, in bits times their total: s log2 s
// less the sum of c log2 c, the counts added one at a time in their order.
// A count of 0 or 1 adds exactly 0 (log2 of 1 is 0): skipping it leaves
// every bit of the sum as it is, so a list of a row's non-zero counts gives
// the same bits as the whole row.
struct EntropySum {
    int s = 0;
    double x = 0;
    void add(int c) {
        s += c;
        if (c > 1) x += c * log2_table[c];
    }
    double total() const { return s * log2_table[s] - x; }
};
// Over counts[lo..hi].
double compute_total_entropy(const int* counts, int lo, int hi);
// The gain of a split of n cases whose branches' entropies add up to
// branch_entropy (a sum in branch order, starting at 0).
inline double information_gain(double subset_entropy, double branch_entropy, int n) {
    return subset_entropy - branch_entropy / n;
}
// Over rows 1..rows of branch_target_counts; -1 for n = 0.
double compute_information_gain(int rows, int n, PathContext* ctx);
float round_threshold(float lo, float hi);
void evaluate_threshold_split_continuous_target(int att, int first, int last, PathContext* ctx);
void evaluate_threshold_split_discrete_target(int att, int first, int last, PathContext* ctx);

void count_target_values(int first, int last, PathContext* ctx);
// Row b of a table, target codes 1..T, for the discrete test of branch b: a
// dense row itself, or branch_row filled from the listed cells, which
// release_branch_counts clears again.
const int* branch_counts(const JointCounts* counts, int b, PathContext* ctx);
void release_branch_counts(const JointCounts* counts, int b, PathContext* ctx);
void evaluate_discrete_split_continuous_target(int att, int first, int last, PathContext* ctx);
void evaluate_value_split_discrete_target(int att, int first, int last, PathContext* ctx);
void evaluate_ordered_split_discrete_target(int att, int first, int last, PathContext* ctx);

// ---------------------------------------------------------------------------
// Subset tests: the continuous preliminaries (continuous_preliminaries.cpp),
// the continuous and discrete tests (continuous_test.cpp, discrete_test.cpp)
// and their caveats (caveats.cpp)

// SDs from a subset's mean within which a value is normal (tests' inner limit, caveats' range).
constexpr double NORMAL_RANGE_SD = 2.67;

void prepare_continuous_attribute(int first);

void test_continuous_subset(int first, int last, bool presorted, PathContext* ctx);
void test_discrete_subset(int first, int last, const int* counts, PathContext* ctx);
// The ratio that makes value code v unusual in a subset of n with `others`
// non-dominant cases, v held by count_v of them; smaller is more unusual.
double discrete_value_ratio(int count_v, int others, int n, double freq);
// 1 / minabnorm^2, the square formed in single precision.
double discrete_ratio_limit();

// Moves explained candidates of cand_first..cand_last to its front; returns
// the first candidate that remains.
int apply_caveats(int cand_first, int cand_last, int ref_first, int ref_last, PathContext* ctx);

// ---------------------------------------------------------------------------
// Anomaly descriptions (descriptions.cpp)

// The conditions of a description's path on one attribute, gathered by
// the kind of condition on it: bounds low..high of a value (continuous;
// -/+FLT_MAX where the path sets none, low 1 above high 0 for N/A) or of a
// code (ordered; both 1 for N/A), one code (single value: low = high), or
// a set of codes (subset).
struct DescriptionCondition {
    ConditionKind kind;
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

// Creates description_mutex unless it exists (the check's pool set-up and
// the inspection's record application both call it).
void open_anomaly_descriptions();
AnomalyDescription* new_anomaly_description(float center, float sd, float limit, int k, int n,
                                            PathContext* ctx);
void free_anomaly_description(AnomalyDescription* description);
// Gives the case at position its score and description. A score is never
// NaN (it lies in 0..+infinity), for the report sorts by it: the checker's
// continuous test scores 1/z^2 with z a finite distance over a positive SD
// (its search finds no outlier about an SD of 0), the inspector's with a z
// that passed its gap test (a NaN fails it); the discrete tests score a
// ratio that passed its limit, or a saved score checked to 0..1.
void set_case_anomaly(int position, AnomalyDescription* description, float score);
// Every description of the list, the list itself and description_mutex;
// the counts become 0.
void free_anomaly_descriptions();
bool anomaly_descriptions_released();

// ---------------------------------------------------------------------------
// The records a check writes (check_records.cpp), in the formats of sift/:
// each thread appends the records of its tests to its own analysis text;
// after each pass the main thread writes the nodes' texts in pre-order,
// each after the path conditions the file does not hold yet.

extern std::uint8_t attribute_record_written;
// The file holds the conditions of depths 0..written_condition_depth of the
// path being written; -1: none.
extern int written_condition_depth;

// Appends text to the thread's analysis text, growing it by half (by at
// least 1000 bytes); a text that would pass 2147483000 bytes, the largest
// multiple of 1000 in the int range, is message 8.
void append_analysis_text(const char* text, PathContext* ctx);
void write_discrete_test_record(int dominant, int others, int n, const int* counts, PathContext* ctx);
void write_continuous_test_record(float mean, float sd, int n, float low_fraction, float low_limit_value,
                                  float high_fraction, float high_limit_value, PathContext* ctx);
void append_discrete_caveat_item(int att, const std::uint8_t* bits, PathContext* ctx);
void append_continuous_caveat_item(int att, double low, double high, PathContext* ctx);
void write_subset_tree_records(SubsetNode* root);
// The record writer's run globals: its place in the tree being written.
std::span<const RunGlobal> record_writer_globals();
