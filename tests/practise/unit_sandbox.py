# SPDX-License-Identifier: MIT
"""The limits every command of a submission runs under, and what the
sandbox leaves out.  These run small shell commands, no build."""
import os
import subprocess
import sys
import unittest
import uuid

import harness
from practise import command, runs, sandbox

LIMITS = {"time": 20.0, "memory": 64, "output": sandbox.OUTPUT_LIMIT}
SANDBOXED = sandbox.disabled_reason() is None


def shell(script, limits=None, mounts=(), verdict=False):
    return sandbox.run(["/bin/sh", "-c", script], runs.clean_env(), limits or LIMITS,
                       sandbox=list(mounts) if SANDBOXED else None, verdict_fd_wanted=verdict)


class Limits(unittest.TestCase):
    def test_output_is_kept_in_part_and_stopped_only_past_the_limit(self):
        r = shell("head -c 1048576 /dev/zero | tr '\\0' x")
        self.assertIsNone(r.stopped)
        self.assertEqual(r.returncode, 0)
        self.assertIn("[... %d more bytes of output not kept]" % (1048576 - sandbox.OUTPUT_KEPT), r.output)
        r = shell("head -c %d /dev/zero; sleep 30" % (sandbox.OUTPUT_LIMIT + 65536))
        self.assertEqual(r.stopped, "output limit")

    def test_the_time_limit_given_holds(self):
        r = shell("sleep 30", limits=dict(LIMITS, time=0.5))
        self.assertEqual(r.stopped, "time limit")
        # Well before the default limit (10 s): the limit given is the one that held.
        self.assertLess(r.elapsed, 5)

    def test_the_time_limit_option_reaches_the_limits(self):
        args = command.parse(["check", "--time-limit", "2.5", "--memory-limit", "300", "darray"])
        self.assertEqual((args.limits["time"], args.limits["memory"]), (2.5, 300))

    def test_file_size_is_limited(self):
        r = shell("head -c 100000000 /dev/zero > /tmp/big; echo status $?")
        self.assertNotIn("status 0", r.output)

    def test_the_default_jobs_are_the_processors_this_command_may_use(self):
        mine = len(os.sched_getaffinity(0))
        if mine < 2:
            self.skipTest("one processor")
        out = subprocess.run(["taskset", "-c", "0", sys.executable, "-c",
                              "import sys; sys.path.insert(0, %r); from practise import command; "
                              "print(command.default_jobs(64))" % os.path.join(harness.ROOT, "scripts", "lib")],
                             stdout=subprocess.PIPE, text=True).stdout
        self.assertEqual(out.strip(), "1")


@unittest.skipUnless(SANDBOXED, "no sandbox here: %s" % sandbox.disabled_reason())
class Sandbox(unittest.TestCase):
    def test_nothing_of_the_users_or_the_network_is_there(self):
        secret = os.path.join(harness.ROOT, "build", "practise-secret-%s" % uuid.uuid4().hex[:8])
        os.makedirs(os.path.dirname(secret), exist_ok=True)
        harness.write_file(secret, "secret\n")
        try:
            os.environ["VESK_PRACTISE_TOKEN"] = "token-value"
            r = shell("ls /home /root /run 2>&1; cat %s 2>&1; env; "
                      "echo interfaces; cut -d: -f1 /proc/net/dev | tail -n +3; echo end; "
                      "touch %s/src/x 2>&1; touch /x %s/x 2>/dev/null || echo no root; "
                      "echo > /tmp/ok && echo wrote tmp" % (secret, harness.ROOT, harness.ROOT))
        finally:
            del os.environ["VESK_PRACTISE_TOKEN"]
            os.remove(secret)
        self.assertNotIn("token-value", r.output)
        self.assertNotIn("secret\n", r.output)
        self.assertIn("wrote tmp", r.output)
        self.assertIn("no root", r.output)
        interfaces = r.output.split("interfaces\n", 1)[1].split("end\n", 1)[0].split()
        self.assertEqual(interfaces, ["lo"])
        self.assertFalse(os.path.exists(os.path.join(harness.ROOT, "src", "x")))

    def test_nothing_a_command_started_outlives_it(self):
        marker = "4%d" % (os.getpid() % 10000 + 80000)
        r = shell("setsid sh -c 'sleep %s' & (sleep %s &) ; echo started" % (marker, marker))
        self.assertIn("started", r.output)
        self.assertEqual(harness.running("sleep " + marker), [])

    def test_the_verdict_pipe_is_the_commands_own(self):
        r = shell("echo verdict >&{VERDICT_FD}; echo out", verdict=True)
        self.assertEqual(r.verdict, b"verdict\n")
        self.assertEqual(r.output, "out\n")

    @unittest.skipUnless(SANDBOXED and sandbox.cgroups_available(), "no cgroup here")
    def test_memory_of_all_processes_together_is_limited(self):
        grab = "python3 -c 'b = bytearray(200 << 20); import time; time.sleep(5)'"
        r = shell("%s & %s & wait" % (grab, grab), limits=dict(LIMITS, memory=16))
        self.assertEqual(r.stopped, "memory limit")


class Fallback(unittest.TestCase):
    def test_the_variable_turns_the_sandbox_off(self):
        os.environ[sandbox.NO_SANDBOX_VARIABLE] = "1"
        try:
            self.assertIn(sandbox.NO_SANDBOX_VARIABLE, sandbox.disabled_reason())
        finally:
            del os.environ[sandbox.NO_SANDBOX_VARIABLE]


if __name__ == "__main__":
    unittest.main()
