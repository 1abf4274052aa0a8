# SPDX-License-Identifier: MIT
"""The texts a check leaves behind, read: the compiler's output, GoogleTest's
output and result file, the sanitizers' reports.  Pure functions of text, so
they are tested over captured logs without building anything.

Paths inside the texts are turned into the names a learner knows through a
Names record (see names())."""
import re
import signal
import xml.etree.ElementTree as ElementTree

# Lines of a failing check's output shown at the most (check -v shows them
# all), and their width.
MESSAGE_LINES = 14
LINE_WIDTH = 200


class Names:
    """How paths of a run are shown: the learner's file as the learner
    knows it (display), the build tree's mirror of it (mirrored) and of its
    folder (overlay), the project (root)."""

    def __init__(self, root, display, mirrored="", overlay="", learner="", build_dir="", aliases=()):
        self.aliases = list(aliases)
        self.root = root
        self.display = display
        self.mirrored = mirrored
        self.overlay = overlay
        self.learner = learner
        self.build_dir = build_dir

    def learner_names(self, text):
        """text with the mirrored paths put back: the learner's file by the
        learner's path, ours by project path."""
        for path in [self.mirrored] + self.aliases:
            if path:
                text = text.replace(path, self.display)
        if self.learner:
            text = text.replace(self.learner, self.display)
        if self.overlay:
            text = text.replace(self.overlay + "/", "")
        return text.replace(self.root + "/", "")

    def is_learner_file(self, path):
        return bool(path) and (path in (self.mirrored, self.learner, self.display)
                               or path in self.aliases)


def cut(line):
    return line if len(line) <= LINE_WIDTH else line[:LINE_WIDTH] + " [...]"


# --- the compiler ---------------------------------------------------------------

COMPILER_ERROR = re.compile(r"^(?P<where>[^\s:][^:]*:\d+(?::\d+)?): (?:fatal )?error: ")
COMPILER_WARNING = re.compile(r"^(?P<path>[^\s:][^:]*):(?P<line>\d+)(?::\d+)?: warning: ")
# Verilator on the design: "%Error: our.v:2:4: syntax error ...".
VERILATOR_ERROR = re.compile(r"^%Error(?:-[A-Z0-9_]+)?: ")
VERILATOR_WARNING = re.compile(r"^%Warning-[A-Z0-9_]+: (?P<path>[^:]+):(?P<line>\d+)")
LINKER_ERROR = re.compile(r"(undefined reference to|multiple definition of|ld returned)")
CODE_LINE = re.compile(r"^\s*\d* \|")


def with_code_lines(lines, i):
    """Line i and the source and caret lines the compiler shows under it."""
    shown_lines = [lines[i]]
    for follow in lines[i + 1:i + 4]:
        if not CODE_LINE.match(follow):
            break
        shown_lines.append(follow)
    return "\n".join(shown_lines)


def first_build_error(output):
    """The compiler's first error with its file and line, and the lines that
    show it (the source line and the caret), or the linker's first complaint."""
    lines = [cut(line) for line in output.splitlines()]
    for i, line in enumerate(lines):
        if COMPILER_ERROR.match(line):
            return with_code_lines(lines, i)
    for i, line in enumerate(lines):
        if VERILATOR_ERROR.match(line):
            return "\n".join(lines[i:i + 3])
    for i, line in enumerate(lines):
        if LINKER_ERROR.search(line):
            return "\n".join(lines[max(0, i - 1):i + 2])
    return "\n".join(lines[-20:])


def learner_warnings(output, shown_path):
    """Every warning the compiler gave on the learner's file (already named by
    shown_path in output), each once, with the lines that show it."""
    lines = output.splitlines()
    found = []
    for i, line in enumerate(lines):
        m = COMPILER_WARNING.match(line) or VERILATOR_WARNING.match(line)
        if m and m.group("path") == shown_path:
            text = with_code_lines(lines, i)
            if text not in found:
                found.append(text)
    return found


# --- GoogleTest -----------------------------------------------------------------

FAILURE_LINE = re.compile(r"^\S+:\d+: Failure$")


def check_name(name):
    # A parameterised test's name carries its parameter after "  # ".
    return name.split("  # ", 1)[0]


def limit_lines(body, more_line, verbose=False):
    """body cut to MESSAGE_LINES lines (all of them when verbose), the last
    line saying how to see the rest."""
    body = [line if verbose else cut(line) for line in body]
    if not verbose and len(body) > MESSAGE_LINES:
        body = body[:MESSAGE_LINES] + [more_line % (len(body) - MESSAGE_LINES)]
    return body


