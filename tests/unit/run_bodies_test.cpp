// Workbench runs without their windows: the option logs, the options as a
// run takes them, and whole check runs made of the same library calls as the run
// thread's, many in one process (CTest also runs the RunBodies tests under
// valgrind, which must find no leak).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "run/run.h"
#include "platform/platform.h"
#include "workbench/logic/workbench_logic.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Option logs and the options a run takes

struct LogCase {
    CheckSettings settings;
    const char* check_log;
    const char* inspect_log;
};

TEST(RunBodiesOptionLog, OnlyOptionsThatDifferFromTheirDefaults) {
    const LogCase cases[] = {
        {{50, 4, 0, 1, 0}, "", ""},
        {{60, 4, 0, 1, 1},
         "\n    Options:\n\tFiltering level 60%\n\tSave case numbers of possible anomalies\n",
         "\n    Options:\n\tSave case numbers of possible anomalies\n"},
        {{70, 4, 25, 1, 0}, "\n    Options:\n\tFiltering level 70%\n\tShow up to 25 possible anomalies\n",
         "\n    Options:\n\tShow up to 25 possible anomalies\n"},
        {{0, 0, 999, 0, 1},
         "\n    Options:\n\tFiltering level 0%\n\tMaxium 0 conditions in description\n"
         "\tShow up to 999 possible anomalies\n\tDo not save analysis in .sift file\n"
         "\tSave case numbers of possible anomalies\n",
         "\n    Options:\n\tShow up to 999 possible anomalies\n\tSave case numbers of possible anomalies\n"},
        {{37.5f, 5, 0, 1, 0}, "\n    Options:\n\tFiltering level 37.5%\n\tMaxium 5 conditions in description\n", ""},
    };
    const CheckSettings kept = current_check_settings();
    for (const LogCase& c : cases) {
        set_check_options(c.settings);
        EXPECT_EQ(check_option_log(), c.check_log) << c.check_log;
        EXPECT_EQ(inspect_option_log(), c.inspect_log) << c.inspect_log;
    }
    set_check_options(kept);
}

// What a run takes from the dialog is what the dialog shows, and no value
// is refused: the fields allow 0 to 999, beyond the console checker's
// ranges, and a settings file may hold anything.
TEST(RunBodiesOptions, NormalisedAsShownAndNeverRefused) {
    struct Case {
        CheckSettings read;        // from the dialog or the settings file
        CheckSettings run;         // after normalising
    } cases[] = {
        {{50, 4, 0, 1, 0}, {50, 4, 0, 1, 0}},
        {{50, 100, 1000000, 1, 0}, {50, 100, 1000000, 1, 0}},
        {{50, 0, -5, 7, 255}, {50, 0, 0, 1, 1}},      // shown as all, ticked, ticked
        {{50, 101, 0, 1, 0}, {50, 101, 0, 1, 0}},     // the field allows three digits
        {{50, 999, 999, 1, 0}, {50, 999, 999, 1, 0}},
        {{50, -1, 0, 1, 0}, {50, -1, 0, 1, 0}},       // only a settings file holds this
        {{50, 4, 1000001, 1, 0}, {50, 4, 1000001, 1, 0}},
    };
    const CheckSettings kept = current_check_settings();
    for (const Case& c : cases) {
        set_check_options(c.read);
        normalise_check_options();
        EXPECT_EQ(format_check_settings(current_check_settings()), format_check_settings(c.run));
    }
    set_check_options(kept);
}

// ---------------------------------------------------------------------------
// Whole runs

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The report as it compares across runs: CR LF as LF, the banner's date
// and the time figure masked.
std::string masked(std::string text) {
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    text = std::regex_replace(text, std::regex("\t[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"),
                              "\t<date>\n");
    return std::regex_replace(text, std::regex("Time: \\d+\\.\\d secs"), "Time: <t> secs");
}

// What the window side of one run saw: the phases, the case counter, and
// the stop it was told to give.
struct RunSide final : ProgressSink {
    std::vector<int> phases;
    std::vector<int> counter;
    int stop_at_phase = -1;   // Stop once this phase begins
    int stop_at_case = -1;    // Stop once the counter shows this case
    bool stop = false;
    std::function<void(int)> at_phase;  // called as each phase begins

