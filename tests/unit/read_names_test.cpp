// The `.names` reader: the first line, every kind, the attribute list, the
// diagnostics in file order and the end of the run after them.
#include <gtest/gtest.h>

#include <string>

#include "data/data.h"
#include "test_support.h"

namespace {

std::string line(int n, const std::string& text) {
    return numbered("*** line ", n) + " of `t.names': " + text + "\n";
}

// Collects the names of codes 1 to `max_att_val[att]` and skips slot 0, so code 1 shows as "N/A".
// For `h: red, green, blue.` the count is 4 and the list is N/A, red, green, blue.
std::vector<std::string> value_names(int att) {
    std::vector<std::string> v;
    for (int c = 1; c <= max_att_val[att]; c++) v.push_back(att_value_name[att][c]);
    return v;
}

class ReadNames : public RunStateTest {};

TEST_F(ReadNames, EveryKind) {
    // The first line only names the target and makes no attribute, so a to m are indexes 1 to 13.
    // The k list runs over two lines and a `|` remark, and line `l` declares two attributes.
    const ReadResult r = read_names_text(
        "target.\n"
        "a: continuous.\n"
        "b: date.\n"
        "c: time.\n"
        "d: timestamp.\n"
        "e: discrete 20.\n"
        "f: ignore.\n"
        "g: label.\n"
        "h: red, green, blue.\n"
        "i: [ordered]  low, mid, high.\n"
        "j: [ordered] yes, no.\n"
        "k: x,\n   y, | the list runs on\n  z\n"
        "l: continuous. m: date.\n");
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(r.ended);
    ASSERT_EQ(max_att, 13);
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
    // Both `ignore` and `label` give SSTAT_IGNORED. The three-value ordered list i gets
    // SSTAT_ORDERED, while the two-value ordered list j keeps 0.
    const int status[] = {0, SSTAT_DATE, SSTAT_TIME, SSTAT_TIMESTAMP, SSTAT_DISCRETE_N, SSTAT_IGNORED,
                          SSTAT_IGNORED, 0, SSTAT_ORDERED, 0, 0, 0, SSTAT_DATE};
    // Counts include the N/A code, so three names give 4. The discrete attribute e holds N/A alone
    // until values are seen.
    const int values[] = {0, 0, 0, 0, 1, 0, 0, 4, 4, 3, 4, 0, 0};
    for (int a = 1; a <= 13; a++) {
        EXPECT_STREQ(att_name[a], names[a - 1]);
        EXPECT_EQ(special_status[a], status[a - 1]) << a;
        EXPECT_EQ(max_att_val[a], values[a - 1]) << a;
        EXPECT_EQ(att_def[a], nullptr);
    }
    // `discrete 20` sizes e's table for its 20 values plus the N/A slot, 21 in all, though only
    // N/A is filled.
    EXPECT_EQ(value_table_limit(att_value_name[5]), 21);
    EXPECT_EQ(value_names(5), (std::vector<std::string>{"N/A"}));
    EXPECT_EQ(value_names(8), (std::vector<std::string>{"N/A", "red", "green", "blue"}));
    EXPECT_EQ(value_names(9), (std::vector<std::string>{"N/A", "low", "mid", "high"}));
    EXPECT_EQ(value_names(11), (std::vector<std::string>{"N/A", "x", "y", "z"}));
    // A continuous attribute has no value table at all.
    EXPECT_EQ(att_value_name[1], nullptr);
    EXPECT_EQ(label_att, 7);
    // The largest value count among the listed attributes (h, i and k, each 4). The discrete table
    // limit of 21 does not count here.
    EXPECT_EQ(max_discr_val, 4);
    EXPECT_EQ(attribute_list_mode, 0);
    // Declaring a timestamp attribute sets the base day.
    EXPECT_NE(timestamp_base_day, 0);
}

TEST_F(ReadNames, ClassValuesOnTheFirstLine) {
    // A value list on the first line, instead of a target name, becomes the attribute "class".
    const ReadResult r = read_names_text("good, bad, ugly.\n");
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(max_att, 1);
    EXPECT_STREQ(att_name[1], "class");
    EXPECT_EQ(value_names(1), (std::vector<std::string>{"N/A", "good", "bad", "ugly"}));
    // Slot 0 of a value table stays null; the names start at code 1.
    EXPECT_EQ(att_value_name[1][0], nullptr);
    EXPECT_EQ(special_status[1], 0);
    EXPECT_EQ(max_discr_val, 4);

    // A colon after the last name drops the tokens of its list.
    const ReadResult dropped = read_names_text("p, q: x, y, z\nw: continuous.\n");
    EXPECT_EQ(dropped.output, "");
    ASSERT_EQ(max_att, 2);
    EXPECT_STREQ(att_name[1], "w");
    EXPECT_EQ(value_names(2), (std::vector<std::string>{"N/A", "p", "q"}));
}

// A file that declares nothing would give cases of no attributes and an
// analysis that flags nothing: message 5, and the run ends after the file.
// Class values alone on the first line still make the attribute "class".
TEST_F(ReadNames, FileThatDeclaresNothingIsRefused) {
    // The message is preceded by one blank line, as every run of diagnostics is.
    const std::string refused = "\n*** no attributes declared in t.names\n";
    struct Case {
        const char* name;
        std::string text;
        std::string output;
    };
    const Case table[] = {
        {"empty", "", refused},
        {"blanks and comments", "  \n| only a comment\n|\n", refused},
        {"NUL bytes", std::string("\0\0\n\0", 4), refused},
        {"the first line alone", "target.\n", refused},
        {"a target followed by a comment", "target. | nothing yet\n\n", refused},
        {"an attribute list and nothing declared", "target.\nattributes excluded: x.\n",
         std::string(1, '\n') + line(2, "unknown attribute name `x'") + "*** no attributes declared in t.names\n"},
    };
    for (const Case& c : table) {
        const ReadResult r = read_names_text(c.text);
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_TRUE(r.ended) << c.name;
        // The run ends and no attribute is left in every case.
        EXPECT_EQ(max_att, 0) << c.name;
    }
    // Class values alone make an attribute, so the file is accepted.
    const ReadResult classes = read_names_text("good, bad.\n");
    EXPECT_EQ(classes.output, "");
    EXPECT_FALSE(classes.ended);
    ASSERT_EQ(max_att, 1);
    EXPECT_STREQ(att_name[1], "class");
}

// A file of definitions alone gives the case reader no field to read, so
// every field of the data would start a case of constants: message 7 once
// the file is read. One attribute that the data give, of any kind (an
// ignored one, the label, the class values), makes the file sound.
TEST_F(ReadNames, FileOfDefinitionsAloneIsRefused) {
    const std::string refused = "\n*** no attribute of t.names is read from the data: every one is defined\n";
    struct Case {
        const char* name;
        std::string text;
        std::string output;  // empty: read as any sound file
        int atts;
    };
    // `atts` counts the definitions as attributes, and the class attribute as one more. A
    // definition with a syntax error still counts.
    const Case table[] = {
        {"one definition", "x.\nd := 1.\n", refused, 1},
        {"one using another", "x.\na := 2.\nb := a * 3.\nc := b > 5.\n", refused, 3},
        {"with an attribute list", "x.\nd := 1.\nattributes excluded: d.\n", refused, 1},
        {"a definition with an error too", "x.\nd := 1 +.\n",
         std::string(1, '\n') + line(2, "in definition of attribute `d':\n\tat `.': expect attribute, value, or '('") +
             "*** no attribute of t.names is read from the data: every one is defined\n",
         1},
        {"an ignored attribute", "x.\ni: ignore.\nd := 1.\n", "", 2},
        {"the label", "x.\nid: label.\nd := 1.\n", "", 2},
        {"a kind after the definitions", "x.\nd := 1.\ny: continuous.\n", "", 2},
        {"class values", "yes, no.\nd := 1.\n", "", 2},
    };
    for (const Case& c : table) {
        const ReadResult r = read_names_text(c.text);
        EXPECT_EQ(r.output, c.output) << c.name;
        // The run ends exactly in the cases that expect output.
        EXPECT_EQ(r.ended, !c.output.empty()) << c.name;
        EXPECT_EQ(max_att, c.atts) << c.name;
    }
}

// The base is set before the file is read. A timestamp attribute in the file must leave it
// unchanged.
TEST_F(ReadNames, TimestampBaseIsSetOnce) {
    reset_data_tables();
    set_timestamp_base(2000);
    const int kept = timestamp_base_day;
    // `read_names` is called directly here, so the path its messages name is set by hand first.
    std::strcpy(file_path, "t.names");
    TextFile file("t.\nd: timestamp.\n");
    read_names(file.release());
    EXPECT_EQ(timestamp_base_day, kept);
}

// Reading goes on after each error, and every message is gathered in file order. The run ends only
// once the file is read.
TEST_F(ReadNames, DiagnosticsAndTheEndOfTheRun) {
    struct Case {
        const char* name;
        const char* text;
        std::string output;
    };
    // Kind words are case-sensitive: `Continuous` reads as a single value (message 3). A missing
    // colon is followed by an end-of-file message for the same line. 16777215 discrete values is
    // refused as past the codes.
    const Case table[] = {
        {"message 1", "t.\nx continuous.\n",
         line(2, "`:' or `:=' expected after attribute name `x continuous'") +
             line(2, "unexpected eof while reading attribute `x continuous'")},
        {"message 2 after colon", "t.\nx:", line(2, "unexpected eof while reading attribute `x'")},
        {"message 2 in a list", "t.\nx: a, b,\n", line(2, "unexpected eof while reading attribute `x'")},
        {"message 3", "t.\nx: blue.\n", line(2, "attribute `x' has only one value `blue'")},
        {"message 3 capital", "t.\nx: Continuous.\n", line(2, "attribute `x' has only one value `Continuous'")},
        {"message 6", "t.\nx: date.\nx: time.\n", line(3, "multiple attributes with name `x'")},
        {"message 10 one", "t.\nx: discrete 1.\n", line(2, "bad number of discrete values for attribute `x'")},
        {"message 10 none", "t.\nx: discrete.\n", line(2, "bad number of discrete values for attribute `x'")},
        {"message 10 negative", "t.\nx: discrete -5.\n", line(2, "bad number of discrete values for attribute `x'")},
        {"message 10 huge", "t.\nx: discrete 99999999999.\n",
         line(2, "bad number of discrete values for attribute `x'")},
        {"message 10 past the codes", "t.\nx: discrete 16777215.\n",
         line(2, "bad number of discrete values for attribute `x'")},
        {"message 11", "t.\nx: date.\nattributes included: x, nosuch.\n", line(3, "unknown attribute name `nosuch'")},
        {"message 15", "t.\n: date.\n", line(2, "missing name or value before `:'")},
        {"messages in file order", "t.\nx: blue.\nx: date.\ny\n",
         line(2, "attribute `x' has only one value `blue'") + line(3, "multiple attributes with name `x'") +
             line(4, "`:' or `:=' expected after attribute name `y'") +
             line(4, "unexpected eof while reading attribute `y'")},
    };
    for (const Case& c : table) {
        const ReadResult r = read_names_text(c.text);
        // One blank line precedes the first diagnostic.
        EXPECT_EQ(r.output, "\n" + c.output) << c.name;
        EXPECT_TRUE(r.ended) << c.name;
    }
}

// A negative limit still makes a discrete attribute, holding only N/A, in a table of at most 2
// slots.
TEST_F(ReadNames, BadDiscreteLimitIsSafe) {
    read_names_text("t.\nx: discrete -2000000000.\n");
    ASSERT_EQ(max_att, 1);
    EXPECT_EQ(special_status[1], SSTAT_DISCRETE_N);
    EXPECT_EQ(max_att_val[1], 1);
    EXPECT_LE(value_table_limit(att_value_name[1]), 2);
    // The largest accepted limit, 16777214, gives a table of limit + 1 = 16777215 slots.
    read_names_text("t.\nx: discrete 16777214.\n");
    EXPECT_EQ(value_table_limit(att_value_name[1]), 16777215);
}

// Each `vI: one.` line raises message 3, giving twelve errors in all.
TEST_F(ReadNames, ErrorLimit) {
    std::string text = "t.\n";
    for (int i = 0; i < 12; i++) text += numbered("v", i) + ": one.\n";
    const ReadResult r = read_names_text(text);
    EXPECT_TRUE(r.ended);
    std::string expected = "\n";
    for (int i = 0; i < 11; i++)
        expected += line(i + 2, numbered("attribute `v", i) + "' has only one value `one'");
    expected += "\nError limit exceeded\n";
    EXPECT_EQ(r.output, expected);
}

// The heading's capital A is accepted, and `a` named twice is accepted too. Under an included list
// (mode 1), every attribute not listed gets SSTAT_NOT_CHECKED, including b and the class attribute
// at index 4.
TEST_F(ReadNames, AttributeLists) {
    const ReadResult inc = read_names_text(
        "yes, no.\na: continuous.\nb: continuous.\nc: continuous.\nAttributes included: a, c, a.\n");
    EXPECT_EQ(inc.output, "");
    EXPECT_EQ(attribute_list_mode, 1);
    ASSERT_EQ(max_att, 4);
    EXPECT_EQ(special_status[1], 0);
    EXPECT_EQ(special_status[2], SSTAT_NOT_CHECKED);
    EXPECT_EQ(special_status[3], 0);
    EXPECT_STREQ(att_name[4], "class");
    EXPECT_EQ(special_status[4], SSTAT_NOT_CHECKED);

    // An excluded list (mode -1) may span lines and repeat a name. The flag is ORed onto b's date
    // status, and the class attribute at 3 is left as it is.
    const ReadResult exc = read_names_text(
        "yes, no.\na: continuous.\nb: date.\nattributes   excluded:\n b,\n b\n");
    EXPECT_EQ(exc.output, "");
    EXPECT_EQ(attribute_list_mode, -1);
    EXPECT_EQ(special_status[1], 0);
    EXPECT_EQ(special_status[2], SSTAT_DATE | SSTAT_NOT_CHECKED);
    EXPECT_EQ(special_status[3], 0);

    // Only "in" before "cluded" includes; the heading needs its blank.
    read_names_text("t.\na: date.\nattributes occluded: a.\n");
    EXPECT_EQ(attribute_list_mode, -1);
    // Without the blank, the heading is read as an ordinary attribute name.
    const ReadResult not_heading = read_names_text("t.\nattributesincluded: date.\n");
    EXPECT_EQ(not_heading.output, "");
    EXPECT_EQ(attribute_list_mode, 0);
    EXPECT_STREQ(att_name[1], "attributesincluded");
}

// The later label wins, and the earlier one is left ignored.
TEST_F(ReadNames, TwoLabelsKeepTheLater) {
    read_names_text("t.\na: label.\nb: label.\n");
    EXPECT_EQ(label_att, 2);
    EXPECT_EQ(special_status[1], SSTAT_IGNORED);
}

TEST_F(ReadNames, TablesGrow) {
    // Attribute tables past 100 entries; value lists around their 100-slot
    // table (98 values reach code 99, the last slot; 99 need a new step).
    std::string text = "t.\n";
    for (int i = 1; i <= 250; i++) text += numbered("a", i) + ": continuous.\n";
    for (int n : {98, 99, 100, 250}) {
        text += numbered("list", n) + ": ";
        for (int i = 0; i < n; i++) text += (i ? ", v" : "v") + std::to_string(i);
        text += ".\n";
    }
    const ReadResult r = read_names_text(text);
    EXPECT_EQ(r.output, "");
    // 250 continuous attributes plus the 4 lists make 254.
    ASSERT_EQ(max_att, 254);
    EXPECT_STREQ(att_name[250], "a250");
    int att = 251;
    for (int n : {98, 99, 100, 250}) {
        EXPECT_EQ(max_att_val[att], n + 1);
        // Code 1 is N/A, so value i sits at code i + 2.
        for (int i = 0; i < n; i++) EXPECT_EQ(att_value_name[att][i + 2], numbered("v", i));
        att++;
    }
    // The 250-value list plus its N/A code is the largest count.
    EXPECT_EQ(max_discr_val, 251);

    std::string classes;
    for (int i = 0; i < 150; i++) classes += (i ? ", c" : "c") + std::to_string(i);
    // 150 class values take codes 2 to 151.
    read_names_text(classes + ".\n");
    EXPECT_EQ(max_att_val[1], 151);
    EXPECT_STREQ(att_value_name[1][151], "c149");
}

// The backslash before a newline joins `c` and ` d` into the name "c d". The `|` remark is
// dropped, and CRLF input must read the same as LF.
TEST_F(ReadNames, CrLfReadsAsLf) {
    const std::string lf = "t.\na: x, y.\nb: date. | remark\nc\\\n d: time.\n";
    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& text : {lf, crlf}) {
        const ReadResult r = read_names_text(text);
        EXPECT_EQ(r.output, "");
        ASSERT_EQ(max_att, 3);
        EXPECT_STREQ(att_name[3], "c d");
        EXPECT_EQ(special_status[3], SSTAT_TIME);
        EXPECT_EQ(value_names(1), (std::vector<std::string>{"N/A", "x", "y"}));
    }
}

TEST_F(ReadNames, DefinitionOfTheTarget) {
    const ReadResult r = read_names_text("t.\na: continuous.\nt := a + 1.\n");
    EXPECT_TRUE(r.ended);
    // Checks that the output begins with this message (found at offset 0). The definition of t
    // still makes a second attribute.
    EXPECT_EQ(r.output.rfind(std::string("\n").append(line(3, "cannot define target attribute `t'")), 0), 0u) << r.output;
    EXPECT_EQ(max_att, 2);
}

TEST_F(ReadNames, ResetReleasesEverything) {
    read_names_text("a, b.\nx: discrete 5.\ny: p, q.\nz: label.\n");
    reset_data_tables();
    EXPECT_EQ(att_name, nullptr);
    EXPECT_EQ(att_value_name, nullptr);
    EXPECT_EQ(max_att, 0);
    EXPECT_EQ(label_att, 0);
    // The reset leaves `max_discr_val` at 3, not 0.
    EXPECT_EQ(max_discr_val, 3);
}

}  // namespace
