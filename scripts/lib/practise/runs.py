# SPDX-License-Identifier: MIT
"""Building a submission and running its checks, each step in a sandbox.

A Place says where one submission is built and checked: the build tree
(the learner's own, or a grading run's overlay over the class tree), the
path the build reads the learner's file at, and the copy of the file put
there.  Everything of the project is read-only in the sandbox, the file the
exercise stands in for is masked, and nothing of /home, /root or /run, no
other submission, no other build tree is there."""
import concurrent.futures
import json
import os
import re
import shutil
import stat
import subprocess
import threading

from practise import exercises as ex
from practise import policy
from practise import reports
from practise import sandbox
from practise import ui

ROOT = ui.ROOT
TIME_LIMIT = 10.0
MEMORY_LIMIT_MIB = 4096
# The exit status of a process the sanitizers stopped (leaks excepted).
SANITIZER_EXIT = 86
BUILD_TIME_LIMIT = 1800.0
# The file a test process writes its result to: a pipe the grader reads,
# open in the test process only (tests/support/practise_guard.cpp).
VERDICT_OPTION = "--gtest_output=xml:/dev/fd/{VERDICT_FD}"


class Refused(Exception):
    """A submission that is not a copy of regular files of its own folder."""


def copy_submission(source, folder, target_name, within=None):
    """Copies the learner's file into folder; refuses a symbolic link, a
    file with other names (hard links), anything but a regular file, and a
    file whose folder lies outside within (the submission's own).  Returns
    the copy's path."""
    if within and not os.path.realpath(os.path.dirname(source)).startswith(
            os.path.realpath(within) + os.sep):
        raise Refused("%s is outside the submission's folder" % ui.shown(source))
    try:
        fd = os.open(source, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError as error:
        if os.path.islink(source):
            raise Refused("%s is a symbolic link; hand in the file itself" % ui.shown(source))
        raise Refused("%s cannot be read: %s" % (ui.shown(source), error.strerror))
    with os.fdopen(fd, "rb") as f:
        st = os.fstat(f.fileno())
        if not stat.S_ISREG(st.st_mode):
            raise Refused("%s is not a regular file" % ui.shown(source))
        if st.st_nlink > 1:
            raise Refused("%s has other names (hard links): hand in a file of your own" % ui.shown(source))
        data = f.read()
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, target_name)
    with open(target + ".tmp", "wb") as f:
        f.write(data)
    os.replace(target + ".tmp", target)
    os.utime(target, ns=(st.st_atime_ns, st.st_mtime_ns))
    return target


class Place:
    """Where one submission of an exercise is built and checked.

    tree:     the build tree's path (as the sandbox shows it)
    learner:  the path the build reads the learner's file at
    copy:     the copy of the learner's file, bound at learner
    overlay:  (lower, upper, work) when the tree is an overlay of a class
              tree, None when tree is a folder of its own
    extra:    further read-only binds (path, path) of the tree's inputs
    hidden:   paths of the project not to show"""

    def __init__(self, exercise, tree, learner, copy, overlay=None, extra=(), hidden=(),
                 display=None, masked=()):
        self.exercise = exercise
        self.name = exercise["name"]
        self.tree = tree
        self.learner = learner
        self.copy = copy
        self.overlay = overlay
        self.extra = list(extra)
        self.hidden = list(hidden)
        self.masked = list(masked)
        self.display = display or ui.shown(learner)
        self.mirror = os.path.join(tree, "practice-overlay", self.name)
        self.mirrored = os.path.join(self.mirror, exercise["file"])
        self.names = reports.Names(ROOT, self.display, self.mirrored, self.mirror, learner, tree,
                                   aliases(tree, exercise, learner))

    def mounts(self, writable):
        m = sandbox.Mounts()
        hide = set(self.hidden + [self.tree, os.path.dirname(self.learner)])
        hide.update(os.path.join(ROOT, n) for n in os.listdir(ROOT)
                    if n.startswith((".", "build", "practice")))
        _project(m, ROOT, hide)
        empty = sandbox.empty_file(os.path.dirname(self.copy))
        # The file the exercise stands in for (a header is an interface every
        # unit reads: it stays).
        ours = os.path.join(ROOT, self.exercise["file"])
        for path in [ours] + self.masked:
            if not path.endswith(".h") and path not in self.extra:
                m.mask(path, empty)
        if self.overlay:
            lower, upper, work = self.overlay
            m.overlay(lower, upper, work, self.tree, writable)
        elif writable:
            m.rw(self.tree)
        else:
            m.ro(self.tree)
        for path in self.extra:
            if path.endswith(".h") or path not in self.masked:
                m.ro(path)
            else:
                m.ro(empty, path)
        m.ro(self.copy, self.learner)
        return m.args