    void set_phase(int phase) override {
        phases.push_back(phase);
        if (phase == stop_at_phase) stop = true;
        if (at_phase) at_phase(phase);
    }
    void report(int) override {}
};

RunSide* current_side = nullptr;

bool side_stop() { return current_side->stop; }
void side_counter(int index) {
    current_side->counter.push_back(index);
    if (index >= 0 && index == current_side->stop_at_case) current_side->stop = true;
}

// A folder of its own for each test program run (the unit tests may run
// natively and under valgrind at once), holding copies of data sets.
class RunBodies : public RunStateTest {
protected:
    void SetUp() override {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path() / ("quorvex_run_bodies_" + std::to_string(tick));
        fs::create_directories(folder_);
        const fs::path examples = fs::path(QUORVEX_SOURCE_DIR) / "examples";
        fs::copy_file(examples / "hospital.names", folder_ / "hospital.names");
        fs::copy_file(examples / "hospital.data", folder_ / "hospital.data");
        set_check_options(DEFAULT_CHECK_SETTINGS);
    }
    void TearDown() override {
        run_context = RunContext{};
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        RunStateTest::TearDown();
    }

    std::string stem(const char* name) {
        stems_.push_back((folder_ / name).string());
        return stems_.back();
    }

    // Temporary files of whole outputs left in the folder.
    int part_files() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().extension() == ".part") n++;
        return n;
    }

    // One run as the run thread makes it; returns the masked report.
    // after_open, when given, works on the report file once it is open.
    std::string run(const std::string& run_stem, RunSide& side, bool check,
                    const std::function<void()>& after_open = {}) {
        reset_run_state();
        file_stem = run_stem.c_str();
        if (check) set_worker_count();
        const double start = get_time_seconds();
        EXPECT_TRUE(open_report_file(check ? ".quor" : ".newquor"));
        if (after_open) after_open();
        current_side = &side;
        run_context.progress = &side;
        run_context.stop_requested = side_stop;
        run_context.case_counter = side_counter;
        try {
            if (check) check_run_body(start);
            else inspect_run_body(start);
        } catch (const RunEnd&) {
        }
        clean_up_run();
        run_context = RunContext{};
        EXPECT_FALSE(report_file.is_open());
        EXPECT_EQ(part_files(), 0) << "every end of a run puts its report in place";
        return masked(read_file(run_stem + (check ? ".quor" : ".newquor")));
    }
    std::string check_run(const std::string& run_stem, RunSide& side) { return run(run_stem, side, true); }
    std::string inspect_run(const std::string& run_stem, RunSide& side) { return run(run_stem, side, false); }

    // A console program's main in this process, its output to a file.
    std::string console(int (*program_main)(int, char**), std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        option_index = 1;
        // A process of its own would start from the default level; a check
        // run before this one in the process leaves its own minabnorm.
        minabnorm = minabnorm_for_level(DEFAULT_CHECK_SETTINGS.filtering_level);
        const fs::path out_name = folder_ / "console.out";
        std::FILE* out = std::fopen(out_name.string().c_str(), "wb");
        run_context = RunContext{};
        run_context.output = out;
        EXPECT_EQ(program_main(static_cast<int>(argv.size()), argv.data()), 0);
        std::fclose(out);
        platform::set_default_fp_mode();
        reset_run_state();
        run_context = RunContext{};
        return masked(read_file(out_name));
    }

    fs::path folder_;
    std::vector<std::string> stems_;
};

// Every table of a run is released at its end: each step of the run's
// release finds its tables freed.
void expect_released() {
    const char* step = unreleased_run_step();
    EXPECT_EQ(step, nullptr) << "left by the release: " << (step ? step : "");
}

