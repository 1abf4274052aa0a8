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
import errno
import os
import sys

_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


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




class _LostOutput(Exception):
    """Standard output could not take a write: the OSError it raised."""

    def __init__(self, error):
        super().__init__(error)
        self.error = error


class _GuardedStdout:
    """Standard output as it is, but a failed write or flush raises
    _LostOutput, so run() tells it apart from the command's other errors."""

    def __init__(self, stream):
        self._stream = stream

    def write(self, text):
        try:
            return self._stream.write(text)
        except OSError as error:
            raise _LostOutput(error) from None

    def flush(self):
        try:
            self._stream.flush()
        except OSError as error:
            raise _LostOutput(error) from None

    def __getattr__(self, name):
        return getattr(self._stream, name)


def run(main, *args):
    """Runs main(*args) and exits with its status, first making sure that
    what it printed was written.  Output that cannot be written ends the
    command with status 1: quietly when the reader went away (scripts/practise
    list | head), as the shell's own tools do, otherwise with one line naming
    the error (a full disk); never with a Python traceback."""
    sys.stdout = _GuardedStdout(sys.stdout)
    try:
        try:
            status = main(*args)
        except SystemExit as stop:
            status = stop.code  # -h/--help and usage errors end through here
        sys.stdout.flush()
    except _LostOutput as lost:
        status = _report_lost_output(lost.error)
    sys.exit(status)


def _report_lost_output(error):
    """Reports a standard output that cannot be written and returns 1."""
    # Python flushes standard output again at exit: point it at /dev/null so
    # that flush has nothing left to fail on.
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, sys.__stdout__.fileno())
    os.close(devnull)
    if error.errno != errno.EPIPE:
        prog = os.path.relpath(os.path.abspath(sys.argv[0]), _ROOT)
        sys.stderr.write("%s: cannot write standard output: %s\n" % (prog, os.strerror(error.errno)))
    return 1
