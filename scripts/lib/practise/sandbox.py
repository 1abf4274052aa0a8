# SPDX-License-Identifier: MIT
"""Where a submission's code runs: a bubblewrap sandbox (its own PID,
network, IPC and UTS namespaces, a clean environment, a new session, the
system and the project's files read-only, one size-limited scratch at
/tmp), under rlimits (file size, open files, CPU time, no core files),
a wall-clock limit and an output limit, and, where one can be made, a
cgroup that bounds the processes and the memory of the whole check.

Without namespaces (no bwrap, or VESK_PRACTISE_NO_SANDBOX=1) a command runs
as it is in a process group of its own, under the same rlimits."""
import os
import resource
import select
import shutil
import signal
import subprocess
import threading
import time
import uuid

BWRAP = "/usr/bin/bwrap"
NO_SANDBOX_VARIABLE = "VESK_PRACTISE_NO_SANDBOX"
# Output of one command kept for its report; more is read and dropped, and a
# command writing more than OUTPUT_LIMIT bytes is stopped.
OUTPUT_KEPT = 256 * 1024
OUTPUT_LIMIT = 64 * 1024 * 1024
SCRATCH_BYTES = 256 * 1024 * 1024
FILE_SIZE_LIMIT = 64 * 1024 * 1024
OPEN_FILES_LIMIT = 256
PROCESS_LIMIT = 64
# What the sanitizers need beyond the check's own memory: the shadow of
# what it touches (an eighth), redzones and the quarantine of freed blocks.
SANITIZER_HEADROOM_MIB = 256
# The files of /etc the toolchain and the programs read.
ETC_FILES = ("ld.so.cache", "ld.so.conf", "ld.so.conf.d", "alternatives", "localtime",
             "passwd", "group", "nsswitch.conf")
# Every namespace, as an unprivileged user with no capabilities (root in a
# user namespace could trace the test process or read its files in /proc),
# ended with the grader, in a session of its own.
SANDBOX_OPTIONS = ["--unshare-all", "--unshare-user", "--uid", "65534", "--gid", "65534",
                   "--cap-drop", "ALL", "--die-with-parent", "--new-session", "--clearenv"]
SYSTEM_DIRS = ("/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32")


def disabled_reason():
    """Why namespaces cannot be used here, or None when they can."""
    if os.environ.get(NO_SANDBOX_VARIABLE):
        return "the sandbox is turned off (%s is set)" % NO_SANDBOX_VARIABLE
    if not os.access(BWRAP, os.X_OK):
        return "bubblewrap (%s) is not installed: scripts/setup installs it" % BWRAP
    return _probe()


_PROBED = {}


def _probe():
    if "reason" not in _PROBED:
        try:
            result = subprocess.run([BWRAP] + SANDBOX_OPTIONS + system_mounts() + ["--", "/bin/true"],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    errors="replace", timeout=30)
            _PROBED["reason"] = None if result.returncode == 0 else (
                "bubblewrap cannot make namespaces here: %s" % result.stdout.strip().splitlines()[-1:])
        except (OSError, subprocess.SubprocessError) as e:
            _PROBED["reason"] = "bubblewrap cannot run here: %s" % e
    return _PROBED["reason"]


def system_mounts():
    """The system read-only: /usr and the top-level links or folders into it,
    the /etc files the toolchain reads, /proc, /dev."""
    args = []
    for path in SYSTEM_DIRS:
        if os.path.islink(path):
            args += ["--symlink", os.readlink(path), path]
        elif os.path.isdir(path):
            args += ["--ro-bind", path, path]
    for name in ETC_FILES:
        path = os.path.join("/etc", name)
        if os.path.exists(path):
            args += ["--ro-bind", path, path]
    return args + ["--proc", "/proc", "--dev", "/dev"]


