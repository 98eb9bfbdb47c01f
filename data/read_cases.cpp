// The case reader: `.data`, `.test` and `.cases` into case records.
//
//   case-file := case*
//   case      := value (',' value)* '.'?      one value per attribute without
//                                             a definition, in declaration order
//   value     := "?" | "N/A" | text of the attribute's kind
//
// Line ends play no part: a case is simply the next tokens, so a case may
// run over several lines and a line may hold several cases. A bad value is
// reported, stored as missing, and the reading goes on; only the error limit
// stops a run on faulty values.
//
// Records come from zeroed blocks of about a mebibyte (at most 8192
// records each); the case array and the one pool of label texts grow by
// half as much again, and by at least 2048 entries and 32768 bytes
// (grown_capacity), so a case file is read in time linear in its size
// wherever realloc moves a block.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/data.h"
#include "platform/number_parse.h"

namespace {

// The case array holds limit + 1 entries and grows once max_case, the next
// free index, reaches its limit; max_case and the limit are int, so the
// array holds at most INT32_MAX entries.
constexpr int CASE_ARRAY_FIRST = 100;   // limit of a fresh case array
constexpr int CASE_ARRAY_STEP = 2048;
constexpr int CASE_ARRAY_LIMIT = INT32_MAX - 1;
// Label offsets are 32-bit cells. The pool stops at the largest multiple
// of its first step within that range; a text that does not fit it then is
// message 8.
constexpr int LABEL_POOL_STEP = 32768;
constexpr int LABEL_POOL_LIMIT = INT32_MAX / LABEL_POOL_STEP * LABEL_POOL_STEP;
constexpr int BLOCK_CELLS = 262144;
constexpr int BLOCK_RECORDS_MAX = 8192;

// New cases of an inspection (a file whose name ends with "cases") never
// add values to a "discrete N" attribute.
bool reading_new_cases() {
    const std::size_t n = std::strlen(file_path);
    return n >= 5 && std::strcmp(file_path + n - 5, "cases") == 0;
}

// Value lookup for the discrete attributes while one case file is read.
// Every cell of such an attribute looks its text up among the value names,
// so a table of many names ("discrete 10000") is indexed by a hash map that
// gives what find_name gives: the first code with that name. The index lives
// only inside read_cases (the tables cannot change under it there) and is
// kept in step as values are collected.
class ValueIndex {
public:
    static constexpr int MIN_INDEXED = 16;  // shorter tables are scanned

