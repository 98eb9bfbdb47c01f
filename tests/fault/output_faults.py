#!/usr/bin/env python3
"""The console programs on writes that fail, a file-size limit, inputs that
are not readable files and analyses cut short. Each case must end with its
diagnostic and status 1, never a signal, and leave no partial output that
could pass for a complete one.

Cases (data set: tests/data/hidden_outlier, stem ho; the file-size limit
uses examples/hospital, whose analysis is larger than the limit):

  stdout_full_*       standard output is /dev/full: one line on standard
                      error, status 1 (the report is lost; the analysis, if
                      the check finished it, is whole)
  list_full_*         <stem>.list is a link to /dev/full (a name that is no
                      regular file is written in place): message 0 " for
                      writing" naming it, status 1, the link gone
  tmp_full, sift_full the same for the progress file (an earlier analysis
                      untouched) and the analysis
  file_size_limit     the check under a file-size limit below its analysis:
                      no SIGXFSZ, message 0 for the .sift, whose earlier
                      file is kept byte for byte
  file_size_limit_at_close
                      the same with the limit one byte below the whole
                      analysis, so that only the close's last write fails:
                      a file whose close failed never takes the name

No case leaves a temporary file of a .sift or .list (<name>.<process>-<n>.part).
  directory_*         a directory as .names, .data, .test (check) or .cases,
                      .sift (inspection): message 0 naming it, status 1, a
                      good analysis of an earlier check untouched
  unreadable_*        the same inputs as a file whose reads fail (a link
                      to /proc/self/mem): a read error is no end of file
  cut_<n>             the analysis cut after n bytes, for every n before its
                      record 0: message 30, status 1, no report

Natively every case runs; under Wine (the emulator given, which runs the
Windows programs) the ones Wine can show, and --cut-stride sets the cuts at
a stride to bound the time. Wine cannot show three: a file-size limit
(Windows has none, and under Wine the limit's signal ends Wine itself), a
file whose reads fail (/proc/self/mem is Linux's own), and the deletion of
a link to /dev/full (Wine does not delete links to the devices of the
system under it), so those run natively only.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import programs  # noqa: E402
from case_tally import CaseTally  # noqa: E402

FULL = "/dev/full"
STDOUT_FAILED = b"*** cannot open file standard output for writing\n"
EARLIER_SIFT = b"an earlier analysis\n"
MESSAGE_30 = re.compile(rb'\n\*\*\* sift file corrupted \(entry "[^"]*"\)\n$')
REPORT = re.compile(rb"possible anomal(y|ies) identified")


class Runner(CaseTally):
    def __init__(self, args):
        super().__init__()
        self.args = args
        self.wine = programs.under_wine(args)
        self.scratch = os.path.abspath(args.scratch)
        self.source = os.path.abspath(args.source)

    def folder(self, name, data_set="tests/data/hidden_outlier/ho"):
        folder = os.path.join(self.scratch, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        stem = os.path.join(self.source, data_set)
        for suffix in (".names", ".data"):
            shutil.copy(stem + suffix, folder)
        return folder

    def run(self, folder, program, arguments, stdout_path=None, file_size_limit=None):
        """Its exit status, standard output and standard error, CR LF made LF
        (Windows text mode); standard output to stdout_path (/dev/full gives
        b"") or a file beside folder."""
        command = programs.command(self.args, program) + arguments
        self.last_folder = folder
        if file_size_limit is None:
            status, out, err = programs.run(command, folder, stdout_path or folder + ".stdout",
                                            folder + ".stderr", timeout=600)
            if self.wine and stdout_path is None and not out:
                # Every run whose output is kept prints at least its
                # banner. On a loaded machine Wine has been seen to start
                # no program at all (it then writes nothing); that is noted
                # and the run made once more. A program that runs and
                # prints nothing does so again, and fails.
                print("no output under the emulator (status %d, standard error %r); run again"
                      % (status, err[:300]))
                status, out, err = programs.run(command, folder, folder + ".stdout", folder + ".stderr",
                                                timeout=600)
        else:
            # Native only: the output goes to pipes, which the limit does
            # not cover.
            limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
            result = subprocess.run(command, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                                    timeout=600, preexec_fn=limit)
            status, out, err = result.returncode, result.stdout, result.stderr
        return status, out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")

    def expect(self, name, problems):
        left = sorted(n for n in os.listdir(self.last_folder) if n.endswith(".part"))
        if left:
            problems.append("left %s" % ", ".join(left))
        super().expect(name, problems)

    def common(self, status, err, wanted_status=1, wanted_err=b""):
        problems = []
        if status < 0:
            problems.append("ended by signal %d" % -status)
        elif status != wanted_status:
            problems.append("exit status %d, expected %d" % (status, wanted_status))
        # Wine may write notes of its own to standard error.
        if self.wine:
            if wanted_err and err.count(wanted_err) != 1:
                problems.append("standard error %r, expected %r once" % (err[:200], wanted_err))
        elif err != wanted_err:
            problems.append("standard error %r, expected %r" % (err[:200], wanted_err))
        return problems

    # ---- a good analysis to start from -------------------------------------

    def good_analysis(self):
        folder = self.folder("good")
        status, out, err = self.run(folder, "quorvex", ["-f", "ho", "-r"])
        if status != 0:
            sys.exit("the check of ho failed: %r" % out[-300:])
        self.good = {n: open(os.path.join(folder, "ho" + n), "rb").read() for n in (".sift", ".list")}
        self.good_out = out

    def with_good_sift(self, name):
        folder = self.folder(name)
        with open(os.path.join(folder, "ho.sift"), "wb") as f:
            f.write(self.good[".sift"])
        return folder

    def read(self, folder, name):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            return "link"
        if os.path.isdir(path):
            return "directory"
        if not os.path.exists(path):
            return None
        return open(path, "rb").read()

    def same_sift(self, folder):
        sift = self.read(folder, "ho.sift")
        strip = lambda d: re.sub(rb'^id="[^"]*"', b"", d)
        return isinstance(sift, bytes) and strip(sift) == strip(self.good[".sift"])

    # ---- writes that fail ------------------------------------------------------

    def stdout_full(self):
        for program, arguments, whole_sift in (
                ("quorvex", ["-f", "ho"], True),
                ("quorvex", ["-f", "nosuch"], False),
                ("quorvex-inspect", ["-f", "ho"], False)):
            name = "stdout_full_%s_%s" % (program.replace("-", "_"), arguments[1])
            folder = self.with_good_sift(name) if program == "quorvex-inspect" else self.folder(name)
            if program == "quorvex-inspect":
                shutil.copy(os.path.join(folder, "ho.data"), os.path.join(folder, "ho.cases"))
            status, _, err = self.run(folder, program, arguments, stdout_path=FULL)
            problems = self.common(status, err, wanted_err=STDOUT_FAILED)
            # The report fits the output buffer, so the check finishes its
            # analysis before the flush fails: the analysis is whole.
            if whole_sift and not self.same_sift(folder):
                problems.append("the analysis is not whole")
            if program == "quorvex-inspect" and self.read(folder, "ho.sift") != self.good[".sift"]:
                problems.append("the inspection changed the analysis")
            self.expect(name, problems)

    def link_full(self, name, program, arguments, linked, data_set_cases=False, earlier_sift=False):
        folder = self.with_good_sift(name) if program == "quorvex-inspect" else self.folder(name)
        if earlier_sift:
            with open(os.path.join(folder, "ho.sift"), "wb") as f:
                f.write(EARLIER_SIFT)
        if data_set_cases:
            shutil.copy(os.path.join(folder, "ho.data"), os.path.join(folder, "ho.cases"))
        os.symlink(FULL, os.path.join(folder, linked))
        status, out, err = self.run(folder, program, arguments)
        problems = self.common(status, err)
        message = b"\n*** cannot open file %s for writing\n" % linked.encode()
        if not out.endswith(message):
            problems.append("stdout ends %r" % out[-120:])
        if REPORT.search(out):
            problems.append("a report was printed")
        # Wine does not delete a link to a device of the system under it.
        if not self.wine and self.read(folder, linked) is not None:
            problems.append("%s is still there" % linked)
        return folder, problems

    def writes_that_fail(self):
        folder, problems = self.link_full("list_full_checker", "quorvex", ["-f", "ho", "-r"], "ho.list")
        if not self.same_sift(folder):
            problems.append("the analysis, finished before the report, is not whole")
        self.expect("list_full_checker", problems)

        folder, problems = self.link_full("list_full_inspector", "quorvex-inspect", ["-f", "ho", "-r"], "ho.list",
                                          data_set_cases=True)
        if self.read(folder, "ho.sift") != self.good[".sift"]:
            problems.append("the inspection changed the analysis")
        self.expect("list_full_inspector", problems)

        # The progress file's first line is written before .data is read.
        folder, problems = self.link_full("tmp_full", "quorvex", ["-f", "ho"], "ho.tmp", earlier_sift=True)
        if self.read(folder, "ho.sift") != EARLIER_SIFT:
            problems.append("the earlier analysis changed")
        self.expect("tmp_full", problems)

        folder, problems = self.link_full("sift_full", "quorvex", ["-f", "ho"], "ho.sift")
        self.expect("sift_full", problems)

    def file_size_limit(self):
        # The size of the whole analysis: a limit one byte below it lets
        # every write before the close through (the stream writes whole
        # buffers) and fails the last, which the close makes.
        folder = self.folder("file_size_limit_whole", "examples/hospital")
        status, _, _ = self.run(folder, "quorvex", ["-f", "hospital"])
        whole = os.path.getsize(os.path.join(folder, "hospital.sift"))
        if status != 0:
            sys.exit("the check of hospital failed")
        for name, limit in (("file_size_limit", 8192), ("file_size_limit_at_close", whole - 1)):
            folder = self.folder(name, "examples/hospital")
            with open(os.path.join(folder, "hospital.sift"), "wb") as f:
                f.write(EARLIER_SIFT)
            status, out, err = self.run(folder, "quorvex", ["-f", "hospital"], file_size_limit=limit)
            problems = self.common(status, err)
            if not out.endswith(b"\n*** cannot open file hospital.sift for writing\n"):
                problems.append("stdout ends %r" % out[-120:])
            if self.read(folder, "hospital.sift") != EARLIER_SIFT:
                problems.append("the earlier analysis changed")
            self.expect(name, problems)

    # ---- inputs that are not readable files -------------------------------------

    def unreadable_inputs(self):
        table = (
            ("quorvex", "ho.names", b"Options:\n\tApplication `ho'\n\n*** cannot open file ho.names\n"),
            ("quorvex", "ho.data", b"Options:\n\tApplication `ho'\n\n*** cannot open file ho.data\n"),
            ("quorvex", "ho.test", b"Read 201 cases (2 attributes) from ho.data\n\n*** cannot open file ho.test\n"),
            ("quorvex-inspect", "ho.cases", b"Read saved analysis from ho.sift\n\n*** cannot open file ho.cases\n"),
            ("quorvex-inspect", "ho.sift", b"Options:\n\tApplication `ho'\n\n*** cannot open file ho.sift\n"),
        )
        # A directory; natively also a file whose reads fail (the memory of
        # the process reading it, which gives an error at offset 0).
        kinds = ("directory",) if self.wine else ("directory", "unreadable")
        for kind in kinds:
            for program, input_name, ending in table:
                name = kind + "_" + input_name.replace(".", "_")
                folder = self.with_good_sift(name)
                if program == "quorvex-inspect" and input_name != "ho.cases":
                    shutil.copy(os.path.join(folder, "ho.data"), os.path.join(folder, "ho.cases"))
                path = os.path.join(folder, input_name)
                if os.path.exists(path):
                    os.remove(path)
                if kind == "directory":
                    os.mkdir(path)
                else:
                    os.symlink("/proc/self/mem", path)
                self.unreadable_input(name, folder, program, input_name, ending)

    def unreadable_input(self, name, folder, program, input_name, ending):
        status, out, err = self.run(folder, program, ["-f", "ho"])
        problems = self.common(status, err)
        if not out.endswith(ending):
            problems.append("stdout ends %r" % out[-160:])
        if input_name != "ho.sift" and self.read(folder, "ho.sift") != self.good[".sift"]:
            problems.append("the good analysis changed")
        self.expect(name, problems)

    # ---- analyses cut short --------------------------------------------------------

    def cuts(self):
        sift = self.good[".sift"]
        end = sift.rindex(b"\n0\n") + 1  # where record 0 begins
        folder = self.folder("cuts")
        shutil.copy(os.path.join(folder, "ho.data"), os.path.join(folder, "ho.cases"))
        stride = self.args.cut_stride
        for n in list(range(0, end + 1, stride)) + ([end] if end % stride else []):
            with open(os.path.join(folder, "ho.sift"), "wb") as f:
                f.write(sift[:n])
            status, out, err = self.run(folder, "quorvex-inspect", ["-f", "ho"])
            problems = self.common(status, err)
            if not MESSAGE_30.search(out):
                problems.append("stdout ends %r" % out[-160:])
            if REPORT.search(out):
                problems.append("a report was printed")
            self.expect("cut_%d" % n, problems)


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--source", required=True, help="the source tree")
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--cut-stride", type=int, default=1)
    args = ap.parse_args()
    runner = Runner(args)
    shutil.rmtree(runner.scratch, ignore_errors=True)
    runner.good_analysis()
    runner.stdout_full()
    runner.writes_that_fail()
    if not runner.wine:
        runner.file_size_limit()
    runner.unreadable_inputs()
    runner.cuts()
    return runner.finish(runner.scratch)


if __name__ == "__main__":
    sys.exit(main())