class Mounts:
    """The file system a sandbox sees beyond the system's: read-only binds,
    writable binds, overlays, files masked by an empty one."""

    def __init__(self):
        self.args = []

    def ro(self, source, target=None):
        self.args += ["--ro-bind", source, target or source]
        return self

    def rw(self, source, target=None):
        self.args += ["--bind", source, target or source]
        return self

    def overlay(self, lower, upper, work, target, writable):
        """target shows lower with upper over it; writes go to upper when
        writable, else the whole is read-only."""
        if writable:
            self.args += ["--overlay-src", lower, "--overlay", upper, work, target]
        else:
            self.args += ["--overlay-src", lower, "--overlay-src", upper, "--ro-overlay", target]
        return self

    def mask(self, path, empty):
        """path shows as the empty file empty (old, so no build sees a change)."""
        if os.path.exists(path):
            self.args += ["--ro-bind", empty, path]
        return self


def empty_file(folder):
    """An empty file with a modification time long past, to mask files with."""
    path = os.path.join(folder, ".empty")
    if not os.path.exists(path):
        with open(path, "w"):
            pass
        os.utime(path, (1, 1))
    return path


# --- cgroups ------------------------------------------------------------------------

def _own_cgroup(controller):
    try:
        with open("/proc/self/cgroup", encoding="utf-8") as f:
            for line in f:
                _, names, path = line.rstrip("\n").split(":", 2)
                if controller in names.split(","):
                    return os.path.join("/sys/fs/cgroup", controller, path.lstrip("/"))
    except OSError:
        pass
    return None


class Cgroup:
    """A cgroup v1 pair (memory, pids) for one check, under this process's
    own; made() is False where none can be made (not root, no v1)."""

    def __init__(self, memory_bytes, processes):
        self.paths = {}
        if os.geteuid() != 0:
            return
        name = "vesk-practise-%s" % uuid.uuid4().hex[:12]
        for controller in ("memory", "pids"):
            parent = _own_cgroup(controller)
            if not parent or not os.access(parent, os.W_OK):
                self.remove()
                return
            path = os.path.join(parent, name)
            try:
                os.mkdir(path)
            except OSError:
                self.remove()
                return
            self.paths[controller] = path
        try:
            self._write("memory", "memory.limit_in_bytes", memory_bytes)
            swap = os.path.join(self.paths["memory"], "memory.memsw.limit_in_bytes")
            if os.path.exists(swap):
                self._write("memory", "memory.memsw.limit_in_bytes", memory_bytes)
            self._write("pids", "pids.max", processes)
        except OSError:
            self.remove()

    def made(self):
        return bool(self.paths)

    def _write(self, controller, name, value):
        with open(os.path.join(self.paths[controller], name), "w") as f:
            f.write(str(value))

    def enter(self):
        """Puts the calling process in the cgroup (run in the child before exec)."""
        for path in self.paths.values():
            with open(os.path.join(path, "cgroup.procs"), "w") as f:
                f.write(str(os.getpid()))

    def memory_hit(self):
        """True when the memory limit stopped something (an allocation failed
        or a process was killed for it)."""
        path = self.paths.get("memory")
        if not path:
            return False
        try:
            with open(os.path.join(path, "memory.failcnt")) as f:
                if int(f.read().strip() or 0) > 0:
                    return True
            with open(os.path.join(path, "memory.oom_control")) as f:
                return any(line.split()[0] == "oom_kill" and int(line.split()[1]) > 0
                           for line in f if line.strip())
        except (OSError, ValueError, IndexError):
            return False

    def kill_all(self):
        for _ in range(500):
            pids = []
            for path in self.paths.values():
                try:
                    with open(os.path.join(path, "cgroup.procs")) as f:
                        pids += [int(p) for p in f.read().split()]
                except OSError:
                    pass
            if not pids:
                return
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            time.sleep(0.002)

    def remove(self):
        self.kill_all()
        for path in self.paths.values():
            for _ in range(500):
                try:
                    os.rmdir(path)
                    break
                except FileNotFoundError:
                    break
                except OSError:
                    time.sleep(0.002)
        self.paths = {}


