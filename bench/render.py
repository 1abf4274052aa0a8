#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Renders docs/performance.md and its plots from a run of bench/run.

A compared pair is one record of PAIRS below: it names the cases bench/run
runs together, the rows of the page's tables, the panel of its section's
figure and the runs it has.  --groups prints those groups for bench/run; --raw
gathers what bench/run measured (the Google Benchmark JSON of each group
and round, the lines of vesk_growth) into a compact summary; the page is
then filled from the summary alone: bench/performance.md.in through
string.Template, one PNG per figure (a panel per comparison) drawn by
gnuplot.
"""

import json
import math
import os
import re
import shlex
import statistics
import string
import subprocess
import sys
import tempfile
from collections import namedtuple
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts", "lib"))
import cli  # noqa: E402  (the commands' shared helpers)

# The runs of the container cases: (key, what it is).  "static" is
# vesk_bench itself with glibc's default allocator, the headline; "heap" the
# same program in the mallopt heap (vesk_bench --vesk_heap); "lto" and
# "shared" other builds of the cases.
BUILDS = [("static", "default allocator"),
          ("heap", "mallopt heap"),
          ("lto", "library with LTO objects (not the README's install)"),
          ("shared", "installed shared library")]
# The builds a user who installs libvesk as the README says can have.
USER_BUILDS = ("static", "heap", "shared")
# The limit every headline operation is judged against: libvesk's time over
# its contract's limit (contract_limits.h) at most this, in every round.
LIMIT_GOAL = 1.15


# A case a libvesk case is compared with: its label in the tables and
# plots, and what differs from the libvesk side where the pair's own
# differs does not say it for every peer.
Peer = namedtuple("Peer", "case label differs", defaults=("",))


@dataclass(frozen=True)
class Pair:
    """One compared pair.  mine: the libvesk case; peers: the Peer of each
    case it is compared with, a row each; per: what its time is per;
    differs: what differs between the two sides, said in the row; plot:
    the title of its panel in the section's figure; extra: further cases
    run with it, (case, label); builds: the runs it has besides the static
    one; section: the page's table it is a row of; limit: the case of its
    contract's limit, for a headline operation; goal: the most its ratio
    to the peer may be, 0 for none."""
    name: str
    mine: str
    peers: tuple
    per: str
    section: str
    plot: str = ""
    differs: str = ""
    extra: tuple = ()
    builds: tuple = ()
    limit: str = ""
    goal: float = 0.0


def _containers(name, mine, peer, label, per, title, differs="", limit="", goal=0.0,
                inline=False):
    """A container pair.  inline: the libvesk operation is inline in its
    header, so the other builds would run the very code of the static one
    and only the allocator regime is run besides."""
    return Pair(name, mine, (Peer(peer, label),), per, "containers", title, differs,
                builds=("heap",) if inline else ("heap", "lto", "shared"), limit=limit,
                goal=goal)


def _list_sorts():
    out = []
    for layout in ("shuffled", "contiguous"):
        small = (Peer("std_list_sort_small_" + layout, "list::sort"),)
        out += [
            Pair("List_bubble_sort, %s" % layout, "List_bubble_sort_" + layout, small, "sort",
                 "sorts", "List_bubble_sort / list::sort, %s" % layout,
                 "swaps values; list::sort relinks nodes by merging"),
            Pair("List_merge_sort (natural), %s" % layout, "List_merge_sort_" + layout, small,
                 "sort", "sorts", "List_merge_sort / list::sort, %s" % layout,
                 "merges runs head against head, passes grow with n",
                 extra=(("List_merge_sort_nodewise_" + layout,
                         "List_merge_sort, node at a time (before)"),
                        ("List_merge_sort_calls_" + layout,
                         "List_merge_sort's comparator calls alone"))),
            Pair("List_merge_sort2 (bottom-up), %s" % layout, "List_merge_sort2_" + layout,
                 (Peer("std_list_sort_" + layout, "list::sort"),), "sort", "sorts",
                 "List_merge_sort2 / list::sort, %s" % layout, "copies the strings through an array; list::sort relinks nodes"),
        ]
    return out


CALLOC = "List's nodes come from calloc (zeroed), list's from operator new"
PAIRS = [
    _containers("DArray push n", "DArray_push", "std_vector_push_back",
                "vector push_back", "element", "DArray_push / push_back",
                "grows 300 slots at a time; the vector doubles", limit="limit_DArray_push",
                goal=1.5),
    _containers("DArray pop n", "DArray_pop", "std_vector_pop_back", "vector pop_back",
                "element", "DArray_pop / pop_back",
                "shrinks its block as it pops; the vector keeps its memory"),
    _containers("DArray get, random index", "DArray_get", "std_vector_at_get",
                "vector at (read)", "element", "DArray_get / at (read)",
                "a bad index is reported and the loop goes on; at() throws",
                limit="limit_DArray_get", goal=1.2, inline=True),
    _containers("DArray set, random index", "DArray_set", "std_vector_at_set",
                "vector at (write)", "element", "DArray_set / at (write)", inline=True),
    _containers("DArray unshift n", "DArray_unshift", "std_vector_insert_begin",
                "vector insert at begin", "element", "DArray_unshift / insert at begin"),
    _containers("List push n + shift n", "List_push_shift", "std_list_push_back_pop_front",
                "list push_back + pop_front", "element", "List push + shift / std::list",
                CALLOC, limit="limit_List_push_shift", goal=1.2),
    _containers("List unshift n", "List_unshift", "std_list_push_front", "list push_front",
                "element", "List_unshift / push_front", CALLOC),
    _containers("List walk to the middle node (per node)", "List_walk_middle",
                "std_list_walk_middle", "std::next", "element", "walk to the middle / std::next"),
    _containers("List remove the middle node + reinsert (walk apart)", "List_remove_middle",
                "std_list_erase_middle", "list erase + insert", "call",
                "remove + reinsert / erase + insert", CALLOC),
    _containers("List copy (and release)", "List_copy", "std_list_copy",
                "list copy constructor", "element", "List_copy / copy constructor", CALLOC),
    _containers("List reverse", "List_reverse", "std_list_reverse", "list reverse", "element",
                "List_reverse / reverse"),
    _containers("List split off front half (and relink)", "List_split", "std_list_splice_half",
                "list walk + splice (no size)", "call", "List_split / walk + splice",
                "the peer is the older-ABI list, which keeps no size"),
] + _list_sorts() + [
    Pair("DArray_qsort (glibc qsort: a merge sort)", "DArray_qsort",
         (Peer("std_stable_sort", "std::stable_sort (its kind)"),
          Peer("std_sort", "std::sort (what a user would pick)",
               "std::sort is an introsort, not a merge sort, and inlines strcmp")),
         "sort", "sorts", "DArray_qsort / std sorts",
         "qsort calls strcmp through a pointer; the std one inlines it"),
    Pair("DArray_heapsort", "DArray_heapsort", (Peer("std_heap_sort", "make_heap + sort_heap"),),
         "sort", "sorts", "DArray_heapsort / make_heap + sort_heap",
         "libbsd's heapsort calls strcmp through a pointer; the std one inlines it"),
    Pair("DArray_mergesort", "DArray_mergesort", (Peer("std_stable_sort", "std::stable_sort"),),
         "sort", "sorts", "DArray_mergesort / std::stable_sort",
         "libbsd's merge sort calls strcmp through a pointer; the std one inlines it"),
]

COPIES = ["normal_copy", "duffs_device", "vells_device"]
LIMITS = ["memcpy", "stream_read"]
GROWTH_CASES = [("DArray_push", "DArray_push"), ("std_vector_push_back", "vector push_back"),
                ("DArray_pop", "DArray_pop"), ("std_vector_pop_back", "vector pop_back")]
# The allocator regimes of vesk_growth: (mode, how the page names it).
GROWTH_REGIMES = [("default", "default allocator, 2nd fill"), ("heap", "mallopt heap"),
                  ("mapped", "fresh process, 1st fill")]
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
COUNTERS = ("moves", "bytes_copied", "page_faults", "reallocs", "calls")


def groups():
    """The cases bench/run runs together, in one process: the pairs that
    share a case form one group.  Yields (cases, cases the other builds
    run too)."""
    merged = []
    for pair in PAIRS:
        cases = ({pair.mine} | {p.case for p in pair.peers} | {c for c, _ in pair.extra}
                 | ({pair.limit} if pair.limit else set()))
        built = cases if pair.builds else set()
        for group in [g for g in merged if g[0] & cases]:
            merged.remove(group)
            cases |= group[0]
            built |= group[1]
        merged.append((cases, built))
    for cases, built in merged:
        yield sorted(cases), sorted(built)
    yield COPIES + LIMITS, []


def print_groups(only):
    """One line per group: the filter of its cases and the filter for the
    other builds ("-" for none).  only: a regular expression that a case of
    each group printed must match, or None."""
    for cases, built in groups():
        if not only or any(re.search(only, c) for c in cases):
            print("^(%s)/ %s" % ("|".join(cases), "^(%s)/" % "|".join(built) if built else "-"))


# ---------------------------------------------------------------- gathering

def read_round(path, cases, suffix):
    """Adds the cases of one Google Benchmark result file to cases, the
    fastest repetition standing for the round (what the machine's other
    work adds to a run only ever slows it); returns its context."""
    with open(path) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        m = re.search(r"/(?:n|bytes):(\d+)", b["run_name"])
        if b.get("run_type") != "iteration" or b.get("error_occurred") or not m:
            continue
        entry = {"ns": b["real_time"] * UNIT_NS[b["time_unit"]], "ops": b.get("ops") or 1.0}
        entry.update((k, b[k]) for k in COUNTERS if b.get(k) is not None)
        slot = cases.setdefault(b["run_name"].split("/")[0] + suffix, {})
        if m.group(1) not in slot or entry["ns"] < slot[m.group(1)]["ns"]:
            slot[m.group(1)] = entry
    return data["context"]


def gather(raw, pinned, compiler, out):
    """Writes the summary file out from what bench/run left in raw: a
    directory per round (1, 2, ...) of result files PROGRAM-GROUP.json
    (vesk_bench, vesk_bench_BUILD) and growth.jsonl, plus the file calls
    (a build and the calls to DArray_push left in its push loop, a line
    each).  Per case and size: each round's time per iteration and the
    medians of the counters; per growth case: each round's fastest
    process and the median, least and most of each count."""
    numbers = sorted(int(d) for d in os.listdir(raw) if d.isdigit())
    rounds, context, loads = [], None, []
    for number in numbers:
        cases = {}
        for name in sorted(os.listdir(os.path.join(raw, str(number)))):
            m = re.match(r"vesk_bench(?:_(\w+))?-\d+\.json$", name)
            if m:
                ctx = read_round(os.path.join(raw, str(number), name), cases,
                                 "@" + m.group(1) if m.group(1) else "")
                if not m.group(1):
                    context = context or ctx
                    loads.append(ctx.get("load_avg", [None])[0])
        rounds.append(cases)
    if context is None:
        raise SystemExit("render.py: no round of vesk_bench in " + raw)
    summary_cases = {}
    for key in sorted({(c, n) for r in rounds for c in r for n in r[c]}):
        entries = [r.get(key[0], {}).get(key[1]) for r in rounds]
        present = [e for e in entries if e]
        item = {"ns": [e["ns"] if e else None for e in entries], "ops": present[0]["ops"]}
        for k in COUNTERS:
            v = [e[k] for e in present if k in e]
            if v:
                item[k] = statistics.median(v)
        summary_cases.setdefault(key[0], {})[key[1]] = item
    growth = {}
    for number in numbers:
        with open(os.path.join(raw, str(number), "growth.jsonl")) as f:
            for line in filter(str.strip, f):
                g = json.loads(line)
                g["round"] = number
                growth.setdefault("%s/%d/%s" % (g["case"], g["n"], g["mode"]), []).append(g)
    growth_summary = {}
    for key, recs in growth.items():
        fastest = {}
        for g in recs:
            fastest[g["round"]] = min(fastest.get(g["round"], g["ns"]), g["ns"])
        item = {"ns": [fastest.get(n) for n in numbers]}
        for k in ("allocations", "reallocs", "moves", "remaps", "bytes_copied", "page_faults"):
            v = [g[k] for g in recs]
            item[k] = [statistics.median(v), min(v), max(v)]
        growth_summary[key] = item
    calls = {}
    if os.path.exists(os.path.join(raw, "calls")):
        with open(os.path.join(raw, "calls")) as f:
            calls = {b: int(c) for b, c in (line.split() for line in f if line.strip())}
    keep = ("caches", "date", "num_cpus", "mhz_per_cpu", "library_build_type",
            "mmap_threshold", "trim_threshold")
    context = {k: context[k] for k in keep if k in context}
    context.update(load_avg_per_round=loads, pinned_cpu=pinned, compiler=compiler,
                   push_loop_calls=calls)
    context.update(machine_of(raw, numbers))
    with open(os.path.join(raw, "memory.json")) as f:
        memory = json.load(f)
    with open(out, "w") as f:
        f.write('{"context": %s,\n"memory": %s,\n"growth": {\n%s},\n"cases": {\n%s}}\n' % (
            json.dumps(context, sort_keys=True), json.dumps(memory),
            ",\n".join("%s: %s" % (json.dumps(k), json.dumps(v))
                       for k, v in sorted(growth_summary.items())),
            ",\n".join("%s: %s" % (json.dumps(c + "/" + n), json.dumps(v, sort_keys=True))
                       for c in sorted(summary_cases) for n, v in
                       sorted(summary_cases[c].items(), key=lambda x: int(x[0])))))


def compile_flags(path, source):
    """The flags of the compile command of source (a path ending) in the
    compile_commands.json path, without include directories, outputs,
    dependency files, warnings and the source itself; "" when absent."""
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        for entry in json.load(f):
            if not entry["file"].endswith(source):
                continue
            args = entry.get("arguments") or shlex.split(entry["command"])
            out, skip = [], False
            for a in args[1:]:
                if skip:
                    skip = False
                elif a in ("-o", "-MF", "-MT", "-MQ", "-I", "-isystem", "-include"):
                    skip = True
                elif not (a == "-c" or a.startswith(("-I", "-W", "-fmacro-prefix-map", "-isystem"))
                          or a.endswith((".c", ".cpp"))):
                    out.append(a)
            return " ".join(out)
    return ""


def machine_of(raw, numbers):
    """What bench/run noted of the machine and the build in raw: the CPU
    model and the C library (the file machine), the compile flags of the
    library and of the benchmark (the compile commands of both trees) and
    the load as each round started (ROUND/load)."""
    out = {}
    path = os.path.join(raw, "machine")
    if os.path.exists(path):
        with open(path) as f:
            lines = [line.strip() for line in f]
        out.update(zip(("cpu_model", "libc"), lines))
    out["library_flags"] = compile_flags(os.path.join(raw, "library-commands.json"),
                                         "src/vesk/darray.cpp")
    out["bench_flags"] = compile_flags(os.path.join(raw, "bench-commands.json"),
                                       "bench/containers_bench.cpp")
    loads = []
    for number in numbers:
        path = os.path.join(raw, str(number), "load")
        if os.path.exists(path):
            with open(path) as f:
                loads.append([float(x) for x in f.read().split()])
    out["load_per_round"] = loads
    return out


# ------------------------------------------------------------------ reading

class Results:
    """A summary written by gather()."""

    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = data["context"]
        self.memory = data["memory"]
        self.growth = data["growth"]
        self.cases = {}
        for key, item in data["cases"].items():
            case, n = key.rsplit("/", 1)
            self.cases.setdefault(case, {})[int(n)] = item
        self.rounds = max((len(i["ns"]) for c in self.cases.values() for i in c.values()),
                          default=0)

    def has(self, case):
        return case in self.cases

    def sizes(self, case):
        return sorted(self.cases.get(case, {}))

    def common_sizes(self, a, b):
        return sorted(set(self.sizes(a)) & set(self.sizes(b)))

    def times(self, case, n, per="call"):
        """The time of each round (None where the round lacks it)."""
        item = self.cases.get(case, {}).get(n)
        if item is None:
            return []
        scale = item["ops"] if per == "element" else 1.0
        return [t / scale if t is not None else None for t in item["ns"]]

    def median_time(self, case, n, per):
        t = [x for x in self.times(case, n, per) if x is not None]
        return statistics.median(t) if t else None

    def ratios(self, mine, peer, n, per="call"):
        """The ratio of each round that has both cases."""
        return [x / y for x, y in zip(self.times(mine, n, per), self.times(peer, n, per))
                if x is not None and y]

    def throughput(self, case, n):
        """Bytes per second of each round of a copy of n bytes."""
        return [n * 1e9 / t for t in self.times(case, n, "call") if t]

    def counter(self, case, n, key):
        return self.cases.get(case, {}).get(n, {}).get(key)

    def growth_item(self, case, n, mode):
        return self.growth.get("%s/%d/%s" % (case, n, mode))

    def growth_ratio(self, mine, peer, n, mode):
        a, b = self.growth_item(mine, n, mode), self.growth_item(peer, n, mode)
        if not (a and b):
            return []
        return [x / y for x, y in zip(a["ns"], b["ns"]) if x is not None and y]


def compared_ratios(res):
    """Every ratio the page shows, as (what, n, the ratio of each round)."""
    for pair in PAIRS:
        for peer, label, _ in pair.peers:
            what = pair.name if len(pair.peers) == 1 else "%s / %s" % (pair.name, label)
            for build in ("",) + tuple("@" + b for b in pair.builds):
                for n in res.common_sizes(pair.mine + build, peer + build):
                    yield (what + (", " + build[1:] if build else ""), n,
                           res.ratios(pair.mine + build, peer + build, n, pair.per))
        if pair.limit:
            for build in ("", "@heap"):
                for n in res.common_sizes(pair.mine + build, pair.limit + build):
                    yield ("%s / its limit%s" % (pair.name, ", " + build[1:] if build else ""),
                           n, res.ratios(pair.mine + build, pair.limit + build, n, pair.per))
    for layout in ("shuffled", "contiguous"):
        before = "List_merge_sort_nodewise_" + layout
        for other, what in (("List_merge_sort_", "node at a time / run at a time"),
                            ("List_merge_sort_calls_", "node at a time / calls alone")):
            for n in res.common_sizes(before, other + layout):
                yield ("List_merge_sort, %s, %s" % (layout, what), n,
                       res.ratios(before, other + layout, n, "sort"))
    for name in COPIES + ["stream_read"]:
        for n in res.common_sizes(name, "memcpy"):
            yield "%s / memcpy" % name, n, res.ratios(name, "memcpy", n)
    for mode, regime in GROWTH_REGIMES:
        for n in sorted({int(k.split("/")[1]) for k in res.growth}):
            r = res.growth_ratio("DArray_push", "std_vector_push_back", n, mode)
            if r:
                yield "DArray_push / vector_push_back, %s" % regime, n, r


# --------------------------------------------------------------- formatting

def fmt_time(ns):
    if ns is None:
        return "–"
    for limit, scale, unit in ((10, 1, "%.2f ns"), (1e3, 1, "%.0f ns"), (1e6, 1e3, "%.1f µs"),
                               (1e9, 1e6, "%.1f ms")):
        if ns < limit:
            return unit % (ns / scale)
    return "%.2f s" % (ns / 1e9)


def fmt_n(n):
    exp = math.log10(n)
    return "10^%d" % round(exp) if abs(exp - round(exp)) < 1e-9 and n >= 100 else str(n)


def fmt_bytes(n):
    for shift, unit in ((30, "GiB"), (20, "MiB"), (10, "KiB")):
        if n >= 1 << shift and n % (1 << shift) == 0:
            return "%d %s" % (n >> shift, unit)
    return "%d bytes" % n


def ratio_stats(ratios):
    """(median, min, max, not_settled) or None; not_settled: the rounds do
    not agree on which side of 1 the ratio lies."""
    if not ratios:
        return None
    lo, hi = min(ratios), max(ratios)
    return statistics.median(ratios), lo, hi, lo <= 1.0 <= hi


def fmt_ratio(ratios):
    s = ratio_stats(ratios)
    if s is None:
        return "–"
    return ("not settled, " if s[3] else "") + "%.2f× [%.2f–%.2f]" % s[:3]


def growth_exponent(res, case, per):
    """The slope of log(median time) against log(n), least squares."""
    points = [(math.log(n), math.log(res.median_time(case, n, per)))
              for n in res.sizes(case) if res.median_time(case, n, per)]
    if len(points) < 2:
        return None
    return statistics.linear_regression(*zip(*points)).slope


def fmt_exponent(k):
    return "–" if k is None else "%.2f" % k


def fmt_num(x):
    return "–" if x is None else "%d" % x if x == int(x) else "%.1f" % x


def fmt_count(stats):
    med, lo, hi = stats
    return fmt_num(med) if lo == hi else "%s [%d–%d]" % (fmt_num(med), lo, hi)


def verdict(ratios):
    """"faster" or "slower" for libvesk when every round says so, else "not
    settled"."""
    s = ratio_stats(ratios)
    return None if s is None else "not settled" if s[3] else "faster" if s[0] < 1 else "slower"


