#!/usr/bin/env python3
"""A whole `.sift` or `.list` keeps what writing the file in place kept: it is
written under a temporary name and put in place only where that loses
nothing, and in place otherwise; its temporary file is never opened
through a name that someone else made.

Cases (data set: examples/hospital; each checks with -r and inspects with
-r, over an earlier `.sift` and `.list`, unless it says otherwise; each
run's `.sift` and `.list` must be the reference run's, byte for byte but
for the date of the analysis, and no temporary file may be left):

  long_<n>            a stem whose last component is n characters (238 to
                      249): its `.sift` and `.list` fit the 255-byte limit
                      of a name, `<name>.<process>-<n>.part` does not; both
                      programs end with status 0 (natively and under Wine)
  unwritable_folder   a folder in which the user may not create files,
                      holding a `.sift`, `.tmp` and `.list` the user may
                      write (the superuser runs this as nobody): status 0,
                      the files written in place
  symbolic_link       `.sift` and `.list` are symbolic links (a relative
                      and an absolute one) to files in another folder: the
                      links stay as they were, and the files they name get
                      the new text
  dangling_link       `.sift` is a link that names no file: the link stays
                      and the file it names is made
  hard_link           `.sift` and `.list` each have a second name: both
                      names show the new text (one file)
  mode_600            a `.sift` of mode 600 keeps mode 600
  mode_640_umask_000  a `.sift` of mode 640, with umask 000: keeps 640
  group_member        (superuser only) a `.sift` of another user, of a group
                      the user is a member of, mode 664: the check keeps its
                      owner, group and mode
  own_group           (superuser only) the user's own `.sift`, of another
                      group the user is a member of, mode 640: keeps that
                      group and mode
  planted_names       the names the check's temporary files will take
                      exist before it starts: a symbolic link to another
                      file and FIFOs (made in the program's own process
                      before it runs, so with its process number): status
                      0 at once, the link's file untouched, both names
                      still there as they were, the outputs whole
  namespaces          (where unshare can make process-id namespaces) two
                      checks of one stem, each process 1 of a namespace of
                      its own, the first stopped while its temporary file
                      exists and the second run whole meanwhile: both end
                      with status 0 and the `.sift` is whole
  refused_rename      the `.sift` is replaced by a folder holding a file
                      while the check writes its temporary file (the check
                      stopped meanwhile), so the rename is refused: status
                      1, message 0 naming the `.sift`, the folder as it
                      was, and no temporary file left

Under Wine only the long_ cases run: the rest are Linux's (users, modes,
links, FIFOs, namespaces, signals). Each program started has its own
time-out, so a check that hangs (on a FIFO, say) fails here rather than at
the suite's time-out.
"""
import argparse
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import programs  # noqa: E402
from case_tally import CaseTally  # noqa: E402
from interruptions import write_big  # noqa: E402

EARLIER_SIFT = b"an earlier analysis\n"
EARLIER_LIST = b"an earlier list\n"
ID = re.compile(rb'^id="[^"]*"')
RUN_SECONDS = 120
NOBODY = 65534
MEMBER_GROUP = 4242


def as_user(uid, gid, groups=(), umask=None):
    """A preexec_fn that runs the program as uid and gid with groups."""
    def switch():
        os.setgroups(list(groups))
        os.setgid(gid)
        os.setuid(uid)
        if umask is not None:
            os.umask(umask)
    return switch


