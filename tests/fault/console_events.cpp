// Console control events during a check (Windows build, run under Wine):
// Ctrl+C, Ctrl+Break and the closing of the console end quorvex.exe as the
// system's default handler ends it, and its control handler first deletes
// the temporary file of the `.sift` being written
// (`big.sift.<process>-<n>.part`), so that the earlier `.sift` and `.list`
// keep their bytes and nothing of the run is left.
//
// Usage: console_events <quorvex.exe> <scratch folder>
// (paths as Wine sees them; a Linux path "/x/y" is taken as "Z:\x\y").
// Prints one "ok" / "not ok" line per check and a closing count; the exit
// status is 0 only when all passed.
//
// For each event, a check of a generated data set of 30,000 cases (about
// two seconds under Wine) is started, and once the temporary file of its
// `.sift` exists the program is held (every thread suspended), the file
// is looked for once more, the event is delivered and the program let go:
// so the event is known to land while the file is written. The exit code
// must be the one the default handler gives for that event, measured on a
// child of this program that installs no handler (the system gives
// STATUS_CONTROL_C_EXIT; Wine 8 gives 0); its standard output must lack
// the closing "Time:" line that a complete run prints.
//
// How each event reaches the program, as far as Wine 8 delivers it; every
// child stays in this program's console and process group:
//   Ctrl+C       GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) to the console
//                that this program allocates for itself and its children
//                (Wine sends the child SIGINT, and its Ctrl+C thread runs
//                the handlers);
//   Ctrl+Break   GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0); Wine 8
//                refuses it (ERROR_INVALID_HANDLE) and its console ignores
//                the keystroke, so the event is then delivered as the
//                system's console delivers it: by a thread of the child at
//                the system's CtrlRoutine, the event its argument;
//   close        CTRL_CLOSE_EVENT by such a thread: Wine 8's console
//                ignores WM_CLOSE and SC_CLOSE to its window, and a child
//                whose console ends runs on to completion.
// (Under Wine 8 a child started in a process group of its own ignores even
// the CtrlRoutine thread, for every event, not only Ctrl+C.)
// Each process started here has its own time limit of two minutes, so a
// hang fails then rather than at the suite's time-out.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_support.h"

using namespace driver;