def judged(ratios, limit, at_least=False):
    """A goal of one size by every round: "met" when every round meets the
    limit (at most it, or at least it with at_least), "missed" when every
    round misses it, otherwise "not settled"; None without rounds."""
    if not ratios:
        return None
    ok = [r >= limit if at_least else r <= limit for r in ratios]
    return "met" if all(ok) else "missed" if not any(ok) else "not settled"


def judge_goal(res, mine, other, per, limit, at_least=False, smallest=1000):
    """A goal judged at every size from smallest up: (verdict, worst, by
    size) with by size [(n, stats, verdict)] and worst the entry of the
    size furthest from the goal.  The goal is met when it is met at every
    size, missed when it is missed at one, otherwise not settled; None when
    no size was measured."""
    sizes = [n for n in res.common_sizes(mine, other) if n >= smallest]
    by_size = [(n, ratio_stats(r), judged(r, limit, at_least))
               for n in sizes for r in [res.ratios(mine, other, n, per)] if r]
    if not by_size:
        return None
    found = {v for _, _, v in by_size}
    overall = ("missed" if "missed" in found else
               "met" if found == {"met"} else "not settled")
    worst = (min if at_least else max)(by_size, key=lambda e: e[1][0])
    return overall, worst, by_size


def sizes_by_verdict(res, mine, peer, per):
    found = {}
    for n in res.common_sizes(mine, peer):
        v = verdict(res.ratios(mine, peer, n, per))
        found.setdefault(v, []).append(fmt_n(n))
    return "; ".join("%s at n = %s" % (v, ", ".join(found[v]))
                     for v in ("faster", "slower", "not settled") if v in found)


