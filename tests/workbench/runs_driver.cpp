// Drives runs inside the workbench under Wine, from another process: a
// check's and an inspection's report against the console programs'
// standard output for the same options, a corrupt analysis, ten runs in a
// row with the same results, more conditions than the console allows, a fatal
// `.names` diagnostic, a report file that cannot be created, two workbenches
// checking one data set at once, the greyed commands and Stop in the
// Checking phase, and closing the main window during a run. The report of
// a run takes its name only when the run ends: until then an earlier
// report keeps its bytes beside the run's temporary file.
//
// Usage: runs_driver <workbench.exe> <scratch folder> <screenshot folder>
// (folders as Wine sees them; a Linux path "/x/y" is taken as "Z:\x\y").
// quorvex.exe and quorvex-inspect.exe lie beside the driver. Prints one
// "ok" / "not ok" line per check and a closing count; the exit status is 0
// only when all passed.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <initializer_list>
#include <regex>
#include <string>

#include "driver_support.h"

using namespace driver;

namespace {

constexpr int CMD_LOCATE = 1, CMD_CHECK = 2, CMD_STOP = 3, CMD_REVIEW = 4, CMD_INSPECT = 5, CMD_REVIEW_NEW = 6;
constexpr int CONDITIONS = 32, OUTPUTS = 34, SAVE_LIST = 36;
constexpr int SLOT_COMMANDS[6] = {CMD_LOCATE, CMD_CHECK, CMD_REVIEW, CMD_INSPECT, CMD_REVIEW_NEW, CMD_STOP};
constexpr DWORD BIG_RUN_MS = 120000;

struct Workbench {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
    HWND toolbar = nullptr;
    HWND status = nullptr;
    DWORD pid() const { return process.dwProcessId; }
};

Workbench wb;
std::string scratch;
std::string shots;
std::string quorvex;           // the console checker beside the driver
std::string quorvex_inspect;   // and the console inspector
std::string examples;  // the source tree's examples folder
std::string wb_exe;    // the workbench, for a second one

bool exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The temporary files of whole outputs (<name>.<process>-<n>.part) in
// folder whose names begin with prefix (any: "").
int temporaries(const std::string& folder, const std::string& prefix = "") {
    return static_cast<int>(matching_names(folder, (prefix + "*.part").c_str()).size());
}

bool temporary_left(const std::string& folder) { return temporaries(folder) > 0; }

// A folder of the scratch folder holding copies of the example data set.
std::string hospital_folder(const char* name) {
    const std::string folder = scratch + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA((examples + "\\hospital.names").c_str(), (folder + "\\hospital.names").c_str(), FALSE);
    CopyFileA((examples + "\\hospital.data").c_str(), (folder + "\\hospital.data").c_str(), FALSE);
    return folder;
}

// Text output compared across runs and programs: CR LF as LF, the banner's
// date and the time figure masked.
std::string masked(const std::string& text) {
    std::string s = std::regex_replace(text, std::regex("\r\n"), "\n");
    s = std::regex_replace(s, std::regex("\t[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"),
                           "\t<date>\n");
    return std::regex_replace(s, std::regex("Time: \\d+\\.\\d secs"), "Time: <t> secs");
}

std::string masked_sift(const std::string& sift) {
    return std::regex_replace(sift, std::regex("^(id=\"Quorvex [^ ]+ )\\d+-\\d\\d-\\d\\d\""), "$1<date>\"");
}

// Runs a console program (the checker unless named) in folder with the
// arguments; its standard output.
std::string run_console(const std::string& folder, const std::string& arguments,
                        const std::string& program = quorvex) {
    const std::string out_name = folder + "\\console.out";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(out_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = nullptr;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + program + "\" " + arguments;
    const bool started = CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &si, &pi) != 0;
    CloseHandle(out);
    check(started, program.substr(program.find_last_of('\\') + 1) + " " + arguments + " starts");
    if (!started) return "";
    WaitForSingleObject(pi.hProcess, 120000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return read_file(out_name);
}

void command(int id, const Workbench& w = wb) { PostMessageA(w.main, WM_COMMAND, id, 0); }

void sync_with_workbench(const Workbench& w = wb) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(w.main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
}

std::string enabled_pattern() {
    std::string s;
    for (int id : SLOT_COMMANDS) s += SendMessageA(wb.toolbar, TB_ISBUTTONENABLED, id, 0) ? 'Y' : 'N';
    return s;
}

void expect_pattern(const std::string& expected, const std::string& when) {
    wait_until([&] { return enabled_pattern() == expected; }, 10000);
    check(enabled_pattern() == expected, "toolbar " + expected + " " + when, "got " + enabled_pattern());
}

std::string status(int part, const Workbench& w = wb) { return status_text(w.process.hProcess, w.status, part); }

HWND open_dialog(int id, const char* caption, const Workbench& w = wb) {
    command(id, w);
    return wait_top_window(w.pid(), "#32770", caption);
}

void locate(const std::string& full_name, const Workbench& w = wb) {
    HWND d = open_dialog(CMD_LOCATE, "Open", w);
    check(d != nullptr, "Locate Data shows the open-file dialog");
    if (!d) return;
    HWND name = file_name_field(d);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full_name.c_str()));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d), "open-file dialog closes");
    sync_with_workbench(w);
}