def cgroups_available():
    """True when a check gets a cgroup of its own here."""
    if "cgroup" not in _PROBED:
        group = Cgroup(1 << 30, 8)
        _PROBED["cgroup"] = group.made()
        group.remove()
    return _PROBED["cgroup"]


def limits_line(sandboxed, cgroup_made, limits):
    """The one line saying which limits hold."""
    common = "time %g s (wall and CPU), files up to %d MiB, %d open files, output %d MiB" % (
        limits["time"], FILE_SIZE_LIMIT >> 20, OPEN_FILES_LIMIT, limits["output"] >> 20)
    if not sandboxed:
        return ("no sandbox: the checks run as you, with your files and network; limits: %s, "
                "and %d MiB per process through the sanitizers" % (common, limits["memory"]))
    if cgroup_made:
        memory = ("%d MiB of memory for all processes of a check together (+%d MiB for the "
                  "sanitizers), %d processes" % (limits["memory"], SANITIZER_HEADROOM_MIB, PROCESS_LIMIT))
    elif os.geteuid() != 0:
        memory = ("%d MiB per process through the sanitizers (no cgroup here), %d processes "
                  "of your user" % (limits["memory"], PROCESS_LIMIT))
    else:
        memory = "%d MiB per process through the sanitizers (no cgroup here)" % limits["memory"]
    return "sandbox: no network, no files of yours, a %d MiB /tmp; limits: %s, %s" % (
        SCRATCH_BYTES >> 20, common, memory)


# --- running ---------------------------------------------------------------------------

# Process groups and cgroups of the commands running now, ended on Ctrl-C.
RUNNING = {}
RUNNING_LOCK = threading.Lock()


def end_all():
    with RUNNING_LOCK:
        for pgid, cgroup in list(RUNNING.items()):
            _end(pgid, cgroup)


def _end(pgid, cgroup):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    if cgroup is not None:
        cgroup.kill_all()


class Result:
    def __init__(self, returncode, signalled, output, stopped, verdict=b"", elapsed=0.0):
        self.elapsed = elapsed
        self.returncode = returncode
        self.signalled = signalled
        self.output = output
        self.stopped = stopped
        self.verdict = verdict