def table(header, rows):
    return "\n".join(["| " + " | ".join(header) + " |",
                      "|" + "---|" * len(header)] + ["| " + " | ".join(r) + " |" for r in rows])


def builds_present(res):
    return [b for b, _ in BUILDS[1:] if any(c.endswith("@" + b) for c in res.cases)]


# ------------------------------------------------------------------- tables

def pair_table(res, section):
    """A row per pair and peer at the largest size both ran: the headline
    run's times and ratio, the other runs' ratios beside it."""
    builds = builds_present(res) if section == "containers" else []
    header = (["operation", "n", "libvesk", "peer", "ratio (libvesk / peer)"]
              + ["ratio, %s" % dict(BUILDS)[b] for b in builds]
              + ["growth k (libvesk / peer)", "what differs"])
    rows = []
    for pair, peer, label, differs, sizes in section_peers(res, section):
        n = sizes[-1]
        rows.append([pair.name, fmt_n(n),
                     "%s / %s" % (fmt_time(res.median_time(pair.mine, n, pair.per)), pair.per),
                     "%s: %s" % (label, fmt_time(res.median_time(peer, n, pair.per))),
                     fmt_ratio(res.ratios(pair.mine, peer, n, pair.per))]
                    + [fmt_ratio(res.ratios(pair.mine + "@" + b, peer + "@" + b, n, pair.per))
                       if b in pair.builds else "inline: the same code as the static link"
                       for b in builds]
                    + ["%s / %s" % (fmt_exponent(growth_exponent(res, pair.mine, pair.per)),
                                    fmt_exponent(growth_exponent(res, peer, pair.per))),
                       differs or pair.differs or "the same work"])
    return table(header, rows)


