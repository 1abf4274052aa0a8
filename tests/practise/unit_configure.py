# SPDX-License-Identifier: MIT
"""How the workbench reads a build tree's settings before configuring it:
a tree not configured yet (a learner's first check) has no settings, and
reading them says nothing."""
import os
import subprocess
import sys
import tempfile
import unittest

import harness

READ = ("import sys; sys.path.insert(0, %r); import cli; print(cli.cache_value(sys.argv[1], sys.argv[2]))"
        % os.path.join(harness.ROOT, "scripts", "lib"))


def cache_value(tree, name):
    return subprocess.run([sys.executable, "-c", READ, tree, name], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)


class Settings(unittest.TestCase):
    def test_a_tree_not_configured_has_none_and_reading_is_quiet(self):
        with tempfile.TemporaryDirectory() as tree:
            r = cache_value(tree, "VESK_PRACTICE_DIR")
            self.assertEqual((r.stdout, r.stderr), ("None\n", ""))

    def test_a_configured_tree_gives_its_entries(self):
        with tempfile.TemporaryDirectory() as tree:
            with open(os.path.join(tree, "CMakeCache.txt"), "w", encoding="utf-8") as f:
                f.write("VESK_PRACTICE:STRING=darray;list\nVESK_SANITIZE:BOOL=ON\n")
            self.assertEqual(cache_value(tree, "VESK_PRACTICE").stdout, "darray;list\n")
            self.assertEqual(cache_value(tree, "VESK_PRACTICE_DIR").stdout, "None\n")


if __name__ == "__main__":
    unittest.main()
