# SPDX-License-Identifier: MIT
"""The learner's commands: check, watch, start, reset, status, next.

A check builds the project with the learner's file in place of ours and
runs the exercise's checks, the build and every check in a sandbox
(runs.py, sandbox.py); the learner's build tree is written only by the
build."""
import concurrent.futures
import json
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

from practise import exercises as ex
from practise import reports
from practise import runs
from practise import sandbox
from practise import ui

ROOT = ui.ROOT
WARNINGS_SHOWN = 10
print_list = ex.print_list


def sandbox_choice(no_sandbox):
    """(sandboxed, line): whether checks run in the sandbox, and the line
    that says why not."""
    if no_sandbox:
        return False, "the sandbox is turned off (--no-sandbox)"
    reason = sandbox.disabled_reason()
    return reason is None, reason


def plural(count, word):
    return "%d %s%s" % (count, word, "" if count == 1 else "s")


def _warnings_cache(build_dir):
    try:
        with open(os.path.join(build_dir, "practise-warnings.json"), encoding="utf-8") as f:
            cache = json.load(f)
        return cache if isinstance(cache, dict) else {}
    except (OSError, ValueError):
        return {}


def _save_warnings_cache(build_dir, cache):
    path = os.path.join(build_dir, "practise-warnings.json")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(cache, f, indent=1)
    os.replace(path + ".tmp", path)


def refused_outcomes(kind, message, checks):
    """Every check of an exercise failed for one reason (a build error, a
    refused file), the clean-compile check first."""
    names = [ex.CLEAN_CHECK] + [reports.check_name(c[0]) for c in checks or []]
    return [{"check": n, "passed": False, "kind": kind, "message": message, "place": None, "time": 0.0}
            for n in names]


def print_failure(outcome, indent="  "):
    where = outcome.get("place")
    if where:
        print("%sthe check is at %s" % (indent, where))
    if outcome["message"]:
        print("\n".join(indent + line for line in outcome["message"].splitlines()))


def check(exercise, practice_dir, build_dir, jobs, limits, verbose=False, no_sandbox=False):
    """Builds with the learner's file, runs the checks, says how it went.
    Returns (status, outcomes): status 0 when the exercise is solved, 1
    otherwise; outcomes the checks with the clean-compile check, or None."""
    name = exercise["name"]
    path = ex.learner_file(exercise, practice_dir)
    if not os.path.lexists(path):
        print(ex.not_started_line(exercise))
        return 1, None
    sandboxed, why = sandbox_choice(no_sandbox)
    runner = runs.Runner(sandboxed, jobs, limits)
    with ex.FileLock(os.path.join(build_dir, ".practise.lock"),
                     "waiting for the other check in %s" % ui.shown(build_dir)):
        error = runs.configure([name], practice_dir, build_dir)
        if error is not None:
            print(error)
            return 1, None
        try:
            copy = runs.copy_submission(path, os.path.join(build_dir, "practise-submission", name),
                                        ex.file_name(exercise), within=practice_dir)
        except runs.Refused as refusal:
            print("Not checked: %s" % refusal)
            ex.record_result(practice_dir, name, {"state": "build error", "solved": False,
                                                  "first_failing": {"check": ex.BUILD_CHECK,
                                                                    "kind": "refused"}})
            return 1, refused_outcomes("refused", str(refusal), [])
        if not sandboxed:
            ui.progress("%s: the checks run without it, as you, in the project" % why)
        place = runs.Place(exercise, build_dir, path, copy if sandboxed else path,
                           display=ui.shown(path))
        cache = _warnings_cache(build_dir)
        entry = {"entry": cache.get(name)}
        ui.progress("building %s" % " ".join(exercise["targets"]))
        error, warnings = runs.build(runner, place, jobs, entry)
        if entry.get("entry"):
            cache[name] = entry["entry"]
            _save_warnings_cache(build_dir, cache)
        if error is not None:
            ex.record_result(practice_dir, name, {"state": "build error", "solved": False,
                                                  "first_failing": {"check": ex.BUILD_CHECK,
                                                                    "kind": "build error"}})
            print("Build error, the checks did not run:")
            print(error)
            return 1, [{"check": ex.BUILD_CHECK, "passed": False, "kind": "build error",
                        "message": error}]

        def in_tree(command):
            return runner.run(place, command, runs.clean_env(), writable=True,
                              limits=dict(limits, time=300.0)).output

        # What the file defines and calls is read while the checks are listed.
        with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
            inspected = pool.submit(runs.refusals, runner, place, {})
            checks = runs.list_checks(exercise, build_dir, in_tree if sandboxed else None)
            places = runs.test_places(runs.binaries_of(checks or []), in_tree if sandboxed else None)
            refused = inspected.result()
        if not checks:
            print("No checks ran for %s (pattern %s)." % (name, exercise["checks"]))
            return 1, None
        if refused:
            text = "\n".join(refused)
            print("Not checked: your file %s" % text.replace("\n", "\n  and "))
            ex.record_result(practice_dir, name, {"state": "build error", "solved": False,
                                                  "first_failing": {"check": ex.BUILD_CHECK,
                                                                    "kind": "refused"}})
            print("%s for a hint" % ui.command("hint", name))
            return 1, refused_outcomes("refused", text, checks)
        ui.progress("running the %s of %s" % (plural(len(checks), "check"), name))
        if sandboxed:
            ui.progress(sandbox.limits_line(True, sandbox.cgroups_available(), limits))
        outcomes = runs.run_checks(runner, place, checks, places, verbose)
    return report(exercise, practice_dir, outcomes, warnings, verbose, ex.file_digest(copy))


