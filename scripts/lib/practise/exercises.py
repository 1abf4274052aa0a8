# SPDX-License-Identifier: MIT
"""The exercises (exercises/exercises.json), the learner's files, the state
of the last checks (.status.json in the practice tree) and the hints."""
import fcntl
import hashlib
import json
import os
import sys

from practise import ui

ROOT = ui.ROOT
EXERCISES = os.path.join(ROOT, "exercises")
MANIFEST = os.path.join(EXERCISES, "exercises.json")
STATUS_FILE = ".status.json"
# The names of the checks the workbench adds to an exercise's own.
CLEAN_CHECK = "compiles cleanly"
BUILD_CHECK = "builds"

# Hints of the failures this script finds itself, whatever the check.
OWN_HINTS = {
    CLEAN_CHECK: [
        "The compiler warns about your file: each warning above names the line. A warning is "
        "often the bug itself (a variable never used, = where == was meant, a value used after "
        "free).",
        "Change the line each warning names until the build prints none; do not silence it "
        "with a cast or a pragma unless you can say why the code is right.",
    ],
    "build error": [
        "The build stopped at the compiler's first error, shown with its file and line: fix that "
        "one first, the next errors are often its consequences.",
        "Compare the declaration the error names with the header the exercise's README sends "
        "you to: the names, the parameter types and the return type must be the same.",
    ],
    "ended early": [
        "The test process ended before the check finished: something in your file ends the "
        "process (exit, _exit, abort, a failed assert) where a function should return.",
        "Find the call that ends the process and return the error value the contract comment "
        "names instead.",
    ],
    "memory error": [
        "The sanitizers saw your code use memory wrongly; the report names the kind and your "
        "line. A leak names the line that allocated the block nobody freed.",
        "For a leak, free the block where its owner lets go of it (remove, destroy, the error "
        "path); for a use after free, read what you need before the free; for an overflow, "
        "check the index against the size before the access.",
    ],
    "crash": [
        "The check crashed at the line named above: usually a NULL or freed pointer, or an "
        "index past the end.",
        "Check the pointer (or the index) on the line named above before it is used, the way "
        "the contract comment of the function says.",
    ],
    "time limit": [
        "The check did not finish in time: a loop whose condition never becomes false, or a "
        "list walk that never reaches the end.",
        "Look at each loop the check reaches: what moves it on each round, and is that step "
        "taken on every path through the body?",
    ],
    "memory limit": [
        "The check took more memory than the limit: something grows without end, often a "
        "resize step that is wrong or a loop that keeps allocating.",
        "Print (or step through) the sizes your code asks for: each growth step should follow "
        "the contract comment.",
    ],
    "refused": [
        "Your file defines or calls something the exercise does not allow (named above with "
        "its line): a check can only trust a file that keeps to the functions of its exercise.",
        "Remove that definition or call; the exercise's README and header say which functions "
        "your file defines, and the library functions it uses are the ones our own file uses.",
    ],
    "skipped": [
        "The check skipped itself, so it showed nothing about your code: usually something it "
        "needs (a file, a program) was not there.",
        "Read the check's message above; build everything first (scripts/build) if it names a "
        "program.",
    ],
    "output limit": [
        "The check wrote far more output than it should: a print inside a loop that never "
        "ends, or one that runs once per byte.",
        "Find the print that repeats and the loop around it.",
    ],
}


progress = ui.progress
shown = ui.shown


# --- the exercises ----------------------------------------------------------

def load_exercises():
    with open(MANIFEST, encoding="utf-8") as f:
        return json.load(f)["exercises"]


def file_name(exercise):
    return os.path.basename(exercise["file"])


def starting_file(exercise):
    return os.path.join(EXERCISES, exercise["name"], file_name(exercise) + ".start")


def learner_file(exercise, practice_dir):
    return os.path.join(practice_dir, exercise["name"], file_name(exercise))


def not_started_line(exercise):
    return "%s is not started yet: %s" % (exercise["name"], ui.command("start", exercise["name"]))


def file_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


# --- status of the last checks ----------------------------------------------

