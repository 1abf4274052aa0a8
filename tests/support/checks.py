# SPDX-License-Identifier: MIT
"""What the Python tests of tests/ share, as tests/support/checks.sh gives
the shell tests: each failure reported as it is found, the test going on,
and one verdict at the end.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import checks
    checks.fail("...")        # "FAIL: ..." on standard error, counted
    checks.done("NAME")       # exit 1 with the count after any failure
"""

import sys

failures = []


def fail(message):
    """Reports one failure on standard error; the test goes on."""
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr, flush=True)


def done(name, summary="passed"):
    """Ends the test: status 1 and the count after any failure, otherwise
    "name: summary" on standard output and status 0."""
    if failures:
        sys.exit("%s: %d failure(s)" % (name, len(failures)))
    print("%s: %s" % (name, summary))
    sys.exit(0)