    void start() { clear(); active_ = true; }
    void clear() {
        active_ = false;
        maps_.clear();
        maps_.shrink_to_fit();
    }
    // The code of text among codes 1..max_att_val[att], or 0.
    int find(int att, const char* text) {
        const int last = max_att_val[att];
        if (!active_ || last < MIN_INDEXED) return find_name(text, att_value_name[att], 1, last);
        const auto& names = map_of(att);
        const auto it = names.find(std::string_view(text));
        return it == names.end() ? 0 : it->second;
    }
    // A new value name has taken code `code` (the name is owned by the table).
    void added(int att, int code) {
        if (!active_ || static_cast<std::size_t>(att) >= maps_.size() || !maps_[att].built) return;
        maps_[att].names.emplace(std::string_view(att_value_name[att][code]), code);
    }

private:
    struct Map {
        bool built = false;
        std::unordered_map<std::string_view, int> names;
    };
    std::unordered_map<std::string_view, int>& map_of(int att) {
        if (static_cast<std::size_t>(att) >= maps_.size()) maps_.resize(static_cast<std::size_t>(att) + 1);
        Map& m = maps_[att];
        if (!m.built) {
            char** table = att_value_name[att];
            for (int code = 1; code <= max_att_val[att]; code++)
                if (table[code]) m.names.emplace(std::string_view(table[code]), code);  // first code wins
            m.built = true;
        }
        return m.names;
    }
    bool active_ = false;
    std::vector<Map> maps_;
};

ValueIndex value_index;

// The cell of a discrete attribute for a value that is neither "?" nor "N/A".
AttValue discrete_cell(int att, const char* token, bool new_cases) {
    const int code = value_index.find(att, token);
    if (code >= 1) return static_cast<AttValue>(code);
    if (!(special_status[att] & SSTAT_DISCRETE_N)) {
        report_error(MessageCode::bad_value, att_name[att], token);
        return MISSING_VALUE_BITS;
    }
    if (new_cases) return MISSING_VALUE_BITS;
    char** table = att_value_name[att];
    const int limit = value_table_limit(table);
    int cell;
    if (max_att_val[att] < limit) {
        cell = max_att_val[att] + 1;
        table[cell] = copy_text(token);
        max_att_val[att] = cell;
        value_index.added(att, cell);
    } else {
        report_error(MessageCode::too_many_values, att_name[att], limit - 1);
        cell = max_att_val[att];
    }
    if (cell > max_discr_val) max_discr_val = cell;
    return static_cast<AttValue>(cell);
}

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common case of a continuous value, sign? digits ('.' digits)? with at
// most 15 digits, converted without the general reader. The digits form an
// integer below 2^53 and the scale is an exact power of ten, so their quotient
// is the correctly rounded double of the text, as the general reader gives.
bool parse_plain_decimal(const char* text, double* value) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    if (*p == '.') {
        for (p++; *p >= '0' && *p <= '9'; p++, digits++, decimals++)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (digits == 0 || digits > 15 || *p != '\0') return false;
    const double v = static_cast<double>(mantissa) / EXACT_POWERS_OF_TEN[decimals];
    *value = negative ? -v : v;
    return true;
}

// The cell of a numeric attribute (continuous, date, time, timestamp).
AttValue numeric_cell(int att, const char* token) {
    const std::uint8_t status = special_status[att];
    if (status & SSTAT_TIMESTAMP) {
        const float value = static_cast<float>(parse_timestamp(token));
        if (value >= 1e9f) {
            report_error(MessageCode::bad_timestamp, att_name[att], token);
            return MISSING_VALUE_BITS;
        }
        return float_to_bits(value);
    }
    if (status & SSTAT_DATE) {
        const float value = static_cast<float>(parse_date(token));
        if (value < 1) {
            report_error(MessageCode::bad_date, att_name[att], token);
            return MISSING_VALUE_BITS;
        }
        return float_to_bits(value);
    }
    if (status & SSTAT_TIME) {
        const float value = static_cast<float>(parse_time(token));
        if (value < 0) {
            report_error(MessageCode::bad_time, att_name[att], token);
            return MISSING_VALUE_BITS;
        }
        return float_to_bits(value);
    }
    double value;
    if (!parse_plain_decimal(token, &value)) {
        const char* end = nullptr;
        value = platform::parse_decimal(token, &end, true);
        if (end == token || *end != '\0') {
            report_error(MessageCode::bad_value, att_name[att], token);
            return MISSING_VALUE_BITS;
        }
    }
    return float_to_bits(static_cast<float>(value));
}

// A value of att that is not finite becomes a missing one, with its diagnostic.
void check_value_finite(CaseRecord record, int att) {
    if (!std::isfinite(bits_to_float(record[att]))) {
        report_error(MessageCode::value_changed, att_name[att], "");
        record[att] = MISSING_VALUE_BITS;
    }
}

}  // namespace

int store_label_text(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length + 1 > label_pool_capacity - label_pool_used) {
        // A pool that would pass the range of the offsets is as good as
        // memory that has run out (message 8).
        const int capacity = static_cast<int>(grown_capacity(
            label_pool_capacity, static_cast<std::int64_t>(label_pool_used) + length + 1, LABEL_POOL_STEP,
            LABEL_POOL_LIMIT));
        label_pool = realloc_array(label_pool, static_cast<std::uint64_t>(capacity));
        std::memset(label_pool + label_pool_capacity, 0, static_cast<std::size_t>(capacity - label_pool_capacity));
        label_pool_capacity = capacity;
    }
    const int offset = label_pool_used;
    std::memcpy(label_pool + offset, text, static_cast<std::size_t>(length) + 1);
    label_pool_used += length + 1;
    return offset;
}

