# SPDX-License-Identifier: MIT
"""The command line of scripts/practise."""
import argparse
import os
import re
import sys

import cli
from practise import exercises as ex
from practise import grading
from practise import runs
from practise import sandbox
from practise import ui
from practise import workbench

ROOT = ui.ROOT
PROG = ui.PROG

DESCRIPTION = """\
The learner's workbench: you write a module or a program of vesk yourself,
and the project's own tests check it, under AddressSanitizer,
UndefinedBehaviorSanitizer and leak detection.  An exercise is solved when
your file passes every check and compiles without a warning.  With no
command: status.

Your file is compiled, and each check runs, in a sandbox (bubblewrap): no
network, none of your files but a copy of the exercise's file, the project
read-only, a private 256 MiB /tmp, and nothing it starts outliving it.
Each check is limited in wall-clock and CPU time (--time-limit), in output
(64 MiB), in the size of a file (64 MiB) and open files (256); as root, a cgroup
holds all its processes together to --memory-limit (plus 256 MiB for the
sanitizers' own bookkeeping) and 64 processes; elsewhere each process is
held to --memory-limit of resident memory by the sanitizers, and the
processes of your user to 64 more.  Memory a check reserves but never
touches is not counted.  Without bubblewrap or user namespaces, check says
so and runs without the sandbox; grade refuses unless told --no-sandbox."""

ENVIRONMENT = """\
Environment:
  %s=1   run without the sandbox, as --no-sandbox does (grade still
                               needs --no-sandbox to go on)
""" % sandbox.NO_SANDBOX_VARIABLE


class Parser(argparse.ArgumentParser):
    """argparse with the project's usage errors: one line naming the
    mistake, then the usage, on standard error, and status 2."""

    def __init__(self, **kwargs):
        super().__init__(formatter_class=cli.HelpFormatter, **kwargs)
        self._optionals.title = "Options"
        self._positionals.title = "Commands" if self.prog == PROG else "Arguments"

    def error(self, message):
        m = re.match(r"unrecognized arguments: (\S+)", message)
        if m:
            word = m.group(1)
            message = ("unknown option: " if word.startswith("-") else "unexpected argument: ") + word
        m = re.match(r"argument COMMAND: invalid choice: '([^']*)'", message)
        if m:
            message = "unknown command: " + m.group(1)
        if message.startswith("the following arguments are required: NAME"):
            message = "%s needs the name of an exercise" % self.prog.split()[-1]
        sys.stderr.write("%s: %s\n%s" % (PROG, message, self.format_usage()))
        sys.exit(2)


def positive(kind):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            raise argparse.ArgumentTypeError("not a number: %s" % text)
        if value <= 0:
            raise argparse.ArgumentTypeError("must be above 0: %s" % text)
        return value
    return parse


