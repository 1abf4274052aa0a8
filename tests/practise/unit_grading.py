# SPDX-License-Identifier: MIT
"""The class reports: JUnit, CSV, and the students' names."""
import csv
import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import harness
from practise import grading

CHOSEN = [{"name": "darray"}, {"name": "list"}]
STUDENTS = [("alice", "/c/alice"), ("bob", "/c/bob")]


def outcome(check, passed, kind="passed", message="", time=0.25):
    return {"check": check, "passed": passed, "kind": kind, "message": message, "time": time}


RESULTS = {
    ("alice", "darray"): {"state": "solved", "outcomes": [outcome("compiles cleanly", True),
                                                          outcome("D.a", True)]},
    ("alice", "list"): {"state": "not solved", "outcomes": [
        outcome("compiles cleanly", True), outcome("L.a", False, "memory error", "leak \x1b[31mred"),
        outcome("L.b", True)]},
    ("bob", "darray"): {"state": "build error", "outcomes": [
        outcome("compiles cleanly", False, "build error", "x.cpp:1: error: no"),
        outcome("D.a", False, "build error", "x.cpp:1: error: no")]},
    ("bob", "list"): {"state": "not started", "outcomes": [
        outcome("compiles cleanly", False, "not started"), outcome("L.a", False, "not started"),
        outcome("L.b", False, "not started")]},
}


class Reports(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def test_junit_names_student_and_exercise_and_counts_each_suites_failures(self):
        path = os.path.join(self.folder, "class.xml")
        grading.junit_report(STUDENTS, CHOSEN, RESULTS, path)
        suites = {s.get("name"): s for s in ElementTree.parse(path).getroot().iter("testsuite")}
        self.assertEqual(sorted(suites), ["alice/darray", "alice/list", "bob/darray", "bob/list"])
        self.assertEqual([(suites[n].get("tests"), suites[n].get("failures")) for n in sorted(suites)],
                         [("2", "0"), ("3", "1"), ("2", "2"), ("3", "3")])
        listed = suites["alice/list"]
        failing = [c for c in listed.iter("testcase") if c.find("failure") is not None]
        self.assertEqual([c.get("name") for c in failing], ["L.a"])
        self.assertEqual(failing[0].find("failure").get("type"), "memory error")
        self.assertEqual(failing[0].find("failure").text, "leak \\x1b[31mred")
        self.assertEqual(failing[0].get("time"), "0.250")
        self.assertEqual({c.find("failure").get("type") for c in suites["bob/darray"].iter("testcase")},
                         {"build error"})

    def test_csv_has_a_row_per_student_and_the_number_solved_last(self):
        path = os.path.join(self.folder, "class.csv")
        grading.csv_report(STUDENTS, CHOSEN, RESULTS, path)
        rows = list(csv.reader(harness.read(path).splitlines()))
        self.assertEqual(rows, [["student", "darray", "list", "solved"],
                                ["alice", "solved", "2/3", "1"],
                                ["bob", "0/2", "not started", "0"]])


class Students(unittest.TestCase):
    def test_each_folder_is_a_student_and_two_with_one_name_are_refused(self):
        top = tempfile.mkdtemp()
        try:
            for path in ("a/alice", "b/alice", "bob"):
                os.makedirs(os.path.join(top, path))
            self.assertEqual(grading.students_of([os.path.join(top, "a/alice/"), os.path.join(top, "bob")]),
                             [("alice", os.path.join(top, "a/alice")), ("bob", os.path.join(top, "bob"))])
            with self.assertRaises(SystemExit) as stop:
                grading.students_of([os.path.join(top, "a/alice"), os.path.join(top, "b/alice")])
            self.assertEqual(stop.exception.code, 2)
        finally:
            for path in ("a/alice", "b/alice", "bob", "a", "b"):
                os.rmdir(os.path.join(top, path))
            os.rmdir(top)


if __name__ == "__main__":
    unittest.main()