def trim_message(output, names, place_of=lambda path: path, more_line="... %d more lines",
                 verbose=False):
    """What a learner needs from a failing check's output: its first failure,
    without the test runner's framing.  place_of(project path) gives the
    path of a failure line as the learner types it."""
    lines = names.learner_names(output).splitlines()
    start = next((i + 1 for i, line in enumerate(lines) if line.startswith("[ RUN      ]")), 0)
    body = []
    for line in lines[start:]:
        if line.startswith(("[  FAILED  ]", "[       OK ]", "[  SKIPPED ]")):
            break
        body.append(line)
    # The first failure only; the others are usually its consequences.
    failures = [i for i, line in enumerate(body) if FAILURE_LINE.match(line)]
    more = len(failures) - 1
    if more > 0 and not verbose:
        body = body[:failures[1]]
    while body and not body[-1].strip():
        body.pop()
    body = [re.sub(r"^(\S+)(:\d+: Failure)$", lambda m: place_of(m.group(1)) + m.group(2), line)
            for line in body]
    body = limit_lines(body, more_line, verbose)
    if more > 0 and not verbose:
        body.append("(and %d more failure%s in this check)" % (more, "s" if more > 1 else ""))
    return "\n".join(body)


def result_of(xml_text, name):
    """What GoogleTest's result file says of the check: "passed", "failed",
    "skipped", "missing" (the file holds no such case) or "unreadable" (no
    file, or not one well-formed document)."""
    try:
        root = ElementTree.fromstring(xml_text)
    except (ElementTree.ParseError, TypeError, ValueError):
        return "unreadable"
    wanted = check_name(name)
    for case in root.iter("testcase"):
        if "%s.%s" % (case.get("classname"), case.get("name")) != wanted:
            continue
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            return "skipped"
        if case.find("failure") is not None or case.find("error") is not None:
            return "failed"
        if case.get("status", "run") != "run" or case.get("result", "completed") != "completed":
            return "missing"
        return "passed"
    return "missing"


# --- the sanitizers ---------------------------------------------------------------

# A report may come inside a captured child's output that a check shows with
# a prefix of its own ("  stderr: ", "| "), so the patterns allow one.
FRAME = re.compile(r"^.*?#\d+ 0x[0-9a-f]+ in (?P<func>.+?) (?P<path>/[^\s:]+):(?P<line>\d+)(?::\d+)?\s*$")
RAW_FRAME = re.compile(r"^.*?#\d+ 0x[0-9a-f]+ in (\S+)")
SAN_ERROR = re.compile(r"ERROR: (?:AddressSanitizer|LeakSanitizer): (?P<kind>.*?)"
                       r"(?: on (?:unknown )?address 0x[0-9a-f]+.*|: 0x[0-9a-f]+ in thread .*"
                       r"| \(pc .*| \(.*\)\s*)?$")
# The resident-memory stop is not written as an ERROR line.
RSS_STOP = re.compile(r"==\d+==AddressSanitizer: (?P<kind>hard rss limit exhausted)")
UB_ERROR = re.compile(r"(?P<path>[^\s:]+):(?P<line>\d+):\d+: runtime error: (?P<kind>.*)$")
LEAK_LINE = re.compile(r"(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object")
MEMORY_LIMIT_KINDS = ("hard rss limit exhausted", "out of memory", "allocation-size-too-big",
                      "requested allocation size", "malloc limit", "rss-limit-exceeded")
UNPLACED = "\n  (the sanitizer gave no file and line)"

# One table for the signals a check can end with.
SIGNAL_NAMES = {signal.SIGSEGV: "SIGSEGV (a bad pointer)", signal.SIGABRT: "SIGABRT (abort)",
                signal.SIGFPE: "SIGFPE (a division by zero)", signal.SIGBUS: "SIGBUS",
                signal.SIGKILL: "SIGKILL", signal.SIGILL: "SIGILL", signal.SIGTERM: "SIGTERM",
                signal.SIGXCPU: "SIGXCPU (the CPU time limit)",
                signal.SIGXFSZ: "SIGXFSZ (the file size limit)"}


def signal_name(number):
    return SIGNAL_NAMES.get(number, "signal %d" % number)


def unescaped(report):
    """report with a captured child's standard error put back in lines: a
    check that compares it shows it as one quoted string ("...\\n    #0 ...")."""
    out = []
    for line in report.splitlines():
        if "\\n" in line and ("Sanitizer" in line or "runtime error" in line):
            line = line.replace("\\n", "\n").replace('\\"', '"').replace("\\t", "\t")
        out.append(line)
    return "\n".join(out)