def aliases(tree, exercise, learner):
    """The other mirrors' links to the learner's file: where two exercises
    share a folder and both are in place, a unit may be compiled from the
    other's mirror."""
    found = []
    top = os.path.join(tree, "practice-overlay")
    try:
        names = os.listdir(top)
    except OSError:
        return found
    real = os.path.realpath(learner)
    for name in names:
        path = os.path.join(top, name, exercise["file"])
        if name != exercise["name"] and os.path.islink(path) and os.path.realpath(path) == real:
            found.append(path)
    return found


def _project(m, folder, hide):
    """The project read-only, entry by entry, leaving out the hidden paths
    (and going into a folder that holds one)."""
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if path in hide:
            continue
        if any(h.startswith(path + "/") for h in hide):
            if os.path.isdir(path) and not os.path.islink(path):
                _project(m, path, hide)
            continue
        m.ro(path)


def clean_env(extra=()):
    env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TMPDIR": "/tmp", "LANG": "C.UTF-8",
           "TERM": "dumb"}
    env.update(extra)
    return env


class Runner:
    """Runs commands of submissions: sandboxed unless told not to, at most
    jobs at once across everything that shares it."""

    def __init__(self, sandboxed, jobs, limits):
        self.sandboxed = sandboxed
        self.jobs = jobs
        self.limits = limits
        self.slots = threading.BoundedSemaphore(jobs)

    def run(self, place, command, env, writable=False, cwd=None, verdict=False, limits=None,
            file_size=None):
        limits = limits or self.limits
        with self.slots:
            if self.sandboxed:
                return sandbox.run(command, env, limits, sandbox=place.mounts(writable), cwd=cwd,
                                   verdict_fd_wanted=verdict, file_size=file_size)
            host_env = dict(os.environ)
            host_env.update(env)
            return sandbox.run(command, host_env, limits, cwd=cwd, verdict_fd_wanted=verdict,
                               file_size=file_size)


# --- configuring and building -------------------------------------------------------

def cached_value(build_dir, variable):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"%s:[A-Z]+=(.*)$" % re.escape(variable), line.rstrip("\n"))
                if m:
                    return m.group(1)
    except OSError:
        pass
    return None


def configure(names, practice_dir, build_dir):
    """Configures build_dir with the sanitizers for these exercises, the
    learner's files in practice_dir, unless it already is.  Returns None or
    the error's text.  Configuring runs no code of a submission."""
    wanted = ";".join(names)
    generated = any(os.path.exists(os.path.join(build_dir, f)) for f in ("build.ninja", "Makefile"))
    if (generated and cached_value(build_dir, "VESK_PRACTICE_DIR") == practice_dir
            and cached_value(build_dir, "VESK_PRACTICE") == wanted
            and cached_value(build_dir, "VESK_SANITIZE") == "ON"
            and cached_value(build_dir, "CMAKE_EXPORT_COMPILE_COMMANDS") == "ON"):
        return None
    command = ["cmake", "-S", ROOT, "-B", build_dir, "-DVESK_SANITIZE=ON",
               "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
               "-DVESK_PRACTICE_DIR=" + practice_dir, "-DVESK_PRACTICE=" + wanted]
    if cached_value(build_dir, "CMAKE_GENERATOR") is None:
        # A new tree: Debug builds in half the time and is what a debugger
        # wants; Ninja, when present, finds what to rebuild fastest.
        command += ["-DCMAKE_BUILD_TYPE=Debug"]
        if shutil.which("ninja"):
            command += ["-G", "Ninja"]
    ui.progress("configuring %s for %s" % (ui.shown(build_dir), ", ".join(names)))
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    if result.returncode != 0:
        return result.stdout[-4000:] + "The configuration in %s failed (see above)." % ui.shown(build_dir)
    return None