TEST_F(RunBodies, CheckRunWritesTheConsoleReportWithItsOwnOptionLog) {
    const std::string s = stem("hospital");
    filtering_level = 60;
    save_case_numbers = 1;
    RunSide side;
    const std::string workbench = check_run(s, side);
    const std::string workbench_sift = read_file(s + ".sift");
    const std::string workbench_list = read_file(s + ".list");
    EXPECT_FALSE(fs::exists(s + ".tmp")) << "the workbench writes no progress file";

    // The console checker, in this process, with the same options.
    std::string console = this->console(checker_main, {"quorvex", "-f", s, "-l", "60", "-r"});
    const std::string console_log = "\n    Options:\n\tApplication `" + s +
                                    "'\n\tFiltering level 60%\n\tSave case numbers of possible anomalies\n";
    ASSERT_NE(console.find(console_log), std::string::npos) << console;
    console.replace(console.find(console_log), console_log.size(),
                    "\n    Options:\n\tFiltering level 60%\n\tSave case numbers of possible anomalies\n");
    EXPECT_EQ(workbench, console);
    EXPECT_NE(workbench.find("possible anomalies identified"), std::string::npos) << workbench;
    EXPECT_EQ(workbench_sift, read_file(s + ".sift"));
    EXPECT_EQ(workbench_list, read_file(s + ".list"));

    // Phases in their order and the case counter of 400 cases.
    EXPECT_EQ(side.phases, (std::vector<int>{PHASE_READING_TRAINING, PHASE_PRELIMINARIES, PHASE_CHECKING,
                                             PHASE_REPORTING, PHASE_CLEANING_UP, PHASE_NONE}));
    EXPECT_EQ(side.counter, (std::vector<int>{100, 200, 300, -1}));
}

// Replaces the one occurrence of from in text by to; a text that holds it
// not at all or more than once fails the test.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        ADD_FAILURE() << "not there exactly once: " << from;
        return;
    }
    text.replace(at, from.size(), to);
}

// Where a check run's output differs from the console checker's.
struct ModeDifference {
    const char* why;
    const char* console;    // the console's text
    const char* workbench;  // what the workbench writes in its place
};

// The console checker's main thread computes with flush-to-zero and
// denormals-are-zero; a workbench run keeps the platform's default mode.
// On tests/data/tiny_values a check run writes the reviewed console output
// (the fixture's expected report and analysis) except in the places below,
// which that fixture's README explains; any other difference fails.
TEST_F(RunBodies, CheckRunDiffersFromTheConsoleOnlyByTheFloatingPointMode) {
    ASSERT_FALSE(platform::denormals_are_zero()) << "a workbench run computes in the default mode";
    const fs::path fixture = fs::path(QUORVEX_SOURCE_DIR) / "tests" / "data" / "tiny_values";
    const std::string s = stem("tiny");
    fs::copy_file(fixture / "tiny.names", s + ".names");
    fs::copy_file(fixture / "tiny.data", s + ".data");
    RunSide side;
    std::string report = check_run(s, side);
    const std::string sift =
        std::regex_replace(read_file(s + ".sift"), std::regex("^(id=\"Quorvex [^ ]+ )\\d+-\\d\\d-\\d\\d\""),
                           "$1<date>\"");
    // The fixture runs the console in the data set's folder, as -f tiny.
    for (std::size_t at; (at = report.find(s)) != std::string::npos;) report.replace(at, s.size(), "tiny");

    const fs::path expected = fixture / "expected" / "check";
    std::string console_report = read_file(expected / "stdout");
    std::string console_sift = read_file(expected / "tiny.sift");
    // By design, not by the mode: the workbench logs only the options that
    // differ from their defaults (none here), and never an application.
    replace_once(console_report, "\n    Options:\n\tApplication `tiny'\n", "");

    const ModeDifference report_differences[] = {
        {"tiny's values are 0 in the console, denormal floats in the workbench",
         "\n    while checking tiny:\n\ttoo many identical values -- excluded\n", ""},
        {"the two scores (1e-39, 1e-43) are 0 in the console: case order; the workbench orders them",
         "\ncase 20:  [0.000]\n\tx = 1e+020  (64 cases, mean 50, 62 <= 55)\n"
         "\ncase 40:  [0.000]\n\tx = 1e+022  (64 cases, mean 50, 62 <= 55)\n",
         "\ncase 40:  [0.000]\n\tx = 1e+022  (64 cases, mean 50, 62 <= 55)\n"
         "\ncase 20:  [0.000]\n\tx = 1e+020  (64 cases, mean 50, 62 <= 55)\n"},
    };
    const ModeDifference sift_differences[] = {
        {"tiny's values have more than five decimals in the workbench", "\natt=\"tiny\" sstat=\"0\"\n",
         "\natt=\"tiny\" sstat=\"0\" prec=\"6\"\n"},
        {"tiny is checked in the workbench: its whole-data test comes before w0's", "\n1 4\n",
         "\n1 2\n22 64 4.94828e-040 0.00145481 1 9.9999461e-041 1 8.9999935e-040\n1 4\n"},
        {"t0 := tiny = 0 is true (code 2) in the console, false (code 3) in the workbench",
         "\n21 64 0.999984 2 1 0.01515 3 0.01515 0\n", "\n21 64 0.999984 3 1 0.01515 2 0.01515 0\n"},
        // w0 := w = 0 has no entry: an N/A w gives false on both roads, as
        // definitions compare the cells' bits.
    };
    for (const ModeDifference& d : report_differences) {
        SCOPED_TRACE(d.why);
        replace_once(console_report, d.console, d.workbench);
    }
    for (const ModeDifference& d : sift_differences) {
        SCOPED_TRACE(d.why);
        replace_once(console_sift, d.console, d.workbench);
    }
    EXPECT_EQ(report, console_report);
    EXPECT_EQ(sift, console_sift);
}

