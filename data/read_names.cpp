// Placeholder until the .names reader lands: reads nothing.
#include "data/data.h"

int find_name(const char* text, char** names, int first, int last) {
    for (int i = first; i <= last; i++)
        if (names[i] && std::strcmp(names[i], text) == 0) return i;
    return first - 1;
}

void read_names(std::FILE* file) {
    StreamCloser closer(file);
    error_count = 0;
}
