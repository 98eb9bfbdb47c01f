// Definitions (":=") are not read yet: the declaration is consumed and
// reported, and the attribute is ignored.
#include "data/data.h"

void read_definition(std::FILE* file) {
    // The text up to the line feed after a final '.' (or the end of the file).
    char head[13] = "";
    int n = 0;
    bool ends_with_point = false;
    for (int c; (c = read_input_char(file)) != END_OF_INPUT;) {
        if (c == '\n' && ends_with_point) break;
        if (is_blank_char(c)) continue;
        if (n < 12) head[n++] = static_cast<char>(c);
        ends_with_point = c == '.';
    }
    head[n] = '\0';
    special_status[max_att] = SSTAT_IGNORED;
    report_error(20, head, "a supported declaration");
}