// The check dialog takes Maximum conditions up to 999, beyond the console
// checker's 100. No table of the engine is sized by the number; once it
// exceeds the depth a path can reach (one level per attribute), each pass
// beyond that finds no node to deepen, so on the 7 attributes of this data
// set 101 and 999 give what the console's -c 100 gives.
TEST_F(RunBodies, ConditionsBeyondTheConsoleRangeGiveTheAnalysisOfAHundred) {
    const std::string s = stem("hospital");
    const std::string console = this->console(checker_main, {"quorvex", "-f", s, "-c", "100"});
    const std::string console_sift = read_file(s + ".sift");
    const std::string console_log = "\n    Options:\n\tApplication `" + s + "'\n\tMaxium 100 conditions in description\n";
    ASSERT_NE(console.find(console_log), std::string::npos) << console;
    ASSERT_NE(console.find("possible anomalies identified"), std::string::npos) << console;
    for (int conditions : {101, 999}) {
        SCOPED_TRACE(conditions);
        max_conditions = conditions;
        RunSide side;
        const std::string report = check_run(s, side);
        std::string expected = console;
        expected.replace(expected.find(console_log), console_log.size(),
                         numbered("\n    Options:\n\tMaxium ", conditions) + " conditions in description\n");
        EXPECT_EQ(report, expected);
        EXPECT_EQ(read_file(s + ".sift"), console_sift);
        expect_released();
    }
}

TEST_F(RunBodies, InspectionRunWritesTheConsoleReportWithItsOwnOptionLog) {
    const std::string s = stem("hospital");
    RunSide check_side;
    check_run(s, check_side);
    // New cases: the checked ones again, so the saved tests flag the same.
    fs::copy_file(s + ".data", s + ".cases");
    const std::string sift = read_file(s + ".sift");
    max_reported = 2;
    save_case_numbers = 1;
    RunSide side;
    const std::string workbench = inspect_run(s, side);
    const std::string workbench_list = read_file(s + ".list");
    EXPECT_EQ(read_file(s + ".sift"), sift) << "an inspection leaves the analysis it read";

    std::string console = this->console(inspector_main, {"quorvex-inspect", "-f", s, "-n", "2", "-r"});
    const std::string console_log = "\n    Options:\n\tApplication `" + s +
                                    "'\n\tShow up to 2 possible anomalies\n\tSave case numbers of possible anomalies\n";
    ASSERT_NE(console.find(console_log), std::string::npos) << console;
    console.replace(console.find(console_log), console_log.size(),
                    "\n    Options:\n\tShow up to 2 possible anomalies\n\tSave case numbers of possible anomalies\n");
    EXPECT_EQ(workbench, console);
    EXPECT_NE(workbench.find("4 possible anomalies identified"), std::string::npos) << workbench;
    EXPECT_EQ(workbench_list, read_file(s + ".list"));
    EXPECT_EQ(side.phases, (std::vector<int>{PHASE_READING_CASES, PHASE_CHECKING, PHASE_REPORTING,
                                             PHASE_CLEANING_UP, PHASE_NONE}));
    EXPECT_EQ(side.counter, (std::vector<int>{100, 200, 300, -1}));
    expect_released();
}

