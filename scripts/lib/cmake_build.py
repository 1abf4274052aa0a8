#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Configures and builds a tree with its progress in view.

A build of the whole tree takes minutes on a small machine, so the scripts
never hide it behind a silent redirection.  cmake --build is run with its
output read line by line: CMake's own progress lines ("[ 42%] Building CXX
object ...", or Ninja's "[12/40] ...") become, on a terminal, one line that
is rewritten in place, and elsewhere (a log, CI) a line every PERCENT_STEP
percent.  Everything else the build prints (compiler warnings and errors,
make's summary) is kept and shown after the progress; on a failure that is
the compiler's error.  The configure step is quiet unless it fails.

As a command, for the shell scripts: see USAGE below.
"""

import os
import re
import shutil
import subprocess
import sys

PERCENT_STEP = 10
MAKE_PROGRESS = re.compile(r"^\[\s*(\d+)%\]\s*(.*)$")
NINJA_PROGRESS = re.compile(r"^\[(\d+)/(\d+)\]\s*(.*)$")
# Lines that say nothing about the sources: make's own, and the status
# lines of a configure step that the build re-runs ("-- Configuring done").
# clang-tidy's "N warnings generated." counts the diagnostics its header
# filter hid (system, GoogleTest, Google Benchmark headers): not a finding.
NOISE = re.compile(r"^(g?make(\[\d+\])?: (Entering|Leaving) directory|"
                   r"Consolidate compiler generated dependencies of target |-- |"
                   r"\d+ warnings? (and \d+ errors? )?generated\.$)")


def jobs():
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)


def progress_of(line):
    """(percent, what) for a progress line of make or Ninja, else None."""
    m = MAKE_PROGRESS.match(line)
    if m:
        return int(m.group(1)), m.group(2)
    m = NINJA_PROGRESS.match(line)
    if m and int(m.group(2)) > 0:
        return int(m.group(1)) * 100 // int(m.group(2)), m.group(3)
    return None


def configure(prog, command, out=None):
    """Runs a configure command quietly; on a failure shows its output (on
    out, standard output by default).  Returns True when it succeeded."""
    out = out or sys.stdout
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        out.flush()
        sys.stderr.write(done.stdout.decode("utf-8", "replace"))
        sys.stderr.write("%s: %s failed\n" % (prog, " ".join(command)))
        return False
    return True


def build(prog, build_dir, targets=(), out=None):
    """Builds targets (all when empty) of build_dir, showing the progress on
    out (standard output by default).  Returns True when the build
    succeeded."""
    out = out or sys.stdout
    command = ["cmake", "--build", build_dir, "-j", jobs()]
    if targets:
        command += ["--target"] + list(targets)
    on_terminal = out.isatty()
    width = shutil.get_terminal_size((80, 24)).columns
    shown = -1        # the last step shown off a terminal
    other = []        # what the build printed besides its progress
    rewriting = False
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    for raw in proc.stdout:
        line = raw.decode("utf-8", "replace").rstrip("\n")
        step = progress_of(line)
        if step is None:
            if line and not NOISE.match(line):
                other.append(line)
            continue
        percent, what = step
        if percent + 50 < shown:
            # A further target of the same build starts again from 0 (a
            # parallel build only ever steps back a little).
            shown = -1
        text = "[%3d%%] %s" % (percent, what)
        if on_terminal:
            out.write("\r\033[K" + text[:max(width - 1, 20)])
            out.flush()
            rewriting = True
        elif percent // PERCENT_STEP > shown // PERCENT_STEP or (percent == 100 and shown < 100):
            out.write(text + "\n")
            out.flush()
            shown = percent
    status = proc.wait()
    if rewriting:
        out.write("\r\033[K")
        out.flush()
    if status != 0:
        sys.stderr.write("\n".join(other) + ("\n" if other else ""))
        sys.stderr.write("%s: the build in %s failed (%s)\n" % (prog, build_dir, " ".join(command)))
        return False
    if other:
        # Warnings: a clean tree has none, so they are worth a look.
        out.write("\n".join(other) + "\n")
    return True


USAGE = """\
Usage: scripts/lib/cmake_build.py [--as NAME] BUILD_DIR [TARGET...]

Builds TARGETs (default: all) of the configured tree BUILD_DIR with the
progress shown: on a terminal one line rewritten in place, elsewhere a line
every %d percent; after a failure, what the compiler printed.  Exits with 0,
or 1 when the build failed.

Options:
  --as NAME    the name the messages start with (the calling script's)
  -h, --help   print this help and exit

Environment:
  CMAKE_BUILD_PARALLEL_LEVEL   parallel build jobs (default: the processors)

Example:
  scripts/lib/cmake_build.py --as scripts/build build""" % PERCENT_STEP


def main():
    parser = cli.Parser("scripts/lib/cmake_build.py", USAGE)
    parser.add_argument("--as", dest="name", default="cmake_build")
    parser.add_argument("build_dir")
    parser.add_argument("targets", nargs="*")
    args = parser.parse_args()
    parser.existing_dir(args.build_dir)
    if not os.path.isfile(os.path.join(args.build_dir, "CMakeCache.txt")):
        parser.error("%s is not a configured build tree (no CMakeCache.txt)" % args.build_dir)
    return 0 if build(args.name, args.build_dir, args.targets) else 1


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import cli  # noqa: E402

    cli.run(main)
