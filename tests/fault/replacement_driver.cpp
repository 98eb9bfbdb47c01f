// A whole `.sift` under Windows (run under Wine): what another program's
// hold on the old file does to a check that replaces it, and names planted
// where the check's temporary file goes.
//
// Cases, each a check of the example data set over an earlier analysis
// (its `.sift` must then be the reference run's, but for its date, with no
// temporary file left and status 0):
//   held_sharing_deletion  the old `.sift` is held open for reading as the
//                          project's own programs open their inputs (with
//                          delete sharing): the new file takes its place
//                          by a rename where the system has one that
//                          replaces a file held open (POSIX semantics,
//                          Windows 10 and later), the holder then still
//                          reading the old text, or else in place, as
//                          below (Wine 8 lets no rename replace an open
//                          file)
//   held_plainly           the old `.sift` is held open for reading as a
//                          plain fopen "rb" holds it (no delete sharing, so
//                          no rename can replace it): the check tries
//                          again for a while, then writes the file in
//                          place, so the holder reads the new text
//   planted_names          the check is started suspended, and the names
//                          its first two temporary files would take are
//                          made (a file and a folder) before it runs: the
//                          check passes over them, and both stay as they
//                          were
//
// Usage: replacement_driver <quorvex.exe> <scratch folder> <examples folder>
// (Linux paths "/x/y" are taken as "Z:\x\y"). Prints one "ok" / "not ok"
// line per check and a closing count; the exit status is 0 only when all
// passed.
#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

#include "driver_support.h"
#include "platform/platform.h"

using namespace driver;

namespace {

constexpr DWORD RUN_MS = 120000;
const std::string EARLIER = "an earlier analysis\n";

std::string quorvex;
std::string scratch;
std::string examples;

std::string masked_sift(const std::string& sift) {
    return std::regex_replace(sift, std::regex("^(id=\"Quorvex [^ ]+ )\\d+-\\d\\d-\\d\\d\""), "$1<date>\"");
}

// A new folder of the scratch folder holding the example data set and an
// earlier analysis.
std::string data_set(const char* name) {
    const std::string folder = scratch + "\\" + name;
    remove_folder(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* suffix : {".names", ".data"})
        CopyFileA((examples + "\\hospital" + suffix).c_str(), (folder + "\\hospital" + suffix).c_str(), FALSE);
    write_file(folder + "\\hospital.sift", EARLIER);
    return folder;
}

bool temporary_left(const std::string& folder) { return !matching_names(folder, "*.part").empty(); }

// Starts the check in folder (suspended when asked); its process, or a
// null handle.
PROCESS_INFORMATION start_check(const std::string& folder, bool suspended) {
    std::string command = "\"" + quorvex + "\" -f hospital";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(quorvex.c_str(), command.data(), nullptr, nullptr, FALSE,
                        suspended ? CREATE_SUSPENDED : 0, nullptr, folder.c_str(), &startup, &process))
        process.hProcess = nullptr;
    return process;
}

// The exit status of a started check once it has ended, or -1 when it did
// not end within RUN_MS (it is then ended).
long finish_check(PROCESS_INFORMATION& process) {
    if (!process.hProcess) return -1;
    DWORD status = 0;
    if (WaitForSingleObject(process.hProcess, RUN_MS) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, RUN_MS);
        status = static_cast<DWORD>(-1);
    } else {
        GetExitCodeProcess(process.hProcess, &status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

std::string reference_sift;

void reference() {
    const std::string folder = data_set("reference");
    PROCESS_INFORMATION process = start_check(folder, false);
    const long status = finish_check(process);
    reference_sift = masked_sift(read_file(folder + "\\hospital.sift"));
    check(status == 0 && reference_sift.find("minabnorm=") != std::string::npos, "the reference check");
}

// Everything a held file's stream still reads from its start.
std::string read_all(std::FILE* held) {
    std::rewind(held);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, held)) > 0) text.append(buffer, n);
    return text;
}

void held(const char* name, bool sharing_deletion) {
    const std::string folder = data_set(name);
    const std::string sift = folder + "\\hospital.sift";
    std::FILE* holder = sharing_deletion ? platform::open_file(sift.c_str(), "rb") : std::fopen(sift.c_str(), "rb");
    if (!holder) return check(false, std::string(name) + ": the earlier .sift is held");
    PROCESS_INFORMATION process = start_check(folder, false);
    const long status = finish_check(process);
    const std::string through_holder = read_all(holder);
    std::fclose(holder);
    const std::string what = std::string(name) + ": ";
    check(status == 0, what + "the check ends with status 0", std::to_string(status));
    check(masked_sift(read_file(sift)) == reference_sift, what + "hospital.sift is the reference's analysis");
    check(!temporary_left(folder), what + "no temporary file is left");
    if (sharing_deletion)
        check(through_holder == EARLIER || masked_sift(through_holder) == reference_sift,
              what + "the holder reads the old file (replaced) or the new one (written in place), not a mix",
              through_holder.substr(0, 60));
    else
        check(masked_sift(through_holder) == reference_sift,
              what + "the holder reads the new text: the file was written in place", through_holder.substr(0, 60));
}

void planted_names() {
    const std::string folder = data_set("planted_names");
    PROCESS_INFORMATION process = start_check(folder, true);
    if (!process.hProcess) return check(false, "planted_names: the check starts suspended");
    const std::string prefix = folder + "\\hospital.sift." + std::to_string(process.dwProcessId) + "-";
    const std::string planted_file = prefix + "1.part";
    const std::string planted_folder = prefix + "2.part";
    write_file(planted_file, "planted\n");
    CreateDirectoryA(planted_folder.c_str(), nullptr);
    ResumeThread(process.hThread);
    const long status = finish_check(process);
    check(status == 0, "planted_names: the check ends with status 0", std::to_string(status));
    check(read_file(planted_file) == "planted\n", "planted_names: the planted file is untouched");
    const DWORD attributes = GetFileAttributesA(planted_folder.c_str());
    check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
          "planted_names: the planted folder is still there");
    check(masked_sift(read_file(folder + "\\hospital.sift")) == reference_sift,
          "planted_names: hospital.sift is the reference's analysis");
    DeleteFileA(planted_file.c_str());
    RemoveDirectoryA(planted_folder.c_str());
    check(!temporary_left(folder), "planted_names: no temporary file of the check is left");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: replacement_driver <quorvex.exe> <scratch folder> <examples folder>\n");
        return 2;
    }
    quorvex = windows_path(argv[1]);
    scratch = windows_path(argv[2]);
    examples = windows_path(argv[3]);
    CreateDirectoryA(scratch.c_str(), nullptr);
    reference();
    held("held_sharing_deletion", true);
    held("held_plainly", false);
    planted_names();
    std::printf("%d of %d checks passed\n", passed_count(), passed_count() + failed_count());
    return failed_count() == 0 ? 0 : 1;
}
