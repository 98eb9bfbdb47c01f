// Attribute tables set up by hand for the definition tests, and compiling a
// definition text through read_definition as the `.names` reader calls it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/data.h"
#include "test_support.h"

// One declared attribute: kind 'c' continuous, 'd' date, 't' time, 'l' a
// value list (values), 'n' "discrete N" (values already collected), 'i'
// ignored.
struct TestDeclaration {
    const char* name;
    char kind;
    std::vector<const char*> values = {};
};

class DefinitionTables {
public:
    static constexpr int CAPACITY = 64;

    explicit DefinitionTables(const std::vector<TestDeclaration>& atts) {
        reset_data_tables();
        create_attribute_tables(CAPACITY);
        for (const TestDeclaration& a : atts) declare(a);
    }

    ~DefinitionTables() { reset_data_tables(); }

    void declare(const TestDeclaration& a) {
        const int att = ++max_att;
        att_name[att] = copy_text(a.name);
        if (a.kind == 'l' || a.kind == 'n') {
            int slots = 16;
            create_value_list(att, slots);
            for (const char* v : a.values) append_value_name(att, v, slots);
            if (a.kind == 'n') {
                special_status[att] = SSTAT_DISCRETE_N;
                set_value_table_limit(att_value_name[att], 10);
            }
        } else if (a.kind == 'd') {
            special_status[att] = SSTAT_DATE;
        } else if (a.kind == 't') {
            special_status[att] = SSTAT_TIME;
        } else if (a.kind == 'i') {
            special_status[att] = SSTAT_IGNORED;
        }
    }

    // Declares attribute `name := text` and compiles it from a file holding
    // text; returns what the run printed.
    std::string define(const char* name, const std::string& text) {
        TextFile file(text);
        reset_token_reader();
        input_line_number = 0;
        error_count = 0;
        std::strcpy(file_path, "t.names");
        CapturedOutput out;
        declare({name, 'c'});
        read_definition(file.get());
        following = read_input_char(file.get());
        return out.text();
    }

    int following = END_OF_INPUT;  // the character read after the definition
};

// A case record of max_att + 4 cells, all missing.
inline std::vector<AttValue> blank_record() {
    return std::vector<AttValue>(static_cast<std::size_t>(max_att) + 4, MISSING_VALUE_BITS);
}

// Elements of lists built by hand (as a reader of saved definitions would).
inline DefinitionElement element(DefinitionOp op, std::int64_t att = 0) {
    DefinitionElement e;
    e.op = op;
    e.operand.att = att;
    return e;
}

inline DefinitionElement number(float value) {
    DefinitionElement e = element(OP_NUMBER);
    e.operand.number = value;
    return e;
}

inline DefinitionElement text(char* value) {
    DefinitionElement e = element(OP_STRING);
    e.operand.text = value;
    return e;
}
