// The owner of the attribute tables and of the case order as read: the
// tables made and grown keep what they hold and zero what they add, a new
// set releases the old one, and the kept order comes back as the case
// array, also through the run's release after a run that ended in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/data.h"
#include "run/run.h"
#include "test_support.h"

namespace {

class AttributeTables : public RunStateTest {};

// Every entry from..entries - 1 of the five tables is null or 0.
void expect_zeroed(int from, int entries) {
    for (int a = from; a < entries; a++) {
        EXPECT_EQ(att_name[a], nullptr) << a;
        EXPECT_EQ(special_status[a], 0) << a;
        EXPECT_EQ(max_att_val[a], 0) << a;
        EXPECT_EQ(att_value_name[a], nullptr) << a;
        EXPECT_EQ(att_def[a], nullptr) << a;
    }
}

// Gives attributes 1..n a name, a status and a value count of their own.
void fill_attributes(int n) {
    for (int a = 1; a <= n; a++) {
        att_name[a] = copy_text(numbered("a", a).c_str());
        special_status[a] = static_cast<std::uint8_t>(a & 0x7F);
        max_att_val[a] = 0;
    }
    max_att = n;
}

void expect_filled(int n) {
    for (int a = 1; a <= n; a++) {
        EXPECT_STREQ(att_name[a], numbered("a", a).c_str());
        EXPECT_EQ(special_status[a], a & 0x7F) << a;
    }
}

// Grown from a first size, with attributes in it, through later sizes: what
// was held stays, each entry added is zeroed, the count follows.
TEST_F(AttributeTables, GrowingKeepsTheEntriesAndZeroesTheAdded) {
    struct Case {
        int first;
        std::vector<int> later;
        int filled;
    };
    const Case table[] = {
        {1, {2, 101}, 0},
        {100, {200, 300}, 98},
        {4, {4, 5}, 3},  // to the size held: nothing changes
        {6, {1006}, 5},
    };
    for (const Case& c : table) {
        create_attribute_tables(c.first);
        EXPECT_EQ(attribute_table_entries(), c.first);
        EXPECT_EQ(max_att, 0);
        expect_zeroed(0, c.first);
        fill_attributes(c.filled);
        int held = c.first;
        for (const int entries : c.later) {
            grow_attribute_tables(entries);
            EXPECT_EQ(attribute_table_entries(), entries);
            EXPECT_EQ(max_att, c.filled);
            expect_filled(c.filled);
            expect_zeroed(std::max(held, c.filled + 1), entries);
            held = entries;
        }
        free_attribute_tables();
        EXPECT_TRUE(attribute_tables_released());
        EXPECT_EQ(attribute_table_entries(), 0);
    }
}

// A second set of tables is made over a first one: the first is released
// (its names with it, by the max_att it had), max_att starts again at 0.
TEST_F(AttributeTables, CreatingReleasesTheTablesHeld) {
    create_attribute_tables(10);
    fill_attributes(9);
    int slots = 3;
    create_value_list(2, slots);
    append_value_name(2, "x", slots);
    create_attribute_tables(3);
    EXPECT_EQ(max_att, 0);
    EXPECT_EQ(attribute_table_entries(), 3);
    expect_zeroed(0, 3);
}

// The `.names` reader grows the tables when an attribute's index reaches
// their last entry: by 100 while they hold less than 200, then by half; the
// "class" attribute of a first line of several names is one more attribute.
TEST_F(AttributeTables, NamesReaderGrowsByHundredsThenByHalf) {
    struct Case {
        int declared;
        bool class_values;
        int entries;
    };
    const Case table[] = {
        {0, true, 100}, {1, false, 100}, {98, false, 100}, {99, false, 200},
        {97, true, 100}, {98, true, 200}, {198, false, 200}, {199, false, 300},
        {298, false, 300}, {299, false, 450}, {449, false, 675}, {1000, false, 1012}, {1011, false, 1518},
    };
    for (const Case& c : table) {
        std::string text = c.class_values ? "yes, no.\n" : "t.\n";
        for (int a = 1; a <= c.declared; a++) text += numbered("a", a) + ": continuous.\n";
        const ReadResult r = read_names_text(text);
        EXPECT_EQ(r.output, "") << c.declared;
        EXPECT_EQ(max_att, c.declared + (c.class_values ? 1 : 0));
        EXPECT_EQ(attribute_table_entries(), c.entries) << c.declared << (c.class_values ? " and class" : "");
        expect_zeroed(max_att + 1, attribute_table_entries());
    }
}

// A value list grows past its slots, by 100 and then by half, with its
// names kept and the added slots zeroed; code 1 is the name it was made
// with.
TEST_F(AttributeTables, ValueListGrowsKeepingItsNames) {
    create_attribute_tables(3);
    max_att = 2;
    int slots = 2;
    create_value_list(2, slots, "??");
    std::vector<int> sizes{slots};
    for (int v = 2; v <= 2000; v++) {
        append_value_name(2, numbered("v", v).c_str(), slots);
        if (sizes.back() != slots) sizes.push_back(slots);
    }
    EXPECT_EQ(sizes, (std::vector<int>{2, 102, 202, 303, 454, 681, 1021, 1531, 2296}));
    EXPECT_EQ(max_att_val[2], 2000);
    EXPECT_STREQ(att_value_name[2][1], "??");
    for (int v = 2; v <= 2000; v++) EXPECT_EQ(att_value_name[2][v], numbered("v", v)) << v;
    for (int s = 2001; s < slots; s++) EXPECT_EQ(att_value_name[2][s], nullptr) << s;
}

class CaseOrder : public RunStateTest {};

constexpr const char* ONE_ATTRIBUTE = "t.\nx: continuous.\n";

std::string rows(int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += numbered("", i) + "\n";
    return text;
}

// Kept, the case array reordered, and restored: the order as read comes
// back and the copy goes; for no case there is no copy.
TEST_F(CaseOrder, RestoringGivesBackTheOrderRead) {
    for (const int n : {0, 1, 2, 7}) {
        ASSERT_EQ(read_names_text(ONE_ATTRIBUTE).output, "");
        ASSERT_EQ(read_cases_text(rows(n)).output, "");
        ASSERT_EQ(max_case, n - 1);
        const std::vector<CaseRecord> as_read(cases, cases + n);
        keep_case_order();
        if (n == 0) {
            EXPECT_EQ(saved_case_order, nullptr);
        } else {
            ASSERT_NE(saved_case_order, nullptr);
            EXPECT_NE(saved_case_order, cases);
            EXPECT_EQ(std::vector<CaseRecord>(saved_case_order, saved_case_order + n), as_read);
        }
        std::reverse(cases, cases + n);
        restore_case_order();
        EXPECT_EQ(saved_case_order, nullptr);
        EXPECT_EQ(std::vector<CaseRecord>(cases, cases + n), as_read) << n;
        reset_run_state();
    }
}

// A run that ends between keeping and restoring (a RunEnd in the check or
// the record application) leaves both arrays; the run's release frees
// them and every release step then finds nothing.
TEST_F(CaseOrder, ReleaseAfterARunEndedBeforeTheRestore) {
    ASSERT_EQ(read_names_text(ONE_ATTRIBUTE).output, "");
    ASSERT_EQ(read_cases_text(rows(5)).output, "");
    keep_case_order();
    std::reverse(cases, cases + 5);
    EXPECT_STREQ(unreleased_run_step(), "cases");
    release_run_tables();
    EXPECT_EQ(unreleased_run_step(), nullptr);
    EXPECT_TRUE(cases_released());
}

}  // namespace