// Runs that end every way, one after another in one process: each good run
// gives the first one's report and analysis, and each run leaves nothing
// allocated behind it.
// A data set whose `.names` has diagnostics, one that its .data cases take
// to the error limit in mid-file (eleven bad ages in the first lines, then
// good's cases), each beside an earlier analysis or none.
std::string bad_names_data_set(const std::string& s) {
    write_file(s + ".names", "stay.\nstay: continuous.\nward: general surgery.\nage: continous.\n");
    write_file(s + ".data", "1\n");
    write_file(s + ".sift", "an earlier analysis\n");
    return s;
}

std::string error_limit_data_set(const std::string& s, const std::string& good) {
    fs::copy_file(good + ".names", s + ".names");
    std::string bad;
    for (int i = 0; i < 11; i++) bad += "P9" + std::to_string(i) + ",old,F,general,2025/05/16,36.4,4\n";
    write_file(s + ".data", bad + read_file(good + ".data"));
    return s;
}

TEST_F(RunBodies, ManyRunsInOneProcessBehaveAsManyProcesses) {
    const std::string good = stem("hospital");
    const std::string bad_names = bad_names_data_set(stem("badnames"));
    const std::string limit = error_limit_data_set(stem("limit"), good);

    RunSide first_side;
    const std::string first = check_run(good, first_side);
    const std::string first_sift = read_file(good + ".sift");
    ASSERT_NE(first.find("possible anomalies identified"), std::string::npos) << first;
    expect_released();

    fs::copy_file(good + ".data", good + ".cases");
    std::string first_inspection;
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        RunSide names_side;
        const std::string names_report = check_run(bad_names, names_side);
        EXPECT_NE(names_report.find("*** line 3 of `" + bad_names + ".names'"), std::string::npos) << names_report;
        EXPECT_EQ(names_report.find("Read "), std::string::npos) << names_report;
        EXPECT_EQ(read_file(bad_names + ".sift"), "an earlier analysis\n");
        expect_released();

        RunSide limit_side;
        const std::string limit_report = check_run(limit, limit_side);
        EXPECT_NE(limit_report.find("\nError limit exceeded\n"), std::string::npos) << limit_report;
        EXPECT_FALSE(fs::exists(limit + ".sift"));
        expect_released();

        // Stop while .data is read: after the case that follows Case 200.
        RunSide reading_side;
        reading_side.stop_at_case = 200;
        write_file(good + ".sift", first_sift);
        const std::string reading_report = check_run(good, reading_side);
        EXPECT_EQ(reading_side.counter, (std::vector<int>{100, 200, -1}));
        EXPECT_EQ(reading_report.find("Read "), std::string::npos) << reading_report;
        EXPECT_EQ(read_file(good + ".sift"), first_sift) << "an earlier analysis stays";
        expect_released();

        // Stop in the Checking phase: the analysis being written goes, and
        // the earlier one stays.
        RunSide checking_side;
        checking_side.stop_at_phase = PHASE_CHECKING;
        const std::string checking_report = check_run(good, checking_side);
        EXPECT_NE(checking_report.find("Read 400 cases"), std::string::npos) << checking_report;
        EXPECT_EQ(checking_report.find("possible anomalies identified"), std::string::npos) << checking_report;
        EXPECT_EQ(read_file(good + ".sift"), first_sift) << "an earlier analysis stays";
        EXPECT_EQ(part_files(), 0);
        expect_released();

        // Inspections: of a corrupt analysis, stopped among its records,
        // and complete; none of them touches the analysis file.
        write_file(good + ".sift", "atts=\"x\"\n");
        RunSide corrupt_side;
        const std::string corrupt_report = inspect_run(good, corrupt_side);
        EXPECT_NE(corrupt_report.find("*** sift file corrupted (entry \"atts\")"), std::string::npos)
            << corrupt_report;
        EXPECT_EQ(read_file(good + ".sift"), "atts=\"x\"\n");
        expect_released();

        write_file(good + ".sift", first_sift);
        RunSide records_side;
        records_side.stop_at_phase = PHASE_CHECKING;
        const std::string records_report = inspect_run(good, records_side);
        EXPECT_NE(records_report.find("Read 400 cases"), std::string::npos) << records_report;
        EXPECT_EQ(records_report.find("possible anomalies identified"), std::string::npos) << records_report;
        EXPECT_EQ(read_file(good + ".sift"), first_sift);
        expect_released();

        RunSide inspection_side;
        const std::string inspection = inspect_run(good, inspection_side);
        EXPECT_EQ(read_file(good + ".sift"), first_sift);
        if (round == 0) first_inspection = inspection;
        EXPECT_EQ(inspection, first_inspection);
        EXPECT_NE(inspection.find("possible anomalies identified"), std::string::npos) << inspection;
        expect_released();

        RunSide again_side;
        EXPECT_EQ(check_run(good, again_side), first);
        EXPECT_EQ(read_file(good + ".sift"), first_sift);
        EXPECT_EQ(again_side.counter, first_side.counter);
        expect_released();
    }
}

