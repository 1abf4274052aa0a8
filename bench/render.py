#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Renders docs/performance.md and its plots from a run of bench/run.

A compared pair is one record of PAIRS below: it names the cases bench/run
runs together, the rows of the page's tables, the series of its plot and
the builds it runs in.  --groups prints those groups for bench/run; --raw
gathers what bench/run measured (the Google Benchmark JSON of each group
and round, the lines of vesk_growth) into a compact summary; the page is
then filled from the summary alone: bench/performance.md.in through
string.Template, one PNG per plot drawn by gnuplot.
"""

import argparse
import json
import math
import os
import re
import statistics
import string
import subprocess
import sys
import tempfile
from collections import namedtuple
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))

# What a time is per, and how the plots label it.
PER = {"element": "time per element", "call": "time per call", "sort": "time per sort"}
# The builds of the container cases: (key, what it is).  "static" is
# vesk_bench itself, the headline.
BUILDS = [("static", "plain -O2 program, static archive"),
          ("lto", "link-time optimised"),
          ("shared", "plain -O2 program, shared library")]


# A case a libvesk case is compared with: its label in the tables and
# plots, and what differs from the libvesk side where the pair's own
# differs does not say it for every peer.
Peer = namedtuple("Peer", "case label differs", defaults=("",))


@dataclass(frozen=True)
class Pair:
    """One compared pair.  mine: the libvesk case; peers: the Peer of each
    case it is compared with, a row each; per: what its time is per;
    differs: what differs between the two sides, said in the row; plot:
    (file name, title) of the plot its cases are drawn in, shared by the
    pairs that name the same file; extra: further cases run and drawn with
    it, (case, label); builds: the builds it runs in besides the static
    one; section: the page's table it is a row of."""
    name: str
    mine: str
    peers: tuple
    per: str
    section: str
    plot: tuple = ()
    differs: str = ""
    extra: tuple = ()
    builds: tuple = ()


def _containers(name, mine, peer, label, per, plot, title, differs=""):
    return Pair(name, mine, (Peer(peer, label),), per, "containers", (plot, title), differs,
                builds=("lto", "shared"))


def _list_sorts():
    out = []
    for layout in ("shuffled", "contiguous"):
        plot = ("list_sorts_" + layout, "List sorts against list::sort, %s strings" % layout)
        small = (Peer("std_list_sort_small_" + layout, "list::sort"),)
        out += [
            Pair("List_bubble_sort, %s" % layout, "List_bubble_sort_" + layout, small, "sort",
                 "sorts", plot, "swaps values; list::sort relinks nodes by merging"),
            Pair("List_merge_sort (natural), %s" % layout, "List_merge_sort_" + layout, small,
                 "sort", "sorts", plot, "merges runs head against head, passes grow with n",
                 extra=(("List_merge_sort_nodewise_" + layout,
                         "List_merge_sort, node at a time (before)"),
                        ("List_merge_sort_calls_" + layout,
                         "List_merge_sort's comparator calls alone"))),
            Pair("List_merge_sort2 (bottom-up), %s" % layout, "List_merge_sort2_" + layout,
                 (Peer("std_list_sort_" + layout, "list::sort"),), "sort", "sorts", plot,
                 "copies the strings through an array; list::sort relinks nodes"),
        ]
    return out