def sanitizer_report(report, names, memory_mib):
    """One short report of a sanitizer's log: (kind, text) where kind is
    "memory error", "memory limit" or "crash", text the kind of error whole
    and the learner's lines it went through; None when the log holds no
    report."""
    lines = unescaped(report).splitlines()

    def frames_after(i):
        frames, raw = [], []
        for line in lines[i + 1:]:
            if RAW_FRAME.match(line):
                raw.append(line)
                m = FRAME.match(line)
                if m:
                    frames.append(m.groupdict())
            elif raw and (not line.strip() or not re.search(r"#\d+ ", line)):
                break
        return frames, raw

    def learner_frames(found):
        frames, raw = found
        mine = ["%s:%s (%s)" % (names.display, f["line"], f["func"]) for f in frames
                if names.is_learner_file(f["path"])]
        if mine:
            return mine
        # Nothing in the learner's file: the first frame in the project.
        ours = [f for f in frames if f["path"].startswith(names.root + "/")
                or (names.build_dir and f["path"].startswith(names.build_dir))]
        if ours:
            return ["%s:%s (%s)" % (names.learner_names(f["path"]), f["line"], f["func"])
                    for f in ours[:1]]
        # No file and line at all: the functions the frames name.
        named = [RAW_FRAME.match(line).group(1) for line in raw]
        return ["%s (no file and line)" % n for n in named
                if not n.startswith(("__interceptor", "__wrap", "__asan", "operator"))][:1]

    for i, line in enumerate(lines):
        m = UB_ERROR.search(line)
        if m:
            where = learner_frames(frames_after(i))
            if not where:
                where = ["%s:%s" % (names.learner_names(m.group("path")), m.group("line"))]
            return "memory error", "undefined behaviour: %s%s" % (
                m.group("kind").strip(), "".join("\n  at " + w for w in where[:3]))
        m = RSS_STOP.search(line)
        if m:
            return "memory limit", memory_limit_text(memory_mib, m.group("kind"))
        m = SAN_ERROR.search(line)
        if not m:
            continue
        kind = m.group("kind").strip()
        if any(k in line for k in MEMORY_LIMIT_KINDS):
            return "memory limit", memory_limit_text(memory_mib, kind)
        if kind.startswith("detected memory leaks"):
            leaks = [j for j, l in enumerate(lines) if LEAK_LINE.search(l)]
            where = learner_frames(frames_after(leaks[0])) if leaks else []
            m = LEAK_LINE.search(lines[leaks[0]]) if leaks else None
            size, blocks = (int(m.group(2)), int(m.group(3))) if m else (0, 1)
            text = "memory leak: %d byte%s in %d block%s never freed, allocated at:" % (
                size, "" if size == 1 else "s", blocks, "" if blocks == 1 else "s")
            text += "".join("\n  " + w for w in where[:4]) if where else UNPLACED
            if len(leaks) > 1:
                text += "\n  (and %d more leak%s)" % (len(leaks) - 1, "s" if len(leaks) > 2 else "")
            return "memory error", text
        where = learner_frames(frames_after(i))
        if kind.startswith(("SEGV", "BUS", "FPE", "stack-overflow", "ABRT", "ILL")):
            number = getattr(signal, "SIG" + kind.split()[0], None)
            text = "crashed with %s" % (signal_name(number) if number else kind)
            return "crash", text + "".join("\n  at " + w for w in where[:4])
        text = "memory error: %s" % kind
        text += "".join("\n  at " + w for w in where[:3])
        # A use after free also says where the block was freed.
        freed = next((j for j, l in enumerate(lines) if re.search(r"freed by thread", l)), None)
        if freed is not None:
            text += "".join("\n  freed at " + w for w in learner_frames(frames_after(freed))[:2])
        return "memory error", text
    return None


def memory_limit_text(memory_mib, detail=None):
    return "stopped by the memory limit of %d MiB%s" % (
        memory_mib, " (%s)" % detail if detail else "")


# --- the verdict -------------------------------------------------------------------

def verdict(name, returncode, signalled, stopped, result, sanitizer, output_message, limits):
    """The outcome of one check from what the grader saw itself: how the
    test process ended (returncode, or the signal number that ended it),
    which limit stopped it, what its result file said of the check
    (result_of) and what the sanitizers reported.  A check passes only
    when the process ran to its end with status 0, its result file holds
    the check as passed and no sanitizer spoke.  Returns (kind, message);
    kind is "passed" or the kind of failure."""
    if stopped == "time limit":
        return "time limit", "stopped at the time limit of %g s (a loop that never ends?)" % limits["time"]
    if stopped == "output limit":
        return "output limit", "stopped: it wrote more than %d MiB of output" % (
            limits["output"] // (1024 * 1024))
    if stopped == "memory limit":
        return "memory limit", memory_limit_text(limits["memory"], "its processes together")
    if sanitizer:
        return sanitizer
    if signalled == signal.SIGABRT:
        return "ended early", ("ended early: abort() (SIGABRT) stopped the test process before "
                               "the check finished")
    if signalled:
        return "crash", "crashed with %s" % signal_name(signalled)
    if result in ("missing", "unreadable"):
        return "ended early", (
            "ended early: the test process exited (status %s) before the check finished; "
            "does your code call exit, _exit or abort?" % returncode)
    if result == "skipped":
        return "skipped", "the check was skipped, so it did not show your code works"
    if result == "failed":
        return "failed", output_message
    if returncode != 0:
        return "failed", ("the test process ended with status %d after the check passed\n%s"
                          % (returncode, output_message)).rstrip()
    return "passed", ""


# --- the reports --------------------------------------------------------------------

XML_UNSAFE = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\x7f\ud800-\udfff\ufffe\uffff]")


def xml_safe(text):
    """text with the characters XML 1.0 cannot hold written as \\xNN."""
    return XML_UNSAFE.sub(lambda m: "\\x%02x" % ord(m.group()) if ord(m.group()) < 256 else "?",
                          text or "")
