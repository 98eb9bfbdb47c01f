// The report of possible anomalies and the case-number list <stem>.list.
//
// Report grammar (every prefix, indent and separator is read by the
// workbench's results viewer):
//
//   report := count-line block*
//   count-line := "\n%d possible anomal(y|ies) identified\n"
//   block := "\n" header " (label %s)"? "  [%.3f]\n"
//            "\t" name " = " value "  (%d cases, " summary ")\n"
//            ("\t    " condition "\n")*
//   header := "test case %d:" | "data case %d:" | "case %d:"
//
// Blocks come in increasing score, equal scores in increasing case index;
// the list holds every case with a description, whatever the report limit.
#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/number_format.h"
#include "report/report.h"

namespace {

char label_buffer[64];

std::string formatted(float value, int att) {
    char text[FORMATTED_VALUE_CAPACITY];
    format_value(value, att, text);
    return text;
}

float cell_value(int position, int att) { return bits_to_float(cases[position][att]); }

int own_code(int position, int att) { return value_code(cases[position][att]); }

void print_anomalous_value(const AttValue* values, int att) {
    out_printf("%s = ", att_name[att]);
    const AttValue v = values[att];
    if (v == MISSING_VALUE_BITS) out_text("?");
    else if (v == NA_VALUE_BITS) out_text("N/A");
    else if (is_discrete_att(att)) out_text(att_value_name[att][value_code(v)]);
    else out_text(formatted(bits_to_float(v), att).c_str());
}

void print_continuous_condition(int att, float low, float high, int position) {
    out_printf("\t    %s ", att_name[att]);
    if (low > high) {
        out_text("= N/A\n");
        return;
    }
    if (low <= -FLT_MAX) out_printf("<= %s", formatted(high, att).c_str());
    else if (high >= FLT_MAX) out_printf("> %s", formatted(low, att).c_str());
    else out_printf("> %s and <= %s", formatted(low, att).c_str(), formatted(high, att).c_str());
    out_printf(" [%s]\n", formatted(cell_value(position, att), att).c_str());
}

void print_ordered_condition(int att, int low, int high, int position) {
    out_printf("\t    %s ", att_name[att]);
    if (low == 1 && high == 1) out_text("= N/A\n");
    else if (low == high) out_printf("= %s\n", att_value_name[att][low]);
    else
        out_printf("in %s .. %s [%s]\n", att_value_name[att][low], att_value_name[att][high],
                   att_value_name[att][own_code(position, att)]);
}

void print_value_condition(int att, int code) {
    out_printf("\t    %s = %s\n", att_name[att], att_value_name[att][code]);
}

// Members wrap before the running width reaches 70; the case's own value
// moves to a new line when it would pass 72.
void print_subset_condition(int att, const std::uint8_t* bits, int position) {
    const int v_max = max_att_val[att];
    if (value_bit(bits, 1)) {
        out_printf("\t    %s = N/A\n", att_name[att]);
        return;
    }
    int members = 0;
    int only = 0;
    for (int c = 2; c <= v_max; c++) {
        if (value_bit(bits, c)) {
            members++;
            only = c;
        }
    }
    if (members == 1) {
        out_printf("\t    %s = %s\n", att_name[att], att_value_name[att][only]);
        return;
    }
    const int indent = static_cast<int>(std::strlen(att_name[att])) + 9;
    out_printf("\t    %s in {", att_name[att]);
    int w = indent;
    bool first = true;
    for (int c = 2; c <= v_max; c++) {
        if (!value_bit(bits, c)) continue;
        const char* name = att_value_name[att][c];
        const int m = static_cast<int>(std::strlen(name));
        if (!first) {
            out_text(", ");
            w += 2;
        }
        first = false;
        w += m;
        if (w >= 70) {
            out_printf("\n\t%*s", indent, "");
            w = indent + m;
        }
        out_text(name);
    }
    out_text("}");
    const char* own = att_value_name[att][own_code(position, att)];
    if (w + static_cast<int>(std::strlen(own)) + 4 > 72) out_text("\n\t   ");
    out_printf(" [%s]\n", own);
}

const char* get_case_label(int position) {
    if (label_att != 0 && label_pool) return label_pool + cases[position][label_att];
    platform::format_to_buffer(label_buffer, sizeof label_buffer, "#%d", position + 1);
    return label_buffer;
}

// Count of normal cases from the normal share: ((float)(n x f)) + 0.1, truncated.
int normal_count(int n, float fraction) {
    const float product = static_cast<float>(n) * fraction;
    return static_cast<int>(static_cast<double>(product) + 0.1);
}

void print_normal_share(int n, float fraction) {
    const float percent = 100.0f * fraction;
    out_printf("%.*f%%", n < 1000 ? 1 : 2, static_cast<double>(percent));
}

// 10^p for a print precision p (0..255, as a saved header may give it): a
// product of tens, exact up to 10^22 and the same bits on every platform.
double power_of_ten(int p) {
    double scale = 1;
    for (int i = 0; i < p; i++) scale *= 10;
    return scale;
}

void print_anomaly(int position, const AnomalyDescription* d, float score) {
    const int n = d->subset_size;
    const int t = d->target_att;
    if (position > last_data_case) out_printf("\ntest case %d:", position - last_data_case);
    else if (last_data_case < max_case) out_printf("\ndata case %d:", position + 1);
    else out_printf("\ncase %d:", position + 1);
    if (label_att != 0 && label_pool) out_printf(" (label %s)", get_case_label(position));
    out_printf("  [%.3f]\n", static_cast<double>(score));
    out_text("\t");
    print_anomalous_value(cases[position], t);
    out_printf("  (%d cases, ", n);
    if (is_discrete_att(t)) {
        const char* dominant = att_value_name[t][static_cast<int>(d->center)];
        if (n <= 100) {
            out_printf("%d `%s')\n", normal_count(n, d->normal_fraction), dominant);
        } else {
            print_normal_share(n, d->normal_fraction);
            out_printf(" `%s')\n", dominant);
        }
    } else {
        const float m = log_scale[t] ? static_cast<float>(platform::fixed_exp(d->center)) : d->center;
        const double scale = power_of_ten(att_prec[t]);
        const float shown = static_cast<float>(std::floor(m * scale + 0.5) / scale);
        const char* relation = cell_value(position, t) > m ? "<=" : ">=";
        const std::string mean_text = formatted(shown, t);
        const std::string limit_text = formatted(d->limit, t);
        if (n <= 100) {
            out_printf("mean %s, %d %s %s)\n", mean_text.c_str(), normal_count(n, d->normal_fraction), relation,
                       limit_text.c_str());
        } else {
            out_printf("mean %s, ", mean_text.c_str());
            print_normal_share(n, d->normal_fraction);
            out_printf(" %s %s)\n", relation, limit_text.c_str());
        }
    }
    for (int i = 0; i < d->condition_count; i++) {
        const DescriptionCondition& c = d->conditions[i];
        const int a = c.att;
        switch (c.kind) {
        case ConditionKind::continuous:
            print_continuous_condition(a, c.low, c.high, position);
            break;
        case ConditionKind::ordered:
            print_ordered_condition(a, static_cast<int>(c.low), static_cast<int>(c.high), position);
            break;
        case ConditionKind::single:
            print_value_condition(a, static_cast<int>(c.low));
            break;
        case ConditionKind::subset:
            print_subset_condition(a, c.value_bits, position);
            break;
        }
    }
}

}  // namespace