def sizes_table(res, section, build=""):
    """The ratio of each pair at every size, of the headline run or of the
    run build ("@heap")."""
    rows = [(p, peer, label) for p in PAIRS if p.section == section for peer, label, _ in p.peers
            if res.common_sizes(p.mine + build, peer + build)]
    sizes = sorted({n for p, peer, _ in rows for n in res.common_sizes(p.mine + build,
                                                                          peer + build)})
    return table(["operation"] + [fmt_n(n) for n in sizes],
                 [[p.name if len(p.peers) == 1 else "%s / %s" % (p.name, label)]
                  + [fmt_ratio(res.ratios(p.mine + build, peer + build, n, p.per))
                     for n in sizes]
                  for p, peer, label in rows])


def build_table(res, build):
    """The ratio of each libvesk container case of another build to the
    same case of the static build, at every size."""
    cases = [p for p in PAIRS if build in p.builds and res.has(p.mine + "@" + build)]
    sizes = sorted({n for p in cases for n in res.sizes(p.mine + "@" + build)})
    return table(["case"] + [fmt_n(n) for n in sizes],
                 [[p.mine] + [fmt_ratio(res.ratios(p.mine + "@" + build, p.mine, n, p.per))
                              for n in sizes] for p in cases])


def growth_table(res):
    rows = []
    sizes = sorted({int(k.split("/")[1]) for k in res.growth})
    for n in sizes:
        for mode, regime in GROWTH_REGIMES:
            for case, name in GROWTH_CASES:
                g = res.growth_item(case, n, mode)
                if g:
                    rows.append([name, fmt_n(n), regime,
                                 fmt_time(statistics.median(t for t in g["ns"] if t) / n)]
                                + [fmt_count(g[k]) for k in ("allocations", "reallocs", "moves",
                                                             "remaps", "bytes_copied",
                                                             "page_faults")])
    return table(["case", "n", "regime", "time per element", "allocations", "reallocs",
                  "moves", "remapped", "bytes copied", "page faults"], rows)


def section_peers(res, section):
    """(pair, peer, label, differs, sizes) for every pair of a section and
    each of its peers that ran at a size in common with it."""
    for pair in (p for p in PAIRS if p.section == section):
        for peer, label, differs in pair.peers:
            sizes = res.common_sizes(pair.mine, peer)
            if sizes:
                yield pair, peer, label, differs, sizes


def headline_pairs(res):
    return [p for p in PAIRS if p.limit and res.has(p.mine)]


def op_label(pair):
    """The libvesk operation of a pair as the goals name it."""
    return " + ".join("`%s`" % f for f in {"List_push_shift": ["List_push", "List_shift"]}.get(
        pair.mine, [pair.mine]))


