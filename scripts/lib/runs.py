# SPDX-License-Identifier: MIT
"""The program runs of programs/runs.json, read by scripts/tour and
scripts/capture-docs: loading the manifest, the command line a run shows,
and making a run from a stage directory.

A stage is a fresh directory whose build/ is a link to the build tree, so a
run reads as a learner types it at the project root (./build/NAME) whatever
the build directory is, and plugin_check finds build/libtextfx.so of that
tree.  The stage also links src/ and docs/examples/ for the runs that
compile an example.
"""

import json
import os
import shlex
import shutil
import subprocess
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MANIFEST = os.path.join(ROOT, "programs", "runs.json")


def load(who=None):
    """The runs in manifest order; only those made by who ("tour" or
    "docs") when given."""
    with open(MANIFEST, encoding="utf-8") as f:
        runs = json.load(f)["runs"]
    return [r for r in runs if who is None or who in r["in"]]


def needed_file(run):
    """The file under build/ the run cannot go without."""
    return run.get("needs") or run.get("program")


def shell_quote_printf(text):
    """The stdin text as the argument of printf in single quotes, with the
    newlines written as \\n."""
    body = text.replace("\\", "\\\\").replace("'", "'\\''").replace("%", "%%").replace("\n", "\\n")
    return "'%s'" % body


def shown_command(run):
    """The command line of a run as a learner types it at the root."""
    if "show" in run:
        return run["show"]
    if "shell" in run:
        return run["shell"].replace("; ", "\n$ ")
    words = ["./build/" + run["program"]] + [shlex.quote(a) for a in run.get("args", [])]
    command = " ".join(words)
    if run.get("stdin"):
        command = "printf %s | %s" % (shell_quote_printf(run["stdin"]), command)
    elif run.get("show_stdin"):
        command = "%s < /dev/null" % command
    return command


def status_shown(status):
    """The exit status as the shell shows it: 128 + N for signal N."""
    return 128 - status if status < 0 else status


class Stage:
    """A stage directory for build_dir; use with `with`."""

    def __init__(self, build_dir):
        self.build_dir = os.path.abspath(build_dir)
        self.path = None

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="vesk-stage-")
        os.symlink(self.build_dir, os.path.join(self.path, "build"))
        os.symlink(os.path.join(ROOT, "src"), os.path.join(self.path, "src"))
        os.mkdir(os.path.join(self.path, "docs"))
        os.symlink(os.path.join(ROOT, "docs", "examples"), os.path.join(self.path, "docs", "examples"))
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def execute(self, run, runner=(), capture=True, timeout=600):
        """Makes the run.  With capture, returns (stdout, stderr, status);
        without, the run's standard output and error both go to this
        process's standard output and (None, None, status) is returned.
        runner goes in front of the program (valgrind)."""
        where = run.get("where", "root")
        if where == "root":
            cwd = self.path
        elif where == "docs":
            cwd = os.path.join(self.path, "docs")
        else:
            cwd = tempfile.mkdtemp(prefix="vesk-scratch-")
        env = dict(os.environ, LC_ALL="C")
        streams = dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE) if capture \
            else dict(stdout=None, stderr=subprocess.STDOUT)
        try:
            if run.get("setup"):
                subprocess.run(["sh", "-c", run["setup"]], cwd=cwd, check=True)
            stdin = run.get("stdin", "").encode()
            if "shell" in run:
                done = subprocess.run(["bash", "-o", "pipefail", "-c", run["shell"]], cwd=self.path,
                                      input=stdin, env=env, timeout=timeout, **streams)
            else:
                binary = os.path.join(self.build_dir, run["program"])
                if where == "scratch":
                    argv0 = binary      # run by absolute path, as "$OLDPWD/build/..." is
                else:
                    argv0 = run.get("argv0", "./build/" + run["program"])
                if runner:
                    command = list(runner) + [argv0] + run.get("args", [])
                    done = subprocess.run(command, cwd=cwd, input=stdin, env=env, timeout=timeout, **streams)
                else:
                    done = subprocess.run([argv0] + run.get("args", []), executable=binary, cwd=cwd,
                                          input=stdin, env=env, timeout=timeout, **streams)
            return done.stdout, done.stderr, done.returncode
        finally:
            if where == "scratch":
                shutil.rmtree(cwd, ignore_errors=True)