CALLOC = "List's nodes come from calloc (zeroed), list's from operator new"
PAIRS = [
    _containers("DArray push n (in the heap)", "DArray_push", "std_vector_push_back",
                "vector push_back", "element", "darray_push",
                "DArray push n against vector push_back (in the heap)",
                "grows 300 slots at a time; the vector doubles"),
    _containers("DArray pop n", "DArray_pop", "std_vector_pop_back", "vector pop_back",
                "element", "darray_pop", "DArray pop n against vector pop_back",
                "shrinks its block as it pops; the vector keeps its memory"),
    _containers("DArray get, random index", "DArray_get", "std_vector_at_get",
                "vector at (read)", "element", "darray_get_set",
                "DArray get and set at random indices against vector at"),
    _containers("DArray set, random index", "DArray_set", "std_vector_at_set",
                "vector at (write)", "element", "darray_get_set",
                "DArray get and set at random indices against vector at"),
    _containers("DArray unshift n", "DArray_unshift", "std_vector_insert_begin",
                "vector insert at begin", "element", "darray_unshift",
                "DArray unshift n against vector insert at begin"),
    _containers("List push n + shift n", "List_push_shift", "std_list_push_back_pop_front",
                "list push_back + pop_front", "element", "list_push_shift",
                "List push + shift against list push_back + pop_front", CALLOC),
    _containers("List unshift n", "List_unshift", "std_list_push_front", "list push_front",
                "element", "list_unshift", "List unshift n against list push_front", CALLOC),
    _containers("List walk to the middle node (per node)", "List_walk_middle",
                "std_list_walk_middle", "std::next", "element", "list_walk_middle",
                "Walking to the middle node, per node"),
    _containers("List remove the middle node + reinsert (walk apart)", "List_remove_middle",
                "std_list_erase_middle", "list erase + insert", "call", "list_remove_middle",
                "Removing the middle node and putting it back (walk apart)", CALLOC),
    _containers("List copy (and release)", "List_copy", "std_list_copy",
                "list copy constructor", "element", "list_copy",
                "List copy against list copy constructor", CALLOC),
    _containers("List reverse", "List_reverse", "std_list_reverse", "list reverse", "element",
                "list_reverse", "List reverse against list reverse"),
    _containers("List split off front half (and relink)", "List_split", "std_list_splice_half",
                "list walk + splice (no size)", "call", "list_split",
                "List split against walk + splice of the front half",
                "the peer is the older-ABI list, which keeps no size"),
] + _list_sorts() + [
    Pair("DArray_qsort (glibc qsort: a merge sort)", "DArray_qsort",
         (Peer("std_stable_sort", "std::stable_sort (its kind)"),
          Peer("std_sort", "std::sort (what a user would pick)",
               "std::sort is an introsort, not a merge sort, and inlines strcmp")),
         "sort", "sorts", ("darray_sorts", "DArray sorts against the std sorts"),
         "qsort calls strcmp through a pointer; the std one inlines it"),
    Pair("DArray_heapsort", "DArray_heapsort", (Peer("std_heap_sort", "make_heap + sort_heap"),),
         "sort", "sorts", ("darray_sorts", "DArray sorts against the std sorts"),
         "libbsd's heapsort calls strcmp through a pointer; the std one inlines it"),
    Pair("DArray_mergesort", "DArray_mergesort", (Peer("std_stable_sort", "std::stable_sort"),),
         "sort", "sorts", ("darray_sorts", "DArray sorts against the std sorts"),
         "libbsd's merge sort calls strcmp through a pointer; the std one inlines it"),
]

COPIES = ["normal_copy", "duffs_device", "vells_device"]
LIMITS = ["memcpy", "stream_read"]
GROWTH_CASES = [("DArray_push", "DArray_push"), ("std_vector_push_back", "vector push_back"),
                ("DArray_pop", "DArray_pop"), ("std_vector_pop_back", "vector pop_back")]
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
COUNTERS = ("moves", "bytes_copied", "page_faults", "reallocs", "calls")


def groups():
    """The cases bench/run runs together, in one process: the pairs that
    share a case form one group.  Yields (cases, cases the other builds
    run too)."""
    merged = []
    for pair in PAIRS:
        cases = {pair.mine} | {p.case for p in pair.peers} | {c for c, _ in pair.extra}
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
    for mode, regime in (("heap", "in the heap"), ("mapped", "fresh process")):
        r = res.growth_ratio("DArray_push", "std_vector_push_back", 1000000, mode)
        if r:
            yield "DArray_push / vector_push_back, %s" % regime, 1000000, r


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
    """(median, min, max, within_noise) or None."""
    if not ratios:
        return None
    lo, hi = min(ratios), max(ratios)
    return statistics.median(ratios), lo, hi, lo <= 1.0 <= hi


def fmt_ratio(ratios):
    s = ratio_stats(ratios)
    if s is None:
        return "–"
    return ("within noise, " if s[3] else "") + "%.2f× [%.2f–%.2f]" % s[:3]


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
    """"faster", "slower" or "within noise" for libvesk."""
    s = ratio_stats(ratios)
    return None if s is None else "within noise" if s[3] else "faster" if s[0] < 1 else "slower"


def sizes_by_verdict(res, mine, peer, per):
    found = {}
    for n in res.common_sizes(mine, peer):
        v = verdict(res.ratios(mine, peer, n, per))
        found.setdefault(v, []).append(fmt_n(n))
    return "; ".join("%s at n = %s" % (v, ", ".join(found[v]))
                     for v in ("faster", "slower", "within noise") if v in found)


def table(header, rows):
    return "\n".join(["| " + " | ".join(header) + " |",
                      "|" + "---|" * len(header)] + ["| " + " | ".join(r) + " |" for r in rows])


def builds_present(res):
    return [b for b, _ in BUILDS[1:] if any(c.endswith("@" + b) for c in res.cases)]