// The run's end: the commands restored and the progress bar removed.
bool wait_run_end(DWORD ms = 30000, const Workbench& w = wb) {
    sync_with_workbench(w);
    return wait_until(
        [&w] {
            return SendMessageA(w.toolbar, TB_ISBUTTONENABLED, CMD_LOCATE, 0) != 0 &&
                   !FindWindowExA(w.main, nullptr, PROGRESS_CLASSA, nullptr);
        },
        ms);
}

// Check Data with the settings file as it stands, confirmed at once.
bool start_check(const Workbench& w = wb) {
    HWND d = open_dialog(CMD_CHECK, "Data Checking Options", w);
    if (!d) return false;
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    return wait_gone(d);
}

// A completed run opens the viewer on its report; closes it.
bool close_viewer_of(const std::string& stem, const Workbench& w = wb) {
    HWND viewer = wait_top_window(w.pid(), "ResWindow", (" Results for " + stem).c_str());
    if (!viewer) return false;
    PostMessageA(viewer, WM_CLOSE, 0, 0);
    return wait_gone(viewer);
}

bool no_viewer_appears() {
    return !wait_until([] { return find_top_window(wb.pid(), "ResWindow", "") != nullptr; }, 1500);
}

// A data set whose check takes long enough to be stopped in its Checking
// phase: 40000 cases of six related continuous attributes and two lists,
// from a fixed linear congruential sequence, in the scratch folder's
// folder of that name.
std::string big_folder(const char* name = "big") {
    const std::string folder = scratch + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    write_file(folder + "\\big.names",
               "x1.\nx1: continuous.\nx2: continuous.\nx3: continuous.\nx4: continuous.\nx5: continuous.\n"
               "x6: continuous.\ng: a, b, c, d.\nh: p, q.\n");
    unsigned long long s = 2463534242ull;
    auto next = [&s](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((s >> 33) % static_cast<unsigned long long>(n));
    };
    std::string data;
    for (int i = 0; i < 40000; i++) {
        const int g = next(4), h = next(2);
        const int x2 = next(1000);
        const int x1 = x2 * 2 + g * 50 + next(40);
        const int x3 = next(500) + h * 300;
        data += std::to_string(x1) + "," + std::to_string(x2) + "," + std::to_string(x3) + "," +
                std::to_string(next(10000)) + "," + std::to_string(x3 + next(20)) + "," +
                std::to_string(next(100) * 3) + "," + "abcd"[g] + "," + "pq"[h] + "\n";
    }
    write_file(folder + "\\big.data", data);
    write_file(folder + "\\big.cases", "1,2,3,4,5,6,a,p\n");
    return folder;
}

// ---------------------------------------------------------------------------