def headline_table(res):
    """A row per headline operation and size: libvesk, its peer and its
    contract's limit, the ratios to each in the headline run, and to the
    peer in the mallopt heap."""
    rows = []
    for pair in headline_pairs(res):
        peer, label, _ = pair.peers[0]
        for n in res.common_sizes(pair.mine, peer):
            rows.append([pair.name, fmt_n(n), fmt_time(res.median_time(pair.mine, n, pair.per)),
                         fmt_time(res.median_time(peer, n, pair.per)),
                         fmt_ratio(res.ratios(pair.mine, peer, n, pair.per)),
                         fmt_ratio(res.ratios(pair.mine + "@heap", peer + "@heap", n, pair.per)),
                         fmt_time(res.median_time(pair.limit, n, pair.per)),
                         fmt_ratio(res.ratios(pair.mine, pair.limit, n, pair.per))])
    return table(["operation", "n", "libvesk (per element)", "peer", "libvesk / peer",
                  "libvesk / peer, mallopt heap", "limit", "libvesk / limit"], rows)


def cache_levels(res):
    """(level, bytes) of each data cache of the machine, from the run."""
    return sorted((c["level"], c["size"]) for c in res.context.get("caches", [])
                  if c["type"] != "Instruction")


def where_fits(res, size):
    """Where a copy's source and destination together fit."""
    for level, cache in cache_levels(res):
        if 2 * size <= cache:
            return "in L%d" % level
    return "past L%d" % cache_levels(res)[-1][0] if cache_levels(res) else "?"


def copy_table(res):
    sizes = res.sizes("memcpy")
    rows = []
    for name in COPIES + LIMITS:
        if res.has(name):
            rows.append([name] + [
                "%.1f GB/s" % (statistics.median(res.throughput(name, s)) / 1e9)
                + ("" if name == "memcpy" else " (%s)" % fmt_ratio(res.ratios(name, "memcpy", s)))
                for s in sizes])
    return table(["loop"] + ["%s: %s" % (where_fits(res, s), fmt_bytes(s)) for s in sizes], rows)


def memory_table(memory):
    rows = {}
    for m in memory["memory"]:
        rows.setdefault(m["container"], {})[m["n"]] = m["bytes_per_element"]
    sizes = sorted({m["n"] for m in memory["memory"]})
    names = [("DArray", "DArray (push)"), ("vector", "std::vector<void *> (push_back)"),
             ("List", "List (List_push)"), ("list", "std::list<char *> (push_back)")]
    return table(["container"] + ["bytes per element at n = %s" % fmt_n(s) for s in sizes],
                 [[label] + ["%.2f" % rows[key][s] if s in rows[key] else "–" for s in sizes]
                  for key, label in names if key in rows])


# -------------------------------------------------------------------- plots

def spread_points(ratios_of, sizes):
    """[(n, median, least, most)] of the sizes with rounds; ratios_of(n)
    gives the rounds of one size."""
    return [(n, statistics.median(r), min(r), max(r)) for n in sizes for r in [ratios_of(n)] if r]