CaseRecord alloc_case_record() {
    CaseBlock* block = case_block_current;
    if (!block || block->used >= case_block_records) {
        case_record_cells = max_att + 4;
        const int records = BLOCK_CELLS / case_record_cells + 1;
        case_block_records = records < BLOCK_RECORDS_MAX ? records : BLOCK_RECORDS_MAX;
        block = calloc_array<CaseBlock>(1);
        block->previous = case_block_current;
        case_block_current = block;
        block->cells = calloc_array<AttValue>(static_cast<std::uint64_t>(case_block_records) *
                                              static_cast<std::uint64_t>(case_record_cells));
    }
    CaseRecord record = block->cells + static_cast<std::size_t>(block->used) * case_record_cells;
    block->used += 1;
    return record;
}

void release_last_case_record() { case_block_current->used -= 1; }

namespace {

// The next case, or null when the file ends before or inside one.
CaseRecord read_case(std::FILE* file) {
    char token[TOKEN_CAPACITY];
    if (!read_token(file, token, TOKEN_CAPACITY, NO_STOP_CHARACTER)) return nullptr;
    CaseRecord record = alloc_case_record();
    set_case_score(record, 1.0f);
    set_case_description(record, nullptr);
    const bool new_cases = reading_new_cases();
    bool token_pending = true;
    for (int att = 1; att <= max_att; att++) {
        if (att_def[att]) {
            record[att] = evaluate_definition(att_def[att], record);
            if (!is_discrete_att(att)) {
                check_value_finite(record, att);
            } else if (record[att] == LOGICAL_UNKNOWN) {
                // A logical definition's unknown is a missing value, stored as
                // "?" is, so that every stage sets it aside as one.
                record[att] = MISSING_VALUE_BITS;
            }
            continue;
        }
        if (!token_pending && !read_token(file, token, TOKEN_CAPACITY, NO_STOP_CHARACTER)) {
            report_error(MessageCode::unexpected_eof, "", "");
            release_last_case_record();
            return nullptr;
        }
        token_pending = false;
        if (special_status[att] & SSTAT_IGNORED) {
            if (att == label_att) {
                record[att] = static_cast<AttValue>(store_label_text(token));
                const int length = static_cast<int>(std::strlen(token));
                if (length > max_label_length) max_label_length = length;
            }
            continue;
        }
        if (std::strcmp(token, "?") == 0) {
            record[att] = MISSING_VALUE_BITS;
        } else if (std::strcmp(token, "N/A") == 0) {
            record[att] = NA_VALUE_BITS;
        } else if (is_discrete_att(att)) {
            record[att] = discrete_cell(att, token, new_cases);
        } else {
            record[att] = numeric_cell(att, token);
            check_value_finite(record, att);
        }
    }
    return record;
}

}  // namespace

void read_cases(std::FILE* file, bool first) {
    StreamCloser closer(file);
    struct IndexScope {
        IndexScope() { value_index.start(); }
        ~IndexScope() { value_index.clear(); }
    } index_scope;
    input_line_number = 0;
    reset_token_reader();
    if (first) {
        max_label_length = 0;
        max_case = 0;
        cases = calloc_array<CaseRecord>(CASE_ARRAY_FIRST + 1);
        case_array_capacity = CASE_ARRAY_FIRST;
        if (label_att != 0) {
            label_pool = calloc_array<char>(LABEL_POOL_STEP);
            label_pool_capacity = LABEL_POOL_STEP;
            label_pool_used = 0;
        }
    } else {
        max_case += 1;
    }
    while (CaseRecord record = read_case(file)) {
        if (max_case >= case_array_capacity) {
            const int limit = static_cast<int>(grown_capacity(case_array_capacity, static_cast<std::int64_t>(max_case) + 1,
                                                              CASE_ARRAY_STEP, CASE_ARRAY_LIMIT));
            cases = realloc_array(cases, static_cast<std::uint64_t>(limit) + 1);
            case_array_capacity = limit;
        }
        const int index = max_case;
        cases[index] = record;
        max_case += 1;
        if (is_stop_requested()) {
            closer.release();
            std::fclose(file);
            max_case -= 1;
            stop_run_if_requested();
        }
        if (index > 0 && index % 100 == 0 && run_context.case_counter) run_context.case_counter(index);
    }
    if (run_context.case_counter) run_context.case_counter(-1);
    closer.release();
    std::fclose(file);
    max_case -= 1;
}
