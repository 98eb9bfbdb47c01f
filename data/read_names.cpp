// The attribute-definitions reader: `<stem>.names` into the attribute tables.
//
// The file, as tokens with ':' as the stop character (so comments, blanks
// and line breaks may stand between any two tokens):
//
//   names-file  := first-line declaration* attribute-list?
//   first-line  := name (',' name)* (':' (token ',')* token)?
//                    one name: the target; several: the class values
//   declaration := name ':' kind | name ':=' definition
//   kind        := value (',' value)+         first may begin "[ordered]"
//                | "continuous" | "date" | "time" | "timestamp"
//                | "discrete" N | "ignore" | "label"
//   attribute-list := heading (':' | ":=") name (',' name)* EOF
//   heading     := ('a' | 'A') "ttributes " .* ("in" | ..) "cluded"
//
// A kind ends with '.' or at the end of its line. Every problem is reported
// and the reading goes on to the end of the file; the run then ends when any
// diagnostic was given. A file that yields no attribute at all (no
// declaration, and no class values on the first line) is message 5; one
// whose every attribute is defined (":="), so that the data give none, is
// message 7.
#include <cstdlib>
#include <cstring>

#include "data/data.h"
#include "platform/number_parse.h"
#include "platform/platform.h"

namespace {

// The attribute tables and the first-line names start with this many
// entries and grow by half, by at least as many; value lists start with it.
constexpr int TABLE_STEP = 100;

// The most values of a discrete attribute, listed, on the first line or
// "discrete N": codes 2 to MAX_VALUE_CODE, the largest that survives the
// mask every discrete cell passes through.
constexpr int MAX_VALUES = MAX_VALUE_CODE - 1;

// The names of the first line, owned here until they become the value names
// of the "class" attribute (or are dropped).
class NameList {
public:
    ~NameList() {
        for (int i = 0; i < count_; i++) std::free(names_[i]);
        std::free(names_);
    }
    void add(const char* text) {
        if (count_ == capacity_) grow_array(names_, capacity_, static_cast<std::int64_t>(count_) + 1, TABLE_STEP);
        names_[count_] = copy_text(text);
        count_ += 1;
    }
    int count() const { return count_; }
    const char* name(int i) const { return names_[i]; }
    // Hands name i to a new owner.
    char* take(int i) {
        char* name = names_[i];
        names_[i] = nullptr;
        return name;
    }

private:
    char** names_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

// Adds attribute max_att + 1 with the given name and no kind. Its entries
// are set before anything that may end the run, so the tables never hold a
// half-made attribute. The tables grow when the new index reaches their
// last entry, so one entry is always free for the "class" attribute
// appended at the end.
void add_attribute(const char* name) {
    const int att = max_att + 1;
    const int entries = attribute_table_entries();
    if (att >= entries - 1)
        grow_attribute_tables(
            static_cast<int>(grown_capacity(entries, static_cast<std::int64_t>(att) + 2, TABLE_STEP, INT32_MAX)));
    att_name[att] = nullptr;
    special_status[att] = 0;
    max_att_val[att] = 0;
    att_value_name[att] = nullptr;
    att_def[att] = nullptr;
    max_att = att;
    att_name[att] = copy_text(name);
}

// value-list := value (',' value)*    the first token has been read
void read_value_list(std::FILE* file, int att, const char* first, char* token) {
    int capacity = TABLE_STEP;
    create_value_list(att, capacity);
    if (std::strncmp(first, "[ordered]", 9) == 0) {
        special_status[att] = SSTAT_ORDERED;
        first += 9;
        while (is_blank_char(static_cast<unsigned char>(*first))) first++;
    }
    append_value_name(att, first, capacity);
    bool refused = false;  // values past the last code are read and dropped, with one message
    while (token_delimiter == ',') {
        if (!read_token(file, token, TOKEN_CAPACITY, ':')) {
            report_error(MessageCode::eof_in_attribute, att_name[att], "");
            break;
        }
        if (!value_list_full(att)) {
            append_value_name(att, token, capacity);
        } else if (!refused) {
            report_error(MessageCode::too_many_values, att_name[att], MAX_VALUES);
            refused = true;
        }
    }
    // Two values have no order worth keeping.
    if ((special_status[att] & SSTAT_ORDERED) && max_att_val[att] <= 3) special_status[att] = 0;
    if (max_att_val[att] > max_discr_val) max_discr_val = max_att_val[att];
}

// "discrete" N: N is read as atoi reads the rest of the token.
void read_discrete_limit(int att, const char* rest) {
    special_status[att] = SSTAT_DISCRETE_N;
    int limit = platform::parse_long32(rest, nullptr);
    if (limit < 2 || limit > MAX_VALUES) {
        report_error(MessageCode::bad_discrete_count, att_name[att], "");
        limit = 0;  // the run ends after the file; no table is sized from a bad N
    }
    set_value_table_limit(create_value_list(att, limit + 2), limit + 1);
}

bool is_attribute_list_heading(const char* name) {
    const std::size_t n = std::strlen(name);
    return n >= 17 && (name[0] == 'a' || name[0] == 'A') && std::memcmp(name + 1, "ttributes ", 10) == 0 &&
           std::strcmp(name + n - 6, "cluded") == 0;
}

// attribute-list: every token to the end of the file names an attribute.
void read_attribute_list(std::FILE* file, const char* heading, char* token) {
    const std::size_t n = std::strlen(heading);
    const bool included = heading[n - 8] == 'i' && heading[n - 7] == 'n';
    if (included) {
        attribute_list_mode = 1;
        for (int att = 1; att <= max_att; att++) special_status[att] |= SSTAT_NOT_CHECKED;
    } else {
        attribute_list_mode = -1;
    }
    while (read_token(file, token, TOKEN_CAPACITY, ':')) {
        const int att = find_name(token, att_name, 1, max_att);
        if (att < 1) report_error(MessageCode::unknown_attribute, token, "");
        else if (included) special_status[att] &= static_cast<std::uint8_t>(~SSTAT_NOT_CHECKED);
        else special_status[att] |= SSTAT_NOT_CHECKED;
    }
}

// The kind of attribute max_att, whose name and ':' have been read.
void read_attribute_type(std::FILE* file) {
    const int att = max_att;
    char token[TOKEN_CAPACITY];
    if (!read_token(file, token, TOKEN_CAPACITY, ':')) {
        report_error(MessageCode::eof_in_attribute, att_name[att], "");
        return;
    }
    if (token_delimiter == ',') {
        char first[TOKEN_CAPACITY];
        std::memcpy(first, token, std::strlen(token) + 1);
        read_value_list(file, att, first, token);
    } else if (std::strcmp(token, "continuous") == 0) {
    } else if (std::strcmp(token, "timestamp") == 0) {
        special_status[att] = SSTAT_TIMESTAMP;
        if (timestamp_base_day == 0) set_timestamp_base(platform::utc_year_now());
    } else if (std::strcmp(token, "date") == 0) {
        special_status[att] = SSTAT_DATE;
    } else if (std::strcmp(token, "time") == 0) {
        special_status[att] = SSTAT_TIME;
    } else if (std::strncmp(token, "discrete", 8) == 0) {
        read_discrete_limit(att, token + 8);
    } else if (std::strcmp(token, "ignore") == 0) {
        special_status[att] = SSTAT_IGNORED;
    } else if (std::strcmp(token, "label") == 0) {
        special_status[att] = SSTAT_IGNORED;
        label_att = att;
    } else {
        report_error(MessageCode::only_one_value, att_name[att], token);
    }
}

// Appends the "class" attribute whose values are the first-line names.
void add_class_attribute(NameList& values) {
    add_attribute("class");
    const int att = max_att;
    int n = values.count();
    if (n > MAX_VALUES) {
        report_error(MessageCode::too_many_values, att_name[att], MAX_VALUES);
        n = MAX_VALUES;  // the names past it stay with the list, which frees them
    }
    char** table = create_value_list(att, n + 2);
    for (int i = 0; i < n; i++) {
        table[i + 2] = values.take(i);
        max_att_val[att] = i + 2;
    }
    if (max_att_val[att] > max_discr_val) max_discr_val = max_att_val[att];
    special_status[att] = attribute_list_mode == 1 ? SSTAT_NOT_CHECKED : 0;
}

}  // namespace

namespace {

// Byte-by-byte equality; names are short, so this beats a library call.
inline bool same_text(const char* a, const char* b) {
    while (*a == *b) {
        if (*a == '\0') return true;
        a++;
        b++;
    }
    return false;
}

}  // namespace

int find_name(const char* text, char** names, int first, int last) {
    for (int i = first; i <= last; i++)
        if (names[i] && same_text(names[i], text)) return i;
    return first - 1;
}

void read_names(std::FILE* file) {
    StreamCloser closer(file);
    attribute_list_mode = 0;
    error_count = 0;
    input_line_number = 0;
    label_att = 0;
    reset_token_reader();

    // The first token is taken even from an empty file: an empty name.
    char token[TOKEN_CAPACITY] = "";
    NameList first_line;
    read_token(file, token, TOKEN_CAPACITY, ':');
    first_line.add(token);
    while (token_delimiter == ',' && read_token(file, token, TOKEN_CAPACITY, ':')) first_line.add(token);
    if (token_delimiter == ':') {
        while (read_token(file, token, TOKEN_CAPACITY, ':') && token_delimiter == ',') {
        }
    }

    create_attribute_tables(TABLE_STEP);

    while (read_token(file, token, TOKEN_CAPACITY, ':')) {
        const bool defined = token_delimiter == '=';
        if (token_delimiter != ':' && !defined) report_error(MessageCode::colon_expected, token, "");
        if (is_attribute_list_heading(token)) {
            char heading[TOKEN_CAPACITY];
            std::memcpy(heading, token, std::strlen(token) + 1);
            read_attribute_list(file, heading, token);
            break;
        }
        if (find_name(token, att_name, 1, max_att) > 0) report_error(MessageCode::duplicate_attribute, token, "");
        add_attribute(token);
        if (defined) {
            if (first_line.count() == 1 && std::strcmp(first_line.name(0), att_name[max_att]) == 0)
                report_error(MessageCode::defined_target, "", "");
            read_definition(file);
        } else {
            read_attribute_type(file);
        }
    }

    if (first_line.count() > 1) add_class_attribute(first_line);
    // A file with nothing declared (empty, all comments, cut short after
    // the first line) would make every field of the data a case of no
    // attributes and an analysis that flags nothing; one of definitions
    // alone would make every field a case of constants, since the case
    // reader reads one field to start each case. Both are refused, like
    // any other fault of the definitions, before anything is written.
    if (max_att == 0) report_error(MessageCode::no_attributes, "", "");
    else if (!any_attribute_from_cases()) report_error(MessageCode::only_definitions, "", "");

    closer.release();
    std::fclose(file);
    if (error_count > 0) end_run(1);
}
