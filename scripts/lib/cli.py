# SPDX-License-Identifier: MIT
"""The command shape of the Python scripts, the same as scripts/lib/cli.sh
gives the shell scripts: -h/--help prints the usage on standard output and
exits 0 before anything is done; a wrong invocation gets one line on
standard error naming the fault, then the usage there too, and exit status 2.

    parser = cli.Parser("scripts/capture-docs", USAGE)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

The usage is the script's own text, written like the shell scripts' USAGE.
"""

import argparse
import os
import sys


class _Help(argparse.Action):
    def __init__(self, option_strings, dest, **kwargs):
        super().__init__(option_strings, dest, nargs=0, default=argparse.SUPPRESS)

    def __call__(self, parser, namespace, values, option_string=None):
        sys.stdout.write(parser.usage_text.rstrip("\n") + "\n")
        sys.exit(0)


class Parser(argparse.ArgumentParser):
    def __init__(self, prog, usage_text):
        super().__init__(prog=prog, add_help=False, allow_abbrev=False)
        self.usage_text = usage_text
        self.add_argument("-h", "--help", action=_Help)

    def error(self, message):
        sys.stderr.write("%s: %s\n\n%s\n" % (self.prog, message, self.usage_text.rstrip("\n")))
        sys.exit(2)

    def parse_args(self, args=None, namespace=None):
        argv = sys.argv[1:] if args is None else list(args)
        # Help first, wherever it stands, then unknown options, so that
        # nothing else is judged before them.
        options = argv[:argv.index("--")] if "--" in argv else argv
        if "-h" in options or "--help" in options:
            self.parse_known_args(["--help"])
        for word in options:
            if word.startswith("-") and word != "-" and word.split("=", 1)[0] not in self._option_string_actions:
                self.error("unknown option: %s" % word)
        parsed, extra = self.parse_known_args(argv, namespace)
        if extra:
            self.error("unexpected argument: %s" % extra[0])
        return parsed

    def existing_dir(self, path):
        """Refuses a directory argument that does not exist; the scripts
        never create a directory they were pointed at."""
        if not os.path.isdir(path):
            self.error("no such directory: %s" % path)
        return path


def run(main, *args):
    """Runs main(*args) and exits with its status.  Output cut short by a
    reader that went away (scripts/practise list | head) ends the command
    quietly with status 1, as it does for the shell's own tools, instead of
    a Python traceback."""
    try:
        status = main(*args)
        sys.stdout.flush()
    except BrokenPipeError:
        # Python flushes standard output again at exit; point it at
        # /dev/null so that flush cannot fail a second time.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        status = 1
    sys.exit(status)