def report(exercise, practice_dir, outcomes, warnings, verbose, digest):
    name = exercise["name"]
    if warnings:
        print("%s in your file (an exercise is solved only without them):"
              % plural(len(warnings), "warning"))
        shown = warnings if verbose else warnings[:WARNINGS_SHOWN]
        for w in shown:
            print("\n".join("  " + (line if verbose else reports.cut(line)) for line in w.splitlines()))
        if len(warnings) > len(shown):
            print("  ... and %d more" % (len(warnings) - len(shown)))
    passed = sum(1 for o in outcomes if o["passed"])
    clean = {"check": ex.CLEAN_CHECK, "passed": not warnings, "kind": "passed" if not warnings else "failed",
             "message": "\n".join(warnings), "count": len(warnings), "place": None, "time": 0.0}
    failing = [o for o in outcomes if not o["passed"]] + ([] if clean["passed"] else [clean])
    first = {"check": failing[0]["check"], "kind": failing[0]["kind"]} if failing else None
    ex.record_result(practice_dir, name, {
        "state": "checked", "passed": passed, "total": len(outcomes), "warnings": len(warnings),
        "solved": not failing, "first_failing": first, "digest": digest})
    print("%d of %d checks pass" % (passed, len(outcomes)))
    if verbose:
        for o in [clean] + outcomes:
            print("  %s  %s" % ("pass" if o["passed"] else "FAIL", o["check"]))
    if not failing:
        print("%s is solved. Compare with ours: %s" % (name, ui.command("solution", name)))
        return 0, [clean] + outcomes
    print("First failing check: %s" % failing[0]["check"])
    if failing[0] is not clean:
        print_failure(failing[0])
    if verbose:
        for o in failing[1:]:
            if o is not clean:
                print("Failing check: %s" % o["check"])
                print_failure(o)
    print("%s for a hint" % ui.command("hint", name))
    return 1, [clean] + outcomes


# --- watching -------------------------------------------------------------------------