// A check's report is the console checker's standard output for the same
// options, except the option log, which names no application.
void report_matches_console() {
    const std::string folder = hospital_folder("match");
    const std::string console_folder = hospital_folder("match-console");
    write_file(folder + "\\hospital.qset", "60 4 0 1 1\n");
    locate(folder + "\\hospital.data");
    check(start_check(), "Check Data confirmed with level 60 and the case list");
    check(wait_run_end(), "the check run ends");
    check(close_viewer_of("hospital"), "the completed check opens the viewer on its report");
    check(status(0).empty() && status(2).empty(), "status parts 0 and 2 empty after the run",
          status(0) + "|" + status(2));
    expect_pattern("YYYNNN", "after the check (.quor and .sift written)");

    std::string console = masked(run_console(console_folder, "-f hospital -l 60 -r"));
    const std::string console_log =
        "\n    Options:\n\tApplication `hospital'\n\tFiltering level 60%\n\tSave case numbers of possible anomalies\n";
    const std::string workbench_log =
        "\n    Options:\n\tFiltering level 60%\n\tSave case numbers of possible anomalies\n";
    const std::size_t at = console.find(console_log);
    check(at != std::string::npos, "the console's option log as expected", console.substr(0, 300));
    if (at != std::string::npos) console.replace(at, console_log.size(), workbench_log);
    const std::string report = masked(read_file(folder + "\\hospital.quor"));
    check(report == console, "hospital.quor is the console's output with the workbench's option log",
          report.substr(0, 400));
    check(report.find("possible anomalies identified") != std::string::npos, "the report lists anomalies");
    check(masked_sift(read_file(folder + "\\hospital.sift")) ==
              masked_sift(read_file(console_folder + "\\hospital.sift")),
          "hospital.sift is the console checker's");
    check(masked(read_file(folder + "\\hospital.list")) == masked(read_file(console_folder + "\\hospital.list")),
          "hospital.list is the console checker's");
    check(!exists(folder + "\\hospital.tmp"), "the workbench writes no progress file");
}

// An inspection's report is the console inspector's standard output for
// the same options, except the option log; the analysis stays as it was.
void inspection_matches_console() {
    const std::string folder = scratch + "\\match";
    const std::string console_folder = scratch + "\\match-console";
    CopyFileA((folder + "\\hospital.data").c_str(), (folder + "\\hospital.cases").c_str(), FALSE);
    CopyFileA((console_folder + "\\hospital.data").c_str(), (console_folder + "\\hospital.cases").c_str(), FALSE);
    const std::string sift = read_file(folder + "\\hospital.sift");
    locate(folder + "\\hospital.data");
    expect_pattern("YYYYNN", "with the .sift and .cases of the data set");
    HWND d = open_dialog(CMD_INSPECT, "New Data Inspection Options");
    if (!d) return check(false, "inspection dialog opens");
    check(type_into(GetDlgItem(d, OUTPUTS), "2"), "Maximum outputs takes 2 typed");
    click(d, SAVE_LIST);
    check(wait_until([&] { return IsDlgButtonChecked(d, SAVE_LIST) == BST_CHECKED; }), "Save list ticks");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d), "the inspection dialog closes with OK");
    check(wait_run_end(), "the inspection run ends");
    check(close_viewer_of("hospital"), "the completed inspection opens the viewer on its report");
    expect_pattern("YYYYYN", "after the inspection (.newquor written)");
    check(read_file(folder + "\\hospital.sift") == sift, "the inspection leaves hospital.sift as it was");

    std::string console = masked(run_console(console_folder, "-f hospital -n 2 -r", quorvex_inspect));
    const std::string console_log = "\n    Options:\n\tApplication `hospital'\n\tShow up to 2 possible anomalies\n"
                                    "\tSave case numbers of possible anomalies\n";
    const std::size_t at = console.find(console_log);
    check(at != std::string::npos, "the console inspector's option log as expected", console.substr(0, 300));
    if (at != std::string::npos)
        console.replace(at, console_log.size(),
                        "\n    Options:\n\tShow up to 2 possible anomalies\n\tSave case numbers of possible anomalies\n");
    const std::string report = masked(read_file(folder + "\\hospital.newquor"));
    check(report == console, "hospital.newquor is the console inspector's output with the workbench's option log",
          report.substr(0, 400));
    check(report.find("possible anomalies identified") != std::string::npos, "the inspection flags cases");
    check(masked(read_file(folder + "\\hospital.list")) == masked(read_file(console_folder + "\\hospital.list")),
          "hospital.list is the console inspector's");
}