class FileLock:
    """An exclusive flock on a file, released when the block ends."""

    def __init__(self, path, wait_line=None):
        self.path = path
        self.wait_line = wait_line
        self.fd = None

    def __enter__(self):
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o644)
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            if self.wait_line:
                progress(self.wait_line)
            fcntl.flock(self.fd, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        os.close(self.fd)
        self.fd = None


def read_status(practice_dir):
    try:
        with open(os.path.join(practice_dir, STATUS_FILE), encoding="utf-8") as f:
            status = json.load(f)
        return status if isinstance(status, dict) else {}
    except (OSError, ValueError):
        return {}


def update_status(practice_dir, name, change):
    """Applies change(entry) to the exercise's entry, under a lock so that
    two commands never lose each other's update."""
    with FileLock(os.path.join(practice_dir, ".status.lock")):
        status = read_status(practice_dir)
        entry = status.get(name) if isinstance(status.get(name), dict) else {}
        new = change(dict(entry))
        if new is None:
            status.pop(name, None)
        else:
            status[name] = new
        path = os.path.join(practice_dir, STATUS_FILE)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(status, f, indent=1, sort_keys=True)
        os.replace(path + ".tmp", path)


def record_result(practice_dir, name, result):
    def change(entry):
        entry.update(result)
        return entry
    update_status(practice_dir, name, change)


def state_text(exercise, practice_dir, status):
    if not os.path.exists(learner_file(exercise, practice_dir)):
        return "not started"
    entry = status.get(exercise["name"])
    if not isinstance(entry, dict) or "state" not in entry:
        return "started, not checked yet"
    if entry["state"] == "build error":
        return "build error"
    if entry.get("solved"):
        digest = entry.get("digest")
        if digest and digest != file_digest(learner_file(exercise, practice_dir)):
            return "changed since it was solved, not checked yet"
        return "solved"
    failing = entry["total"] - entry["passed"]
    warnings = entry.get("warnings", 0)
    parts = []
    if failing:
        parts.append("failing %d of %d checks" % (failing, entry["total"]))
    if warnings:
        parts.append("%d warning%s" % (warnings, "" if warnings == 1 else "s"))
    return ", ".join(parts) or "not solved"


def is_solved(exercise, practice_dir, status):
    return state_text(exercise, practice_dir, status) == "solved"


def print_list(exercises, practice_dir, out=None):
    out = out or sys.stdout
    status = read_status(practice_dir)
    width = max(len(e["name"]) for e in exercises)
    title_width = max(len(e["title"]) for e in exercises)
    for number, exercise in enumerate(exercises, 1):
        out.write("%2d. %-*s  %-*s  %s\n" % (number, width, exercise["name"], title_width,
                                            exercise["title"],
                                            state_text(exercise, practice_dir, status)))


def next_exercise(exercises, practice_dir):
    status = read_status(practice_dir)
    return next((e for e in exercises if not is_solved(e, practice_dir, status)), None)


def summary_line(exercises, practice_dir):
    status = read_status(practice_dir)
    solved = sum(1 for e in exercises if is_solved(e, practice_dir, status))
    following = next_exercise(exercises, practice_dir)
    line = "%d of %d solved" % (solved, len(exercises))
    return line + (", next: %s" % following["name"] if following else "")


# --- hints -------------------------------------------------------------------

def check_hints(exercise, check):
    """The levels of hint for a check of the exercise, in order (what to look
    at, then what to do): exercises/NAME/hints.json maps each check's exact
    name to its levels."""
    path = os.path.join(EXERCISES, exercise["name"], "hints.json")
    try:
        with open(path, encoding="utf-8") as f:
            levels = json.load(f).get("checks", {}).get(check)
    except (OSError, ValueError):
        return []
    return [str(level) for level in levels] if levels else []


def hint_levels(exercise, failing):
    """failing: {"check": name, "kind": why}: the failures this script finds
    itself have hints of their own, whatever the check."""
    if failing["kind"] in OWN_HINTS:
        return OWN_HINTS[failing["kind"]]
    if failing["check"] == CLEAN_CHECK:
        return OWN_HINTS[CLEAN_CHECK]
    return check_hints(exercise, failing["check"])


def hint(exercise, practice_dir):
    entry = read_status(practice_dir).get(exercise["name"])
    if not os.path.exists(learner_file(exercise, practice_dir)):
        print(not_started_line(exercise))
        return 1
    if not isinstance(entry, dict) or "state" not in entry:
        print("Check it first: %s" % ui.command("check", exercise["name"]))
        return 1
    failing = entry.get("first_failing")
    if entry.get("solved") or not failing:
        print("%s is solved: no hint needed." % exercise["name"])
        return 0
    levels = hint_levels(exercise, failing)
    if not levels:
        print("No hint for %s: read its message (%s) and %s." % (
            failing["check"], ui.command("check", exercise["name"]),
            shown(os.path.join(EXERCISES, exercise["name"], "README.md"))))
        return 0
    last = entry.get("hint") or {}
    same = last.get("check") == failing["check"] and last.get("kind") == failing["kind"]
    level = min(last.get("level", 0) + 1, len(levels)) if same else 1
    print("Hint %d of %d for %s:" % (level, len(levels), failing["check"]))
    print(levels[level - 1])
    if level == len(levels):
        print("(that is the last hint for this check)")

    def change(e):
        e["hint"] = {"check": failing["check"], "kind": failing["kind"], "level": level}
        return e
    update_status(practice_dir, exercise["name"], change)
    return 0


