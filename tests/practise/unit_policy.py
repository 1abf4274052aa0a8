# SPDX-License-Identifier: MIT
"""What a submission may define and call: a fixture object (logs/hostile.cpp)
read the way the workbench reads a learner's, each refusal with its line."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from practise import policy, reports

FIXTURE = os.path.join(harness.LOGS, "hostile.cpp")


class Place:
    def __init__(self):
        self.names = reports.Names(harness.ROOT, "alice/x/hostile.cpp", mirrored=FIXTURE)


class Refusals(unittest.TestCase):
    def test_each_foreign_definition_call_constructor_and_system_call_is_named_with_its_line(self):
        scratch = tempfile.mkdtemp()
        try:
            command = {"args": ["c++", "-std=c++20"], "directory": scratch, "header": False}
            out = subprocess.run(["/bin/sh", "-c", policy.inspect_script(command, FIXTURE, scratch)],
                                 stdout=subprocess.PIPE, text=True).stdout
        finally:
            shutil.rmtree(scratch)
        text = harness.read(FIXTURE)
        allowed = {"defined": {"ok_function", "_Z10use_inlinei"}, "calls": set()}
        refused = policy.judge(out, allowed, Place())

        def at(snippet):
            return " at alice/x/hostile.cpp:%s" % harness.line_of(text, snippet)
        self.assertEqual(sorted(refused), sorted([
            "defines __lsan_is_turned_off, which is not one of the exercise's functions"
            + at("__lsan_is_turned_off"),
            "defines quit, which is not one of the exercise's functions" + at("void quit"),
            "defines raw, which is not one of the exercise's functions" + at("long raw"),
            "calls _exit, which this exercise does not use" + at("_exit(0)"),
            "has a constructor or destructor (.init_array: early())" + at("static void early"),
            "makes a raw system call" + at("syscall"),
        ]))

    def test_a_file_that_keeps_to_its_exercise_passes(self):
        scratch = tempfile.mkdtemp()
        try:
            source = os.path.join(scratch, "ok.cpp")
            harness.write_file(source, "#include <string.h>\nextern \"C\" int f(const char *s) "
                                       "{ return (int)strlen(s); }\n")
            command = {"args": ["c++"], "directory": scratch, "header": False}
            out = subprocess.run(["/bin/sh", "-c", policy.inspect_script(command, source, scratch)],
                                 stdout=subprocess.PIPE, text=True).stdout
        finally:
            shutil.rmtree(scratch)
        self.assertTrue(re.search(r"@@symbols\n.* T f\t", out))
        self.assertEqual(policy.judge(out, {"defined": {"f"}, "calls": set()}, Place()), [])


if __name__ == "__main__":
    unittest.main()
