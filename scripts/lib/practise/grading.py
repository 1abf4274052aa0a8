# SPDX-License-Identifier: MIT
"""Grading a class: several practice trees, each one student named by the
base name of its folder, graded at once.

The class tree (BUILD/class) is configured with our own files in place of
every graded exercise's and built once; then each student's file is copied,
compiled over an overlay of that tree (only what reads the file is rebuilt,
writes go to the student's own upper layer) and checked, every step in a
sandbox where the class tree is read-only.  At most -j commands run at once
across the class.  A submission that crashes, hangs, kills its sandbox or
signals is that student's failure; the class run goes on."""
import concurrent.futures
import csv
import os
import shutil
import sys
import tempfile
import threading
import xml.etree.ElementTree as ElementTree

from practise import exercises as ex
from practise import reports
from practise import runs
from practise import sandbox
from practise import ui
from practise import workbench

ROOT = ui.ROOT


def students_of(dirs):
    """[(student, folder)] of the folders given; two with one base name, or
    a folder that is not there, are a usage error (status 2)."""
    found, seen = [], {}
    for d in dirs:
        path = os.path.abspath(d)
        if not os.path.isdir(path):
            ui.fail("no practice tree at %s" % ui.shown(path))
        name = os.path.basename(os.path.normpath(path))
        if name in seen:
            ui.fail("two submissions are named %s: %s and %s" % (name, ui.shown(seen[name]), ui.shown(path)))
        seen[name] = path
        found.append((name, path))
    return found


def chosen_exercises(exercises, names, students):
    by_name = {e["name"]: e for e in exercises}
    if names:
        unknown = [n for n in names if n not in by_name]
        if unknown:
            ui.fail("no exercise named %s" % ", ".join(unknown))
        return [by_name[n] for n in names]
    return [e for e in exercises
            if any(os.path.lexists(ex.learner_file(e, folder)) for _, folder in students)]


def _place_references(chosen, class_practice):
    """Our own file for each graded exercise where the class tree reads the
    learner's, rewritten only when it changed (so nothing rebuilds)."""
    for exercise in chosen:
        target = ex.learner_file(exercise, class_practice)
        with open(os.path.join(ROOT, exercise["file"]), "rb") as f:
            ours = f.read()
        try:
            with open(target, "rb") as f:
                same = f.read() == ours
        except OSError:
            same = False
        if not same:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(ours)


