// Placeholder until the analysis-file header lands: opens <stem>.sift for
// writing and writes no header.
#include "sift/sift.h"

std::FILE* analysis_file = nullptr;
const char* analysis_file_suffix = ".sift";

void switch_analysis_file(const char* suffix, bool write) {
    if (!write) return;
    analysis_file_suffix = suffix;
    analysis_file = open_stem_file(suffix, "wb");
    if (!analysis_file) report_error(0, "", " for writing");
    write_analysis_header(suffix);
}

void write_analysis_header(const char*) {}
void read_analysis_header(const char*) {}
