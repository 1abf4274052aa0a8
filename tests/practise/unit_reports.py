# SPDX-License-Identifier: MIT
"""The workbench's readers of texts, over captured logs (logs/, made by the
program logs/learner.cpp under the sanitizers) and small fixtures."""
import os
import unittest
import xml.etree.ElementTree as ElementTree

import harness
from practise import reports

LEARNER = "/tmp/vesk-logs/learner.cpp"
NAMES = reports.Names("/src/vesk", "practice/x/learner.cpp", mirrored=LEARNER)
LIMITS = {"time": 2.5, "memory": 64, "output": 64 << 20}


def log(name):
    return harness.read(os.path.join(harness.LOGS, name + ".log"))


class SanitizerReports(unittest.TestCase):
    def line(self, mark):
        return harness.line_of(harness.read(os.path.join(harness.LOGS, "learner.cpp")), mark)

    def test_each_kind_is_named_whole_with_the_learners_line(self):
        source = harness.read(os.path.join(harness.LOGS, "learner.cpp"))

        def at(mark):
            return "practice/x/learner.cpp:%s (main)" % harness.line_of(source, "// " + mark)
        cases = [
            ("leak", "memory error", "memory leak: 24 bytes in 1 block never freed, allocated at:\n  "
                                     + at("leak")),
            ("badfree", "memory error", "memory error: attempting free on address which was not "
                                        "malloc()-ed\n  at " + at("badfree")),
            ("uar", "memory error", "memory error: stack-use-after-return\n  at " + at("uar")),
            ("uaf", "memory error", "memory error: heap-use-after-free\n  at " + at("uaf")
                                    + "\n  freed at " + at("freed")),
            ("ub", "memory error", "undefined behaviour: signed integer overflow: 2147483647 + 2 "
                                   "cannot be represented in type 'int'\n  at " + at("ub")),
            ("segv", "crash", "crashed with SIGSEGV (a bad pointer)\n  at " + at("segv")),
            ("rss", "memory limit", "stopped by the memory limit of 64 MiB (hard rss limit exhausted)"),
        ]
        for name, kind, text in cases:
            with self.subTest(name):
                self.assertEqual(reports.sanitizer_report(log(name), NAMES, 64), (kind, text))

    def test_a_report_inside_a_captured_childs_output_still_names_the_line(self):
        shown = "\n".join("  child stderr: " + line for line in log("uaf").splitlines())
        kind, text = reports.sanitizer_report(shown, NAMES, 64)
        self.assertEqual(kind, "memory error")
        self.assertIn("at practice/x/learner.cpp:%s (main)" % self.line("// uaf"), text)

    def test_a_report_in_a_childs_output_quoted_by_a_check_still_names_the_line(self):
        quoted = '  r.err\n    Which is: "%s"\n' % log("uaf").replace("\n", "\\n").replace('"', '\\"')
        kind, text = reports.sanitizer_report(quoted, NAMES, 64)
        self.assertEqual(kind, "memory error")
        self.assertIn("heap-use-after-free\n  at practice/x/learner.cpp:%s (main)" % self.line("// uaf"), text)

    def test_no_report(self):
        self.assertIsNone(reports.sanitizer_report("[ RUN ] A.b\n[ OK ] A.b\n", NAMES, 64))


def result_file(*cases, extra=""):
    body = "".join('<testcase name="%s" classname="S" %s>%s</testcase>' % c for c in cases)
    return '<?xml version="1.0"?><testsuites><testsuite name="S">%s</testsuite></testsuites>%s' % (body, extra)


class Verdicts(unittest.TestCase):
    def test_result_file(self):
        cases = [
            (result_file(("a", 'status="run" result="completed"', "")), "passed"),
            (result_file(("a", 'status="run" result="completed"', "<failure message='x'/>")), "failed"),
            (result_file(("a", 'status="run" result="skipped"', "<skipped/>")), "skipped"),
            (result_file(("b", 'status="run" result="completed"', "")), "missing"),
            (result_file(("a", 'status="run" result="completed"', ""),
                         extra=result_file(("a", "", ""))), "unreadable"),
            ("", "unreadable"),
        ]
        for text, state in cases:
            with self.subTest(state=state):
                self.assertEqual(reports.result_of(text, "S.a  # param"), state)

    def test_only_a_whole_run_of_a_passing_check_passes(self):
        # (returncode, signal, stopped, result, sanitizer) -> kind, and a word of the message
        cases = [
            ((0, None, None, "passed", None), "passed", ""),
            ((0, None, None, "missing", None), "ended early", "before the check finished"),
            ((0, None, None, "unreadable", None), "ended early", "before the check finished"),
            ((3, None, None, "passed", None), "failed", "status 3 after the check passed"),
            ((0, None, None, "skipped", None), "skipped", "skipped"),
            ((0, None, None, "failed", None), "failed", "the output"),
            ((None, 11, None, "passed", None), "crash", "SIGSEGV"),
            ((None, 6, None, "missing", None), "ended early", "abort()"),
            ((None, 9, "time limit", "missing", None), "time limit", "2.5 s"),
            ((None, 9, "output limit", "missing", None), "output limit", "64 MiB"),
            ((None, 9, "memory limit", "missing", None), "memory limit", "64 MiB"),
            ((86, None, None, "passed", ("memory error", "leak")), "memory error", "leak"),
        ]
        for (code, sig, stopped, result, found), kind, word in cases:
            with self.subTest(kind=kind, result=result, code=code):
                got = reports.verdict("S.a", code, sig, stopped, result, found, "the output", LIMITS)
                self.assertEqual(got[0], kind)
                self.assertIn(word, got[1])


OUTPUT = """[ RUN      ] S.a
tests/x_test.cpp:10: Failure
%s
tests/x_test.cpp:12: Failure
second
[  FAILED  ] S.a
""" % "\n".join("line %d" % i for i in range(30))


class Messages(unittest.TestCase):
    def test_a_failure_is_cut_to_its_first_lines_and_verbose_shows_every_one(self):
        short = reports.trim_message(OUTPUT, NAMES, more_line="... %d more lines; -v").splitlines()
        self.assertEqual(len(short), reports.MESSAGE_LINES + 2)
        self.assertEqual(short[-2], "... 17 more lines; -v")
        self.assertEqual(short[-1], "(and 1 more failure in this check)")
        full = reports.trim_message(OUTPUT, NAMES, verbose=True).splitlines()
        self.assertIn("line 29", full)
        self.assertEqual(full[-1], "second")

    def test_warnings_on_the_learners_file_only_each_once(self):
        out = ("practice/x/learner.cpp:3:9: warning: unused variable 'u'\n    3 |  int u;\n      |      ^\n"
               "src/vesk/list.cpp:4:1: warning: not ours\n"
               "practice/x/learner.cpp:3:9: warning: unused variable 'u'\n    3 |  int u;\n      |      ^\n")
        self.assertEqual(reports.learner_warnings(out, "practice/x/learner.cpp"),
                         ["practice/x/learner.cpp:3:9: warning: unused variable 'u'\n    3 |  int u;\n"
                          "      |      ^"])

    def test_control_characters_never_reach_xml(self):
        text = reports.xml_safe("\x1b[31mred\x1b[0m\x00 ok\n\ttab")
        self.assertEqual(text, "\\x1b[31mred\\x1b[0m\\x00 ok\n\ttab")
        ElementTree.fromstring("<a>%s</a>" % text)


if __name__ == "__main__":
    unittest.main()