class Grading:
    """One class run: its class tree, its checks, its work folder."""

    def __init__(self, args, chosen, students, sandboxed):
        self.args = args
        self.chosen = chosen
        self.students = students
        self.sandboxed = sandboxed
        self.grade_dir = args.build_dir
        self.class_tree = os.path.join(self.grade_dir, "class")
        self.class_practice = os.path.join(self.grade_dir, "class-practice")
        self.runner = runs.Runner(sandboxed, args.jobs, args.limits)
        self.checks, self.places = {}, {}
        self.allowed = {}
        self.allowed_lock = threading.Lock()
        self.tree_lock = threading.Lock()
        self.work = None

    def prepare(self):
        """Configures and builds the class tree; lists every exercise's checks.
        The tree has our own file in place of every exercise's, so one
        configuration serves whichever exercises a run grades."""
        every = ex.load_exercises()
        _place_references(every, self.class_practice)
        error = runs.configure([e["name"] for e in every], self.class_practice, self.class_tree)
        targets = sorted({t for e in self.chosen for t in e["targets"]})
        if error is None:
            error = runs.build_trusted(self.class_tree, targets, self.args.jobs)
        if error is not None:
            ui.fail("the class tree %s does not build with our own files:\n%s"
                    % (ui.shown(self.class_tree), error), 1)
        tests = runs.ctest_tests(self.class_tree) or []
        for exercise in self.chosen:
            checks = runs.list_checks(exercise, self.class_tree, tests=tests)
            if not checks:
                ui.fail("no checks for %s (pattern %s)" % (exercise["name"], exercise["checks"]), 1)
            self.checks[exercise["name"]] = checks
            self.places[exercise["name"]] = runs.test_places(runs.binaries_of(checks))
        os.makedirs(os.path.join(self.grade_dir, "work"), exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="run-", dir=os.path.join(self.grade_dir, "work"))

    def place(self, student, folder, exercise):
        base = os.path.join(self.work, student, exercise["name"])
        copy = runs.copy_submission(ex.learner_file(exercise, folder), os.path.join(base, "file"),
                                    ex.file_name(exercise), within=folder)
        upper, lower_work = os.path.join(base, "upper"), os.path.join(base, "overlay-work")
        os.makedirs(upper)
        os.makedirs(lower_work)
        learner = ex.learner_file(exercise, self.class_practice)
        others = [ex.learner_file(e, self.class_practice) for e in ex.load_exercises()
                  if e["name"] != exercise["name"]]
        hidden = [self.grade_dir] + [f for _, f in self.students]
        display = "%s/%s" % (student, os.path.relpath(ex.learner_file(exercise, folder), folder))
        # The class tree is built: no source our own files stand for is
        # needed, so none is shown (a header is an interface, it stays).  A
        # header's exercise compiles again every unit that includes it, our
        # own sources among them, so those stay for it.
        masked = others + [os.path.join(ROOT, e["file"]) for e in ex.load_exercises()]
        if exercise["file"].endswith(".h"):
            masked = []
        return runs.Place(exercise, self.class_tree, learner, copy,
                          overlay=(self.class_tree, upper, lower_work), extra=others, hidden=hidden,
                          display=display, masked=masked)

    def grade_one(self, student, folder, exercise):
        """{"state", "outcomes", "warnings"} of one student's exercise."""
        name = exercise["name"]
        checks = self.checks[name]
        source = ex.learner_file(exercise, folder)
        if not os.path.lexists(source):
            return {"state": "not started", "outcomes": workbench.refused_outcomes(
                "not started", "%s is not there" % os.path.relpath(source, folder), checks)}
        try:
            place = self.place(student, folder, exercise)
        except runs.Refused as refusal:
            return {"state": "refused", "line": str(refusal),
                    "outcomes": workbench.refused_outcomes("refused", str(refusal), checks)}
        if self.sandboxed:
            return self.grade_place(place, checks)
        # Without the sandbox there is no overlay: the class tree holds one
        # student's file at a time, and ours again once it is graded, so the
        # next check of another exercise links none of this student's files.
        with self.tree_lock:
            shutil.copyfile(place.copy, place.learner)
            try:
                return self.grade_place(place, checks)
            finally:
                _place_references([exercise], self.class_practice)

    def grade_place(self, place, checks):
        name = place.name
        jobs = max(1, self.args.jobs // max(1, len(self.students) * len(self.chosen)))
        if not self.sandboxed:
            jobs = self.args.jobs
        error, warnings = runs.build(self.runner, place, jobs)
        if error is not None:
            return {"state": "build error", "line": error.splitlines()[0] if error else "",
                    "outcomes": workbench.refused_outcomes("build error", error, checks)}
        with self.allowed_lock:
            cache = self.allowed
        refused = runs.refusals(self.runner, place, cache)
        if refused:
            text = "\n".join(refused)
            return {"state": "refused", "line": refused[0],
                    "outcomes": workbench.refused_outcomes("refused", text, checks)}
        outcomes = runs.run_checks(self.runner, place, checks, self.places[name])
        clean = {"check": ex.CLEAN_CHECK, "passed": not warnings,
                 "kind": "passed" if not warnings else "warnings", "message": "\n".join(warnings),
                 "place": None, "time": 0.0}
        outcomes = [clean] + outcomes
        solved = all(o["passed"] for o in outcomes)
        first = next((o for o in outcomes if not o["passed"]), None)
        return {"state": "solved" if solved else "not solved", "outcomes": outcomes,
                "warnings": len(warnings),
                "line": "%s: %s" % (first["check"], first["message"].splitlines()[0] if first["message"]
                                    else first["kind"]) if first else ""}

    def run(self):
        results = {}
        tasks = [(s, f, e) for s, f in self.students for e in self.chosen]
        # Without the sandbox the tree holds one file at a time: the
        # submissions are graded one after the other, in order.
        workers = max(1, min(len(tasks), self.args.jobs)) if self.sandboxed else 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = {pool.submit(self.grade_one, s, f, e): (s, e["name"]) for s, f, e in tasks}
            try:
                for future in concurrent.futures.as_completed(futures):
                    key = futures[future]
                    try:
                        results[key] = future.result()
                    except Exception as error:  # a fault of ours: that student's failure, said
                        results[key] = {"state": "not graded", "line": "the grader failed: %s" % error,
                                        "outcomes": workbench.refused_outcomes(
                                            "grader error", str(error), self.checks[key[1]])}
                    r = results[key]
                    passed = sum(o["passed"] for o in r["outcomes"])
                    ui.progress("graded %s/%s: %s, %d of %d" % (key[0], key[1], r["state"], passed,
                                                                len(r["outcomes"])))
            except BaseException:
                for f in futures:
                    f.cancel()
                sandbox.end_all()
                raise
        return results

    def finish(self):
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
        if not self.sandboxed:
            _place_references(ex.load_exercises(), self.class_practice)


def cell(result):
    if result["state"] == "not started":
        return "not started"
    if result["state"] == "solved":
        return "solved"
    outcomes = result["outcomes"]
    return "%d/%d" % (sum(o["passed"] for o in outcomes), len(outcomes))


def print_tables(students, chosen, results, out=None):
    out = out or sys.stdout
    width = max([len("exercise")] + [len(e["name"]) for e in chosen])
    for student, _ in students:
        out.write("\n== %s\n" % student)
        out.write("%-*s  %-11s  %-7s  %s\n" % (width, "exercise", "result", "checks", "what happened"))
        for exercise in chosen:
            r = results[(student, exercise["name"])]
            outcomes = r["outcomes"]
            counts = "%d/%d" % (sum(o["passed"] for o in outcomes), len(outcomes))
            out.write("%-*s  %-11s  %-7s  %s\n" % (width, exercise["name"], r["state"], counts,
                                                   reports.cut(r.get("line", "")).splitlines()[0]
                                                   if r.get("line") else ""))
    out.write("\n")
    for exercise in chosen:
        solved = sum(1 for s, _ in students if results[(s, exercise["name"])]["state"] == "solved")
        out.write("%-*s  %d of %d students solved it\n" % (width, exercise["name"], solved, len(students)))


def junit_report(students, chosen, results, path):
    """One <testsuite> per student and exercise, named STUDENT/EXERCISE,
    every check a test case with its time; control characters never reach
    the file."""
    suites = ElementTree.Element("testsuites", name="practise")
    safe = reports.xml_safe
    for student, _ in students:
        for exercise in chosen:
            r = results[(student, exercise["name"])]
            outcomes = r["outcomes"]
            failures = [o for o in outcomes if not o["passed"]]
            total_time = sum(o.get("time") or 0.0 for o in outcomes)
            suite = ElementTree.SubElement(
                suites, "testsuite", name=safe("%s/%s" % (student, exercise["name"])),
                tests=str(len(outcomes)), failures=str(len(failures)), errors="0", skipped="0",
                time="%.3f" % total_time)
            for o in outcomes:
                case = ElementTree.SubElement(suite, "testcase", classname=safe("%s.%s" % (student, exercise["name"])),
                                              name=safe(o["check"]), time="%.3f" % (o.get("time") or 0.0))
                if not o["passed"]:
                    failure = ElementTree.SubElement(case, "failure", message=safe(o["kind"]),
                                                     type=safe(o["kind"]))
                    failure.text = safe(o.get("message", ""))
    tree = ElementTree.ElementTree(suites)
    ElementTree.indent(tree)
    with open(path + ".tmp", "wb") as f:
        tree.write(f, encoding="utf-8", xml_declaration=True)
    os.replace(path + ".tmp", path)


def csv_report(students, chosen, results, path):
    """A header student,EXERCISE,...,solved; a row per student."""
    with open(path + ".tmp", "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["student"] + [e["name"] for e in chosen] + ["solved"])
        for student, _ in students:
            cells = [cell(results[(student, e["name"])]) for e in chosen]
            writer.writerow([student] + cells + [str(cells.count("solved"))])
    os.replace(path + ".tmp", path)


def grade(exercises, args):
    """Grades the practice trees args.dirs (default: --practice-dir); the
    tables on standard output, and the reports asked for.  Exit status 0
    when every graded exercise of every student is solved, 1 otherwise."""
    students = students_of(args.dirs or [args.practice_dir])
    chosen = chosen_exercises(exercises, [n for n in (args.exercises or "").split(",") if n], students)
    if not chosen:
        ui.fail("nothing to grade: no exercise is started in %s" % ", ".join(
            ui.shown(f) for _, f in students), 1)
    sandboxed = False
    if args.no_sandbox:
        ui.progress("grading without the sandbox (--no-sandbox): submissions run as you, "
                    "with your files and network")
    else:
        reason = sandbox.disabled_reason()
        if reason:
            ui.fail("%s; grade runs submissions only in the sandbox (--no-sandbox grades without it)"
                    % reason)
        sandboxed = True
    grading = Grading(args, chosen, students, sandboxed)
    with ex.FileLock(os.path.join(args.build_dir, ".grade.lock"),
                     "waiting for the other grade run in %s" % ui.shown(args.build_dir)):
        try:
            grading.prepare()
            ui.progress(sandbox.limits_line(sandboxed, sandboxed and sandbox.cgroups_available(),
                                            args.limits))
            ui.progress("grading %d student%s, %d exercise%s, %d at once" % (
                len(students), "" if len(students) == 1 else "s", len(chosen),
                "" if len(chosen) == 1 else "s", args.jobs))
            results = grading.run()
        finally:
            grading.finish()
    print_tables(students, chosen, results)
    if args.junit:
        junit_report(students, chosen, results, os.path.abspath(args.junit))
        print("JUnit report: %s" % ui.shown(os.path.abspath(args.junit)))
    if args.csv:
        csv_report(students, chosen, results, os.path.abspath(args.csv))
        print("CSV report: %s" % ui.shown(os.path.abspath(args.csv)))
    every = all(r["state"] == "solved" for r in results.values())
    return 0 if every else 1
