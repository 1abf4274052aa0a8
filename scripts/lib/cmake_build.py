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

As a command, for the shell scripts:

    scripts/lib/cmake_build.py [--as NAME] BUILD_DIR [TARGET...]

builds TARGETs (default: all) of the configured tree BUILD_DIR and exits
with cmake's status.  CMAKE_BUILD_PARALLEL_LEVEL sets the parallel jobs
(default: the processors); NAME is the caller's name for its messages.
"""

import os
import re
import shutil
import subprocess
import sys

PERCENT_STEP = 10
MAKE_PROGRESS = re.compile(r"^\[\s*(\d+)%\]\s*(.*)$")
NINJA_PROGRESS = re.compile(r"^\[(\d+)/(\d+)\]\s*(.*)$")
# Lines of make's own that say nothing about the sources.
NOISE = re.compile(r"^(g?make(\[\d+\])?: (Entering|Leaving) directory|"
                   r"Consolidate compiler generated dependencies of target )")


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


def configure(prog, command, out=sys.stdout):
    """Runs a configure command quietly; on a failure shows its output.
    Returns True when it succeeded."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        out.flush()
        sys.stderr.write(done.stdout.decode("utf-8", "replace"))
        sys.stderr.write("%s: %s failed\n" % (prog, " ".join(command)))
        return False
    return True


def build(prog, build_dir, targets=(), out=sys.stdout):
    """Builds targets (all when empty) of build_dir, showing the progress on
    out.  Returns True when the build succeeded."""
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
        if percent < shown:
            shown = -1    # a further target of the same build starts at 0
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


def main(argv):
    args = argv[1:]
    prog = "cmake_build"
    if len(args) >= 2 and args[0] == "--as":
        prog, args = args[1], args[2:]
    if not args or args[0].startswith("-"):
        sys.stderr.write("usage: scripts/lib/cmake_build.py [--as NAME] BUILD_DIR [TARGET...]\n")
        return 2
    if not os.path.isfile(os.path.join(args[0], "CMakeCache.txt")):
        sys.stderr.write("%s: %s is not a configured build tree\n" % (prog, args[0]))
        return 2
    return 0 if build(prog, args[0], args[1:]) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
