# SPDX-License-Identifier: MIT
"""What every part of the workbench says to the learner with: status lines,
paths and commands as they are typed from where the command was typed."""
import os
import sys

import cli

PROG = "scripts/practise"
ROOT = cli.ROOT


def progress(message):
    cli.say(PROG, message, out=sys.stderr)


def fail(message, status=2):
    progress(message)
    sys.exit(status)


def shown(path):
    """A path as the learner types it: relative to the directory the command
    was typed in when it is below it, or when both are in the project;
    else the whole path."""
    path = os.path.abspath(path)
    rel = os.path.relpath(path)
    if not rel.startswith(".."):
        return rel
    root = ROOT + os.sep
    return rel if path.startswith(root) and (os.getcwd() + os.sep).startswith(root) else path


def command(*words):
    """A workbench command as it is typed from where this one was typed:
    "scripts/practise hint darray" at the project root, the script's path
    from anywhere else."""
    script = os.path.join(ROOT, "scripts", "practise")
    here = os.path.abspath(os.getcwd())
    prog = PROG if here == ROOT else shown(script)
    if "/" not in prog:
        prog = "./" + prog
    return " ".join([prog] + list(words))