def build_trusted(build_dir, targets, jobs):
    """Builds targets of a tree that holds no submission (the class tree of
    a grading run, our own files in place); returns None or the error."""
    ui.progress("building %s" % " ".join(targets))
    result = subprocess.run(["cmake", "--build", build_dir, "-j", str(jobs), "--target"] + targets,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    if result.returncode != 0:
        return reports.first_build_error(result.stdout)
    return None


def build(runner, place, jobs, warnings_cache=None):
    """Builds what the exercise's checks need with the learner's file, in a
    sandbox that may write the tree only.  Returns (error, warnings): the
    first build error or None, and the warnings on the learner's file."""
    digest = ex.file_digest(place.copy)
    cached = (warnings_cache or {}).get("entry")
    fresh = isinstance(cached, dict) and cached.get("digest") == digest
    if not fresh:
        # Warnings come only from a compile: the copy is newer than what
        # was built from it, so every unit that reads it compiles again.
        os.utime(place.copy)
    command = ["cmake", "--build", place.tree, "-j", str(jobs), "--target"] + place.exercise["targets"]
    limits = dict(runner.limits, time=BUILD_TIME_LIMIT, memory=max(runner.limits["memory"], 4096))
    result = runner.run(place, command, clean_env(), writable=True, limits=limits,
                        file_size=1 << 30)
    output = place.names.learner_names(result.output)
    if result.returncode != 0 or result.stopped:
        error = reports.first_build_error(output)
        if result.stopped:
            error += "\n(the build was stopped by its %s)" % result.stopped
        return error, reports.learner_warnings(output, place.display)
    if fresh:
        warnings = [w.replace(cached.get("display", place.display), place.display)
                    for w in cached["warnings"]]
    else:
        warnings = reports.learner_warnings(output, place.display)
    if warnings_cache is not None:
        warnings_cache["entry"] = {"digest": digest, "warnings": warnings, "display": place.display}
    return None, warnings


# --- the checks -------------------------------------------------------------------------

def ctest_tests(build_dir, pattern=None, run_in=None):
    """The tests CTest has in build_dir (those matching pattern), as its
    JSON lists them, or None.  CTest lists a test binary's cases by running
    it: run_in(command) runs that where the binary may run (a sandbox when
    a submission is in it)."""
    command = ["ctest", "--test-dir", build_dir, "--show-only=json-v1"]
    if pattern:
        command += ["-R", pattern]
    if run_in:
        output = run_in(command)
    else:
        output = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, errors="replace", cwd=build_dir).stdout
    try:
        return json.loads(output[output.index("{"):])["tests"]
    except (ValueError, KeyError):
        return None


def list_checks(exercise, build_dir, run_in=None, tests=None):
    """The exercise's checks as CTest has them: [(name, command, cwd, env)];
    tests: ctest_tests() of the tree, when already read."""
    if tests is None:
        tests = ctest_tests(build_dir, exercise["checks"], run_in)
        if tests is None:
            return None
    else:
        tests = [t for t in tests if re.search(exercise["checks"], t["name"])]
    label = exercise.get("label")
    checks = []
    for test in tests:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = props.get("LABELS", [])
        if label and label not in labels and any(labels):
            continue
        env = dict(item.split("=", 1) for item in props.get("ENVIRONMENT", []) if "=" in item)
        checks.append((test["name"], test["command"], props.get("WORKING_DIRECTORY", build_dir), env))
    return checks


def test_places(binaries, run_in=None):
    """{check name: "file:line"} of GoogleTest binaries, from their own
    listing (run by run_in(command) when given)."""
    places = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda b: _places_of(b, run_in), binaries):
            places.update(found)
    return places


