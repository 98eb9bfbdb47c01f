// Writes a large data set for the reading benchmark: <stem>.names and
// <stem>.data with a label and a repeating mix of attribute kinds
// (continuous integers, decimals and exponents, dates, times, timestamps, a
// value list and a "discrete 30" attribute), about 2% missing values and 1%
// N/A. The same arguments always write the same bytes.
//
//   bench_generate <stem> [cases = 1000000] [attributes = 40] [label bytes = 8]
//
// The label of case c is 'C' and c in seven digits; label bytes above 8
// (at most 999, what a token holds) pad it with 'x' after the 'C'.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data.h"
#include "platform/number_parse.h"

namespace {

// splitmix64: a small fixed-seed generator.
std::uint64_t state = 0x9E3779B97F4A7C15ull;
std::uint64_t next_random() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
int below(int n) { return static_cast<int>(next_random() % static_cast<std::uint64_t>(n)); }

// Decimal digits of v, at least width of them.
void append_number(std::string& out, long long v, int width = 1) {
    if (v < 0) {
        out += '-';
        v = -v;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width) digits[n++] = '0';
    while (n > 0) out += digits[--n];
}

enum Kind { INTEGER, DECIMAL, DATE, LIST, TIME, DISCRETE, TIMESTAMP, EXPONENT, KIND_COUNT };
constexpr const char* KIND_DECLARATION[KIND_COUNT] = {
    "continuous", "continuous", "date", "v0, v1, v2, v3, v4", "time", "discrete 30", "timestamp", "continuous",
};

void append_date(std::string& out) {
    append_number(out, 1990 + below(40), 4);
    out += '/';
    append_number(out, 1 + below(12), 2);
    out += '/';
    append_number(out, 1 + below(28), 2);
}

void append_time(std::string& out) {
    append_number(out, below(24), 2);
    out += ':';
    append_number(out, below(60), 2);
    out += ':';
    append_number(out, below(60), 2);
}

void append_value(std::string& out, Kind kind) {
    const int roll = below(100);
    if (roll < 2) {
        out += '?';
        return;
    }
    if (roll < 3) {
        out += "N/A";
        return;
    }
    switch (kind) {
    case INTEGER: append_number(out, below(10000)); break;
    case DECIMAL:
        append_number(out, below(1000));
        out += '.';
        append_number(out, below(100), 2);
        break;
    case DATE: append_date(out); break;
    case LIST: out += 'v'; append_number(out, below(5)); break;
    case TIME: append_time(out); break;
    case DISCRETE: out += 'k'; append_number(out, below(30)); break;
    case TIMESTAMP:
        append_date(out);
        out += ' ';
        append_time(out);
        break;
    case EXPONENT:
        append_number(out, 1 + below(9));
        out += '.';
        append_number(out, below(1000), 3);
        out += 'e';
        append_number(out, below(7) - 3);
        break;
    case KIND_COUNT: break;
    }
}

int argument(int argc, char** argv, int i, int fallback) {
    if (argc <= i) return fallback;
    const std::int32_t v = platform::parse_long32(argv[i], nullptr);
    return v > 0 ? v : fallback;
}

constexpr int PLAIN_LABEL_BYTES = 8;
constexpr int MAX_LABEL_BYTES = TOKEN_CAPACITY - 1;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        out_text("usage: bench_generate <stem> [cases] [attributes] [label bytes]\n");
        return 1;
    }
    file_stem = argv[1];
    const int case_count = argument(argc, argv, 2, 1000000);
    const int att_count = argument(argc, argv, 3, 40);
    int label_bytes = argument(argc, argv, 4, PLAIN_LABEL_BYTES);
    if (label_bytes < PLAIN_LABEL_BYTES) label_bytes = PLAIN_LABEL_BYTES;
    if (label_bytes > MAX_LABEL_BYTES) label_bytes = MAX_LABEL_BYTES;
    const std::string label_padding(static_cast<std::size_t>(label_bytes - PLAIN_LABEL_BYTES), 'x');

    std::FILE* names = open_stem_file(".names", "wb");
    if (!names) {
        out_printf("cannot write %s\n", file_path);
        return 1;
    }
    std::string text = "a1.\nid: label.\n";
    for (int a = 1; a < att_count; a++) {
        text += 'a';
        append_number(text, a);
        text += ": ";
        text += KIND_DECLARATION[(a - 1) % KIND_COUNT];
        text += ".\n";
    }
    std::fwrite(text.data(), 1, text.size(), names);
    std::fclose(names);

    std::FILE* data = open_stem_file(".data", "wb");
    if (!data) {
        out_printf("cannot write %s\n", file_path);
        return 1;
    }
    std::string line;
    for (int c = 1; c <= case_count; c++) {
        line.clear();
        line += 'C';
        line += label_padding;
        append_number(line, c, 7);
        for (int a = 1; a < att_count; a++) {
            line += ", ";
            append_value(line, static_cast<Kind>((a - 1) % KIND_COUNT));
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), data);
    }
    std::fclose(data);
    return 0;
}
