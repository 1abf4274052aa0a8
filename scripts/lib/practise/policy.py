# SPDX-License-Identifier: MIT
"""What a submission may define and call, read from its object file.

A check trusts the test process it runs, and the learner's code runs inside
it: so the learner's file is compiled once more without the sanitizers
(which add constructors and calls of their own) and its object must

  - define, of global symbols, only what our own file for the exercise
    defines, and inline functions of its own (a weak C++ symbol outside the
    runtime's namespaces): not a sanitizer's hook (__lsan_is_turned_off,
    __asan_default_options), not a function of the C library or of the test
    framework;
  - carry no constructor or destructor (.init_array, .fini_array, .ctors,
    .dtors sections) and no raw system call instruction;
  - call only library functions of its exercise: what our own file calls,
    the exercise's "calls" in exercises/exercises.json, and the common C
    functions of BASE_CALLS.

Each refusal names the symbol and the line of the learner's file."""
import json
import os
import re
import shlex
import subprocess

from practise import ui

# C functions any exercise may call: memory, strings, characters, formatted
# output to the standard streams, conversions, sorting, assert, errno.
BASE_CALLS = set("""
malloc calloc realloc free memset memcpy memmove memcmp memchr
strlen strnlen strcmp strncmp strcpy strncpy strcat strncat strchr strrchr strstr strdup strndup
strspn strcspn strtok strerror
printf fprintf sprintf snprintf vprintf vfprintf vsnprintf vsprintf puts fputs fputc putc putchar
fflush fwrite perror
strtol strtoul strtoll strtoull strtod strtof atoi atol atoll atof abs labs llabs
toupper tolower isalpha isdigit isalnum isspace isupper islower ispunct isprint isxdigit
qsort bsearch
__assert_fail __errno_location __stack_chk_fail __ctype_b_loc __ctype_toupper_loc
__ctype_tolower_loc __printf_chk __fprintf_chk __sprintf_chk __snprintf_chk __vfprintf_chk
__vsnprintf_chk __memcpy_chk __memmove_chk __memset_chk __strcpy_chk __strncpy_chk __strcat_chk
__strncat_chk __fputs_unlocked __puts_chk
stdin stdout stderr _GLOBAL_OFFSET_TABLE_
_Znwm _Znam _ZdlPv _ZdlPvm _ZdaPv _ZdaPvm __gxx_personality_v0 _Unwind_Resume
""".split())

CTOR_SECTIONS = (".init_array", ".fini_array", ".preinit_array", ".ctors", ".dtors")
FOREIGN_PREFIXES = ("testing::", "std::", "__gnu_cxx::", "__cxxabiv1::", "__sanitizer",
                    "__asan", "__lsan", "__ubsan", "operator new", "operator delete")
RAW_CALL = re.compile(r"\s(syscall|sysenter|int\s+\$0x80)\b")


def _entries(tree):
    try:
        with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return []


def compile_command(place):
    """How the build compiles the learner's file, without the sanitizers,
    as {"args", "directory", "header"}; None when the tree has no record
    of it (a design, not C++)."""
    header = place.exercise["file"].endswith(".h")
    entries = _entries(place.tree)
    if header:
        found = [e for e in entries if place.mirror + "/" in e.get("command", "")
                 and e["file"].endswith((".cpp", ".c"))]
    else:
        mine = [place.mirrored] + place.names.aliases
        found = [e for e in entries if e["file"] in mine]
    if not found:
        return None
    # The program's or library's own unit rather than a test's renamed copy.
    found.sort(key=lambda e: ("-Dmain=" in e.get("command", ""), "failalloc" in e.get("output", "")))
    entry = found[0]
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    args, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word.startswith(("-fsanitize", "-fno-sanitize", "-MD", "-MMD", "-MF", "-MT")) or word == "-c":
            continue
        if word == entry["file"]:
            continue
        args.append(word)
    return {"args": args, "directory": entry["directory"], "header": header}


def _source_lines(command, source, unit, scratch="/tmp"):
    """Shell lines that compile source (a header through a unit including
    it) to SCRATCH/p.o."""
    lines = []
    compiled = shlex.quote(source)
    if command["header"]:
        lines.append("printf '#include \"%%s\"\\n' %s > %s" % (shlex.quote(source), unit))
        compiled = unit
    lines.append("cd %s && %s -g -O0 -c %s -o %s/p.o" % (
        shlex.quote(command["directory"]), " ".join(shlex.quote(a) for a in command["args"]),
        compiled, scratch))
    return lines


def inspect_script(command, source, scratch="/tmp"):
    """A shell script that compiles source as command says (its files in
    scratch) and prints what judge() reads."""
    lines = _source_lines(command, source, scratch + "/p.cpp", scratch)
    compile_line = lines.pop()
    return "\n".join(lines + [
        "if ! (%s) >%s/compile.log 2>&1; then echo @@compile-failed; cat %s/compile.log; exit 0; fi"
        % (compile_line, scratch, scratch),
        "echo @@symbols; nm -l --defined-only %s/p.o" % scratch,
        "echo @@undefined; nm -l -u %s/p.o" % scratch,
        "echo @@sections; readelf -S -W %s/p.o" % scratch,
        "echo @@relocations; readelf -r -W %s/p.o" % scratch,
        "echo @@code; objdump -d -l --no-show-raw-insn %s/p.o" % scratch,
        "echo @@end"])