def _places_of(binary, run_in):
    """{check name: "file:line"} of one GoogleTest binary."""
    listing = '"$0" --gtest_list_tests --gtest_output=json:"$L" >/dev/null 2>&1; cat "$L"; rm -f "$L"'
    if run_in:
        output = run_in(["/bin/sh", "-c", "L=/tmp/list.json; " + listing, binary])
    else:
        output = subprocess.run(["/bin/sh", "-c", 'L="${TMPDIR:-/tmp}/vesk-list.$$.json"; ' + listing, binary],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                errors="replace", timeout=60,
                                env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0")).stdout
    try:
        data = json.loads(output)
    except ValueError:
        return {}
    places = {}
    for suite in data.get("testsuites", []):
        for case in suite.get("testsuite", []):
            places["%s.%s" % (suite["name"], case["name"])] = "%s:%s" % (
                case.get("file", "?"), case.get("line", "?"))
    return places


def sanitizer_env(limits, log_base=None):
    mib = limits["memory"]
    asan = ["detect_leaks=1", "hard_rss_limit_mb=%d" % mib, "max_allocation_size_mb=%d" % mib,
            "allocator_may_return_null=0", "detect_stack_use_after_return=1",
            "exitcode=%d" % SANITIZER_EXIT, "verify_asan_link_order=0"]
    ubsan = ["print_stacktrace=1", "halt_on_error=1", "exitcode=%d" % SANITIZER_EXIT]
    if log_base:
        asan.append("log_path=" + log_base)
        ubsan.append("log_path=" + log_base)
    return {"ASAN_OPTIONS": ":".join(asan), "UBSAN_OPTIONS": ":".join(ubsan)}


def place_of_test(path):
    return ui.shown(os.path.join(ROOT, path)) if not os.path.isabs(path) else path


def run_one(runner, place, check, places, verbose=False):
    """Runs one check.  Returns {"check", "passed", "kind", "message",
    "place", "time"}."""
    name, command, cwd, env_extra = check
    env = clean_env(env_extra)
    env.update(sanitizer_env(runner.limits))
    result = runner.run(place, list(command) + [VERDICT_OPTION], env, cwd=cwd, verdict=True)
    elapsed = result.elapsed
    found = reports.sanitizer_report(result.output, place.names, runner.limits["memory"])
    if result.returncode == SANITIZER_EXIT and not found:
        # The report went where the check captured its own standard error:
        # once more with the sanitizers writing to a file of their own,
        # shown after the check.  (Not always: the sanitizers create that
        # file's folder at start, which leaves errno set for the checks
        # that read it.)
        again = clean_env(env_extra)
        again.update(sanitizer_env(runner.limits, "/tmp/sanitizer"))
        logs = runner.run(place, ["/bin/sh", "-c", '"$@"; cat /tmp/sanitizer* >&2', "sh"]
                          + list(command), again, cwd=cwd)
        found = reports.sanitizer_report(logs.output, place.names, runner.limits["memory"])
    result_text = result.verdict.decode("utf-8", "replace") if result.verdict else ""
    state = reports.result_of(result_text, name)
    more = "... %d more lines; all of them: " + ui.command("check", "-v", place.name)
    message = reports.trim_message(result.output, place.names, place_of_test, more, verbose)
    if found is None and result.returncode == SANITIZER_EXIT:
        found = ("memory error", "stopped by the sanitizers (status %d); their report is lost in "
                 "what the check captured" % SANITIZER_EXIT)
    kind, text = reports.verdict(name, result.returncode, result.signalled, result.stopped, state,
                                 found, message, runner.limits)
    where = places.get(reports.check_name(name))
    return {"check": reports.check_name(name), "passed": kind == "passed", "kind": kind,
            "message": text, "place": place_of_test(where) if where else None, "time": elapsed}


def run_checks(runner, place, checks, places, verbose=False):
    """Runs the checks, at most the runner's jobs at once; the outcomes in
    order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(runner.jobs, len(checks)))) as pool:
        futures = [pool.submit(run_one, runner, place, c, places, verbose) for c in checks]
        try:
            return [f.result() for f in futures]
        except BaseException:
            for f in futures:
                f.cancel()
            sandbox.end_all()
            raise


def binaries_of(checks):
    return sorted({c[1][0] for c in checks})


# --- what a submission may define and call ---------------------------------------------

def refusals(runner, place, reference_cache):
    """Compiles the learner's file once more without the sanitizers and
    reads what it defines and calls (see policy.py); returns the refusal
    lines, empty when the file keeps to its exercise."""
    command = policy.compile_command(place)
    if command is None:
        return []
    key = place.name
    allowed = reference_cache.get(key)
    if allowed is None:
        allowed = policy.reference_symbols(place, command)
        reference_cache[key] = allowed
    script = policy.inspect_script(command, place.mirrored)
    result = runner.run(place, ["/bin/sh", "-c", script], clean_env(),
                        limits=dict(runner.limits, time=120.0, memory=4096))
    return policy.judge(result.output, allowed, place)