# ------------------------------------------------------------------- tables

def pair_table(res, section):
    """A row per pair and peer at the largest size both ran: the static
    build's times and ratio, the other builds' ratios beside it."""
    builds = builds_present(res) if section == "containers" else []
    header = (["operation", "n", "libvesk", "peer", "ratio (libvesk / peer)"]
              + ["ratio, %s" % dict(BUILDS)[b] for b in builds]
              + ["growth k (libvesk / peer)", "what differs"])
    rows = []
    for pair in (p for p in PAIRS if p.section == section):
        for peer, label, differs in pair.peers:
            sizes = res.common_sizes(pair.mine, peer)
            if not sizes:
                continue
            n = sizes[-1]
            rows.append([pair.name, fmt_n(n),
                         "%s / %s" % (fmt_time(res.median_time(pair.mine, n, pair.per)), pair.per),
                         "%s: %s" % (label, fmt_time(res.median_time(peer, n, pair.per))),
                         fmt_ratio(res.ratios(pair.mine, peer, n, pair.per))]
                        + [fmt_ratio(res.ratios(pair.mine + "@" + b, peer + "@" + b, n, pair.per))
                           for b in builds]
                        + ["%s / %s" % (fmt_exponent(growth_exponent(res, pair.mine, pair.per)),
                                        fmt_exponent(growth_exponent(res, peer, pair.per))),
                           differs or pair.differs or "the same work"])
    return table(header, rows)