def save_events(path, events, stop, watchers):
    """Puts an item into events for each save of path (an editor may write it
    in place or rename a new file over it): inotifywait -m on its folder
    when present, else polling its modification time."""
    directory, name = os.path.split(path)
    if shutil.which("inotifywait"):
        process = subprocess.Popen(
            ["inotifywait", "-m", "-q", "-e", "close_write", "-e", "moved_to", "-e", "create",
             "--format", "%f", directory],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        watchers.append(process)
        try:
            for line in process.stdout:
                if stop.is_set():
                    break
                if line.rstrip("\n") == name:
                    events.put(time.monotonic())
        finally:
            process.kill()
            process.wait()
        if stop.is_set():
            return
    def stamp():
        try:
            st = os.stat(path)
            return (st.st_mtime_ns, st.st_size, st.st_ino)
        except OSError:
            return None
    before = stamp()
    while not stop.is_set():
        time.sleep(0.5)
        now = stamp()
        if now != before and now is not None:
            before = now
            events.put(time.monotonic())


def watch(exercise, practice_dir, build_dir, jobs, limits, no_sandbox=False):
    path = ex.learner_file(exercise, practice_dir)
    if not os.path.exists(path):
        print(ex.not_started_line(exercise))
        return 1
    clear = sys.stdout.isatty()
    events = queue.Queue()
    stop = threading.Event()
    watchers = []
    watcher = threading.Thread(target=save_events, args=(path, events, stop, watchers), daemon=True)
    watcher.start()
    try:
        while True:
            if clear:
                sys.stdout.write("\033[2J\033[H")
            print("Checking %s (%s)" % (exercise["name"], time.strftime("%H:%M:%S")))
            sys.stdout.flush()
            check(exercise, practice_dir, build_dir, jobs, limits, no_sandbox=no_sandbox)
            print("\nWatching %s; save it to check again, Ctrl-C to stop." % ui.shown(path))
            sys.stdout.flush()
            # A save made while the check ran is already queued: the newest
            # file is checked next.  Saves close together are one check.
            events.get()
            time.sleep(0.2)
            while not events.empty():
                events.get_nowait()
    finally:
        stop.set()
        for process in watchers:
            process.kill()


# --- the commands --------------------------------------------------------------------

def start(exercise, practice_dir):
    path = ex.learner_file(exercise, practice_dir)
    readme = os.path.join(ex.EXERCISES, exercise["name"], "README.md")
    if os.path.exists(path):
        print("%s already exists; it is left as it is." % ui.shown(path))
    else:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(ex.starting_file(exercise), path)
        print("Started %s: %s" % (exercise["name"], exercise["title"]))
    print("Edit:  %s" % ui.shown(path))
    print("Read:  %s" % ui.shown(readme))
    print("Then:  %s" % ui.command("watch", exercise["name"]))
    return 0


def reset(exercise, practice_dir):
    path = ex.learner_file(exercise, practice_dir)
    if not os.path.exists(path):
        print(ex.not_started_line(exercise))
        return 1
    number = 1
    while os.path.exists("%s.backup-%d" % (path, number)):
        number += 1
    backup = "%s.backup-%d" % (path, number)
    os.replace(path, backup)
    shutil.copyfile(ex.starting_file(exercise), path)
    ex.update_status(practice_dir, exercise["name"], lambda entry: None)
    print("Reset %s: %s is the starting file again." % (exercise["name"], ui.shown(path)))
    print("Your copy is kept as %s" % ui.shown(backup))
    return 0


def status_command(exercises, practice_dir):
    print(ex.summary_line(exercises, practice_dir))
    ex.print_list(exercises, practice_dir)
    return 0


def next_command(exercises, args):
    exercise = ex.next_exercise(exercises, args.practice_dir)
    if exercise is None:
        print("Every exercise is solved.")
        return 0
    if not os.path.exists(ex.learner_file(exercise, args.practice_dir)):
        return start(exercise, args.practice_dir)
    return check(exercise, args.practice_dir, args.build_dir, args.jobs, args.limits,
                 no_sandbox=args.no_sandbox)[0]


