// Placeholder until the case reader lands: reads no case.
#include "data/data.h"

void read_cases(std::FILE* file, bool first) {
    StreamCloser closer(file);
    if (first) max_case = -1;
}
