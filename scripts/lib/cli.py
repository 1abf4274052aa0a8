# SPDX-License-Identifier: MIT
"""What the Python commands share beside argparse itself, the same as
scripts/lib/cli.sh gives the shell commands: the help printed by -h/--help
on standard output before anything is done (exit 0), a wrong invocation
refused with one line naming the fault and the usage line on standard
error (exit 2), a standard output that cannot be written, Ctrl-C, and the
build steps (a configured tree, an entry of its cache, configuring,
building, a status line).

    parser = cli.ArgumentParser(prog="scripts/tour", description=__doc__,
                                epilog="Example:\\n  scripts/tour --memcheck")
    parser.add_argument("--memcheck", action="store_true", help="...")
    args = parser.parse_args()
    ...
    cli.run(main)
"""

import argparse
import errno
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class HelpFormatter(argparse.RawDescriptionHelpFormatter):
    """The help as written (description and epilog kept as they stand),
    headed "Usage:"."""

    def add_usage(self, usage, actions, groups, prefix=None):
        super().add_usage(usage, actions, groups, "Usage: " if prefix is None else prefix)


# argparse's own wording of a fault, and the house's.
_FAULTS = [
    (r"unrecognized arguments: (-\S+).*", r"unknown option: \1"),
    (r"unrecognized arguments: (\S+).*", r"unexpected argument: \1"),
    (r"argument (?:\S+/)?(\S+): ignored explicit argument '(.*)'", r"\1 takes no value: \1=\2"),
    (r"argument (?:\S+/)?(\S+): expected one argument", r"\1 needs a value"),
    (r"argument (?:\S+/)?(\S+): invalid choice: '(.*?)' \(choose from (.*)\)", r"unknown \1: \2 (one of \3)"),
    (r"argument (?:\S+/)?(\S+): invalid \w+ value: '(.*)'", r"\1 takes a number: \2"),
    (r"the following arguments are required: (.*)", r"missing: \1"),
    (r"argument \S+: (.*)", r"\1"),  # an ArgumentTypeError of ours
]


class ArgumentParser(argparse.ArgumentParser):
    """argparse, its help generated from the arguments ("Usage:",
    "Arguments:", "Options:"; the epilog as written), its faults refused in
    the house's words."""

    def __init__(self, **kwargs):
        kwargs.setdefault("formatter_class", HelpFormatter)
        kwargs.setdefault("allow_abbrev", False)
        super().__init__(add_help=False, **kwargs)
        self._positionals.title = "Arguments"
        self._optionals.title = "Options"
        self.add_argument("-h", "--help", action="help", help="print this help and exit")

    def parse_known_args(self, args=None, namespace=None):
        self._words = sys.argv[1:] if args is None else list(args)
        return super().parse_known_args(args, namespace)

    def error(self, message):
        if message.startswith("the following arguments are required"):
            # argparse judges that before an unknown option: the option first.
            words = self._words[:self._words.index("--")] if "--" in self._words else self._words
            for word in words:
                if word.startswith("-") and word.split("=", 1)[0] not in self._option_string_actions:
                    message = "unrecognized arguments: " + word
                    break
        for pattern, house in _FAULTS:
            if re.fullmatch(pattern, message, re.S):
                message = re.sub(pattern, house, message, flags=re.S)
                break
        sys.stderr.write("%s: %s\n\n%s" % (self.prog, message, self.format_usage()))
        sys.exit(2)


def build_tree(parser, path):
    """path made absolute when it is a configured build tree; refuses it
    through parser otherwise.  The commands never create a directory they
    were pointed at."""
    if not os.path.isdir(path):
        parser.error("no such directory: %s" % path)
    if not os.path.isfile(os.path.join(path, "CMakeCache.txt")):
        parser.error("%s is not a configured build tree (no CMakeCache.txt)" % path)
    return os.path.abspath(path)


def cache_value(build_dir, name):
    """The value of the entry name of build_dir's CMake cache, read by
    scripts/lib/cache; None when the cache has no such entry or the tree
    is not configured yet."""
    if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
        return None
    result = subprocess.run([os.path.join(ROOT, "scripts", "lib", "cache"), build_dir, name],
                            stdout=subprocess.PIPE, text=True)
    return result.stdout.rstrip("\n") if result.returncode == 0 else None


def say(name, text, out=None):
    """A status line, "NAME: TEXT", on out (standard output by default)."""
    out = out or sys.stdout
    out.write("%s: %s\n" % (name, text))
    out.flush()


def configure(name, preset, out=None):
    """Configures the tree of a preset with scripts/lib/configure (quiet
    unless it fails, the messages starting with name); returns True when
    it succeeded."""
    (out or sys.stdout).flush()
    command = [os.path.join(ROOT, "scripts", "lib", "configure"), "-a", name, preset]
    return subprocess.run(command, stdout=out or sys.stdout).returncode == 0


def build(name, build_dir, targets=(), out=None):
    """cmake --build of targets (all when empty) of build_dir, Ninja's or
    make's own progress shown on out (standard output by default); on a
    failure one closing line.  Returns True when the build succeeded."""
    command = ["cmake", "--build", build_dir] + (["--target"] + list(targets) if targets else [])
    (out or sys.stdout).flush()
    if subprocess.run(command, stdout=out or sys.stdout).returncode != 0:
        sys.stderr.write("%s: the build failed (%s)\n" % (name, " ".join(command)))
        return False
    return True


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


def _prog():
    return os.path.relpath(os.path.abspath(sys.argv[0]), ROOT)


def run(main, *args):
    """Runs main(*args) and exits with its status, first making sure that
    what it printed was written.  Output that cannot be written ends the
    command with status 1: quietly when the reader went away (scripts/practise
    list | head), as the shell's own tools do, otherwise with one line naming
    the error (a full disk).  Ctrl-C ends it with one line and status 130.
    Never a Python traceback for either."""
    sys.stdout = _GuardedStdout(sys.stdout)
    try:
        try:
            status = main(*args)
        except SystemExit as stop:
            status = stop.code  # -h/--help and usage errors end through here
        sys.stdout.flush()
    except _LostOutput as lost:
        status = _report_lost_output(lost.error)
    except KeyboardInterrupt:
        sys.stderr.write("%s: interrupted\n" % _prog())
        status = 130
    sys.exit(status)


def _report_lost_output(error):
    """Reports a standard output that cannot be written and returns 1."""
    # Python flushes standard output again at exit: point it at /dev/null so
    # that flush has nothing left to fail on.
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, sys.__stdout__.fileno())
    os.close(devnull)
    if error.errno != errno.EPIPE:
        sys.stderr.write("%s: cannot write standard output: %s\n" % (_prog(), os.strerror(error.errno)))
    return 1