// A corrupt analysis: message 30 in the report, which the viewer shows; the
// file stays.
void corrupt_analysis() {
    const std::string folder = hospital_folder("corrupt");
    CopyFileA((folder + "\\hospital.data").c_str(), (folder + "\\hospital.cases").c_str(), FALSE);
    write_file(folder + "\\hospital.sift", "atts=\"x\"\n");
    locate(folder + "\\hospital.data");
    HWND d = open_dialog(CMD_INSPECT, "New Data Inspection Options");
    if (!d) return check(false, "inspection dialog opens");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d) && wait_run_end(), "the inspection of a corrupt analysis ends");
    check(close_viewer_of("hospital"), "the viewer opens on its report");
    const std::string report = masked(read_file(folder + "\\hospital.newquor"));
    check(report.find("\n*** sift file corrupted (entry \"atts\")\n") != std::string::npos &&
              report.find("Read ") == std::string::npos,
          "hospital.newquor ends with message 30", report);
    check(read_file(folder + "\\hospital.sift") == "atts=\"x\"\n", "the corrupt .sift is still there");
}

void ten_runs_alike() {
    const std::string folder = hospital_folder("ten");
    write_file(folder + "\\hospital.qset", "50 4 0 1 0\n");
    locate(folder + "\\hospital.data");
    const std::string console = masked(run_console(hospital_folder("ten-console"), "-f hospital"));
    std::string first_report, first_sift;
    int alike = 0;
    for (int run = 0; run < 10; run++) {
        if (!start_check() || !wait_run_end() || !close_viewer_of("hospital")) break;
        const std::string report = masked(read_file(folder + "\\hospital.quor"));
        const std::string sift = masked_sift(read_file(folder + "\\hospital.sift"));
        if (run == 0) {
            first_report = report;
            first_sift = sift;
        }
        if (report == first_report && sift == first_sift) alike++;
    }
    check(alike == 10, "ten check runs in one process write the same report and analysis",
          std::to_string(alike) + " alike");
    std::string expected = console;
    const std::string console_log = "\n    Options:\n\tApplication `hospital'\n";
    if (expected.find(console_log) != std::string::npos) expected.erase(expected.find(console_log), console_log.size());
    check(first_report == expected, "with the defaults the report has no option log and is the console's",
          first_report.substr(0, 300));
}

// Maximum conditions takes any number of up to three digits, beyond the
// console checker's 100: 150 typed is not refused and the check completes.
// Past the depth a path can reach (one level per attribute; the data set
// has 7) each further pass finds nothing to deepen, so the report and the
// analysis are those of the console's -c 100, the option line aside.
void conditions_beyond_console() {
    const std::string folder = hospital_folder("conditions");
    const std::string console_folder = hospital_folder("conditions-console");
    locate(folder + "\\hospital.data");
    HWND d = open_dialog(CMD_CHECK, "Data Checking Options");
    if (!d) return check(false, "check dialog opens");
    check(type_into(GetDlgItem(d, CONDITIONS), "150"), "Maximum conditions takes 150 typed");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d), "OK with 150 conditions closes the dialog, with no refusal");
    check(wait_run_end(BIG_RUN_MS), "the check with 150 conditions ends");
    check(close_viewer_of("hospital"), "the completed check opens the viewer on its report");
    check(read_file(folder + "\\hospital.qset") == "50 150 0 1 0\n", "the settings file keeps 150",
          read_file(folder + "\\hospital.qset"));
    expect_pattern("YYYNNN", "after the check with 150 conditions");

    std::string console = masked(run_console(console_folder, "-f hospital -c 100"));
    const std::string console_log = "\n    Options:\n\tApplication `hospital'\n\tMaxium 100 conditions in description\n";
    const std::size_t at = console.find(console_log);
    check(at != std::string::npos, "the console's option log as expected", console.substr(0, 300));
    if (at != std::string::npos)
        console.replace(at, console_log.size(), "\n    Options:\n\tMaxium 150 conditions in description\n");
    const std::string report = masked(read_file(folder + "\\hospital.quor"));
    check(report == console, "hospital.quor with 150 conditions is the console's with -c 100",
          report.substr(0, 400));
    check(report.find("possible anomalies identified") != std::string::npos, "the report lists anomalies");
    check(masked_sift(read_file(folder + "\\hospital.sift")) ==
              masked_sift(read_file(console_folder + "\\hospital.sift")),
          "hospital.sift with 150 conditions is the console checker's with -c 100");
}

