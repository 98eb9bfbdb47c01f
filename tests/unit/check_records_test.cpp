// The thread's analysis text that the tests' records are appended to: its
// growth keeps what it holds, and its limit is message 8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "test_support.h"

namespace {

class AnalysisText : public RunStateTest {};

// From no text (a context made while the analysis is not saved) and from
// the 1000 bytes a context starts with: by 1000 while the text holds less
// than 2000 bytes, then by half, at least to what a long record needs; the
// text is every record appended, in order.
TEST_F(AnalysisText, GrowsByHalfKeepingTheText) {
    struct Case {
        int first_capacity;
        int record_length;
        std::vector<int> sizes;
    };
    const Case table[] = {
        {0, 99, {1000, 2000, 3000, 4500, 6750, 10125, 15187, 22780}},
        {1000, 99, {1000, 2000, 3000, 4500, 6750, 10125, 15187, 22780}},
        {1000, 5000, {5001, 10001, 15001, 22501}},  // records longer than the growth
    };
    for (const Case& c : table) {
        PathContext ctx{};
        if (c.first_capacity > 0) {
            ctx.text = static_cast<char*>(std::calloc(static_cast<std::size_t>(c.first_capacity), 1));
            ctx.text_capacity = c.first_capacity;
        }
        std::string expected;
        std::vector<int> sizes;
        for (int i = 0; expected.size() < 20000; i++) {
            std::string record(static_cast<std::size_t>(c.record_length - 1), static_cast<char>('a' + i % 26));
            record += '\n';
            append_analysis_text(record.c_str(), &ctx);
            expected += record;
            if (sizes.empty() || sizes.back() != ctx.text_capacity) sizes.push_back(ctx.text_capacity);
        }
        EXPECT_EQ(sizes, c.sizes) << c.first_capacity << " " << c.record_length;
        EXPECT_EQ(ctx.text_length, static_cast<int>(expected.size()));
        EXPECT_EQ(std::string(ctx.text), expected);
        std::free(ctx.text);
    }
}

// At its largest, 2147483000 bytes (the largest multiple of 1000 in the int
// range), a record that does not fit is message 8, before the text is
// touched.
TEST_F(AnalysisText, RecordPastTheLargestTextIsMessage8) {
    constexpr int largest = INT32_MAX / 1000 * 1000;
    char small[1] = "";
    PathContext ctx{};
    ctx.text = small;  // stands for the text; nothing is written
    ctx.text_capacity = largest;
    ctx.text_length = largest - 10;
    CapturedOutput out;
    EXPECT_THROW(append_analysis_text("0123456789", &ctx), RunEnd);  // 11 bytes, 10 left
    EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n");
    EXPECT_EQ(ctx.text_capacity, largest);
    EXPECT_EQ(ctx.text_length, largest - 10);
}

}  // namespace
