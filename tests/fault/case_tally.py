"""The tally of a fault runner's cases: each case's line, and the end."""
import shutil


class CaseTally:
    def __init__(self):
        self.failures = 0
        self.count = 0

    def expect(self, name, problems):
        """One case: "ok" or "FAIL" with its problems."""
        self.count += 1
        if problems:
            self.failures += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s" % name)

    def finish(self, scratch):
        """The last line; the scratch folder goes when every case passed.
        Returns the exit status."""
        print("%d of %d cases passed" % (self.count - self.failures, self.count))
        if not self.failures:
            shutil.rmtree(scratch, ignore_errors=True)
        return 1 if self.failures else 0