void fatal_names() {
    const std::string folder = scratch + "\\bad";
    CreateDirectoryA(folder.c_str(), nullptr);
    write_file(folder + "\\bad.names", "stay.\nstay: continuous.\nward: general surgery.\n");
    write_file(folder + "\\bad.data", "1,x\n");
    write_file(folder + "\\bad.sift", "an earlier analysis\n");
    write_file(folder + "\\bad.quor", "an earlier report\n");
    locate(folder + "\\bad.data");
    check(start_check(), "Check Data on a data set with a bad .names line");
    check(wait_run_end(), "the run ends cleanly");
    check(close_viewer_of("bad"), "the viewer opens on the diagnostics");
    // The run ended by its diagnostics: its report is in place all the same.
    const std::string report = masked(read_file(folder + "\\bad.quor"));
    check(report.find("\n*** line 3 of `bad.names': attribute `ward' has only one value `general surgery'\n") !=
                  std::string::npos &&
              report.find("Read ") == std::string::npos && report.find("Time:") == std::string::npos &&
              report.find("an earlier report") == std::string::npos,
          "bad.quor, in place of the earlier report, holds the diagnostic and nothing after it", report);
    check(!temporary_left(folder), "no temporary file is left");
    check(read_file(folder + "\\bad.sift") == "an earlier analysis\n", "the earlier .sift is untouched");
    expect_pattern("YYYNNN", "after the failed check");
}

void report_not_created() {
    const std::string folder = hospital_folder("noreport");
    // A folder where the report should go: the file cannot be created.
    CreateDirectoryA((folder + "\\hospital.quor").c_str(), nullptr);
    locate(folder + "\\hospital.data");
    check(start_check(), "Check Data where the report cannot be created");
    const std::string text = answer_box(wb.pid(), "Error");
    check(text.rfind("Unable to open file ", 0) == 0 &&
              text.find("noreport\\hospital.quor.\nIf you are running") != std::string::npos,
          "the box names the report's full name", text);
    check(wait_run_end(), "the run ends");
    check(no_viewer_appears(), "no viewer opens");
    check(!exists(folder + "\\hospital.sift"), "nothing is checked");
}

// Waits until the status bar shows the Checking phase.
bool wait_for_checking(const Workbench& w = wb) {
    std::string seen;
    const bool checking = wait_until(
        [&] {
            seen = status(0, w);
            return seen.rfind("Checking", 0) == 0;
        },
        BIG_RUN_MS);
    check(checking, "the status bar shows the Checking phase", seen);
    return checking;
}