namespace {

constexpr DWORD PROCESS_LIMIT_MS = 120000;
// The exit code of an idle child that no event ended.
constexpr DWORD IDLE_TIMED_OUT = 75;
constexpr int TRIES = 5;

const std::string EARLIER_SIFT = "an earlier analysis\n";
const std::string EARLIER_LIST = "an earlier list\n";

std::string own_program;
std::string quorvex;
std::string scratch;

enum class Event { ctrl_c, ctrl_break, close };

struct EventCase {
    Event event;
    const char* name;
    DWORD control;  // the CTRL_*_EVENT code
};

constexpr EventCase EVENTS[] = {
    {Event::ctrl_c, "Ctrl+C", CTRL_C_EVENT},
    {Event::ctrl_break, "Ctrl+Break", CTRL_BREAK_EVENT},
    {Event::close, "the closing of the console", CTRL_CLOSE_EVENT},
};

// This program's own handler: the Ctrl+C sent to its console is the
// child's, not its.
BOOL WINAPI ignore_event(DWORD) { return TRUE; }

// ---- the data set -----------------------------------------------------------

// A fixed sequence of pseudo-random numbers in [0, 1).
struct Random {
    unsigned long long state = 7;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    // About normal, mean 0 and SD 1: a sum of twelve uniforms.
    double normal() {
        double s = -6;
        for (int i = 0; i < 12; i++) s += next();
        return s;
    }
};

// A data set whose check takes about two seconds under Wine: a class, three
// continuous attributes and a target that depends on the class and x1, with
// one case in 997 far out.
void write_big(const std::string& folder) {
    write_file(folder + "\\big.names",
               "y.\n\ng: a, b, c, d.\nx1: continuous.\nx2: continuous.\nx3: continuous.\ny: continuous.\n");
    Random r;
    std::string data;
    char line[160];
    for (int i = 0; i < 30000; i++) {
        const int g = static_cast<int>(r.next() * 4);
        const double x1 = r.normal(), x2 = 5 + 2 * r.normal(), x3 = 10 * r.next();
        const double y = 3 * x1 + 5 * g + r.normal() + (i % 997 == 0 ? 40 : 0);
        std::snprintf(line, sizeof line, "%c,%.3f,%.3f,%.3f,%.3f\n", "abcd"[g], x1, x2, x3, y);
        data += line;
    }
    write_file(folder + "\\big.data", data);
}

// ---- files -------------------------------------------------------------------

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

// The earlier files, and no temporary file of a try before.
void plant(const std::string& folder) {
    for (const std::string& n : matching_names(folder, "*.part")) DeleteFileA((folder + "\\" + n).c_str());
    write_file(folder + "\\big.sift", EARLIER_SIFT);
    write_file(folder + "\\big.list", EARLIER_LIST);
}

// ---- processes ---------------------------------------------------------------

struct Child {
    PROCESS_INFORMATION process = {};
    bool started = false;
    ~Child() {
        if (!started) return;
        // A child still running when its test gives up on it goes with it.
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    bool running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits for the end within the limit; its exit code, or nothing when it
    // had to be ended.
    bool wait(DWORD* code) {
        if (WaitForSingleObject(process.hProcess, PROCESS_LIMIT_MS) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, PROCESS_LIMIT_MS);
            return false;
        }
        return GetExitCodeProcess(process.hProcess, code) != 0;
    }
};

HANDLE inheritable_file(const std::string& name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the command line in folder, in this program's console and process
// group; standard input is NUL, standard output and error go to the files
// named (NUL when empty). Those handles, and any inheritable handle of this
// program, are inherited.
void start(Child* child, const std::string& line, const std::string& folder, const std::string& out_name = "",
           const std::string& err_name = "") {
    HANDLE in = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable_file(out_name.empty() ? "NUL" : out_name, GENERIC_WRITE,
                                  out_name.empty() ? OPEN_EXISTING : CREATE_ALWAYS);
    HANDLE err = inheritable_file(err_name.empty() ? "NUL" : err_name, GENERIC_WRITE,
                                  err_name.empty() ? OPEN_EXISTING : CREATE_ALWAYS);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    std::string command = line;
    child->started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &child->process) !=
        0;
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// Where the system's CtrlRoutine lies in the process: the routine through
// which the console delivers every control event, at the same offset in
// its module there as here.
LPTHREAD_START_ROUTINE control_routine_in(DWORD pid) {
    const auto own = reinterpret_cast<char*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CtrlRoutine"));
    HMODULE module = nullptr;
    char module_name[MAX_PATH] = "";
    if (!own ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            own, &module) ||
        !GetModuleFileNameA(module, module_name, sizeof module_name))
        return nullptr;
    const char* base_name = std::strrchr(module_name, '\\');
    base_name = base_name ? base_name + 1 : module_name;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    MODULEENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    char* routine = nullptr;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
        if (_stricmp(entry.szModule, base_name) == 0)
            routine = reinterpret_cast<char*>(entry.modBaseAddr) + (own - reinterpret_cast<char*>(module));
    CloseHandle(snapshot);
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(routine);
}

// A thread of the process at CtrlRoutine with the event: what the console
// does to deliver it.
bool run_control_routine(const Child& child, DWORD control, std::string* how) {
    const LPTHREAD_START_ROUTINE routine = control_routine_in(child.process.dwProcessId);
    HANDLE thread = routine ? CreateRemoteThread(child.process.hProcess, nullptr, 0, routine,
                                                 reinterpret_cast<void*>(static_cast<DWORD_PTR>(control)), 0, nullptr)
                            : nullptr;
    *how += thread ? "a thread at CtrlRoutine" : "no thread at CtrlRoutine (error " +
                                                   std::to_string(GetLastError()) + ")";
    if (thread) CloseHandle(thread);
    return thread != nullptr;
}

// Delivers the event to the child; *how tells the way it took. The events
// sent to the console reach every process of it, this one too.
bool deliver(const EventCase& e, const Child& child, std::string* how) {
    if (e.event == Event::close) return run_control_routine(child, e.control, how);
    *how = "GenerateConsoleCtrlEvent";
    if (GenerateConsoleCtrlEvent(e.control, 0)) return true;
    *how += " refused (error " + std::to_string(GetLastError()) + ")";
    // Wine 8 sends Ctrl+C alone.
    if (e.event == Event::ctrl_c) return false;
    *how += ", then ";
    return run_control_routine(child, e.control, how);
}

// ---- the default handler -------------------------------------------------------

// The exit code that the system's default handler gives for the event:
// that of a child of this program that installs no handler, signals that
// it runs and waits. Nothing when no event ended it.
bool default_exit_code(const EventCase& e, DWORD* code) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE ready = CreateEventA(&inherit, TRUE, FALSE, nullptr);
    Child idle;
    start(&idle,
          "\"" + own_program + "\" --idle " + std::to_string(reinterpret_cast<std::uintptr_t>(ready)), scratch);
    const bool running = idle.started && WaitForSingleObject(ready, PROCESS_LIMIT_MS) == WAIT_OBJECT_0;
    CloseHandle(ready);
    std::string how;
    const bool delivered = running && deliver(e, idle, &how);
    const bool ended = delivered && idle.wait(code) && *code != IDLE_TIMED_OUT;
    check(ended, std::string(e.name) + " ends a program without a handler (" + how + ")",
          !running ? "it did not start" : !delivered ? "not delivered" : "it was not ended by the event");
    if (ended) std::printf("# the default handler's exit code for %s: 0x%lx\n", e.name, *code);
    return ended;
}

// The idle child: installs no handler, says it runs, and waits to be ended.
int idle(const char* ready) {
    SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(ready, nullptr, 10))));
    Sleep(PROCESS_LIMIT_MS);
    return IDLE_TIMED_OUT;
}