void report_anomalies() {
    ScratchArray<int> chosen(static_cast<std::uint64_t>(max_case) + 1);
    // The checker's progress file gets the phase; so does the workbench's
    // status bar in both kinds of run. The console inspector has no sink.
    set_progress_phase(PHASE_REPORTING);
    report_progress(-1);
    // A list takes its name only once whole: cut short it would pass for
    // the whole list, so a run that ends while writing it leaves an earlier
    // list as it was.
    OutputFile list;
    if (save_case_numbers) list.create(".list", "w", OutputKind::whole);
    int count = 0;
    bool blank_written = false;
    for (int i = 0; i <= max_case; i++) {
        if (!case_description(cases[i])) continue;
        // A NaN would make the order below undefined, not just different.
        assert(!std::isnan(case_score(cases[i])));
        chosen[count++] = i;
        if (!list.is_open()) continue;
        if (i <= last_data_case) {
            list.print("%d\n", i + 1);
        } else {
            if (!blank_written) {
                list.write("\n", 1);
                blank_written = true;
            }
            list.print("%d\n", i - last_data_case);
        }
    }
    list.close();
    out_printf(count == 1 ? "\n%d possible anomaly identified\n" : "\n%d possible anomalies identified\n", count);
    const int shown = (max_reported > 0 && max_reported < count) ? max_reported : count;
    // The key is a total order: case indexes differ, and no score is NaN
    // (see set_case_anomaly), so the sorted order is one and the same on
    // every platform. -0 and +0 compare equal, as one score. The scores
    // compare in the calling thread's mode: on the console checker's main
    // thread (denormals-are-zero) a denormal score, which a subset test on a
    // worker may store, ties with 0.
    const auto before = [](int a, int b) {
        const float x = case_score(cases[a]);
        const float y = case_score(cases[b]);
        return x < y || (x == y && a < b);
    };
    int* const first = chosen.get();
    if (shown < count) std::partial_sort(first, first + shown, first + count, before);
    else std::sort(first, first + count, before);
    for (int s = 0; s < shown; s++) {
        const int position = chosen[s];
        print_anomaly(position, case_description(cases[position]), case_score(cases[position]));
    }
}
