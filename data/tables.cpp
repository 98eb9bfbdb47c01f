// The attribute tables and the case array of a run.
//
// Attribute tables are indexed 1..max_att (entry 0 unused) and are filled by
// read_names (a check) or by the analysis-header reader (an inspection).
// The case array is indexed 0..max_case and is filled by read_cases; the
// engines reorder it while partitioning (each task only inside its range).
#include "data/data.h"

int max_att = 0;
char** att_name = nullptr;
std::uint8_t* special_status = nullptr;
int* max_att_val = nullptr;
char*** att_value_name = nullptr;
DefinitionElement** att_def = nullptr;
int label_att = 0;
int target_att = 0;
int max_discr_val = 3;
int attribute_list_mode = 0;

CaseRecord* cases = nullptr;
int max_case = -1;
CaseRecord* saved_case_order = nullptr;
int last_data_case = -1;
CaseBlock* case_block_current = nullptr;
int case_record_cells = 0;
int case_block_records = 0;
char* label_pool = nullptr;
int label_pool_used = 0;
int label_pool_capacity = 0;
int max_label_length = 0;

float missing_marker = bits_to_float(MISSING_VALUE_BITS);
float na_marker = bits_to_float(NA_VALUE_BITS);