// Two workbenches check one data set at once and leave one run's report
// whole. The first (Maximum outputs 1) is held in its Checking phase, its
// report under a temporary name, while the second (all outputs) checks the
// data set from start to end; then the first goes on and ends last. Written
// in place, the first run's text would land on the second's, whose longer
// tail would stay; as whole files, each report is exactly one run's: the
// second's once it has ended, then the first's.
void two_runs_at_once() {
    const std::string folder = big_folder("two");
    const std::string console_folder = big_folder("two-console");
    std::string first_console = masked(run_console(console_folder, "-f big -n 1"));
    std::string second_console = masked(run_console(console_folder, "-f big"));
    const std::string first_log = "\n    Options:\n\tApplication `big'\n\tShow up to 1 possible anomalies\n";
    const std::string second_log = "\n    Options:\n\tApplication `big'\n";
    const std::size_t first_at = first_console.find(first_log);
    const std::size_t second_at = second_console.find(second_log);
    check(first_at != std::string::npos && second_at != std::string::npos, "the console's option logs as expected",
          first_console.substr(0, 300) + "|" + second_console.substr(0, 300));
    if (first_at == std::string::npos || second_at == std::string::npos) return;
    first_console.replace(first_at, first_log.size(), "\n    Options:\n\tShow up to 1 possible anomalies\n");
    second_console.erase(second_at, second_log.size());
    check(first_console.size() < second_console.size(), "the second run's report is the longer");

    Workbench other;
    other.main = start_workbench(wb_exe, scratch, &other.process);
    if (!other.main) return;
    other.toolbar = GetDlgItem(other.main, 1);
    other.status = GetDlgItem(other.main, 2);
    const std::string quor = folder + "\\big.quor";
    write_file(quor, "an earlier report\n");
    locate(folder + "\\big.data");
    locate(folder + "\\big.data", other);
    write_file(folder + "\\big.qset", "50 4 1 1 0\n");
    check(start_check(), "Check Data with Maximum outputs 1 in the first workbench");
    if (wait_for_checking()) {
        // Held at once, while it still checks; the second's dialog reads
        // the settings file as it opens.
        const bool held = suspend_threads(wb.pid(), true) > 0;
        check(held, "the first workbench is held in its Checking phase");
        write_file(folder + "\\big.qset", "50 4 0 1 0\n");
        HWND d = open_dialog(CMD_CHECK, "Data Checking Options", other);
        check(d != nullptr, "the second workbench's check dialog opens");
        check(read_file(quor) == "an earlier report\n" && temporaries(folder, "big.quor.") == 1,
              "the earlier report is in place, the first run's report being written beside it");
        if (d) PostMessageA(d, WM_COMMAND, IDOK, 0);
        check(d && wait_gone(d) && wait_run_end(BIG_RUN_MS, other), "the second workbench's check runs to its end");
        // Its viewer stays open until the first goes on: closing it could
        // hand the activation to the held process.
        check(wait_top_window(other.pid(), "ResWindow", " Results for big") != nullptr,
              "it opens the viewer on its report");
        check(masked(read_file(quor)) == second_console, "big.quor is the second run's report, whole",
              masked(read_file(quor)).substr(0, 400));
        check(temporaries(folder, "big.quor.") == 1, "the first run's report is still beside it");
        if (held) suspend_threads(wb.pid(), false);
        check(wait_run_end(BIG_RUN_MS), "the first workbench's check goes on to its end");
        check(close_viewer_of("big"), "it opens the viewer on its report");
        check(masked(read_file(quor)) == first_console, "big.quor is then the first run's report, whole",
              masked(read_file(quor)).substr(0, 400));
        check(!temporary_left(folder), "no temporary file is left");
        check(close_viewer_of("big", other), "the second workbench's viewer closes");
    }
    PostMessageA(other.main, WM_CLOSE, 0, 0);
    check(WaitForSingleObject(other.process.hProcess, DEFAULT_WAIT_MS) == WAIT_OBJECT_0,
          "the second workbench closes");
    if (WaitForSingleObject(other.process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(other.process.hProcess, 1);
    CloseHandle(other.process.hThread);
    CloseHandle(other.process.hProcess);
}

void stop_in_checking() {
    const std::string folder = big_folder();
    locate(folder + "\\big.data");
    write_file(folder + "\\big.qset", "50 4 0 1 0\n");
    write_file(folder + "\\big.sift", "an earlier analysis\n");
    write_file(folder + "\\big.quor", "an earlier report\n");
    check(start_check(), "Check Data on 40000 cases");
    if (!wait_for_checking()) return;
    // The run writes its report under a temporary name of its own.
    check(read_file(folder + "\\big.quor") == "an earlier report\n",
          "during the check the earlier report keeps its bytes", read_file(folder + "\\big.quor"));
    check(temporaries(folder, "big.quor.") == 1, "the check's report is being written beside it, as a .part",
          std::to_string(temporaries(folder, "big.quor.")));
    // The commands greyed during a run do nothing when their messages
    // arrive: no second dialog, no second run, no viewer.
    for (int id : {CMD_CHECK, CMD_INSPECT, CMD_LOCATE, CMD_REVIEW, CMD_REVIEW_NEW}) {
        std::string opened;
        check(command_does_nothing(wb.pid(), wb.main, id, &opened),
              "command " + std::to_string(id) + " during the check does nothing", opened);
    }
    expect_pattern("NNNNNY", "during the check, after the greyed commands");
    command(CMD_STOP);
    check(wait_run_end(BIG_RUN_MS), "after Stop the run ends: commands restored, progress bar removed");
    check(no_viewer_appears(), "a stopped run opens no viewer");
    check(read_file(folder + "\\big.sift") == "an earlier analysis\n" && !temporary_left(folder),
          "the .sift being written is deleted, the earlier one kept");
    const std::string report = read_file(folder + "\\big.quor");
    check(report.find("Read 40000 cases") != std::string::npos &&
              report.find("possible anomalies identified") == std::string::npos &&
              report.find("an earlier report") == std::string::npos,
          "the partial report, in place of the earlier one, ends where the run stopped", report.substr(0, 300));
    expect_pattern("YYYYNN", "after the stopped check (Review Output on, Inspect New Data on the earlier .sift)");
    check(status(0).empty() && status(2).empty(), "status parts 0 and 2 empty after the stop",
          status(0) + "|" + status(2));
    command(CMD_REVIEW);
    check(close_viewer_of("big"), "Review Output opens the partial report");
}

// Closing the main window during a run stops it; the program ends once the
// run has cleaned up.
void close_during_run() {
    const std::string folder = scratch + "\\big";
    write_file(folder + "\\big.quor", "an earlier report\n");
    check(start_check(), "Check Data on 40000 cases again");
    if (!wait_for_checking()) return;
    PostMessageA(wb.main, WM_CLOSE, 0, 0);
    check(WaitForSingleObject(wb.process.hProcess, BIG_RUN_MS) == WAIT_OBJECT_0,
          "closing the main window during a run ends the program");
    DWORD code = 1;
    GetExitCodeProcess(wb.process.hProcess, &code);
    check(code == 0, "exit status 0", std::to_string(code));
    check(read_file(folder + "\\big.sift") == "an earlier analysis\n" && !temporary_left(folder),
          "the run was cleaned up first: no partial .sift left, the earlier one kept");
    const std::string report = read_file(folder + "\\big.quor");
    check(report.find("Read 40000 cases") != std::string::npos && report.find("an earlier report") == std::string::npos,
          "its report was closed, as far as it got, and put in place");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: runs_driver <workbench.exe> <scratch folder> <screenshot folder>\n");
        return 2;
    }
    const std::string exe = windows_path(argv[1]);
    wb_exe = exe;
    scratch = windows_path(argv[2]);
    shots = windows_path(argv[3]);
    examples = windows_path(QUORVEX_SOURCE_DIR "/examples");
    char own[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, own, sizeof own);
    quorvex = own;
    quorvex = quorvex.substr(0, quorvex.find_last_of('\\') + 1);
    quorvex_inspect = quorvex + "quorvex-inspect.exe";
    quorvex += "quorvex.exe";
    CreateDirectoryA(scratch.c_str(), nullptr);
    CreateDirectoryA(shots.c_str(), nullptr);

    wb.main = start_workbench(exe, scratch, &wb.process);
    if (wb.main) {
        wb.toolbar = GetDlgItem(wb.main, 1);
        wb.status = GetDlgItem(wb.main, 2);
        report_matches_console();
        inspection_matches_console();
        corrupt_analysis();
        ten_runs_alike();
        conditions_beyond_console();
        fatal_names();
        report_not_created();
        two_runs_at_once();
        stop_in_checking();
        close_during_run();
    }
    if (wb.process.hProcess && WaitForSingleObject(wb.process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(wb.process.hProcess, 1);
    std::printf("%d passed, %d failed\n", passed_count(), failed_count());
    return failed_count() == 0 && passed_count() > 0 ? 0 : 1;
}
