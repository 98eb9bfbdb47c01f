// Placeholder until the report lands.
#include "sift/sift.h"

void report_anomalies() { out_text("\n0 possible anomalies identified\n"); }