def sizes_table(res, section):
    rows = [(p, peer, label) for p in PAIRS if p.section == section for peer, label, _ in p.peers
            if res.common_sizes(p.mine, peer)]
    sizes = sorted({n for p, peer, _ in rows for n in res.common_sizes(p.mine, peer)})
    return table(["operation"] + [fmt_n(n) for n in sizes],
                 [[p.name if len(p.peers) == 1 else "%s / %s" % (p.name, label)]
                  + [fmt_ratio(res.ratios(p.mine, peer, n, p.per)) for n in sizes]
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
        for mode, regime in (("heap", "in the heap"), ("mapped", "fresh process")):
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

def gnuplot(path, title, settings, series):
    """Draws series, (label, [(x, median, low, high)]), as lines with error
    bars into the PNG path."""
    with tempfile.TemporaryDirectory(prefix="vesk-plot-") as tmp:
        parts = []
        for i, (label, points) in enumerate(series):
            data = os.path.join(tmp, "%d.dat" % i)
            with open(data, "w") as f:
                f.writelines("%d %.6g %.6g %.6g\n" % p for p in points)
            parts.append("'%s' using 1:2:3:4 with yerrorlines lw 2 pt 7 title '%s' noenhanced"
                         % (data, label.replace("'", "''")))
        subprocess.run(["gnuplot"], text=True, check=True, input="\n".join(
            ["set terminal pngcairo size 800,520 font 'sans,10'", "set output '%s'" % path,
             "set title '%s' noenhanced" % title.replace("'", "''"), "set grid"]
            + settings + ["plot " + ", ".join(parts)]))


def plots(res, img, img_rel, section):
    """One plot per file name the pairs of a section name."""
    figures = {}
    for pair in (p for p in PAIRS if p.section == section and p.plot):
        series = figures.setdefault(pair.plot, [])
        peers = tuple((p.case, p.label) for p in pair.peers)
        for case, label in ((pair.mine, pair.mine),) + peers + pair.extra:
            if res.has(case) and case not in [c for c, _ in series]:
                series.append((case, label))
    out = []
    for (name, title), series in figures.items():
        if not series:
            continue
        per = next(p.per for p in PAIRS if p.plot == (name, title))
        gnuplot(os.path.join(img, name + ".png"), title,
                ["set logscale xy", "set format x '10^{%L}'", "set format y '10^{%L}'",
                 "set xlabel 'n'", "set key top left",
                 "set ylabel '%s (ns; median, bars: min to max of the rounds)'" % PER[per]],
                [(label, [(n, res.median_time(case, n, per))
                          + tuple(f(t for t in res.times(case, n, per) if t) for f in (min, max))
                          for n in res.sizes(case)]) for case, label in series])
        out.append("![%s](%s/%s.png)" % (title, img_rel, name))
    return "\n\n".join(out)


def copies_plot(res, img, img_rel):
    if not res.has("memcpy"):
        return ""
    series = []
    for name in COPIES + LIMITS:
        if res.has(name):
            series.append((name + (" (the limit)" if name in LIMITS else ""), [
                (s, statistics.median(v) / 1e9, min(v) / 1e9, max(v) / 1e9)
                for s in res.sizes(name) for v in [res.throughput(name, s)]]))
    gnuplot(os.path.join(img, "copies.png"), "Copy loops against the machine's bandwidth",
            ["set logscale x 2", "set format x '2^{%L}'", "set xlabel 'bytes copied'",
             "set ylabel 'GB/s (median, bars: min to max of the rounds)'", "set yrange [0:*]",
             "set key top right"], series)
    return "![Copy loops against the machine's bandwidth](%s/copies.png)" % img_rel


# -------------------------------------------------------------------- notes

def goal_line(res, label, mine, peer, limit):
    n = 1000000
    s = ratio_stats(res.ratios(mine, peer, n, "element"))
    if s is None:
        return "- %s: not measured in this run." % label
    state = ("**met** in every round" if s[2] <= limit else
             "**met** by the median, not in every round" if s[0] <= limit else "**missed**")
    line = "- %s ≤ %.1f× at n = 10^6, as a user links it: %s; %.2f× [%.2f–%.2f]" % (
        label, limit, state, *s[:3])
    others = ["%s: %s" % (dict(BUILDS)[b], fmt_ratio(res.ratios(mine + "@" + b, peer + "@" + b,
                                                                 n, "element")))
              for b in builds_present(res)]
    return line + (" (%s)." % "; ".join(others) if others else ".")


def merge_goal(res):
    """The goal of the natural merge sort per layout, with the bound its
    comparator calls alone set on any speed-up."""
    lines = []
    for layout in ("shuffled", "contiguous"):
        before, after, calls = ("List_merge_sort_%s" % k + layout
                                for k in ("nodewise_", "", "calls_"))
        sizes = [n for n in res.common_sizes(before, after) if n >= 1000]
        if not sizes:
            continue
        stats = [(n, ratio_stats(res.ratios(before, after, n, "sort"))) for n in sizes]
        bounds = ["%.2f× [%.2f–%.2f] at n = %s" % (*b[:3], fmt_n(n)) for n in sizes
                  for b in [ratio_stats(res.ratios(before, calls, n, "sort"))] if b]
        line = ("- `List_merge_sort` ≥ 2.5× faster than the node-at-a-time version at "
                "n ≥ 1000 (median), %s strings: %s; speed-up %s." % (
                    layout, "**met**" if all(s[0] >= 2.5 for _, s in stats) else "**missed**",
                    ", ".join("%.2f× [%.2f–%.2f] at n = %s" % (*s[:3], fmt_n(n))
                              for n, s in stats)))
        if bounds:
            line += (" The sort's comparator calls alone, replayed without the sort, take "
                     "so much of the node-at-a-time time that no version making the same "
                     "calls can be more than %s faster." % ", ".join(bounds))
        lines.append(line)
    return lines


def goals(res):
    return "\n".join([
        goal_line(res, "`DArray_push` against `push_back` (in the heap)", "DArray_push",
                  "std_vector_push_back", 1.5),
        goal_line(res, "`DArray_get` against `at`", "DArray_get", "std_vector_at_get", 1.2),
        goal_line(res, "`List_push` + `List_shift` against `push_back` + `pop_front`",
                  "List_push_shift", "std_list_push_back_pop_front", 1.2),
    ] + merge_goal(res))


def container_notes(res):
    out = []
    big = 1000000
    reallocs = res.counter("DArray_push", big, "reallocs")
    vec = res.growth_item("std_vector_push_back", big, "heap")
    if reallocs is not None and vec:
        copied = res.counter("DArray_push", big, "bytes_copied") or 0
        out.append("- `DArray_push` grows its block by 300 slots per `realloc`, the vector doubles "
                   "its capacity. In `vesk_bench` (in the heap) one fill of 10^6 made %d reallocs, "
                   "which moved the block %s times and copied %.1f MB, with %s page faults "
                   "(the vector's fill: %s); the vector's %s growths copy %.1f MB (from "
                   "`vesk_growth`). Against `push_back` it is %s." % (
                       reallocs, fmt_num(res.counter("DArray_push", big, "moves")), copied / 1e6,
                       fmt_num(res.counter("DArray_push", big, "page_faults")),
                       fmt_num(res.counter("std_vector_push_back", big, "page_faults")),
                       fmt_num(vec["moves"][0]), vec["bytes_copied"][0] / 1e6,
                       sizes_by_verdict(res, "DArray_push", "std_vector_push_back", "element")))
    mine = res.growth_item("DArray_push", big, "mapped")
    vec = res.growth_item("std_vector_push_back", big, "mapped")
    if mine and vec:
        out.append("- In a fresh process (*fresh process* rows) both blocks soon pass glibc's "
                   "first `mmap` threshold and live in mappings of their own: the array's "
                   "reallocs moved it %s times, %s of them by remapping (copying %s bytes in "
                   "all), the vector copied %.1f MB; both take their page faults on fresh "
                   "pages (%s and %s). The ratio of the two, round by round (each case's "
                   "fastest process of the round), is %s at 10^6 (in the heap, by the same "
                   "program: %s)." % (
                       fmt_count(mine["moves"]), fmt_count(mine["remaps"]),
                       fmt_count(mine["bytes_copied"]), vec["bytes_copied"][0] / 1e6,
                       fmt_count(mine["page_faults"]), fmt_count(vec["page_faults"]),
                       fmt_ratio(res.growth_ratio("DArray_push", "std_vector_push_back", big,
                                                  "mapped")),
                       fmt_ratio(res.growth_ratio("DArray_push", "std_vector_push_back", big,
                                                  "heap"))))
    pops = res.growth_item("DArray_pop", big, "heap")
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
                "%s %d" % (dict(BUILDS).get(b, b), c) for b, c in sorted(calls.items())))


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

