#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""memcheck_run.py BUILD_DIR RUN: one program run of programs/runs.json
under valgrind memcheck, as scripts/tour --memcheck makes the tour's runs,
but for every run of a program: the failure runs too (an empty answer, no
input, no argument, the plug-in not found), whose error paths must release
what they acquired.  Passes when the run ends with the status the manifest
expects; a leak or any other memcheck error makes the status 99 instead.
Exits 77 (skipped) when valgrind is not installed.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import runs  # noqa: E402  (the manifest's reader, beside the scripts)

MEMCHECK = ["valgrind", "-q", "--error-exitcode=99", "--leak-check=full", "--track-origins=yes"]
SKIPPED = 77


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: memcheck_run.py BUILD_DIR RUN\n")
        return 2
    build_dir, name = sys.argv[1], sys.argv[2]
    if shutil.which("valgrind") is None:
        print("valgrind is not installed (scripts/setup installs it): skipped")
        return SKIPPED
    matching = [r for r in runs.load() if r["name"] == name and "program" in r]
    if not matching:
        sys.stderr.write("memcheck_run.py: no program run named %s in %s\n" % (name, runs.MANIFEST))
        return 2
    run = matching[0]
    with runs.Stage(build_dir) as stage:
        out, err, status = stage.execute(run, runner=MEMCHECK)
    if status == run["expect"]:
        return 0
    sys.stdout.write(out.decode(errors="replace"))
    sys.stdout.write(err.decode(errors="replace"))
    if status == 99:
        print("FAIL: %s: memcheck found errors (above)" % name)
    else:
        print("FAIL: %s: exit status %d under valgrind, expected %d" % (name, status, run["expect"]))
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.stderr.write("memcheck_run.py: interrupted\n")
        sys.exit(130)