// ---- a check that the event ends -------------------------------------------------

bool completed(const std::string& report) { return report.find("\nTime: ") != std::string::npos; }

// A complete check of the data set: what the others do not get to.
void complete_check(const std::string& folder) {
    plant(folder);
    Child run;
    start(&run, "\"" + quorvex + "\" -f big -r", folder, folder + "\\big.out");
    DWORD code = 0;
    const bool ended = run.started && run.wait(&code);
    const std::string report = read_file(folder + "\\big.out");
    const std::string sift = read_file(folder + "\\big.sift"), list = read_file(folder + "\\big.list");
    check(ended && code == 0 && completed(report) && sift != EARLIER_SIFT && sift != "<none>" &&
              list != EARLIER_LIST && list != "<none>",
          "a complete check of the data set ends with status 0, its report's Time line, a new .sift and .list",
          "status " + std::to_string(code));
}

// One try: false when the temporary file was not caught (the check ended
// first, or put the file in place between the sight and the hold).
bool try_event(const EventCase& e, const std::string& folder, DWORD default_code) {
    plant(folder);
    Child run;
    start(&run, "\"" + quorvex + "\" -f big -r", folder, folder + "\\big.out", folder + "\\big.err");
    if (!run.started) {
        check(false, std::string(e.name) + ": quorvex.exe starts");
        return true;
    }
    const DWORD pid = run.process.dwProcessId;
    const DWORD begin = GetTickCount();
    bool seen = false;
    while (!seen && run.running() && GetTickCount() - begin < PROCESS_LIMIT_MS) {
        seen = !matching_names(folder, "big.sift.*.part").empty();
        if (!seen) Sleep(1);
    }
    if (!seen) {
        DWORD code = 0;
        run.wait(&code);
        return false;
    }
    suspend_threads(pid, true);
    if (!run.running() || matching_names(folder, "big.sift.*.part").empty()) {
        suspend_threads(pid, false);
        DWORD code = 0;
        run.wait(&code);
        return false;
    }
    std::string how;
    const bool delivered = deliver(e, run, &how);
    suspend_threads(pid, false);
    DWORD code = 0;
    const bool ended = run.wait(&code);
    const std::string what = std::string(e.name) + " while the .sift is written (" + how + ")";
    check(delivered, what + ": delivered");
    check(ended, what + ": the check ends within " + std::to_string(PROCESS_LIMIT_MS / 1000) + " s");
    const std::string report = read_file(folder + "\\big.out");
    check(ended && code == default_code && !completed(report),
          what + ": the check is ended by the default handler, not by completing",
          "exit code 0x" + [&] {
              char hex[16];
              std::snprintf(hex, sizeof hex, "%lx", code);
              return std::string(hex);
          }() + (completed(report) ? ", the report complete" : ""));
    const std::string errors = read_file(folder + "\\big.err");
    check(errors.empty(), what + ": nothing on standard error", errors.substr(0, 200));
    const std::vector<std::string> left = matching_names(folder, "*.part");
    check(left.empty(), what + ": no temporary file is left", joined(left));
    check(read_file(folder + "\\big.sift") == EARLIER_SIFT, what + ": the earlier .sift keeps its bytes");
    check(read_file(folder + "\\big.list") == EARLIER_LIST, what + ": the earlier .list keeps its bytes");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--idle") == 0) return idle(argv[2]);
    if (argc != 3) {
        std::printf("usage: console_events <quorvex.exe> <scratch folder>\n");
        return 2;
    }
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    own_program = self;
    quorvex = windows_path(argv[1]);
    scratch = windows_path(argv[2]);
    // The scratch folder and those above it.
    for (std::size_t at = scratch.find('\\', 3); at != std::string::npos; at = scratch.find('\\', at + 1))
        CreateDirectoryA(scratch.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(scratch.c_str(), nullptr);

    // A console of this program's own, which its children share: the
    // Ctrl+C sent to it reaches no process that did not start here. Its
    // own output stays where it was.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    const bool console = AllocConsole() != 0;
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    check(console, "a console of its own", "error " + std::to_string(GetLastError()));
    SetConsoleCtrlHandler(ignore_event, TRUE);

    const std::string folder = scratch + "\\big";
    remove_folder(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    write_big(folder);
    complete_check(folder);

    for (const EventCase& e : EVENTS) {
        DWORD default_code = 0;
        if (!console || !default_exit_code(e, &default_code)) continue;
        int tries = 0;
        while (tries < TRIES && !try_event(e, folder, default_code)) tries++;
        if (tries == TRIES)
            check(false, std::string(e.name) + ": the temporary file of the .sift was caught",
                  "not in " + std::to_string(TRIES) + " tries");
        else if (tries > 0)
            std::printf("# %s: caught at try %d\n", e.name, tries + 1);
    }
    std::printf("%d passed, %d failed\n", passed_count(), failed_count());
    return failed_count() == 0 && passed_count() > 0 ? 0 : 1;
}
