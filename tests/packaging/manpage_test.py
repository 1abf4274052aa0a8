#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""manpage_test.py: the installed man pages, read as a C programmer reads them.

Installs the build tree into a fresh temporary prefix and reads each topic
page of share/man/man3 with man, as rendered text:

  - NAME lists every public function (and macro) of the page's header, and
    every one of them has its link NAME.3 to the page;
  - SYNOPSIS has the header's #include line and every prototype exactly as
    the header declares it, and the prototypes compile as redeclarations
    after the installed header;
  - every text the header's comments quote (the reports, the lines) is on
    the page, and every text DIAGNOSTICS quotes is a string of the
    library's sources;
  - SEE ALSO names only pages that are there;
  - the EXAMPLES program compiles against the installed headers and
    libvesk with gcc and with clang, each build runs with status 0 and
    writes what the page says it writes (so an example whose output
    depends on the compiler, as an unspecified order of evaluation makes
    it, fails);
  - mandoc -Tlint -W style finds nothing in the page, but for the notes
    that depend on the machine's manual database (an outdated mandoc.db,
    a referenced page that is not installed);
  - after mandb over the prefix's manual (its index in a temporary cache,
    never the machine's), `man NAME`, `whatis NAME` and `apropos vesk`
    answer for every name.

Settings from the environment (the CTest registration sets them):
VESK_BUILD_DIR, VESK_SOURCE_DIR, VESK_LIBDIR, VESK_SANITIZE, CC.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402  (the tests' shared helpers)
from checks import done, fail  # noqa: E402

BUILD = os.environ["VESK_BUILD_DIR"]
SOURCE = os.environ["VESK_SOURCE_DIR"]
LIBDIR = os.environ.get("VESK_LIBDIR", "lib")
CC = os.environ.get("CC", "cc")
# A sanitized libvesk links only into a sanitized program, of the
# compiler that built it (the sanitizer runtimes of gcc and clang do not
# mix); a plain one is built with both compilers.
SANITIZE = ["-fsanitize=address,undefined", "-fno-omit-frame-pointer"] if os.environ.get("VESK_SANITIZE") == "ON" else []
COMPILERS = [CC] if SANITIZE else ["gcc", "clang"]

# Each topic page and the installed header it covers.
PAGES = {
    "vesk_darray": "darray.h",
    "vesk_darray_sorting": "darray_sorting.h",
    "vesk_list": "list.h",
    "vesk_list_sorting": "list_sorting.h",
    "vesk_diag": "diag.h",
    "libvesk": "version.h",
}

def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


def squash(text):
    return " ".join(text.split())


def strip_comments(code):
    return re.sub(r"/\*.*?\*/|//[^\n]*", " ", code, flags=re.S)


def header_api(path):
    """The public names of a header and the prototypes of its functions."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    code = strip_comments(text)
    prototypes = {}
    # Declarations and the inline definitions: type, name, parameters.
    for match in re.finditer(
        r"^((?:static inline )?[A-Za-z_][\w \*]*?)\b(\w+)\(([^;{]*?)\)\s*[;{]", code, re.M
    ):
        kind, name, params = match.groups()
        if kind.strip().startswith(("typedef", "return", "if", "while")) or name.endswith("_"):
            continue
        prototypes[name] = normal_prototype(f"{kind} {name}({params})")
    macros = [
        name
        for name in re.findall(r"^#define ((?:DIAG|VESK_VERSION)_[A-Z_]+)\b", code, re.M)
        if not name.endswith("_") and name != "VESK_VERSION_H"
    ]
    # The contract comments (/** ... */, /**< ... */); a plain comment is
    # about the code, not the contract.
    contract = "\n".join(re.findall(r"/\*\*.*?\*/", text, re.S))
    quoted = re.findall(r'"([^"\n]*(?:\n \*[^"\n]*)*)"', contract)
    quoted = [squash(q.replace("\n *", " ")) for q in quoted]
    return prototypes, macros, quoted


def normal_prototype(text):
    """A prototype with its blanks in one place: "void *DArray_pop(DArray *array)"
    and "void * DArray_pop( DArray *array )" read the same."""
    text = squash(text)
    text = re.sub(r"\s*([*(),\[\]])\s*", r"\1", text)
    return text.replace(",", ", ")


def source_strings():
    """Every string literal of the library's sources, adjacent ones joined."""
    strings = set()
    folder = os.path.join(SOURCE, "src", "vesk")
    for name in os.listdir(folder):
        if name.endswith((".h", ".cpp")):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                code = strip_comments(f.read())
            for run_ in re.finditer(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*', code):
                strings.add("".join(re.findall(r'"((?:[^"\\\n]|\\.)*)"', run_.group(0))))
    return strings


def render(page_path, manpath=None):
    env = dict(os.environ, MANWIDTH="1000", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    argv = ["man", "-P", "cat"]
    if manpath:
        env["MANPATH"] = manpath
        argv += ["3", page_path]
    else:
        argv += ["-l", page_path]
    out = run(argv, env=env)
    if out.returncode != 0:
        return None
    return run(["col", "-b", "-x"], input=out.stdout).stdout


def sections(text):
    found = {}
    current = None
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Z ]+$", line):
            current = line.strip()
            found[current] = []
        elif current:
            found[current].append(line)
    return found


def synopsis_prototypes(lines):
    """name -> 'type name(params)' of the rendered SYNOPSIS (mdoc puts the
    type on the line above the name)."""
    found = {}
    previous = ""
    for line in lines:
        match = re.match(r"^\s*(\w+)\((.*)\);\s*$", line)
        if match:
            found[match.group(1)] = normal_prototype(f"{previous.strip()} {line.strip()[:-1]}")
        previous = line if line.strip() else ""
    return found


def example_blocks(lines):
    """The EXAMPLES section as (text before, block) pairs: a block is the
    lines indented below the text."""
    blocks = []
    text, block = [], []
    for line in lines + ["(end)"]:
        if line.startswith(" " * 8) or (block and not line.strip()):
            block.append(line)
            continue
        if block:
            blocks.append((" ".join(text), "\n".join(b for b in block).strip("\n")))
            text, block = [], []
        if line.strip():
            text.append(line.strip())
    return [(before, "\n".join(l[min_indent(code):] for l in code.splitlines())) for before, code in blocks]


def min_indent(code):
    return min(len(l) - len(l.lstrip()) for l in code.splitlines() if l.strip())


def check_page(page, header, prefix, strings, tmp):
    before = len(checks.failures)
    public = check_page_parts(page, header, prefix, strings, tmp)
    if len(checks.failures) == before:
        print(f"ok: {page}(3) covers {header}; its EXAMPLES program runs as shown built with {' and '.join(COMPILERS)}")
    return public


# mandoc's notes about the machine's manual, not about the page.
MACHINE_NOTES = re.compile(r"outdated mandoc\.db|referenced manual not found")


def check_lint(page, path):
    out = run(["mandoc", "-Tlint", "-W", "style", path])
    notes = [line for line in (out.stdout + out.stderr).splitlines() if line and not MACHINE_NOTES.search(line)]
    for line in notes:
        fail(f"{page}(3): mandoc -Tlint: {line}")


def check_page_parts(page, header, prefix, strings, tmp):
    man3 = os.path.join(prefix, "share", "man", "man3")
    path = os.path.join(man3, page + ".3")
    check_lint(page, path)
    text = render(path)
    if text is None:
        fail(f"man -l {path} failed")
        return []
    parts = sections(text)
    wanted = ["NAME", "LIBRARY", "SYNOPSIS", "DESCRIPTION", "RETURN VALUES", "EXAMPLES", "ERRORS", "SEE ALSO"]
    if page == "libvesk":
        wanted.remove("RETURN VALUES")  # the overview: version macros, no functions
        wanted.remove("ERRORS")
    for section in wanted:
        if section not in parts:
            fail(f"{page}(3) has no {section} section")
    names = re.split(r"[,\s]+", squash(" ".join(parts.get("NAME", []))).split(" — ")[0])
    library = squash(" ".join(parts.get("LIBRARY", [])))
    if "libvesk" not in library or "-lvesk" not in library and page != "vesk_diag":
        fail(f"{page}(3): LIBRARY does not name libvesk, -lvesk: {library}")

    prototypes, macros, quoted = header_api(os.path.join(prefix, "include", "vesk", header))
    synopsis = parts.get("SYNOPSIS", [])
    if f"#include <vesk/{header}>" not in squash("\n".join(synopsis)):
        fail(f"{page}(3): SYNOPSIS lacks #include <vesk/{header}>")
    shown = synopsis_prototypes(synopsis)
    public = list(prototypes) + macros
    if not public:
        fail(f"{page}(3): found no public name in {header}")
    for name in public:
        if name not in names:
            fail(f"{page}(3): {name} is missing from NAME")
        if not os.path.islink(os.path.join(man3, name + ".3")) or os.readlink(os.path.join(man3, name + ".3")) != page + ".3":
            fail(f"{page}(3): share/man/man3/{name}.3 is not a link to {page}.3")
        if name not in squash("\n".join(synopsis)):
            fail(f"{page}(3): {name} is missing from SYNOPSIS")
    for name, prototype in prototypes.items():
        if name in shown and shown[name] != prototype:
            fail(f"{page}(3): SYNOPSIS shows '{shown[name]}', {header} declares '{prototype}'")
        elif name not in shown:
            fail(f"{page}(3): no prototype of {name} in SYNOPSIS")
    if prototypes:
        # The prototypes as a C compiler reads them, after the header.
        unit = os.path.join(tmp, page + "_synopsis.c")
        with open(unit, "w", encoding="utf-8") as f:
            f.write(f"#include <vesk/{header}>\n" + "".join(shown[name] + ";\n" for name in prototypes if name in shown))
        out = run([CC, "-std=c11", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-I", os.path.join(prefix, "include"), unit])
        if out.returncode != 0:
            fail(f"{page}(3): the SYNOPSIS prototypes do not compile after the header:\n{out.stderr}")

    page_text = squash(text)
    for q in quoted:
        if q not in page_text:
            fail(f'{page}(3) lacks the text "{q}" that {header} names')
    for q in re.findall(r'"([^"]+)"', squash(" ".join(parts.get("DIAGNOSTICS", [])))):
        if q not in strings:
            fail(f'{page}(3): DIAGNOSTICS quotes "{q}", which no library source writes')

    for other in re.findall(r"\b((?:lib)?vesk\w*)\(3\)", " ".join(parts.get("SEE ALSO", []))):
        if other not in PAGES or other == page:
            fail(f"{page}(3): SEE ALSO names {other}(3), which is no other page of the reference")

    check_examples(page, example_blocks(parts.get("EXAMPLES", [])), prefix, tmp)
    return public


def check_examples(page, blocks, prefix, tmp):
    if not blocks:
        fail(f"{page}(3): EXAMPLES holds no program")
        return
    work = os.path.join(tmp, page)
    os.mkdir(work)
    with open(os.path.join(work, "app.c"), "w", encoding="utf-8") as f:
        f.write(blocks[0][1] + "\n")
    libdir = os.path.join(prefix, LIBDIR)
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"))
    flags = run(["pkg-config", "--cflags", "--libs", "vesk"], env=env)
    if flags.returncode != 0:
        fail(f"pkg-config --cflags --libs vesk failed: {flags.stderr}")
        return
    outputs = {}
    for compiler in COMPILERS:
        app = f"app-{os.path.basename(compiler)}"
        # The rpath finds libvesk.so.0 where the tree installs the shared
        # library too.
        argv = ([compiler, "-std=c11", "-Wall", "-Wextra", "-Werror"] + SANITIZE
                + ["app.c", "-o", app] + shlex.split(flags.stdout) + [f"-Wl,-rpath,{libdir}"])
        built = run(argv, cwd=work)
        if built.returncode != 0:
            fail(f"{page}(3): the EXAMPLES program does not compile: {' '.join(argv)}\n{built.stderr}")
            continue
        ran = run([os.path.join(work, app)], cwd=work)
        outputs[compiler] = (ran.stdout, ran.stderr)
        if ran.returncode != 0:
            fail(f"{page}(3): the EXAMPLES program built with {compiler} exits with {ran.returncode}")
        for text, block in blocks[1:]:
            stream = "stderr" if "standard error" in text else "stdout"
            got = getattr(ran, stream).rstrip("\n")
            if got != block.rstrip("\n"):
                fail(f"{page}(3): the EXAMPLES program built with {compiler} writes on {stream}:\n{got}\n"
                     f"not, as the page says:\n{block}")
    if len(set(outputs.values())) > 1:
        fail(f"{page}(3): the EXAMPLES program writes one thing built with gcc, another with clang: {outputs}")


def check_index(prefix, names, tmp):
    """man, whatis and apropos over the prefix's manual, indexed by mandb
    into a cache of our own (the configuration names only that cache)."""
    manpath = os.path.join(prefix, "share", "man")
    cache = os.path.join(tmp, "cache")
    os.mkdir(cache)
    config = os.path.join(tmp, "man_db.conf")
    with open(config, "w", encoding="utf-8") as f:
        f.write(f"MANDB_MAP {manpath} {cache}\n")
    env = dict(os.environ, MANPATH=manpath, MANWIDTH="1000", LC_ALL="C.UTF-8")
    out = run(["mandb", "-C", config, "-c", "-q", manpath], env=env)
    if out.returncode != 0 or not os.path.exists(os.path.join(cache, "index.db")):
        fail(f"mandb over {manpath} failed: {out.stderr}")
        return
    apropos = run(["apropos", "-C", config, "vesk"], env=env).stdout
    for page, name in names:
        whatis = run(["whatis", "-C", config, name], env=env)
        line = whatis.stdout.strip()
        if whatis.returncode != 0 or not re.match(rf"^{name} \(3\)\s+- \S", line):
            fail(f"whatis {name} gives: {line or whatis.stderr.strip()}")
        topic = run(["whatis", "-C", config, page], env=env).stdout.strip().split(" - ", 1)[-1]
        if line.split(" - ", 1)[-1] != topic:
            fail(f"whatis {name} does not give the description of {page}(3): {line}")
        if not re.search(rf"^{name} \(3\)", apropos, re.M):
            fail(f"apropos vesk does not list {name}")
        shown = render(name, manpath)
        if shown is None or not shown.lstrip().startswith(page.upper() + "(3)"):
            fail(f"man 3 {name} does not show {page}(3)")
    print(f"ok: man, whatis and apropos answer for {len(names)} names after mandb")


def main():
    strings = source_strings()
    with tempfile.TemporaryDirectory(prefix="vesk-manpages.") as tmp:
        prefix = os.path.join(tmp, "prefix")
        out = run(["cmake", "--install", BUILD, "--prefix", prefix])
        if out.returncode != 0:
            sys.exit(f"cmake --install failed:\n{out.stdout}{out.stderr}")
        installed = sorted(os.listdir(os.path.join(prefix, "include", "vesk")))
        if installed != sorted(PAGES.values()):
            fail(f"the installed headers {installed} are not the ones the pages cover")
        names = []
        for page, header in PAGES.items():
            names += [(page, name) for name in check_page(page, header, prefix, strings, tmp)]
            names.append((page, page))
        man3 = os.path.join(prefix, "share", "man", "man3")
        for entry in sorted(os.listdir(man3)):
            if entry[:-2] not in [n for _, n in names]:
                fail(f"share/man/man3/{entry} is no page or name of the reference")
        check_index(prefix, names, tmp)
    done("manpage_test")


if __name__ == "__main__":
    main()
