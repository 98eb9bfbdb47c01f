// Loading a report into the results viewer's coded lines, and reading the
// runs of a coded line back.
//
// Grammar of a report as the viewer classifies it, piece by piece (a piece
// is what one fgets into REPORT_PIECE_SIZE bytes yields):
//
//   report := dropped banner dropped { piece }
//   banner := text-through-first-']' rest        (underlined, then navy)
//
// and each later piece takes the codes of the first rule that matches its
// expanded text:
//
//   1  "*** " ...                    the marker red, the rest plain
//   2  "0" ...                       green (a count of 0 anomalies)
//   3  "1".."9" ...                  red (the count line, nonzero)
//   4  "    Options:" ...            navy
//   5  8 blanks, no count line yet   navy (option lines and notes)
//   6  8 blanks, after it, "  ("     red through the first blank of "  ("
//   7  any other leading blank       plain
//   8  anything else                 navy (headings, read counts, time)
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "workbench/logic/workbench_logic.h"

char** result_lines = nullptr;
int result_line_count = 0;
int result_line_capacity = 0;

namespace {

constexpr int TAB_STOP = 8;
constexpr const char* EIGHT_BLANKS = "        ";
constexpr const char* OPTIONS_HEADING = "    Options:";
constexpr const char* DIAGNOSTIC_MARKER = "*** ";
constexpr const char* VALUE_STATISTICS = "  (";

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void set_codes(ReportPiece* piece, int first, int last, DisplayCode code) {
    for (int i = std::max(first, 0); i <= last && i < piece->length; i++) piece->codes[i] = code;
}

void set_whole_line(ReportPiece* piece, DisplayCode code) { set_codes(piece, 0, piece->length - 1, code); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Stores a copy of the piece's coded line at the end of result_lines; false
// when memory runs out, or the int count of lines would.
[[nodiscard]] bool store_line(const ReportPiece& piece) {
    const std::string coded = coded_line_of(piece);
    if (result_line_count == result_line_capacity) {
        if (result_line_count == INT32_MAX) return false;
        const int capacity = static_cast<int>(grown_capacity(
            result_line_capacity, static_cast<std::int64_t>(result_line_count) + 1, RESULT_LINE_STEP, INT32_MAX));
        void* grown = std::realloc(result_lines, sizeof(char*) * static_cast<std::size_t>(capacity));
        if (!grown) return false;
        result_lines = static_cast<char**>(grown);
        std::fill(result_lines + result_line_capacity, result_lines + capacity, nullptr);
        result_line_capacity = capacity;
    }
    char* copy = static_cast<char*>(std::malloc(coded.size() + 1));
    if (!copy) return false;
    std::memcpy(copy, coded.c_str(), coded.size() + 1);
    result_lines[result_line_count++] = copy;
    return true;
}

}  // namespace

void expand_tabs(const char* piece, ReportPiece* out) {
    int n = 0;
    for (const char* p = piece; *p && n < EXPANDED_PIECE_CAPACITY - 1; p++) {
        if (*p == '\t') {
            // At least one blank, then up to the next tab stop; the buffer
            // holds 8 per character of a full piece, so this never cuts.
            do out->text[n++] = ' ';
            while (n % TAB_STOP != 0 && n < EXPANDED_PIECE_CAPACITY - 1);
        } else {
            out->text[n++] = *p;
        }
    }
    out->text[n] = '\0';
    out->length = n;
    std::memset(out->codes, DISPLAY_NONE, static_cast<std::size_t>(n));
}

void code_banner_piece(ReportPiece* piece) {
    const char* bracket = std::strchr(piece->text, ']');
    const int j = bracket ? static_cast<int>(bracket - piece->text) : piece->length;
    set_codes(piece, 0, j, DISPLAY_UNDERLINE);
    set_codes(piece, j + 1, piece->length - 1, DISPLAY_NAVY);
}

void code_report_piece(ReportPiece* piece, bool count_line_seen) {
    const char* t = piece->text;
    if (starts_with(t, DIAGNOSTIC_MARKER)) {
        set_codes(piece, 0, static_cast<int>(std::strlen(DIAGNOSTIC_MARKER)) - 1, DISPLAY_RED);
    } else if (t[0] == '0') {
        set_whole_line(piece, DISPLAY_GREEN);
    } else if (is_digit(t[0])) {
        set_whole_line(piece, DISPLAY_RED);
    } else if (starts_with(t, OPTIONS_HEADING)) {
        set_whole_line(piece, DISPLAY_NAVY);
    } else if (starts_with(t, EIGHT_BLANKS) && !count_line_seen) {
        set_whole_line(piece, DISPLAY_NAVY);
    } else if (const char* stats = std::strstr(t, VALUE_STATISTICS);
               starts_with(t, EIGHT_BLANKS) && stats) {
        set_codes(piece, 0, static_cast<int>(stats - t), DISPLAY_RED);
    } else if (t[0] != ' ') {
        set_whole_line(piece, DISPLAY_NAVY);
    }
}

std::string coded_line_of(const ReportPiece& piece) {
    std::string out;
    out.reserve(static_cast<std::size_t>(piece.length) + 8);
    int previous = DISPLAY_NONE;
    for (int i = 0; i < piece.length; i++) {
        const int code = piece.codes[i];
        if (code != previous) {
            if (previous != DISPLAY_NONE) out += RUN_END;
            if (code != DISPLAY_NONE) {
                out += RUN_START;
                out += static_cast<char>(code);
            }
            previous = code;
        }
        out += piece.text[i];
    }
    return out;
}

bool load_result_lines(std::FILE* stream) {
    release_result_lines();
    result_lines = static_cast<char**>(std::calloc(RESULT_LINE_STEP, sizeof(char*)));
    if (!result_lines) return false;
    result_line_capacity = RESULT_LINE_STEP;

    char piece[REPORT_PIECE_SIZE];
    ReportPiece expanded;
    // The blank line before the banner and the dashes under it are
    // dropped whatever they hold; the underline stands for the dashes.
    if (!std::fgets(piece, sizeof piece, stream)) return true;
    if (!std::fgets(piece, sizeof piece, stream)) return true;
    expand_tabs(piece, &expanded);
    code_banner_piece(&expanded);
    if (!store_line(expanded)) return false;
    if (!std::fgets(piece, sizeof piece, stream)) return true;

    bool count_line_seen = false;
    while (std::fgets(piece, sizeof piece, stream)) {
        expand_tabs(piece, &expanded);
        code_report_piece(&expanded, count_line_seen);
        if (!store_line(expanded)) return false;
        if (is_digit(expanded.text[0])) count_line_seen = true;
    }
    return true;
}

void free_coded_lines(char** lines, int count) {
    for (int i = 0; i < count; i++) std::free(lines[i]);
    std::free(lines);
}

void release_result_lines() {
    free_coded_lines(result_lines, result_line_count);
    result_lines = nullptr;
    result_line_count = 0;
    result_line_capacity = 0;
}

int longest_result_line() {
    std::size_t longest = 1;
    for (int i = 0; i < result_line_count; i++) longest = std::max(longest, std::strlen(result_lines[i]));
    return static_cast<int>(longest);
}

std::vector<LineRun> runs_of_line(const char* line) {
    std::vector<LineRun> runs;
    const char* plain = line;
    const char* p = line;
    auto flush_plain = [&] {
        if (p > plain) runs.push_back({plain, static_cast<int>(p - plain), DISPLAY_NONE});
    };
    auto at_line_end = [](const char* q) { return *q == '\0' || *q == '\n'; };
    while (!at_line_end(p)) {
        if (*p == RUN_START) {
            flush_plain();
            // A code byte that is the line's end ends the line with it.
            if (at_line_end(p + 1)) return runs;
            const int code = static_cast<unsigned char>(p[1]);
            const char* text = p + 2;
            p = text;
            while (!at_line_end(p) && *p != RUN_END) p++;
            if (p > text) runs.push_back({text, static_cast<int>(p - text), code});
            if (*p == RUN_END) p++;
            plain = p;
        } else if (*p == RUN_END) {
            // A closing byte outside a run draws nothing.
            flush_plain();
            plain = ++p;
        } else {
            p++;
        }
    }
    flush_plain();
    return runs;
}

std::string plain_text_of_line(const char* line, int max_chars) {
    std::string text;
    if (max_chars <= 0) return text;
    const std::size_t limit = static_cast<std::size_t>(max_chars);
    for (const LineRun& run : runs_of_line(line)) {
        text.append(run.text, std::min(static_cast<std::size_t>(run.length), limit - text.size()));
        if (text.size() == limit) break;
    }
    return text;
}
