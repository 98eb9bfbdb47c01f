// The run tables of a check: per-attribute flags, limits, frequencies and
// print precisions, the log and random tables and the sort buffer.
//
// Per-attribute tables are indexed 0..max_att (entry 0 belongs to no
// attribute). They are created by prepare_checking on the main thread
// before the pool starts (the inspector's header reader creates has_na,
// att_prec, log_scale and the limits itself) and are read-only while tasks
// run, except where a comment says otherwise.
#include "engine/engine.h"

std::uint8_t* log_scale = nullptr;
std::uint8_t* has_missing = nullptr;
std::uint8_t* has_na = nullptr;
float* low_limit = nullptr;
float* high_limit = nullptr;
double* log2_table = nullptr;
double* random_table = nullptr;
int random_table_size = 0;
double** value_frequency = nullptr;
std::uint8_t* att_prec = nullptr;
SortEntry* sort_buffer = nullptr;