// The report is written under a temporary name and takes its own only when
// the run ends, however it ends: while the run goes on the earlier report
// keeps its bytes, and afterwards the run's own text is in place, a
// stopped run's partial one included (Review Output opens it), with no
// temporary file left (the run helper checks that).
TEST_F(RunBodies, ReportTakesItsPlaceWhenTheRunEndsHoweverItEnds) {
    const std::string good = stem("hospital");
    const std::string bad_names = bad_names_data_set(stem("badnames"));
    const std::string limit = error_limit_data_set(stem("limit"), good);
    RunSide first_side;
    check_run(good, first_side);
    fs::copy_file(good + ".data", good + ".cases");
    struct Case {
        const char* end;
        std::string run_stem;
        bool check;
        int stop_at_phase;
        const char* holds;       // the report's text holds this
        const char* holds_not;   // and not this: it stops before it
    } cases[] = {
        {"completed check", good, true, -1, "possible anomalies identified", "***"},
        {"diagnostics in .names", bad_names, true, -1, "*** line 3 of `", "Read "},
        {"error limit", limit, true, -1, "\nError limit exceeded\n", "possible anomalies identified"},
        {"Stop in the Checking phase", good, true, PHASE_CHECKING, "Read 400 cases",
         "possible anomalies identified"},
        {"completed inspection", good, false, -1, "possible anomalies identified", "***"},
        {"Stop among the inspection's records", good, false, PHASE_CHECKING, "Read 400 cases",
         "possible anomalies identified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        const std::string report_name = c.run_stem + (c.check ? ".quor" : ".newquor");
        const std::string earlier = "an earlier report\n";
        write_file(report_name, earlier);
        std::vector<std::string> during;  // the report's name at each phase of the run
        RunSide side;
        side.stop_at_phase = c.stop_at_phase;
        side.at_phase = [&](int) { during.push_back(read_file(report_name)); };
        int parts_when_opened = -1;
        const std::string report =
            run(c.run_stem, side, c.check, [&] { parts_when_opened = part_files(); });
        EXPECT_EQ(parts_when_opened, 1) << "the report's temporary file, beside the earlier report";
        // Through "Cleaning up" the name holds the earlier report; at the
        // last phase (none) the run's own.
        ASSERT_GE(during.size(), 2u);
        for (std::size_t i = 0; i + 1 < during.size(); i++) EXPECT_EQ(during[i], earlier) << i;
        EXPECT_EQ(masked(during.back()), report);
        EXPECT_EQ(report.rfind("\nQuorvex", 0), 0u) << report;
        EXPECT_NE(report.find(c.holds), std::string::npos) << report;
        EXPECT_EQ(report.find(c.holds_not), std::string::npos) << report;
        EXPECT_EQ(report.find(earlier), std::string::npos) << report;
        expect_released();
    }
}

// A report whose writing fails (a full disk) is never shown as complete:
// the run ends as after a fatal message, what it wrote is deleted, the
// earlier report stays, and the run thread shows the box of a report that
// cannot be written. The disk fills
// at the first write, during the preliminaries (with the analysis open:
// it goes, and the earlier one stays), or only at the report's last flush
// (the analysis is whole and in place).
TEST_F(RunBodies, ReportThatCannotBeWrittenEndsTheRunAndGoes) {
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "no /dev/full here";
    std::fclose(probe);
    const std::string s = stem("hospital");
    RunSide good_side;
    check_run(s, good_side);
    const std::string sift = read_file(s + ".sift");
    const std::string report = read_file(s + ".quor");
    const std::size_t preliminaries = report.find("\n    while checking");
    ASSERT_NE(preliminaries, std::string::npos) << report;
    ASSERT_FALSE(report_write_failed);

    struct Case {
        const char* name;
        std::size_t buffered;  // bytes taken before the disk is full; 0: none
    } cases[] = {
        {"at the first write", 0},
        {"in the preliminaries", preliminaries + 1},
        {"at the last flush", 1 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier analysis, told from the one the run would write.
        write_file(s + ".sift", "earlier " + sift);
        std::vector<char> buffer(c.buffered);  // outlives the report, closed by the clean-up
        RunSide side;
        run(s, side, true, [&c, &buffer] {
            // The C library reopens the stream in place, so the report file
            // keeps it and its name.
            std::FILE* full = std::freopen("/dev/full", "w", report_file.stream());
            ASSERT_EQ(full, report_file.stream());
            if (c.buffered) std::setvbuf(full, buffer.data(), _IOFBF, buffer.size());
            else std::setvbuf(full, nullptr, _IONBF, 0);
            run_context.output = full;
        });
        EXPECT_TRUE(report_write_failed);
        EXPECT_EQ(read_file(s + ".quor"), report) << "the earlier report stays";
        // Only a check that got past its analysis's close replaced it.
        const bool after_close = c.buffered > preliminaries + 1;
        EXPECT_EQ(read_file(s + ".sift"), after_close ? sift : "earlier " + sift);
        EXPECT_EQ(part_files(), 0);
        expect_released();
    }

    // The next run starts afresh and writes its report.
    RunSide again_side;
    EXPECT_EQ(check_run(s, again_side), masked(report));
    EXPECT_FALSE(report_write_failed);
}

TEST_F(RunBodies, ReportFileThatCannotBeCreated) {
    const std::string s = (folder_ / "no_such_folder" / "hospital").string();
    file_stem = s.c_str();
    EXPECT_FALSE(open_report_file(".quor"));
    EXPECT_FALSE(report_file.is_open());
    EXPECT_EQ(std::string(file_path), s + ".quor");
}

// The console checker discards an analysis that a run ended while writing
// it; an analysis being read stays.
TEST_F(RunBodies, AnalysisFileDiscardedOnlyWhileWritten) {
    const std::string s = stem("hospital");
    std::string arguments[] = {"quorvex", "-f", s};
    char* argv[3];
    for (int i = 0; i < 3; i++) argv[i] = arguments[i].data();
    const fs::path console_out = folder_ / "console.out";
    std::FILE* out = std::fopen(console_out.string().c_str(), "wb");
    run_context.output = out;
    // A stop as soon as the analysis file is open: at the first task push.
    static bool stopped_while_written;
    stopped_while_written = false;
    write_file(s + ".sift", "an earlier analysis\n");
    run_context.stop_requested = [] { return stopped_while_written = analysis_file_is_written(); };
    option_index = 1;
    EXPECT_EQ(checker_main(3, argv), 1);
    std::fclose(out);
    platform::set_default_fp_mode();
    run_context = RunContext{};
    EXPECT_TRUE(stopped_while_written);
    EXPECT_TRUE(analysis_file_released());
    EXPECT_EQ(read_file(s + ".sift"), "an earlier analysis\n");
    EXPECT_EQ(part_files(), 0);
    reset_run_state();

    RunSide side;
    check_run(s, side);
    const std::string sift = read_file(s + ".sift");
    ASSERT_NE(sift, "<none>");
    file_stem = s.c_str();
    run_context.output = scratch_file();
    switch_analysis_file(".sift", false);
    EXPECT_NE(analysis_file, nullptr);
    discard_analysis_file();
    std::fclose(run_context.output);
    run_context = RunContext{};
    EXPECT_EQ(analysis_file, nullptr);
    EXPECT_EQ(read_file(s + ".sift"), sift);
    reset_run_state();
}

}  // namespace
