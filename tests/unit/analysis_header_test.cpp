// The analysis-file header: exact bytes written, the tables read back, the
// id's date and timestamp base, corrupt headers and failed writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_tables.h"
#include "platform/number_format.h"
#include "platform/platform.h"
#include "run/run.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr AttValue NAN_BITS = 0x7FC00000u;
constexpr AttValue FLT_MIN_BITS = 0x00800000u;  // the smallest normal float

DefinitionElement el_att(int att) {
    DefinitionElement e{};
    e.op = OP_ATTRIBUTE;
    e.operand.att = att;
    return e;
}
DefinitionElement el_bits(std::int16_t op, AttValue bits) {
    DefinitionElement e{};
    e.op = op;
    std::memcpy(&e.operand, &bits, sizeof bits);
    return e;
}
DefinitionElement el_num(float number) { return el_bits(OP_NUMBER, float_to_bits(number)); }
DefinitionElement el_op(int op) { return el_bits(static_cast<std::int16_t>(op), 0); }
DefinitionElement el_str(const char* text) {
    DefinitionElement e{};
    e.op = OP_STRING;
    e.operand.text = text ? copy_text(text) : nullptr;
    return e;
}

AttValue number_bits(const DefinitionElement& e) {
    AttValue bits;
    std::memcpy(&bits, &e.operand, sizeof bits);
    return bits;
}

// Tables as the check leaves them (value lists with their own "N/A" in
// code 1), with print precisions, and no cases.
void make_check_tables(const std::vector<TestAttribute>& atts) {
    build_tables(atts, {});
    free_cases();
    create_attribute_run_tables();
}

// Names code 1 as a logical definition does.
void name_unknown_code(int a) {
    std::free(att_value_name[a][1]);
    att_value_name[a][1] = copy_text("??");
}

void set_definition(int a, std::vector<DefinitionElement> elements) {
    elements.push_back(el_op(OP_END));
    att_def[a] = calloc_array<DefinitionElement>(elements.size());
    std::memcpy(static_cast<void*>(att_def[a]), elements.data(), sizeof(DefinitionElement) * elements.size());
}

