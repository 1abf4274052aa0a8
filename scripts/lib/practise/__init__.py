# SPDX-License-Identifier: MIT
"""The learner's workbench behind scripts/practise, in parts:

    command    the command line
    workbench  the learner's commands (check, watch, start, reset, ...)
    grading    grading a class of practice trees, its reports
    runs       building a submission and running its checks
    sandbox    the sandbox and the limits every command of a submission runs under
    policy     what a submission may define and call
    reports    reading the compiler's, the tests' and the sanitizers' texts
    exercises  the exercises, the learner's state, the hints
    ui         status lines, paths and commands as the learner types them"""
