#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A stand-in kept for bench/run until it builds with cmake --build itself:
remove it then.  See USAGE below."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli  # noqa: E402

PROG = "scripts/lib/cmake_build.py"


def main():
    parser = cli.ArgumentParser(
        prog=PROG, description="Builds TARGETs (default: all) of the configured tree BUILD_DIR "
        "with cmake --build, which shows the build tool's own progress.  Exits with 0, or 1 "
        "when the build failed.",
        epilog="Example:\n  scripts/lib/cmake_build.py build vesk")
    parser.add_argument("--as", dest="name", default=PROG, help="the name the messages start with")
    parser.add_argument("build_dir", metavar="BUILD_DIR", help="a configured build tree")
    parser.add_argument("targets", metavar="TARGET", nargs="*", default=[], help="the targets to build")
    args = parser.parse_args()
    cli.build_tree(parser, args.build_dir)
    command = ["cmake", "--build", args.build_dir] + (["--target"] + args.targets if args.targets else [])
    if subprocess.run(command).returncode != 0:
        sys.stderr.write("%s: the build in %s failed (%s)\n" % (args.name, args.build_dir, " ".join(command)))
        return 1
    return 0


if __name__ == "__main__":
    cli.run(main)
