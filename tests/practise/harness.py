# SPDX-License-Identifier: MIT
"""What every runner of tests/practise shares: the project's paths, the
workbench run as a learner or a teacher runs it, the workbench's own parts
to import, and a list of failed expectations.

    import harness
    out = harness.practise(work, "check", "darray")
    harness.expect(out.status == 0, "ours passes", out.stdout)
    sys.exit(harness.finish("controls_run"))"""
import hashlib
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PRACTISE = os.path.join(ROOT, "scripts", "practise")
HERE = os.path.dirname(os.path.abspath(__file__))
LOGS = os.path.join(HERE, "logs")
# The workbench's parts, imported by the unit tests (never copied).
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))

failures = []


def expect(condition, what, *texts):
    """Records what failed, with the texts that show it."""
    if not condition:
        failures.append(what + "".join("\n| " + str(t).replace("\n", "\n| ") for t in texts))
    return condition


def finish(name):
    for failure in failures:
        print("%s: %s" % (name, failure))
    return 1 if failures else 0


class Run:
    def __init__(self, status, stdout, stderr):
        self.status, self.stdout, self.stderr = status, stdout, stderr

    def __repr__(self):
        return "status %d\n%s%s" % (self.status, self.stdout, self.stderr)


def practise(work, *args, practice=None, build=None, env=None, timeout=1800):
    """scripts/practise ARGS from the project root, with work's practice
    folder and build tree unless given."""
    command = [sys.executable, PRACTISE, "--practice-dir", practice or os.path.join(work, "practice"),
               "--build-dir", build or os.path.join(work, "build"),
               "-j", os.environ.get("PRACTISE_JOBS", "2")] + list(args)
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       errors="replace", cwd=ROOT, env=env, timeout=timeout)
    return Run(r.returncode, r.stdout, r.stderr)


def exercises():
    import json
    with open(os.path.join(ROOT, "exercises", "exercises.json"), encoding="utf-8") as f:
        return json.load(f)["exercises"]


def planted(text, replace):
    """text with each [old, new] of replace applied; old must be there once."""
    for old, new in replace:
        if text.count(old) != 1:
            raise AssertionError("the text to replace is not there once: %r" % old)
        text = text.replace(old, new)
    return text


def line_of(text, snippet):
    """The number of the first line of text holding snippet."""
    for number, line in enumerate(text.splitlines(), 1):
        if snippet in line:
            return str(number)
    raise AssertionError("no line holds %r" % snippet)


def running(marker):
    """The processes whose command line holds marker."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if marker.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def tree_digest(folder):
    """A digest of every file's name, size, time and bytes below folder."""
    digest = hashlib.sha256()
    for base, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            st = os.lstat(path)
            digest.update(("%s %d %d\n" % (os.path.relpath(path, folder), st.st_size,
                                           st.st_mtime_ns)).encode())
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest.update(f.read())
    return digest.hexdigest()


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def grade_rows(out):
    """{(student, exercise): (result, checks, what)} of grade's tables."""
    rows, student = {}, None
    for line in out.splitlines():
        m = re.match(r"^== (\S+)$", line)
        if m:
            student = m.group(1)
            continue
        m = re.match(r"^(\S+)\s+(solved|not solved|build error|refused|not started|not graded)"
                     r"\s+(\d+/\d+)\s*(.*)$", line)
        if m and student:
            rows[(student, m.group(1))] = (m.group(2), m.group(3), m.group(4))
    return rows