class AnalysisHeader : public RunStateTest {
protected:
    void SetUp() override {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        dir_ = fs::temp_directory_path() /
               ("quorvex-header-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(tick));
        fs::create_directories(dir_);
        stem_ = (dir_ / "set").string();
        file_stem = stem_.c_str();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        RunStateTest::TearDown();
    }

    std::string sift_path() const { return stem_ + ".sift"; }

    void write_sift(const std::string& bytes) const {
        std::ofstream out(sift_path(), std::ios::binary);
        out << bytes;
    }
    std::string read_sift() const {
        std::ifstream in(sift_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes the header of the current tables, then "0\n", and closes.
    void save() {
        switch_analysis_file(".sift", true);
        write_analysis_text("0\n", 2);
        close_analysis_file();
    }

    // Reads the header back into fresh tables; the rest of the file.
    std::string load() {
        release_run_tables();
        switch_analysis_file(".sift", false);
        std::string rest;
        for (int c; (c = std::fgetc(analysis_file)) != EOF;) rest += static_cast<char>(c);
        return rest;
    }

    // The message a corrupt header gives, or "" when it reads.
    std::string load_failure(const std::string& bytes) {
        write_sift(bytes);
        release_run_tables();
        error_count = 0;
        CapturedOutput out;
        try {
            read_analysis_header(".sift");
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.status, 1);
            return out.text();
        }
        return "";
    }

    fs::path dir_;
    std::string stem_;
};

std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST_F(AnalysisHeader, WritesEveryEntryInItsFormat) {
    make_check_tables({{"a"}, {"b \"q\"", 4, SSTAT_ORDERED, {"x", "y\\z", "w"}}, {"c"}, {"d", 3, 0, {"t", "f"}},
                       {"note", 0, SSTAT_IGNORED}});
    att_prec[1] = 1;
    set_definition(3, {el_att(1), el_num(1e6f), el_op(33), el_bits(OP_NUMBER, NA_VALUE_BITS), el_op(30)});
    set_definition(4, {el_att(2), el_str(nullptr), el_op(27), el_att(2), el_str("x\""), el_op(26), el_op(10)});
    name_unknown_code(4);
    label_att = 5;
    minabnorm = 7.92f;
    save();

    const std::string text = read_sift();
    EXPECT_EQ(text.rfind("id=\"Quorvex 2.02 ", 0), 0u) << text;
    EXPECT_EQ(after_first_line(text),
              "atts=\"5\"\n"
              "att=\"a\" sstat=\"0\" prec=\"1\"\n"
              "att=\"b \\\"q\\\"\" sstat=\"8\" elts=\"x\",\"y\\\\z\",\"w\"\n"
              "att=\"c\" sstat=\"0\" def=\"0\":\"1\",\"1\":\"1e+006\",\"33\":\"0\",\"1\":\"1.4013e-045\",\"30\":\"0\","
              "\"99\":\"0\"\n"
              "att=\"d\" sstat=\"0\" def=\"0\":\"2\",\"2\":?,\"27\":\"0\",\"0\":\"2\",\"2\":\"x\\\"\",\"26\":\"0\","
              "\"10\":\"0\",\"99\":\"0\" elts=\"t\",\"f\"\n"
              "att=\"note\" sstat=\"1\"\n"
              "label=\"note\"\n"
              "minabnorm=\"7.92\"\n"
              "0\n");
}

TEST_F(AnalysisHeader, ReadsBackTheTablesItWrote) {
    std::vector<std::string> many;
    for (int i = 0; i < 150; i++) many.push_back(std::to_string(i).insert(0, 1, 'v'));
    many[7] = "say \"hi\" \\ there";

    make_check_tables({{"size"},
                       {"colour \"dark\" \\ blue", 151, SSTAT_ORDERED, many},
                       {"when", 0, SSTAT_DATE},
                       {"stamp", 0, SSTAT_TIMESTAMP},
                       {"kind", 1, SSTAT_DISCRETE_N},  // a "discrete" attribute that collected nothing
                       {"tag", 3, SSTAT_DISCRETE_N, {"p", "q"}},
                       {"id", 0, SSTAT_IGNORED},
                       {"skipped", 0, SSTAT_IGNORED | SSTAT_ORDERED},
                       {"ratio"},
                       {"flag", 3, 0, {"t", "f"}},
                       {"big"}});
    att_prec[1] = 2;
    set_definition(9, {el_att(1), el_num(1.23456789f), el_op(34), el_bits(OP_NUMBER, MISSING_VALUE_BITS), el_op(30)});
    set_definition(10, {el_att(2), el_str(nullptr), el_op(26), el_att(2), el_str("v\"1"), el_op(26), el_op(11),
                        el_att(1), el_bits(OP_NUMBER, NA_VALUE_BITS), el_op(20), el_op(11)});
    name_unknown_code(10);
    set_definition(11, {el_att(1), el_num(1e6f), el_op(33), el_bits(OP_NUMBER, NAN_BITS), el_op(30),
                        el_bits(OP_NUMBER, 5), el_op(30), el_bits(OP_NUMBER, FLT_MIN_BITS), el_op(31),
                        el_num(-0.0f), el_op(31), el_num(3.5e-38f), el_op(30)});
    label_att = 7;
    minabnorm = 7.92f;
    set_timestamp_base(2024);
    const int base_2024 = timestamp_base_day;
    save();

    timestamp_base_day = 0;
    minabnorm = 0;
    label_att = 0;
    EXPECT_EQ(load(), "0\n");

    ASSERT_EQ(max_att, 11);
    const char* names[] = {"",      "size",  "colour \"dark\" \\ blue", "when",  "stamp", "kind", "tag",
                           "id",    "skipped", "ratio",                 "flag", "big"};
    const int sstat[] = {0, 0, 8, 16, 64, 4, 4, 1, 9, 0, 0, 0};
    const int values[] = {0, 0, 151, 0, 0, 1, 3, 0, 0, 0, 3, 0};
    for (int a = 1; a <= 11; a++) {
        EXPECT_STREQ(att_name[a], names[a]);
        EXPECT_EQ(special_status[a], sstat[a]) << a;
        EXPECT_EQ(max_att_val[a], values[a]) << a;
        EXPECT_EQ(low_limit[a], -NO_LIMIT);
        EXPECT_EQ(high_limit[a], NO_LIMIT);
        EXPECT_EQ(log_scale[a], 0);
        // Code 1 of every discrete attribute is "N/A" once read back.
        if (max_att_val[a] > 0) EXPECT_STREQ(att_value_name[a][1], "N/A") << a;
        else EXPECT_EQ(att_value_name[a], nullptr) << a;
    }
    for (int code = 2; code <= 151; code++) EXPECT_EQ(att_value_name[2][code], many[code - 2]);
    EXPECT_STREQ(att_value_name[6][3], "q");
    EXPECT_STREQ(att_value_name[10][2], "t");
    EXPECT_STREQ(att_value_name[10][3], "f");
    EXPECT_EQ(att_prec[1], 2);
    EXPECT_EQ(label_att, 7);
    EXPECT_EQ(minabnorm, 7.92f);
    EXPECT_EQ(timestamp_base_day, base_2024);

    // Definitions: every op and operand; numbers by their bits, each one
    // exactly as written, 1.23456789 with its more than six digits too.
    const DefinitionElement* ratio = att_def[9];
    EXPECT_EQ(ratio[0].op, OP_ATTRIBUTE);
    EXPECT_EQ(ratio[0].operand.att, 1);
    EXPECT_EQ(number_bits(ratio[1]), float_to_bits(1.23456789f));
    EXPECT_EQ(ratio[2].op, 34);
    EXPECT_EQ(number_bits(ratio[3]), MISSING_VALUE_BITS);
    EXPECT_EQ(ratio[5].op, OP_END);
    const DefinitionElement* flag = att_def[10];
    EXPECT_EQ(flag[1].op, OP_STRING);
    EXPECT_EQ(flag[1].operand.text, nullptr);
    EXPECT_STREQ(flag[4].operand.text, "v\"1");
    EXPECT_EQ(number_bits(flag[8]), NA_VALUE_BITS);
    EXPECT_EQ(flag[11].op, OP_END);
    const DefinitionElement* big = att_def[11];
    const AttValue big_numbers[] = {float_to_bits(1e6f), NAN_BITS, 5, FLT_MIN_BITS, 0x80000000u,
                                    float_to_bits(3.5e-38f)};
    const int big_positions[] = {1, 3, 5, 7, 9, 11};
    for (int i = 0; i < 6; i++) EXPECT_EQ(number_bits(big[big_positions[i]]), big_numbers[i]) << i;
    EXPECT_EQ(big[13].op, OP_END);
    for (int a : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(att_def[a], nullptr);
}

// Values far longer than the first sizes of the reader's buffers: a name of
// 60,000 characters, two in five of them escaped in the file (a value of
// 84,000 bytes in a buffer of 10,000 that grows by half), 3,000 value names
// (a list of 100 slots), and a definition of 1,201 elements (a list of 100):
// all read back whole.
TEST_F(AnalysisHeader, LongValuesReadBackWhole) {
    std::string long_name;
    while (long_name.size() < 60000) long_name += "ab\"c\\";
    std::vector<std::string> many;
    for (int i = 0; i < 3000; i++) many.push_back(numbered("value ", i));
    make_check_tables({{long_name.c_str()}, {"list", 3001, 0, many}, {"sum"}});
    std::vector<DefinitionElement> sum = {el_att(1)};
    for (int i = 1; i <= 600; i++) {
        sum.push_back(el_num(static_cast<float>(i)));
        sum.push_back(el_op(OP_ADD));
    }
    set_definition(3, sum);
    minabnorm = 8;
    save();

    EXPECT_EQ(load(), "0\n");
    ASSERT_EQ(max_att, 3);
    EXPECT_EQ(att_name[1], long_name);
    ASSERT_EQ(max_att_val[2], 3001);
    for (int code = 2; code <= 3001; code++) ASSERT_EQ(att_value_name[2][code], many[code - 2]) << code;
    const DefinitionElement* read = att_def[3];
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0].op, OP_ATTRIBUTE);
    EXPECT_EQ(read[0].operand.att, 1);
    for (int i = 1; i <= 600; i++) {
        ASSERT_EQ(read[2 * i - 1].op, OP_NUMBER) << i;
        EXPECT_EQ(read[2 * i - 1].operand.number, static_cast<float>(i)) << i;
        ASSERT_EQ(read[2 * i].op, OP_ADD) << i;
    }
    EXPECT_EQ(read[1201].op, OP_END);
}

// Definitions as the compiler makes them, saved and read back, evaluate to
// the same cells for every case. d8's constants need seven digits (the day
// number of 3000/01/01 is 1095669): in six, x = 108.809 would meet
// x <= 108.8089, and 3000/01/01 would come before 1.09567e+006.
TEST_F(AnalysisHeader, CompiledDefinitionsEvaluateAlikeOnceReadBack) {
    const ReadResult names = read_names_text(
        "x.\n"
        "x: continuous.\n"
        "colour: red, green, blue.\n"
        "when: date.\n"
        "at: time.\n"
        "d1 := x * 2 + 0.5.\n"
        "d2 := x = ? or x = N/A.\n"
        "d3 := colour = ? or colour = \"red\" or colour = N/A.\n"
        "d4 := when > 2024/01/01 and at < 12:00:00.\n"
        "d5 := -x ^ 2 / 3 % 7.\n"
        "d6 := int(log(x + 1)) + exp(0) - sin(0) + cos(0) * tan(0).\n"
        "d7 := d2 = \"t\" or d3 != \"f\".\n"
        "d8 := x <= 108.8089 or when < 3000/01/01.\n");
    ASSERT_EQ(names.output, "");
    const ReadResult data = read_cases_text(
        "1.5, red, 2024/02/29, 08:00:00\n"
        "?, green, 2023/12/31, 13:00:00\n"
        "N/A, ?, ?, ?\n"
        "4, N/A, 2024/06/01, 11:59:59\n"
        "108.809, blue, 3000/01/01, 23:59:59\n");
    ASSERT_EQ(data.output, "");
    ASSERT_EQ(max_att, 12);
    ASSERT_EQ(max_case, 4);
    constexpr int FIRST_DEFINED = 5;
    std::vector<std::vector<DefinitionElement>> compiled;
    for (int a = FIRST_DEFINED; a <= max_att; a++) {
        std::vector<DefinitionElement> list;
        for (const DefinitionElement* e = att_def[a];; e++) {
            list.push_back(*e);
            if (e->op == OP_END) break;
        }
        compiled.push_back(list);
    }
    create_attribute_run_tables();
    std::vector<std::string> text_copies;  // the compiled texts are freed with the tables
    for (auto& list : compiled) {
        for (DefinitionElement& e : list) {
            if (e.op == OP_STRING && e.operand.text) text_copies.push_back(e.operand.text);
        }
    }
    save();
    load();

    std::size_t next_text = 0;
    for (int a = FIRST_DEFINED; a <= max_att; a++) {
        const std::vector<DefinitionElement>& list = compiled[static_cast<std::size_t>(a - FIRST_DEFINED)];
        for (std::size_t i = 0; i < list.size(); i++) {
            const DefinitionElement& read = att_def[a][i];
            ASSERT_EQ(read.op, list[i].op) << a << " " << i;
            if (read.op == OP_ATTRIBUTE) EXPECT_EQ(read.operand.att, list[i].operand.att);
            else if (read.op != OP_STRING) EXPECT_EQ(number_bits(read), number_bits(list[i])) << a << " " << i;
            else if (!list[i].operand.text) EXPECT_EQ(read.operand.text, nullptr);
            else EXPECT_EQ(read.operand.text, text_copies[next_text++]);
        }
        for (int c = 0; c <= max_case; c++) {
            EXPECT_EQ(evaluate_definition(att_def[a], cases[c]), cases[c][a]) << "attribute " << a << " case " << c;
        }
    }
    free_cases();
}

TEST_F(AnalysisHeader, ConstantsTheCheckersModeCannotPrintStayExact) {
    make_check_tables({{"x"}, {"y"}});
    set_definition(2, {el_att(1), el_bits(OP_NUMBER, NA_VALUE_BITS), el_op(30), el_num(0.25f), el_op(30),
                       el_bits(OP_NUMBER, 2), el_op(30)});
    // Denormals-are-zero would print the N/A pattern, widened to double, as
    // 0; its "%g" text is formed from its bits, and reads back exactly. Any
    // other denormal keeps its bits.
    platform::set_flush_to_zero_mode();
    save();
    platform::set_default_fp_mode();
    EXPECT_NE(read_sift().find("\"1\":\"1.4013e-045\",\"30\":\"0\",\"1\":\"0.25\",\"30\":\"0\",\"1\":#00000002"),
              std::string::npos)
        << read_sift();
    load();
    EXPECT_EQ(number_bits(att_def[2][1]), NA_VALUE_BITS);
    EXPECT_EQ(number_bits(att_def[2][3]), float_to_bits(0.25f));
    EXPECT_EQ(number_bits(att_def[2][5]), 2u);
}

// A constant is written with "%g" only when that text reads back as its
// own 32 bits, and otherwise as '#' and its bits; the checker writes in
// its flush-to-zero mode, and the text is the same as in the default one.
// Every constant then reads back to its bits.
TEST_F(AnalysisHeader, ConstantsAreWrittenSoThatTheyReadBackExactly) {
    struct Row {
        AttValue bits;
        const char* written;
    };
    const Row rows[] = {
        {float_to_bits(100.0f), "\"100\""},
        {float_to_bits(0.5f), "\"0.5\""},
        {float_to_bits(1.5f), "\"1.5\""},
        {float_to_bits(0.1f), "\"0.1\""},  // no binary fraction, but the nearest float to 0.1
        {float_to_bits(108.809f), "\"108.809\""},
        {float_to_bits(108.8089f), "#42d99e28"},    // "108.809" is the float 0x42d99e35
        {float_to_bits(1.23456789f), "#3f9e0652"},  // "1.23457" is 0x3f9e0664
        {float_to_bits(1.0f / 3.0f), "#3eaaaaab"},  // "0.333333" is 0x3eaaaa9f
        {float_to_bits(999999.0f), "\"999999\""},
        {float_to_bits(1234567.0f), "#4996b438"},   // a whole number of seven digits: "1.23457e+006"
        {float_to_bits(16777216.0f), "#4b800000"},  // 2^24: "1.67772e+007"
        {float_to_bits(-2.5f), "\"-2.5\""},
        {float_to_bits(-108.8089f), "#c2d99e28"},
        {float_to_bits(0.0f), "\"0\""},
        {0x80000000u, "\"-0\""},
        {float_to_bits(1e30f), "\"1e+030\""},
        {float_to_bits(1e-30f), "\"1e-030\""},
        {float_to_bits(1.5e38f), "\"1.5e+038\""},
        {float_to_bits(2e-38f), "\"2e-038\""},
        {0x7F7FFFFFu, "#7f7fffff"},  // the largest float: "3.40282e+038" is a smaller one
        {0xFF7FFFFFu, "#ff7fffff"},
        {FLT_MIN_BITS, "#00800000"},  // the smallest normal: "1.17549e-038" is a denormal
        {MISSING_VALUE_BITS, "#0e000000"},
        {NA_VALUE_BITS, "\"1.4013e-045\""},  // the smallest denormal, whose text is exact
        {2u, "#00000002"},
        {0x7F800000u, "#7f800000"},
        {NAN_BITS, "#7fc00000"},
    };
    // y := x + c + c' + ..., one constant of each row.
    std::vector<DefinitionElement> sum = {el_att(1)};
    std::string expected = " def=\"0\":\"1\"";
    for (const Row& row : rows) {
        sum.push_back(el_bits(OP_NUMBER, row.bits));
        sum.push_back(el_op(OP_ADD));
        expected += std::string(",\"1\":") + row.written + ",\"30\":\"0\"";
    }
    expected += ",\"99\":\"0\"\n";

    std::string texts[2];
    for (int flush_to_zero = 0; flush_to_zero <= 1; flush_to_zero++) {
        make_check_tables({{"x"}, {"y"}});
        set_definition(2, sum);
        minabnorm = 8;
        if (flush_to_zero) platform::set_flush_to_zero_mode();
        save();
        platform::set_default_fp_mode();
        const std::string text = read_sift();
        const std::string line_start = "att=\"y\" sstat=\"0\"";
        const std::size_t from = text.find(line_start);
        ASSERT_NE(from, std::string::npos) << text;
        const std::size_t def = from + line_start.size();
        texts[flush_to_zero] = text.substr(def, text.find('\n', def) + 1 - def);

        load();
        ASSERT_EQ(max_att, 2);
        for (std::size_t i = 0; i < std::size(rows); i++) {
            EXPECT_EQ(number_bits(att_def[2][2 * i + 1]), rows[i].bits) << rows[i].written;
        }
    }
    EXPECT_EQ(texts[0], expected);
    EXPECT_EQ(texts[1], expected);
}

TEST_F(AnalysisHeader, IdCarriesTheYearOfTheTimestampBase) {
    struct Case {
        int base_year;  // 0: no base
        int year, month, day;
        const char* id;
    };
    const Case cases[] = {
        {0, 2024, 3, 7, "id=\"Quorvex 2.02 2024-03-07\"\n"},
        {2024, 2024, 11, 30, "id=\"Quorvex 2.02 2024-11-30\"\n"},
        {2024, 2025, 1, 1, "id=\"Quorvex 2.02 2024-12-31\"\n"},  // local clock past New Year, UTC not
        {2025, 2024, 12, 31, "id=\"Quorvex 2.02 2025-01-01\"\n"},  // UTC past New Year, local not
        {0, 987, 6, 1, "id=\"Quorvex 2.02 987-06-01\"\n"},
    };
    for (const Case& c : cases) {
        timestamp_base_day = 0;
        if (c.base_year) set_timestamp_base(c.base_year);
        const int base = timestamp_base_day;
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        EXPECT_EQ(format_analysis_id(local), c.id);
        EXPECT_EQ(timestamp_base_day, base);
    }
}

TEST_F(AnalysisHeader, IdSetsTheTimestampBaseWhenItHoldsADate) {
    const std::string rest = "atts=\"1\"\natt=\"x\" sstat=\"0\"\nminabnorm=\"8\"\n";
    struct Case {
        const char* id;
        int base_year;  // 0: the base stays as it was
    };
    const Case cases[] = {
        {"id=\"Quorvex 2.02 2024-12-31\"\n", 2024},
        {"id=\"Quorvex 2.02 1999-01-01\"\n", 1999},
        {"id=\"Quorvex 2.02 987-06-01\"\n", 987},
        {"id=\"2024-3-7\"\n", 0},                 // shorter than 11 characters
        {"id=\"Quorvex 2.02 today\"\n", 0},       // no date
        {"id=\"Quorvex 9999999-1-1\"\n", 0},      // no year of four digits
    };
    for (const Case& c : cases) {
        timestamp_base_day = 11;
        write_sift(std::string(c.id) + rest);
        load();
        int expected = 11;
        if (c.base_year) {
            set_timestamp_base(c.base_year);
            expected = timestamp_base_day;
        }
        EXPECT_EQ(timestamp_base_day, expected) << c.id;
    }
}

TEST_F(AnalysisHeader, AcceptedVariants) {
    // No label entry: no label attribute.
    label_att = 3;
    write_sift("atts=\"1\"\natt=\"x\" sstat=\"0\"\nminabnorm=\"8\"\n0\n");
    EXPECT_EQ(load(), "0\n");
    EXPECT_EQ(label_att, 0);

    // A label that names no attribute.
    write_sift("atts=\"1\"\natt=\"x\" sstat=\"1\"\nlabel=\"y\"\nminabnorm=\"8\"\n");
    load();
    EXPECT_EQ(label_att, 0);

    // The N/A constant in the bit form that earlier files used for it.
    write_sift("atts=\"2\"\natt=\"x\" sstat=\"0\"\natt=\"y\" sstat=\"0\" "
               "def=\"0\":\"1\",\"1\":#00000001,\"20\":\"0\",\"99\":\"0\" elts=\"t\",\"f\"\nminabnorm=\"8\"\n");
    load();
    EXPECT_EQ(number_bits(att_def[2][1]), NA_VALUE_BITS);

    // Line ends turned into CR LF, numbers as scanf reads them, an empty name.
    write_sift("atts=\" 2x\"\r\natt=\"\" sstat=\"-1\" prec=\"3\"\r\natt=\"b\" sstat=\"0\" "
               "elts=\"p\",\"q\"\r\nminabnorm=\"8.5e0\"\r\n1 2\r\n");
    EXPECT_EQ(load(), "1 2\r\n");
    EXPECT_STREQ(att_name[1], "");
    EXPECT_EQ(special_status[1], 255);
    EXPECT_EQ(att_prec[1], 3);
    EXPECT_EQ(max_att_val[2], 3);
    EXPECT_EQ(minabnorm, 8.5f);

    // The edges of minabnorm: what the levels 0 and 100 give.
    for (const float level : {0.0f, 100.0f}) {
        const std::string text = platform::format_text("%g", static_cast<double>(minabnorm_for_level(level)));
        write_sift("atts=\"1\"\natt=\"x\" sstat=\"0\"\nminabnorm=\"" + text + "\"\n0\n");
        EXPECT_EQ(load(), "0\n") << text;
        EXPECT_EQ(minabnorm, minabnorm_for_level(level));
    }
}

// atts sizes the attribute tables, attributes 0..atts: a header read whole
// and one refused after its first attribute, whose later entries are still
// null and release with it.
TEST_F(AnalysisHeader, AttsSizesTheAttributeTables) {
    struct Case {
        const char* bytes;
        int atts;
        int read;  // attributes whose line was read
        bool refused;
    };
    const Case cases[] = {
        {"atts=\"1\"\natt=\"x\" sstat=\"0\"\nminabnorm=\"8\"\n0\n", 1, 1, false},
        {"atts=\"2\"\natt=\"x\" sstat=\"0\"\natt=\"y\" sstat=\"0\"\nminabnorm=\"8\"\n0\n", 2, 2, false},
        {"atts=\"4\"\natt=\"x\" sstat=\"0\"\nminabnorm=\"8\"\n0\n", 4, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_failure(c.bytes) != "", c.refused) << c.bytes;
        EXPECT_EQ(max_att, c.atts) << c.bytes;
        EXPECT_EQ(attribute_table_entries(), c.atts + 1) << c.bytes;
        EXPECT_EQ(att_name[0], nullptr);
        for (int a = 1; a <= c.atts; a++) EXPECT_EQ(att_name[a] != nullptr, a <= c.read) << a;
        release_run_tables();
        EXPECT_EQ(unreleased_run_step(), nullptr) << c.bytes;
    }
}

TEST_F(AnalysisHeader, CorruptHeadersAreMessage30NamingTheEntry) {
    const std::string start = "id=\"Quorvex 2.02 2024-03-07\"\natts=\"2\"\natt=\"x\" sstat=\"0\"\n";
    const std::string second = "att=\"y\" sstat=\"0\" elts=\"p\",\"q\"\n";
    const std::string end = "minabnorm=\"8\"\n";
    std::string deep = "atts=\"1\"\natt=\"x\" sstat=\"0\" def=";
    for (int i = 0; i < 101; i++) deep += std::string(i ? "," : "") + "\"1\":\"1\"";
    for (int i = 0; i < 100; i++) deep += ",\"30\":\"0\"";
    deep += ",\"99\":\"0\"\n" + end;
    struct Case {
        std::string bytes;
        const char* entry;
    };
    const Case cases[] = {
        {"thresholds=\"3\"\n", "thresholds"},
        {"abcdefghijklmnopqrs=\"1\"\n", "abcdefghijklmnopqrs"},
        {"abcdefghijklmnopqrst=\"1\"\n", "EOF"},
        {"atts=\"2\"\natt=\"x\"  sstat=\"0\"\n", " sstat"},
        {start + second, "EOF"},
        {start + "att=\"y", "EOF"},
        {"atts", "EOF"},
        {start + second + "att=\"z\"\n" + end, "att"},
        {"att=\"x\"\n", "att"},
        {"atts=\"x\"\n", "atts"},
        {"atts=\"-1\"\n", "atts"},
        {"atts=\"0\"\nminabnorm=\"8\"\n0\n", "atts"},  // an analysis of nothing
        {"atts=\"1000001\"\n", "atts"},
        {"atts=2\n", "atts"},
        {"atts=\"2\"x\n", "atts"},
        {"atts=\"1\"\natts=\"1\"\n", "atts"},
        {"atts=\"2\"\nsstat=\"0\"\n", "sstat"},
        {"atts=\"2\"\natt=\"x\" sstat=\"300\"\n", "sstat"},
        {"atts=\"2\"\natt=\"x\" sstat=\"0\" sstat=\"0\"\n", "sstat"},
        {"atts=\"2\"\natt=\"x\" prec=\"-1\"\n", "prec"},
        {start + "att=\"y\" elts=\"p\",q\n", "elts"},
        {start + "att=\"y\" elts=\"p\"\"q\"\n", "elts"},
        {start + "att=\"y\" elts= ", "elts"},
        {start + "att=\"y\" elts=\"p\" def=\"0\":\"1\",\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"7\":\"0\",\"99\":\"0\"\n", "def"},          // no such op
        {start + "att=\"y\" def=\"1\":\"1\",\"65635\":\"0\"\n", "def"},     // 99 in 16 bits
        {start + "att=\"y\" def=\"0\":\"2\",\"1\":\"1\",\"30\":\"0\",\"99\":\"0\"\n", "def"},  // itself
        {start + "att=\"y\" def=\"0\":\"0\",\"99\":\"0\"\n", "def"},          // attribute 0
        {start + "att=\"y\" def=\"0\"\"1\",\"99\":\"0\"\n", "def"},           // no colon
        {start + "att=\"y\" def=\"30\":\"0\",\"99\":\"0\"\n", "def"},         // nothing to add
        {start + "att=\"y\" def=\"1\":\"1\",\"1\":\"2\",\"99\":\"0\"\n", "def"},  // two results
        {start + "att=\"y\" def=\"99\":\"0\"\n", "def"},                      // no result
        {start + "att=\"y\" def=\"0\":\"1\",\"2\":\"a\",\"26\":\"0\",\"99\":\"0\"\n", "def"},  // text = number
        {start + "att=\"y\" def=\"2\":\"a\",\"99\":\"0\"\n", "def"},                    // a text value
        {start + "att=\"y\" def=\"1\":?,\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"2\":#00000001,\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"1\":#0000000g,\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"1\":#0001,\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"1\":\"1\"\n", "def"},                       // no end
        {start + "att=\"y\" def=\"1\":\"1\",\"99\":\"0\",\"1\":\"1\"\n", "def"},
        {start + "att=\"y\" def=\"1\":\"x\",\"99\":\"0\"\n", "def"},
        {start + "att=\"y\" def=\"0\":\"1\",\"1\":\"1\",\"22\":\"0\",\"99\":\"0\"\n" + end, "def"},  // logical, no t/f
        {start + "att=\"y\" def=\"0\":\"1\",\"99\":\"0\" elts=\"p\"\n" + end, "def"},  // numeric, discrete
        {deep, "def"},                                                       // 101 cells deep
        {start + second + "label=\"x\"\n", "label"},                          // not an ignored attribute
        {"label=\"x\"\n", "atts"},
        {start + end, "att"},
        // every attribute defined: the cases would give none of them
        {"atts=\"1\"\natt=\"d\" sstat=\"0\" def=\"1\":\"1\",\"99\":\"0\"\n" + end, "def"},
        {"atts=\"2\"\natt=\"a\" sstat=\"0\" def=\"1\":\"2\",\"99\":\"0\"\n"
         "att=\"b\" sstat=\"0\" def=\"0\":\"1\",\"1\":\"3\",\"33\":\"0\",\"99\":\"0\"\n" + end,
         "def"},
        {"minabnorm=\"8\"\n", "atts"},
        {start + second + "minabnorm=\"eight\"\n", "minabnorm"},
        // only what the levels 0 to 100 give, 4 to 20
        {start + second + "minabnorm=\"0\"\n", "minabnorm"},
        {start + second + "minabnorm=\"-8\"\n", "minabnorm"},
        {start + second + "minabnorm=\"3.99\"\n", "minabnorm"},
        {start + second + "minabnorm=\"20.001\"\n", "minabnorm"},
        {start + second + "minabnorm=\"1e39\"\n", "minabnorm"},
        // a definition from an ignored attribute (the label is one)
        {"atts=\"2\"\natt=\"x\" sstat=\"1\"\natt=\"y\" sstat=\"0\" def=\"0\":\"1\",\"99\":\"0\"\n" + end, "def"},
        {start + std::string("att=\"y\0\"\n", 9), "att"},
        {std::string("at\0ts=\"1\"\n", 10), "at"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_failure(c.bytes), std::string("\n*** sift file corrupted (entry \"") + c.entry + "\")\n")
            << c.bytes;
    }
}

TEST_F(AnalysisHeader, MissingFileIsMessage0) {
    CapturedOutput out;
    EXPECT_THROW(read_analysis_header(".sift"), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + sift_path() + "\n");
}

TEST_F(AnalysisHeader, UncreatableFileIsMessage0ForWriting) {
    make_check_tables({});
    const std::string stem = (dir_ / "no-such-folder" / "set").string();
    file_stem = stem.c_str();
    CapturedOutput out;
    EXPECT_THROW(switch_analysis_file(".sift", true), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem + ".sift for writing\n");
    EXPECT_TRUE(analysis_file_released());
}

// The analysis goes to a temporary file, and an earlier one stays under
// its name until the close; a close that fails leaves it there.
TEST_F(AnalysisHeader, FailedWriteDeletesThePartialFile) {
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "no /dev/full here";
    std::fclose(probe);
    make_check_tables({{"x"}});
    {
        std::ofstream(sift_path(), std::ios::binary) << "earlier\n";
    }
    switch_analysis_file(".sift", true);
    const std::string temporary = analysis_output.temporary_path();
    ASSERT_TRUE(fs::exists(temporary));
    // From here on the disk is full: the buffered text fails at the close.
    // The C library reopens the stream in place, so the analysis keeps it
    // and its name.
    ASSERT_EQ(std::freopen("/dev/full", "wb", analysis_output.stream()), analysis_output.stream());
    write_analysis_text("0\n", 2);
    CapturedOutput out;
    EXPECT_THROW(close_analysis_file(), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + sift_path() + " for writing\n");
    EXPECT_TRUE(analysis_file_released());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(read_sift(), "earlier\n");
}

TEST_F(AnalysisHeader, SwitchingToAnotherSuffixEndsTheOpenFile) {
    make_check_tables({});
    minabnorm = 8;
    switch_analysis_file(".sift", true);
    std::FILE* first = analysis_output.stream();
    ASSERT_NE(first, nullptr);
    switch_analysis_file(".sift", true);  // the same suffix: nothing happens
    EXPECT_EQ(analysis_output.stream(), first);
    EXPECT_STREQ(analysis_file_suffix, ".sift");
    switch_analysis_file(".sift2", true);
    close_analysis_file();
    const std::string text = read_sift();
    EXPECT_EQ(after_first_line(text), "atts=\"0\"\nminabnorm=\"8\"\n\n");
    EXPECT_TRUE(fs::exists(stem_ + ".sift2"));
}

TEST(UnquoteToken, CopiesThePlainTextAndMarksWhatItConsumed) {
    struct Case {
        const char* quoted;
        const char* plain;
        const char* after;  // the buffer after the plain text's terminator
    };
    const Case cases[] = {
        {"\"ab\",\"c\"", "ab", "\",\"c\""},
        {"\"\"", "", "\""},
        {"\"a\\\"b\\\\c\" x", "a\"b\\c", "--\" x"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.quoted;
        char* plain = unquote_token(buffer.data());
        EXPECT_EQ(plain, buffer.data());
        EXPECT_STREQ(plain, c.plain);
        EXPECT_STREQ(plain + std::strlen(plain) + 1, c.after) << c.quoted;
    }
}

}  // namespace