def gnuplot_panels(path, title, panels, columns, xlabel="n", xtic=fmt_n, join=True):
    """Draws panels into the PNG path, columns to a row: each panel is
    (title, series, lines), series (label, [(x, median, least, most)]) drawn
    as points with the spread of the rounds as bars, joined only between
    neighbouring sizes of the panel that were both measured; lines (y,
    label) are horizontal reference lines (1×, a goal).  x is logarithmic,
    with a tic at every size measured labelled by xtic; y is linear from 0.
    join=False draws the points alone, for sizes too far apart to join."""
    rows = -(-len(panels) // columns)
    with tempfile.TemporaryDirectory(prefix="vesk-plot-") as tmp:
        script = ["set terminal pngcairo size %d,%d font 'sans,9'" % (440 * columns,
                                                                       400 * rows + 40),
                  "set output '%s'" % path,
                  "set multiplot layout %d,%d title '%s' noenhanced font 'sans,12'" % (
                      rows, columns, title.replace("'", "''")),
                  "set grid", "set logscale x",
                  "set key below left Left reverse font 'sans,8' noenhanced samplen 2",
                  "set ylabel 'ratio (median; bars: range of the rounds)'",
                  "set xlabel '%s'" % xlabel, "set bars small"]
        for p, (ptitle, series, lines) in enumerate(panels):
            grid = sorted({x for _, points in series for x, *_ in points})
            if not grid:
                continue
            pad = (grid[-1] / grid[0]) ** 0.06 if grid[-1] > grid[0] else 2
            # From 0 to above the highest bar and reference line.
            top = max([hi for _, points in series for *_, hi in points] + [y for y, _ in lines])
            script += ["set title '%s' noenhanced" % ptitle.replace("'", "''"),
                       "set xrange [%g:%g]" % (grid[0] / pad, grid[-1] * pad),
                       "set yrange [0:%g]" % (top * 1.08),
                       "set xtics (%s)" % ", ".join("'%s' %d" % (xtic(x), x) for x in grid)]
            parts = []
            for i, (label, points) in enumerate(series):
                data = os.path.join(tmp, "%d-%d.dat" % (p, i))
                with open(data, "w") as f:
                    last = None
                    for point in sorted(points):
                        if last is not None and grid.index(point[0]) != grid.index(last) + 1:
                            f.write("\n")  # a size not measured: no line across it
                        f.write("%d %.6g %.6g %.6g\n" % point)
                        last = point[0]
                parts.append(("'%s' using 1:2 with lines lw 2 lc %d notitle, " % (data, i + 1)
                              if join else "")
                             + "'%s' using 1:2:3:4 with yerrorbars pt 7 ps 0.8 lc %d title '%s'"
                             % (data, i + 1, label.replace("'", "''")))
            for k, (y, label) in enumerate(lines):
                parts.append("%g with lines dt %d lw 1.5 lc rgb '%s' title '%s'" % (
                    y, 2 if y == 1 else 3, "black" if y == 1 else "#c00000" if k < 2 else "#008000",
                    label.replace("'", "''")))
            script.append("plot " + ", ".join(parts))
        script.append("unset multiplot")
        subprocess.run(["gnuplot"], text=True, check=True, input="\n".join(script))


ONE = (1.0, "1× (as fast as the other side)")


def headline_figure(res, img, img_rel):
    """The headline operations: libvesk over its peer in both allocator
    regimes and over its contract's limit, with the goals."""
    panels = []
    for pair in headline_pairs(res):
        peer = pair.peers[0].case
        sizes = res.common_sizes(pair.mine, peer)
        series = [("over %s, default allocator" % pair.peers[0].label,
                   spread_points(lambda n: res.ratios(pair.mine, peer, n, pair.per), sizes)),
                  ("over %s, mallopt heap" % pair.peers[0].label,
                   spread_points(lambda n: res.ratios(pair.mine + "@heap", peer + "@heap", n,
                                                      pair.per), sizes)),
                  ("over its contract's limit, default allocator",
                   spread_points(lambda n: res.ratios(pair.mine, pair.limit, n, pair.per),
                                 sizes))]
        panels.append((pair.plot, [x for x in series if x[1]],
                       [ONE, (pair.goal, "goal against the peer, %.1f×" % pair.goal),
                        (LIMIT_GOAL, "goal against the limit, %.2f×" % LIMIT_GOAL)]))
    if not panels:
        return ""
    gnuplot_panels(os.path.join(img, "headline.png"),
                   "libvesk over its peer and over its contract's limit", panels, len(panels))
    return "![libvesk over its peer and over its contract's limit](%s/headline.png)" % img_rel


def section_figure(res, img, img_rel, section, name, title):
    """One panel per pair and peer of a section: the ratio at every size in
    the headline run and, for the containers, in the mallopt heap; for the
    sorts also the merge sort's speed-up over its node-at-a-time version
    against its goal and its bound."""
    panels = []
    for pair, peer, label, _, sizes in section_peers(res, section):
        series = [("default allocator" if section == "containers" else "libvesk / " + label,
                   spread_points(lambda n: res.ratios(pair.mine, peer, n, pair.per), sizes))]
        if "heap" in pair.builds:
            series.append(("mallopt heap", spread_points(
                lambda n: res.ratios(pair.mine + "@heap", peer + "@heap", n, pair.per),
                sizes)))
        ptitle = pair.plot if len(pair.peers) == 1 else "%s / %s" % (pair.mine, label)
        lines = [ONE] + ([(pair.goal, "goal, %.1f×" % pair.goal)] if pair.goal else [])
        panels.append((ptitle, [x for x in series if x[1]], lines))
    if section == "sorts":
        for layout in ("shuffled", "contiguous"):
            before, after, calls = ("List_merge_sort_%s" % k + layout
                                    for k in ("nodewise_", "", "calls_"))
            sizes = res.common_sizes(before, after)
            if sizes:
                panels.append(("List_merge_sort speed-up, %s" % layout, [
                    ("node at a time / run at a time", spread_points(
                        lambda n: res.ratios(before, after, n, "sort"), sizes)),
                    ("most possible: node at a time / calls alone", spread_points(
                        lambda n: res.ratios(before, calls, n, "sort"), sizes))],
                    [ONE, (2.5, "goal, at least 2.5×")]))
    if not panels:
        return ""
    gnuplot_panels(os.path.join(img, name + ".png"), title, panels, 4)
    return "![%s](%s/%s.png)" % (title, img_rel, name)





def copies_figure(res, img, img_rel):
    """A panel per loop: its time over memcpy's at every size, memcpy being
    the 1× line."""
    if not res.has("memcpy"):
        return ""
    panels = []
    for name in COPIES + ["stream_read"]:
        if res.has(name):
            panels.append(("%s / memcpy" % name, [("time over memcpy's", spread_points(
                lambda n: res.ratios(name, "memcpy", n), res.common_sizes(name, "memcpy")))],
                [(1.0, "1×: memcpy, the limit")]))
    title = "Copy loops: time over memcpy's"
    gnuplot_panels(os.path.join(img, "copies.png"), title, panels, 2, xlabel="bytes copied",
                   xtic=lambda x: "%s, %s" % (fmt_bytes(x), where_fits(res, x)), join=False)
    return "![%s](%s/copies.png)" % (title, img_rel)


# -------------------------------------------------------------------- notes

def fmt_judged(entry):
    n, stats, v = entry
    return "%s %.2f× [%.2f–%.2f] %s" % (fmt_n(n), *stats[:3], v)


def goal_line(res, label, mine, other, per, limit, builds=("heap", "shared")):
    """A goal judged at every size from 10^3 in the headline run, with the
    verdicts of the other runs a user can have beside it."""
    judgement = judge_goal(res, mine, other, per, limit)
    if judgement is None:
        return "- %s: not measured in this run." % label
    overall, worst, by_size = judgement
    line = ("- %s ≤ %g× at every n from 10^3 (default allocator, the installed archive): "
            "**%s**; worst at n = %s: %.2f× [%.2f–%.2f]; by size: %s." % (
                label, limit, overall, fmt_n(worst[0]), *worst[1][:3],
                ", ".join(fmt_judged(e) for e in by_size)))
    others = []
    for b in builds:
        j = judge_goal(res, mine + "@" + b, other + "@" + b, per, limit)
        if j:
            others.append("%s: %s, worst %.2f× [%.2f–%.2f] at n = %s" % (
                dict(BUILDS)[b], j[0], *j[1][1][:3], fmt_n(j[1][0])))
    return line + (" Other runs: %s." % "; ".join(others) if others else "")


def merge_goal(res):
    """The goal of the natural merge sort per layout, with the bound its
    comparator calls alone set on any speed-up."""
    lines = []
    for layout in ("shuffled", "contiguous"):
        before, after, calls = ("List_merge_sort_%s" % k + layout
                                for k in ("nodewise_", "", "calls_"))
        judgement = judge_goal(res, before, after, "sort", 2.5, at_least=True)
        if judgement is None:
            continue
        overall, _, by_size = judgement
        bounds = ["%.2f× [%.2f–%.2f] at n = %s" % (*b[:3], fmt_n(n))
                  for n, _, _ in by_size
                  for b in [ratio_stats(res.ratios(before, calls, n, "sort"))] if b]
        line = ("- `List_merge_sort` ≥ 2.5× faster than the node-at-a-time version at every "
                "n from 10^3, %s strings: **%s**; speed-up by size: %s." % (
                    layout, overall, ", ".join(fmt_judged(e) for e in by_size)))
        if bounds:
            line += (" The sort's comparator calls alone, replayed without the sort, take "
                     "so much of the node-at-a-time time that no version making the same "
                     "calls can be more than %s faster." % ", ".join(bounds))
        lines.append(line)
    return lines


def goals(res):
    out = []
    for pair in headline_pairs(res):
        peer = pair.peers[0]
        out.append(goal_line(res, "%s against %s" % (op_label(pair), peer.label), pair.mine,
                             peer.case, pair.per, pair.goal))
    for pair in headline_pairs(res):
        out.append(goal_line(res, "%s against its contract's limit" % op_label(pair), pair.mine,
                             pair.limit, pair.per, LIMIT_GOAL, builds=("heap",)))
    return "\n".join(out + merge_goal(res))


def goal_summary(res):
    """One sentence per verdict: which goals are met, missed, not settled."""
    found = {}
    for pair in headline_pairs(res):
        for other, what, limit in ((pair.peers[0].case, pair.peers[0].label, pair.goal),
                                   (pair.limit, "its limit", LIMIT_GOAL)):
            j = judge_goal(res, pair.mine, other, pair.per, limit)
            if j:
                found.setdefault(j[0], []).append("%s against %s" % (op_label(pair), what))
    for layout in ("shuffled", "contiguous"):
        j = judge_goal(res, "List_merge_sort_nodewise_" + layout, "List_merge_sort_" + layout,
                       "sort", 2.5, at_least=True)
        if j:
            found.setdefault(j[0], []).append("the merge sort's speed-up (%s)" % layout)
    return " ".join("%s: %s." % (v[0].upper() + v[1:], ", ".join(found[v]))
                    for v in ("met", "missed", "not settled") if v in found)


def container_notes(res):
    out = []
    big = 1000000
    mine = {m: res.growth_item("DArray_push", big, m) for m, _ in GROWTH_REGIMES}
    vec = {m: res.growth_item("std_vector_push_back", big, m) for m, _ in GROWTH_REGIMES}
    if all(mine.values()) and all(vec.values()):
        out.append("- `DArray_push` grows its block by 300 slots per `realloc` (%s reallocs for "
                   "10^6 pushes), the vector doubles its capacity and copies its elements "
                   "into each new block (%s moves, %.1f MB copied). What that costs depends "
                   "on the allocator regime (`vesk_growth`, 10^6 elements): with glibc's "
                   "defaults, in the second fill of a process, the array's reallocs grow "
                   "the block in place (%s moves) and take %s page faults, the vector's new "
                   "blocks %s, and the ratio of the two is %s; in the mallopt heap every "
                   "block is reused without a fault (%s and %s) and the ratio is %s; in the "
                   "first fill of a fresh process both blocks soon live in mappings of their "
                   "own (the array's %s moves are %s remaps), with %s and %s page faults, "
                   "and the ratio is %s." % (
                       fmt_num(mine["default"]["reallocs"][0]), fmt_num(vec["default"]["moves"][0]),
                       vec["default"]["bytes_copied"][0] / 1e6, fmt_count(mine["default"]["moves"]),
                       fmt_count(mine["default"]["page_faults"]),
                       fmt_count(vec["default"]["page_faults"]),
                       fmt_ratio(res.growth_ratio("DArray_push", "std_vector_push_back", big,
                                                  "default")),
                       fmt_count(mine["heap"]["page_faults"]), fmt_count(vec["heap"]["page_faults"]),
                       fmt_ratio(res.growth_ratio("DArray_push", "std_vector_push_back", big,
                                                  "heap")),
                       fmt_count(mine["mapped"]["moves"]), fmt_count(mine["mapped"]["remaps"]),
                       fmt_count(mine["mapped"]["page_faults"]),
                       fmt_count(vec["mapped"]["page_faults"]),
                       fmt_ratio(res.growth_ratio("DArray_push", "std_vector_push_back", big,
                                                  "mapped"))))
    pops = res.growth_item("DArray_pop", big, "default")
    if pops:
        out.append("- `DArray_pop` shrinks the block with a `realloc` on every pop above 300 "
                   "elements that does not leave a multiple of 300, as its contract says: "
                   "%s reallocs for 10^6 pops, against none for `pop_back`, which keeps its "
                   "memory. It is %s." % (fmt_num(pops["reallocs"][0]), sizes_by_verdict(
                       res, "DArray_pop", "std_vector_pop_back", "element")))
    if res.has("DArray_unshift"):
        out.append("- `DArray_unshift` moves the elements with one `memmove`, as "
                   "`vector::insert` at the front does; both are quadratic in n (growth k "
                   "of the time per element %s and %s), so this case stops at 10^4." % (
                       fmt_exponent(growth_exponent(res, "DArray_unshift", "element")),
                       fmt_exponent(growth_exponent(res, "std_vector_insert_begin", "element"))))
    if res.has("List_walk_middle"):
        out.append("- The walk to the middle node is timed on its own, per node visited: "
                   "%s. The removal and reinsertion at a node already found is then a "
                   "constant-time step on both sides (growth k %s and %s): %s." % (
                       sizes_by_verdict(res, "List_walk_middle", "std_list_walk_middle",
                                        "element"),
                       fmt_exponent(growth_exponent(res, "List_remove_middle", "call")),
                       fmt_exponent(growth_exponent(res, "std_list_erase_middle", "call")),
                       sizes_by_verdict(res, "List_remove_middle", "std_list_erase_middle",
                                        "call")))
    if res.has("List_split"):
        out.append("- `List_split` walks ceil(n/2) nodes and relinks. Its peer is the "
                   "`std::list` of libstdc++'s older ABI, which keeps no size: `std::next` "
                   "walks the same nodes once and the splice of the range relinks it without "
                   "counting it (the current ABI's list counts a spliced range again, a "
                   "second walk).")
    return "\n".join(out)


def sort_notes(res):
    out = []
    small = res.sizes("List_merge_sort_shuffled")
    if small:
        out.append("- `List_bubble_sort` and `List_merge_sort` are quadratic on random input "
                   "(growth k %s and %s on shuffled strings) and run only up to n = %s; they "
                   "are paired with `list::sort` at the same sizes. `List_merge_sort` deals the "
                   "runs to two lists and merges the two lists head against head, so on "
                   "random input the number of passes grows with n. Its passes and "
                   "comparisons are its behaviour and stay; `Split` and `Merge` now move a "
                   "whole run at a time, with the same comparisons in the same order." % (
                       fmt_exponent(growth_exponent(res, "List_bubble_sort_shuffled", "sort")),
                       fmt_exponent(growth_exponent(res, "List_merge_sort_shuffled", "sort")),
                       fmt_n(max(small))))
        out.append("- The table puts the sort next to its own comparator calls: "
                   "*calls alone* replays every call one `List_merge_sort` makes on the same "
                   "list (%s calls at n = %s), with the same arguments in the same order and "
                   "nothing in between. That is the least time any version making those calls "
                   "can take, and *most possible* (node at a time / calls alone) is the "
                   "largest speed-up such a version can reach." % (
                       fmt_num(res.counter("List_merge_sort_calls_shuffled", 1000, "calls")),
                       fmt_n(1000)))
        rows = []
        for layout in ("shuffled", "contiguous"):
            before, after, calls = ("List_merge_sort_%s" % k + layout
                                    for k in ("nodewise_", "", "calls_"))
            for n in res.sizes(after):
                rows.append([fmt_n(n), layout] + [fmt_time(res.median_time(c, n, "sort"))
                                                  for c in (before, after, calls)]
                            + [fmt_ratio(res.ratios(before, c, n, "sort")) for c in (after, calls)])
        out.append("\n" + table(["n", "layout", "node at a time (before)", "run at a time",
                                 "calls alone", "speed-up", "most possible"], rows) + "\n")
    if res.has("DArray_qsort"):
        calls = res.counter("DArray_qsort", 1000000, "calls")
        out.append("- `DArray_qsort` is glibc's `qsort`, which sorts with a merge sort when "
                   "its buffer fits%s: its row compares it with `std::stable_sort`, a merge "
                   "sort too, and with `std::sort`, the introsort a user would pick. "
                   "`DArray_mergesort` and `DArray_heapsort` are libbsd's routines, each "
                   "paired with the std algorithm of its kind." % (
                       " (%s comparator calls on 10^6 strings)" % fmt_num(calls) if calls
                       else ""))
    return "\n".join(out)


def lto_notes(res):
    calls = res.context.get("push_loop_calls", {})
    if not calls:
        return ""
    return ("Calls to `DArray_push` left in the push loop of each build's benchmark, counted "
            "in its machine code (`objdump -d`) by `bench/run`: %s. Where the count is 0 the "
            "library's push is inlined into the loop, and the ratio of that build to the "
            "static one above is what the removed call saves." % "; ".join(
                "%s %d" % ({"static": "the installed archive"}.get(b) or dict(BUILDS).get(b, b), c)
                for b, c in sorted(calls.items())))


def copy_notes(res):
    sizes = res.sizes("memcpy")
    if not sizes or not all(res.has(c) for c in ["normal_copy", "duffs_device"] + LIMITS):
        return ""
    big = sizes[-1]
    where = where_fits(res, big)
    gbs = {c: statistics.median(res.throughput(c, big)) / 1e9 for c in
           ["memcpy", "stream_read", "normal_copy", "duffs_device"]}
    return ("%s, at %s (source and destination %s), memcpy runs at %.1f GB/s and a "
            "streaming read at %.1f GB/s: the machine's bandwidth, the limit line of the plot. "
            "`normal_copy` (a plain indexed loop) reaches %.1f GB/s and Duff's device (one "
            "byte per step) %.1f GB/s." % (
                where[0].upper() + where[1:], fmt_bytes(big), fmt_bytes(2 * big),
                gbs["memcpy"], gbs["stream_read"], gbs["normal_copy"], gbs["duffs_device"]))


# ------------------------------------------------------------------- render

def fmt_load(ctx):
    """The load of the machine during the run, as the page states it."""
    rounds = [r for r in ctx.get("load_per_round", []) if r]
    starts = [x for x in ctx.get("load_avg_per_round", []) if x is not None]
    parts = []
    if rounds:
        parts.append("1-minute load average %.2f to %.2f at the starts of the rounds, on %d "
                     "processors" % (min(r[0] for r in rounds), max(r[0] for r in rounds),
                                     int(rounds[0][3])))
    if starts:
        parts.append("%.2f to %.2f at the starts of the benchmark processes" % (
            min(starts), max(starts)))
    return "; ".join(parts) if parts else "unknown"


def render(summary, doc, img):
    res = Results(summary)
    os.makedirs(img, exist_ok=True)
    img_rel = os.path.relpath(img, os.path.dirname(os.path.abspath(doc)))
    ctx = res.context
    pinned = ctx.get("pinned_cpu")
    builds = builds_present(res)
    fields = {
        "rounds": str(res.rounds),
        "machine": "%s%d CPUs at %d MHz" % (
            ctx["cpu_model"] + ", " if ctx.get("cpu_model") else "", ctx.get("num_cpus", 0),
            ctx.get("mhz_per_cpu", 0)),
        "caches": ", ".join("L%d %s %s" % (c["level"], c["type"].lower(), fmt_bytes(c["size"]))
                            for c in ctx.get("caches", [])),
        "libc": ctx.get("libc", "an unnamed C library"),
        "compiler": ctx.get("compiler", "?"),
        "library_flags": "`%s`" % ctx["library_flags"] if ctx.get("library_flags") else "unknown",
        "bench_flags": "`%s`" % ctx["bench_flags"] if ctx.get("bench_flags") else "unknown",
        "pinning": ("every process pinned to CPU %s (`taskset`)" % pinned) if pinned
                   else "not pinned to a CPU",
        "load": fmt_load(ctx),
        "date": ctx.get("date", "?")[:10],
        "builds": "; ".join("*%s*: %s" % (dict(BUILDS)[b], "measured" if b in builds else
                                          "absent from this run (%s)" % (
                                              "the installed prefix has no libvesk.so"
                                              if b == "shared" else "no LTO build"
                                              if b == "lto" else "not run"))
                            for b, _ in BUILDS[1:]),
        "debug_note": ("(Google Benchmark prints a warning that its own library was built as "
                       "debug: that is Debian's build of the harness, not of the code "
                       "measured.)") if ctx.get("library_build_type") == "debug" else "",
        "mmap_threshold": fmt_bytes(int(ctx.get("mmap_threshold", 0))),
        "trim_threshold": fmt_bytes(int(ctx.get("trim_threshold", 0))),
        "limit_goal": "%.2f" % LIMIT_GOAL,
        "goal_summary": goal_summary(res),
        "goals": goals(res),
        "headline_table": headline_table(res),
        "headline_plot": headline_figure(res, img, img_rel),
        "container_table": pair_table(res, "containers"),
        "container_sizes": sizes_table(res, "containers"),
        "container_heap_sizes": sizes_table(res, "containers", "@heap"),
        "growth_table": growth_table(res),
        "container_notes": container_notes(res),
        "container_plots": section_figure(res, img, img_rel, "containers", "containers",
                                          "Containers: libvesk over its peer"),
        "sort_table": pair_table(res, "sorts"),
        "sort_sizes": sizes_table(res, "sorts"),
        "sort_notes": sort_notes(res),
        "sort_plots": section_figure(res, img, img_rel, "sorts", "sorts",
                                     "Sorts: libvesk over its peer"),
        "lto_table": build_table(res, "lto") if "lto" in builds else
                     "This run has no build with LTO objects: nothing to compare.",
        "lto_notes": lto_notes(res),
        "shared_table": build_table(res, "shared") if "shared" in builds else
                        "Absent from this run: the installed prefix has no `libvesk.so`.",
        "copy_table": copy_table(res),
        "copy_notes": copy_notes(res),
        "copy_plot": copies_figure(res, img, img_rel),
        "memory_table": memory_table(res.memory),
    }
    with open(os.path.join(HERE, "performance.md.in")) as f:
        page = string.Template(f.read()).substitute(fields)
    with open(doc, "w") as f:
        # A field left empty leaves no run of blank lines behind.
        f.write(re.sub(r"\n{3,}", "\n\n", page))


def main():
    parser = cli.ArgumentParser(
        prog="bench/render.py", description=__doc__,
        epilog="Example:\n  bench/render.py --summary bench/results/summary.json "
               "--doc docs/performance.md --img docs/img")
    parser.add_argument("--groups", action="store_true",
                        help="print the groups of cases bench/run runs together, and stop")
    parser.add_argument("--only", help="with --groups: only groups with a case matching this")
    parser.add_argument("--summary", help="the summary of a run (bench/results/summary.json)")
    parser.add_argument("--raw", help="what bench/run measured, to gather into --summary first")
    parser.add_argument("--pinned", default="", help="the CPU the rounds ran on, if pinned")
    parser.add_argument("--compiler", default="the C++ compiler", help="kept in the summary")
    parser.add_argument("--doc", help="the page to write")
    parser.add_argument("--img", help="the directory of its plots")
    args = parser.parse_args()
    if args.groups:
        print_groups(args.only)
        return 0
    if not (args.summary and args.doc and args.img):
        parser.error("--summary, --doc and --img are needed")
    if args.raw:
        gather(args.raw, args.pinned, args.compiler, args.summary)
    render(args.summary, args.doc, args.img)
    return 0


if __name__ == "__main__":
    cli.run(main)