class Runner(CaseTally):
    def __init__(self, args):
        super().__init__()
        self.args = args
        self.wine = programs.under_wine(args)
        self.scratch = os.path.abspath(args.scratch)
        self.hospital = os.path.join(os.path.abspath(args.source), "examples", "hospital")
        self.root = hasattr(os, "geteuid") and os.geteuid() == 0

    def command(self, program, arguments):
        return programs.command(self.args, program) + arguments

    def data_set(self, name, stem="hospital", suffixes=(".names", ".data", ".cases")):
        folder = os.path.join(self.scratch, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for suffix in suffixes:
            shutil.copy(self.hospital + suffix, os.path.join(folder, stem + suffix))
        return folder

    def run(self, folder, program, arguments, **options):
        """Exit status and standard output (CR LF as LF) of one run, which
        must end within RUN_SECONDS."""
        try:
            status, out, _ = programs.run(self.command(program, arguments), folder, folder + ".stdout",
                                          timeout=RUN_SECONDS, **options)
        except subprocess.TimeoutExpired:
            return None, b""
        return status, out.replace(b"\r\n", b"\n")

    @staticmethod
    def read(path):
        return open(path, "rb").read() if os.path.isfile(path) else None

    @staticmethod
    def same(found, wanted):
        """The same file; an analysis told apart by its date alone is the same."""
        if found is None or wanted is None:
            return found is wanted
        return ID.sub(b"", found) == ID.sub(b"", wanted)

    @staticmethod
    def parts(*folders):
        return sorted(n for f in folders for n in os.listdir(f) if n.endswith(".part"))

    def status_problems(self, what, status, wanted=0):
        if status is None:
            return ["%s did not end within %d s" % (what, RUN_SECONDS)]
        return [] if status == wanted else ["%s: exit status %d, expected %d" % (what, status, wanted)]

    def reference(self):
        folder = self.data_set("reference")
        status, _ = self.run(folder, "quorvex", ["-f", "hospital", "-r"])
        sift, check_list = self.read(os.path.join(folder, "hospital.sift")), \
            self.read(os.path.join(folder, "hospital.list"))
        status2, _ = self.run(folder, "quorvex-inspect", ["-f", "hospital", "-r"])
        inspect_list = self.read(os.path.join(folder, "hospital.list"))
        if status != 0 or status2 != 0 or not sift or not check_list or not inspect_list:
            sys.exit("the reference runs of hospital failed")
        self.sift, self.check_list, self.inspect_list = sift, check_list, inspect_list

    def check_and_inspect(self, folder, stem="hospital", sift_path=None, list_path=None, **options):
        """The check and the inspection, each with -r; the problems found in
        their statuses and in the files at sift_path and list_path (the
        stem's own by default)."""
        sift_path = sift_path or os.path.join(folder, stem + ".sift")
        list_path = list_path or os.path.join(folder, stem + ".list")
        problems = []
        status, _ = self.run(folder, "quorvex", ["-f", stem, "-r"], **options)
        problems += self.status_problems("the check", status)
        if not self.same(self.read(sift_path), self.sift):
            problems.append("the check's .sift is not the reference's")
        if self.read(list_path) != self.check_list:
            problems.append("the check's .list is not the reference's")
        status, _ = self.run(folder, "quorvex-inspect", ["-f", stem, "-r"], **options)
        problems += self.status_problems("the inspection", status)
        if self.read(list_path) != self.inspect_list:
            problems.append("the inspection's .list is not the reference's")
        return problems

    @staticmethod
    def plant(folder, stem="hospital"):
        for suffix, text in ((".sift", EARLIER_SIFT), (".list", EARLIER_LIST)):
            with open(os.path.join(folder, stem + suffix), "wb") as f:
                f.write(text)

    def finish_case(self, name, problems, *folders):
        left = self.parts(*folders)
        if left:
            problems.append("left %s" % ", ".join(left))
        self.expect(name, problems)

    # ---- names near the limit -----------------------------------------------

    def long_names(self):
        for n in (238, 241, 244, 249):
            stem = "s" * n
            folder = self.data_set("long_%d" % n, stem)
            self.plant(folder, stem)
            self.finish_case("long_%d" % n, self.check_and_inspect(folder, stem), folder)

    # ---- a folder that takes no new file ------------------------------------

    def unwritable_folder(self):
        folder = self.data_set("unwritable_folder")
        self.plant(folder)
        with open(os.path.join(folder, "hospital.tmp"), "wb") as f:
            f.write(b"earlier progress\n")
        options = {}
        for name in ("hospital.sift", "hospital.list", "hospital.tmp"):
            os.chmod(os.path.join(folder, name), 0o666)
        if self.root:
            # The folder stays the superuser's (755); nobody may write the
            # three files but create none there.
            options["preexec_fn"] = as_user(NOBODY, NOBODY)
        else:
            os.chmod(folder, 0o555)
        try:
            problems = self.check_and_inspect(folder, **options)
        finally:
            os.chmod(folder, 0o755)
        self.finish_case("unwritable_folder", problems, folder)

    # ---- links -------------------------------------------------------------

    def symbolic_link(self):
        folder = self.data_set("symbolic_link")
        elsewhere = os.path.join(self.scratch, "symbolic_link_targets")
        shutil.rmtree(elsewhere, ignore_errors=True)
        os.makedirs(elsewhere)
        sift_target = os.path.join(elsewhere, "real.sift")
        list_target = os.path.join(elsewhere, "real.list")
        self.plant(elsewhere, "real")
        sift_link = os.path.join("..", "symbolic_link_targets", "real.sift")
        os.symlink(sift_link, os.path.join(folder, "hospital.sift"))
        os.symlink(list_target, os.path.join(folder, "hospital.list"))
        problems = self.check_and_inspect(folder, sift_path=sift_target, list_path=list_target)
        for name, wanted in (("hospital.sift", sift_link), ("hospital.list", list_target)):
            path = os.path.join(folder, name)
            if not os.path.islink(path) or os.readlink(path) != wanted:
                problems.append("%s is no longer the link to %s" % (name, wanted))
        self.finish_case("symbolic_link", problems, folder, elsewhere)

    def dangling_link(self):
        folder = self.data_set("dangling_link")
        os.symlink("named.sift", os.path.join(folder, "hospital.sift"))
        status, _ = self.run(folder, "quorvex", ["-f", "hospital"])
        problems = self.status_problems("the check", status)
        link = os.path.join(folder, "hospital.sift")
        if not os.path.islink(link) or os.readlink(link) != "named.sift":
            problems.append("the link changed")
        if not self.same(self.read(os.path.join(folder, "named.sift")), self.sift):
            problems.append("the file the link names is not the reference's analysis")
        self.finish_case("dangling_link", problems, folder)

    def hard_link(self):
        folder = self.data_set("hard_link")
        self.plant(folder)
        for suffix in (".sift", ".list"):
            os.link(os.path.join(folder, "hospital" + suffix), os.path.join(folder, "other" + suffix))
        problems = self.check_and_inspect(folder)
        if not self.same(self.read(os.path.join(folder, "other.sift")), self.sift):
            problems.append("the other name of the .sift kept the old text")
        if self.read(os.path.join(folder, "other.list")) != self.inspect_list:
            problems.append("the other name of the .list kept the old text")
        for suffix in (".sift", ".list"):
            if not os.path.samefile(os.path.join(folder, "hospital" + suffix), os.path.join(folder, "other" + suffix)):
                problems.append("hospital%s and other%s are no longer one file" % (suffix, suffix))
        self.finish_case("hard_link", problems, folder)

    # ---- owners and permission bits ----------------------------------------

    def status_case(self, name, mode, uid=None, gid=None, preexec_fn=None):
        """A check over an earlier .sift of mode (and owner uid, group gid):
        the new .sift has the same mode, owner and group."""
        folder = self.data_set(name)
        self.plant(folder)
        sift = os.path.join(folder, "hospital.sift")
        if uid is not None:
            os.chown(sift, uid, gid)
            # The user of the run reads the data set and writes the folder.
            os.chmod(folder, 0o777)
        os.chmod(sift, mode)
        before = os.stat(sift)
        status, _ = self.run(folder, "quorvex", ["-f", "hospital"], preexec_fn=preexec_fn)
        problems = self.status_problems("the check", status)
        after = os.stat(sift)
        if not self.same(self.read(sift), self.sift):
            problems.append("the .sift is not the reference's analysis")
        if stat.S_IMODE(after.st_mode) != stat.S_IMODE(before.st_mode):
            problems.append("mode %o, was %o" % (stat.S_IMODE(after.st_mode), stat.S_IMODE(before.st_mode)))
        if (after.st_uid, after.st_gid) != (before.st_uid, before.st_gid):
            problems.append("owner %d:%d, was %d:%d" % (after.st_uid, after.st_gid, before.st_uid, before.st_gid))
        os.chmod(folder, 0o755)
        self.finish_case(name, problems, folder)

    def statuses(self):
        self.status_case("mode_600", 0o600)
        self.status_case("mode_640_umask_000", 0o640, preexec_fn=lambda: os.umask(0))
        if not self.root:
            print("skip group_member, own_group: they need the superuser to make another user's files")
            return
        self.status_case("group_member", 0o664, 0, MEMBER_GROUP,
                         as_user(NOBODY, NOBODY, (MEMBER_GROUP,)))
        self.status_case("own_group", 0o640, NOBODY, MEMBER_GROUP,
                         as_user(NOBODY, NOBODY, (MEMBER_GROUP,)))

    # ---- names that someone else made ----------------------------------------

    def planted_names(self):
        folder = self.data_set("planted_names")
        self.plant(folder)
        victim = os.path.join(self.scratch, "planted_victim")
        with open(victim, "wb") as f:
            f.write(b"not the check's to write\n")

        def plant():
            # In the program's own process, before it runs: its number is
            # this one's. A check's first whole file is its .sift.
            pid = os.getpid()
            os.symlink(victim, os.path.join(folder, "hospital.sift.%d-1.part" % pid))
            os.mkfifo(os.path.join(folder, "hospital.sift.%d-2.part" % pid))
            os.mkfifo(os.path.join(folder, "hospital.list.%d-2.part" % pid))
            with open(os.path.join(folder, "planted.pid"), "w") as f:
                f.write("%d" % pid)

        status, _ = self.run(folder, "quorvex", ["-f", "hospital", "-r"], preexec_fn=plant)
        problems = self.status_problems("the check", status)
        pid = int(open(os.path.join(folder, "planted.pid")).read())
        link = os.path.join(folder, "hospital.sift.%d-1.part" % pid)
        fifos = [os.path.join(folder, "hospital.%s.%d-2.part" % (kind, pid)) for kind in ("sift", "list")]
        if self.read(victim) != b"not the check's to write\n":
            problems.append("the planted link's file was written")
        if not os.path.islink(link) or os.readlink(link) != victim:
            problems.append("the planted link is gone or changed")
        for fifo in fifos:
            if not os.path.exists(fifo) or not stat.S_ISFIFO(os.lstat(fifo).st_mode):
                problems.append("the planted FIFO %s is gone or changed" % os.path.basename(fifo))
        sift = os.path.join(folder, "hospital.sift")
        if os.path.islink(sift) or not self.same(self.read(sift), self.sift):
            problems.append("hospital.sift is not a file holding the reference's analysis")
        if self.read(os.path.join(folder, "hospital.list")) != self.check_list:
            problems.append("hospital.list is not the reference's")
        for path in [link] + fifos:
            if os.path.lexists(path):
                os.remove(path)
        self.finish_case("planted_names", problems, folder)

    # ---- two runs of one process number ---------------------------------------

    @staticmethod
    def child_of(pid):
        """The one child of process pid, or None."""
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def namespaces(self, big):
        probe = subprocess.run(["unshare", "--pid", "--fork", "--kill-child", "true"], capture_output=True)
        if probe.returncode != 0:
            print("skip namespaces: unshare cannot make a process-id namespace here (%r)" % probe.stderr[:100])
            return
        reference = os.path.join(self.scratch, "namespaces_reference")
        shutil.copytree(big, reference)
        status, _ = self.run(reference, "quorvex", ["-f", "big"])
        wanted = self.read(os.path.join(reference, "big.sift"))
        if status != 0 or not wanted:
            sys.exit("the reference check of big failed")
        folder = os.path.join(self.scratch, "namespaces")
        shutil.copytree(big, folder)
        self.plant(folder, "big")
        words = ["unshare", "--pid", "--fork", "--kill-child"] + self.command("quorvex", ["-f", "big"])
        first = subprocess.Popen(words, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        problems = []
        part = os.path.join(folder, "big.sift.1-1.part")
        deadline = time.monotonic() + RUN_SECONDS
        while not os.path.exists(part) and first.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        checker = self.child_of(first.pid)
        if not os.path.exists(part) or checker is None:
            first.kill()
            first.wait()
            self.expect("namespaces", ["the first check's temporary file big.sift.1-1.part never appeared"])
            return
        os.kill(checker, signal.SIGSTOP)
        try:
            second = subprocess.run(words, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    timeout=RUN_SECONDS)
            problems += self.status_problems("the second check", second.returncode)
            if not self.same(self.read(os.path.join(folder, "big.sift")), wanted):
                problems.append("the second check's .sift is not whole")
        finally:
            os.kill(checker, signal.SIGCONT)
        try:
            first.wait(timeout=RUN_SECONDS)
            problems += self.status_problems("the first check", first.returncode)
        except subprocess.TimeoutExpired:
            first.kill()
            problems.append("the first check did not end")
        if not self.same(self.read(os.path.join(folder, "big.sift")), wanted):
            problems.append("the .sift is not whole")
        self.finish_case("namespaces", problems, folder)

    # ---- a rename that fails ----------------------------------------------------

    def refused_rename(self, big):
        folder = os.path.join(self.scratch, "refused_rename")
        shutil.copytree(big, folder)
        self.plant(folder, "big")
        process = subprocess.Popen(self.command("quorvex", ["-f", "big"]), cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE)
        deadline = time.monotonic() + RUN_SECONDS
        seen = False
        while not seen and process.poll() is None and time.monotonic() < deadline:
            seen = bool(self.parts(folder))
        if not seen:
            process.kill()
            process.communicate()
            self.expect("refused_rename", ["the check's temporary file never appeared"])
            return
        process.send_signal(signal.SIGSTOP)
        sift = os.path.join(folder, "big.sift")
        os.remove(sift)
        os.makedirs(sift)
        with open(os.path.join(sift, "inside"), "wb") as f:
            f.write(b"kept\n")
        process.send_signal(signal.SIGCONT)
        try:
            out, _ = process.communicate(timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            out, _ = process.communicate()
        problems = self.status_problems("the check", process.returncode, 1)
        if not out.endswith(b"\n*** cannot open file big.sift for writing\n"):
            problems.append("its output ends %r" % out[-80:])
        if os.listdir(sift) != ["inside"] or self.read(os.path.join(sift, "inside")) != b"kept\n":
            problems.append("the folder in the .sift's place changed")
        self.finish_case("refused_rename", problems, folder)


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--source", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    runner = Runner(args)
    shutil.rmtree(runner.scratch, ignore_errors=True)
    os.makedirs(runner.scratch)
    runner.reference()
    runner.long_names()
    if not runner.wine:
        runner.unwritable_folder()
        runner.symbolic_link()
        runner.dangling_link()
        runner.hard_link()
        runner.statuses()
        runner.planted_names()
        big = os.path.join(runner.scratch, "big")
        os.makedirs(big)
        write_big(big)
        runner.namespaces(big)
        runner.refused_rename(big)
    return runner.finish(runner.scratch)


if __name__ == "__main__":
    sys.exit(main())