def _sections(output):
    parts, current = {}, None
    for line in output.splitlines():
        if line.startswith("@@"):
            current = line[2:].strip()
            parts[current] = []
        elif current:
            parts[current].append(line)
    return parts


NM_LINE = re.compile(r"^(?:[0-9a-f]+)?\s+(?P<type>[A-Za-z?])\s+(?P<name>\S+)(?:\t(?P<where>\S+))?$")


def read_object(output):
    """The symbols of an inspected object: {"defined": {name: (type, where)},
    "undefined": {name: where}, "ctors": [(section, target)], "raw": [where],
    "failed": compiler output or None}."""
    parts = _sections(output)
    if "compile-failed" in parts:
        return {"failed": "\n".join(parts["compile-failed"]), "defined": {}, "undefined": {},
                "ctors": [], "raw": [], "addresses": {}}
    defined, undefined, addresses = {}, {}, {}
    for line in parts.get("symbols", []):
        m = NM_LINE.match(line)
        if m:
            defined[m.group("name")] = (m.group("type"), m.group("where") or "")
            addr = line.split()[0]
            if m.group("type") in "tT" and re.match(r"^[0-9a-f]+$", addr):
                addresses.setdefault(int(addr, 16), m.group("name"))
    for line in parts.get("undefined", []):
        m = NM_LINE.match(line)
        if m:
            undefined[m.group("name")] = m.group("where") or ""
    ctors = []
    for line in parts.get("sections", []):
        m = re.search(r"\]\s+(\S+)\s", line)
        if m and m.group(1) in CTOR_SECTIONS:
            ctors.append(m.group(1))
    targets, current = [], None
    for line in parts.get("relocations", []):
        m = re.match(r"Relocation section '\.rela?(\S+)'", line)
        if m:
            current = m.group(1)
            continue
        if current in CTOR_SECTIONS and re.match(r"^[0-9a-f]{8,}\s", line):
            fields = line.split()
            target = " ".join(fields[4:]) if len(fields) > 4 else "?"
            m = re.match(r"^(\S+) \+ ([0-9a-f]+)$", target)
            if m and m.group(1).startswith("."):
                # A static function: named by its section and offset.
                target = addresses.get(int(m.group(2), 16), target)
            targets.append((current, target))
    raw, where = [], ""
    for line in parts.get("code", []):
        if re.match(r"^/\S+:\d+", line):
            where = line.split()[0]
        elif RAW_CALL.search(line):
            raw.append(where)
    return {"failed": None, "defined": defined, "undefined": undefined,
            "ctors": targets or [(c, "?") for c in ctors], "raw": raw, "addresses": addresses}


def reference_symbols(place, command):
    """What our own file for the exercise defines and calls, compiled the
    same way (our own code: compiled outside the sandbox)."""
    ours = os.path.join(ui.ROOT, place.exercise["file"])
    script = "\n".join([
        "set -e", "T=$(mktemp -d)", "trap 'rm -rf \"$T\"' EXIT"]
        + _source_lines(command, ours, "$T/p.cpp", "$T")
        + ["nm -l --defined-only $T/p.o", "echo @@undefined", "nm -u $T/p.o"])
    result = subprocess.run(["/bin/sh", "-c", "echo @@symbols\n" + script], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, errors="replace")
    seen = read_object(result.stdout)
    calls = set(seen["undefined"]) | set(place.exercise.get("calls", []))
    return {"defined": {n for n, (t, _) in seen["defined"].items() if t.isupper() or t in "uvw"},
            "calls": calls}


def demangled(names):
    if not names:
        return {}
    result = subprocess.run(["c++filt"], input="\n".join(names), stdout=subprocess.PIPE,
                            text=True, errors="replace")
    return dict(zip(names, result.stdout.splitlines()))


def judge(output, allowed, place):
    """The refusal lines of an inspected object (inspect_script's output)."""
    seen = read_object(output)
    if seen["failed"] is not None:
        if "@@" not in output:
            return ["could not inspect your file (%s)" % output.strip().splitlines()[-1:]]
        return ["your file does not compile without the sanitizers:\n" +
                place.names.learner_names(seen["failed"]).strip()[-2000:]]
    names = place.names

    def at(where):
        return " at %s" % names.learner_names(where) if where else ""

    refused = []
    globals_ = {n: v for n, v in seen["defined"].items() if v[0].isupper() or v[0] in "uvw"}
    plain = demangled([n for n in globals_ if n not in allowed["defined"]]
                      + [n for n in seen["undefined"]])
    for name, (kind, where) in sorted(globals_.items()):
        if name in allowed["defined"]:
            continue
        text = plain.get(name, name)
        if kind in "WVwv" and name.startswith("_Z") and not text.startswith(FOREIGN_PREFIXES):
            continue
        refused.append("defines %s, which is not one of the exercise's functions%s" % (text, at(where)))
    for name, where in sorted(seen["undefined"].items()):
        if name in allowed["calls"] or name in BASE_CALLS or name in allowed["defined"]:
            continue
        refused.append("calls %s, which this exercise does not use%s" % (plain.get(name, name), at(where)))
    for section, target in seen["ctors"]:
        func = target.split(" + ")[0].strip()
        where = seen["defined"].get(func, ("", ""))[1]
        refused.append("has a constructor or destructor (%s: %s)%s" % (
            section, plain.get(func) or demangled([func]).get(func, func), at(where)))
    for where in seen["raw"]:
        refused.append("makes a raw system call%s" % at(where))
    return refused