def render(summary, doc, img):
    res = Results(summary)
    os.makedirs(img, exist_ok=True)
    img_rel = os.path.relpath(img, os.path.dirname(os.path.abspath(doc)))
    ctx = res.context
    loads = [x for x in ctx.get("load_avg_per_round", []) if x is not None]
    pinned = ctx.get("pinned_cpu")
    builds = builds_present(res)
    fields = {
        "rounds": str(res.rounds),
        "machine": "%d CPUs at %d MHz" % (ctx.get("num_cpus", 0), ctx.get("mhz_per_cpu", 0)),
        "caches": ", ".join("L%d %s %s" % (c["level"], c["type"].lower(), fmt_bytes(c["size"]))
                            for c in ctx.get("caches", [])),
        "compiler": ctx.get("compiler", "?"),
        "pinning": ("every process pinned to CPU %s (`taskset`)" % pinned) if pinned
                   else "not pinned to a CPU",
        "load": ("%.2f to %.2f" % (min(loads), max(loads))) if loads else "unknown",
        "date": ctx.get("date", "?")[:10],
        "builds": "; ".join("*%s*: %s" % (dict(BUILDS)[b], "measured" if b in builds else
                                          "absent from this run (%s)" % (
                                              "the installed prefix has no libvesk.so"
                                              if b == "shared" else "no LTO build"))
                            for b, _ in BUILDS[1:]),
        "debug_note": ("(Google Benchmark prints a warning that its own library was built as "
                       "debug: that is Debian's build of the harness, not of the code "
                       "measured.)") if ctx.get("library_build_type") == "debug" else "",
        "mmap_threshold": fmt_bytes(int(ctx.get("mmap_threshold", 0))),
        "trim_threshold": fmt_bytes(int(ctx.get("trim_threshold", 0))),
        "goals": goals(res),
        "container_table": pair_table(res, "containers"),
        "container_sizes": sizes_table(res, "containers"),
        "growth_table": growth_table(res),
        "container_notes": container_notes(res),
        "container_plots": plots(res, img, img_rel, "containers"),
        "sort_table": pair_table(res, "sorts"),
        "sort_sizes": sizes_table(res, "sorts"),
        "sort_notes": sort_notes(res),
        "sort_plots": plots(res, img, img_rel, "sorts"),
        "lto_table": build_table(res, "lto") if "lto" in builds else
                     "This run has no link-time optimised build: nothing to compare.",
        "lto_notes": lto_notes(res),
        "shared_table": build_table(res, "shared") if "shared" in builds else
                        "Absent from this run: the installed prefix has no `libvesk.so`.",
        "copy_table": copy_table(res),
        "copy_notes": copy_notes(res),
        "copy_plot": copies_plot(res, img, img_rel),
        "memory_table": memory_table(res.memory),
    }
    with open(os.path.join(HERE, "performance.md.in")) as f:
        page = string.Template(f.read()).substitute(fields)
    with open(doc, "w") as f:
        # A field left empty leaves no run of blank lines behind.
        f.write(re.sub(r"\n{3,}", "\n\n", page))


def main():
    parser = argparse.ArgumentParser(
        prog="bench/render.py", description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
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
    parser.error = lambda message: (sys.stderr.write("bench/render.py: %s\n" % message),
                                    sys.exit(2))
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
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.stderr.write("bench/render.py: interrupted\n")
        sys.exit(130)