def default_jobs(memory_mib):
    """The processors this command may use (its CPU affinity), no more than
    the memory the limits allow at once."""
    processors = len(os.sched_getaffinity(0)) or 1
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            available = next(int(line.split()[1]) // 1024 for line in f
                             if line.startswith("MemAvailable:"))
        processors = min(processors, max(1, available // (memory_mib + sandbox.SANITIZER_HEADROOM_MIB)))
    except (OSError, StopIteration, ValueError):
        pass
    return processors


def make_parser():
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("--practice-dir", default=argparse.SUPPRESS, metavar="DIR",
                        help="where your files live (default: practice/)")
    common.add_argument("--build-dir", default=argparse.SUPPRESS, metavar="DIR",
                        help="the build tree of the checks (default: build-practice/; for grade: build-grade/)")
    common.add_argument("-j", "--jobs", type=positive(int), default=argparse.SUPPRESS, metavar="N",
                        help="at most N builds and checks at once (default: the processors this "
                             "command may use, within the memory the limits allow)")
    common.add_argument("--time-limit", type=positive(float), default=argparse.SUPPRESS,
                        metavar="SECONDS", help="wall-clock and CPU time limit of each check "
                        "(default: %g)" % runs.TIME_LIMIT)
    common.add_argument("--memory-limit", type=positive(int), default=argparse.SUPPRESS,
                        metavar="MIB", help="memory limit of each check, as scripts/practise --help says (default: %d)"
                        % runs.MEMORY_LIMIT_MIB)
    common.add_argument("--no-sandbox", action="store_true", default=argparse.SUPPRESS,
                        help="run without the sandbox: your code runs as you, with your files")
    parser = Parser(
        prog=PROG, parents=[common], description=DESCRIPTION,
        epilog=ENVIRONMENT + "\nExample:\n  scripts/practise start darray && scripts/practise watch darray")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=Parser)

    def command(name, help_text, takes_name=True):
        sub = commands.add_parser(name, parents=[common], help=help_text, description=help_text)
        if takes_name:
            sub.add_argument("name", metavar="NAME", help="the exercise")
        return sub

    command("status", "'K of N solved, next: NAME' and each exercise's state", False)
    command("list", "the exercises in order, each with its state", False)
    command("next", "start the next unsolved exercise, or check it when it is started", False)
    command("start", "copy the starting file to practice/NAME/ (never over a file that is there)")
    sub = command("check", "build with your file in place of ours and run the exercise's checks; "
                           "exit status 0 when it is solved")
    sub.add_argument("-v", "--verbose", action="store_true",
                     help="list every check, pass or fail, and every line of each failure")
    command("watch", "check again on every save of your file (Ctrl-C stops)")
    command("hint", "the next hint for the exercise's first failing check")
    command("reset", "put the starting file back, keeping your copy as a backup")
    command("solution", "print the path of our own file, to compare with")
    sub = command("grade", "grade practice trees, one student each (named by its folder), "
                           "on copies of their files; exit status 0 when every graded exercise "
                           "of every student is solved", False)
    sub.add_argument("dirs", nargs="*", metavar="DIR",
                     help="a student's practice tree (default: --practice-dir)")
    sub.add_argument("--exercises", metavar="A,B,...",
                     help="the exercises to grade (default: every one started by a student)")
    sub.add_argument("--junit", metavar="FILE", help="write a JUnit XML report: a suite per "
                     "student and exercise, a test case per check")
    sub.add_argument("--csv", metavar="FILE", help="write a CSV table: a row per student, "
                     "a cell per exercise, the number solved last")
    return parser


def parse(argv):
    args = make_parser().parse_args(argv)
    if args.command == "grade" and getattr(args, "build_dir", None) is None:
        # Grading builds apart from the learner's own tree.
        args.build_dir = os.path.join(ROOT, "build-grade")
    defaults = {"practice_dir": os.path.join(ROOT, "practice"),
                "build_dir": os.path.join(ROOT, "build-practice"),
                "time_limit": runs.TIME_LIMIT, "memory_limit": runs.MEMORY_LIMIT_MIB,
                "command": "status", "no_sandbox": False}
    for key, value in defaults.items():
        if getattr(args, key, None) is None:
            setattr(args, key, value)
    if getattr(args, "jobs", None) is None:
        args.jobs = default_jobs(args.memory_limit)
    args.practice_dir = os.path.abspath(args.practice_dir)
    args.build_dir = os.path.abspath(args.build_dir)
    args.limits = {"time": args.time_limit, "memory": args.memory_limit,
                   "output": sandbox.OUTPUT_LIMIT}
    return args


def main(argv):
    args = parse(argv)
    exercises = ex.load_exercises()
    try:
        if args.command == "status":
            return workbench.status_command(exercises, args.practice_dir)
        if args.command == "list":
            ex.print_list(exercises, args.practice_dir)
            return 0
        if args.command == "next":
            return workbench.next_command(exercises, args)
        if args.command == "grade":
            return grading.grade(exercises, args)
        by_name = {e["name"]: e for e in exercises}
        exercise = by_name.get(args.name)
        if exercise is None:
            sys.stderr.write("%s: no exercise named %s; the exercises are:\n" % (PROG, args.name))
            ex.print_list(exercises, args.practice_dir, out=sys.stderr)
            return 2
        if args.command == "start":
            return workbench.start(exercise, args.practice_dir)
        if args.command == "solution":
            print(ui.shown(os.path.join(ROOT, exercise["file"])))
            return 0
        if args.command == "reset":
            return workbench.reset(exercise, args.practice_dir)
        if args.command == "hint":
            return ex.hint(exercise, args.practice_dir)
        if args.command == "check":
            return workbench.check(exercise, args.practice_dir, args.build_dir, args.jobs, args.limits,
                                   verbose=args.verbose, no_sandbox=args.no_sandbox)[0]
        return workbench.watch(exercise, args.practice_dir, args.build_dir, args.jobs, args.limits,
                               no_sandbox=args.no_sandbox)
    except KeyboardInterrupt:
        sandbox.end_all()
        sys.stdout.flush()
        sys.stderr.write("\n%s: stopped\n" % PROG)
        return 130