def run(command, env, limits, sandbox=None, cwd=None, verdict_fd_wanted=False, file_size=None):
    """Runs command (in the sandbox when sandbox is a list of bwrap options,
    as it is otherwise), standard output and error read together.  limits:
    {"time": s, "memory": MiB, "output": bytes}.  With verdict_fd_wanted
    the command's arguments may hold "{VERDICT_FD}", replaced by a pipe's
    write end open in the command only: what arrives there is the result's
    verdict.  Returns a Result: returncode, the signal that ended it (or
    None), the output kept, the limit that stopped it (None, "time limit",
    "output limit", "memory limit")."""
    read_verdict = write_verdict = None
    if verdict_fd_wanted:
        read_verdict, write_verdict = os.pipe2(os.O_CLOEXEC)
        command = [a.replace("{VERDICT_FD}", str(write_verdict)) for a in command]
    cgroup = None
    if sandbox is not None:
        cgroup = Cgroup((limits["memory"] + SANITIZER_HEADROOM_MIB) << 20, PROCESS_LIMIT)
        if not cgroup.made():
            cgroup = None
        full = [BWRAP] + SANDBOX_OPTIONS
        for key, value in sorted(env.items()):
            full += ["--setenv", key, value]
        full += system_mounts() + ["--perms", "1777", "--size", str(SCRATCH_BYTES), "--tmpfs", "/tmp"]
        # The root bubblewrap builds is a tmpfs: read-only once everything is
        # mounted, so /tmp is the one place a check can write.
        full += sandbox + ["--remount-ro", "/"]
        if cwd:
            full += ["--chdir", cwd]
        full += ["--"] + command
        popen_env, popen_cwd = {"PATH": "/usr/bin:/bin"}, "/"
    else:
        full, popen_env, popen_cwd = command, env, cwd
    cpu = int(limits["time"]) + 2
    size = file_size or FILE_SIZE_LIMIT
    unprivileged = os.geteuid() != 0

    def limit_child():
        os.setsid()
        if cgroup is not None:
            cgroup.enter()
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu))
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        resource.setrlimit(resource.RLIMIT_NOFILE, (OPEN_FILES_LIMIT, OPEN_FILES_LIMIT))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if unprivileged and cgroup is None:
            # Counts every process of this user, so it leaves room for theirs.
            mine = _processes_of_user()
            resource.setrlimit(resource.RLIMIT_NPROC, (mine + PROCESS_LIMIT, mine + PROCESS_LIMIT))

    try:
        process = subprocess.Popen(full, cwd=popen_cwd, env=popen_env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   preexec_fn=limit_child,
                                   pass_fds=(write_verdict,) if write_verdict is not None else ())
    except BaseException:
        for fd in (read_verdict, write_verdict):
            if fd is not None:
                os.close(fd)
        if cgroup is not None:
            cgroup.remove()
        raise
    if write_verdict is not None:
        os.close(write_verdict)
    pgid = process.pid
    with RUNNING_LOCK:
        RUNNING[pgid] = cgroup
    fd = process.stdout.fileno()
    reading = [fd] + ([read_verdict] if read_verdict is not None else [])
    kept, total, stopped = [], 0, None
    verdict = []
    began = time.monotonic()
    deadline = began + limits["time"]
    drain_until = None
    try:
        while reading:
            now = time.monotonic()
            if stopped is None and process.poll() is None and now >= deadline:
                stopped = "time limit"
                _end(pgid, cgroup)
            if drain_until is None and process.poll() is not None:
                # The command's own process is done: what it started goes
                # too, and what they wrote is read for a moment more.
                _end(pgid, cgroup)
                drain_until = now + 1.0
            if drain_until is not None and now >= drain_until:
                break
            ready, _, _ = select.select(reading, [], [], 0.05)
            for r in ready:
                chunk = os.read(r, 65536)
                if not chunk:
                    reading.remove(r)
                    continue
                if r == read_verdict:
                    if sum(map(len, verdict)) < OUTPUT_LIMIT:
                        verdict.append(chunk)
                    continue
                if total < OUTPUT_KEPT:
                    kept.append(chunk[:OUTPUT_KEPT - total])
                total += len(chunk)
                if total > limits["output"] and stopped is None:
                    stopped = "output limit"
                    _end(pgid, cgroup)
    finally:
        _end(pgid, cgroup)
        process.wait()
        process.stdout.close()
        if read_verdict is not None:
            os.close(read_verdict)
        with RUNNING_LOCK:
            RUNNING.pop(pgid, None)
        if cgroup is not None:
            if stopped is None and cgroup.memory_hit():
                stopped = "memory limit"
            cgroup.remove()
    output = b"".join(kept).decode("utf-8", "replace")
    if total > OUTPUT_KEPT:
        output += "\n[... %d more bytes of output not kept]\n" % (total - OUTPUT_KEPT)
    returncode, signalled = process.returncode, None
    if returncode < 0:
        signalled = -returncode
    elif sandbox is not None and 128 < returncode < 128 + 65:
        # bubblewrap reports a child ended by a signal as 128 + the signal.
        signalled = returncode - 128
    if signalled == signal.SIGXCPU and stopped is None:
        stopped = "time limit"
    return Result(returncode, signalled, output, stopped, b"".join(verdict),
                  time.monotonic() - began)


def _processes_of_user():
    uid = os.getuid()
    count = 0
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.stat("/proc/" + pid).st_uid == uid:
                    count += 1
            except OSError:
                pass
    return count


def which(name):
    return shutil.which(name)
