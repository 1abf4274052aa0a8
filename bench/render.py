#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Renders docs/performance.md and its plots from the rounds of bench/run.

With --raw (what bench/run measured: the Google Benchmark JSON of each
group of each round, and the lines of vesk_growth), first gathers it into
the results directory: vesk_bench.json (every round's time per case and
size) and growth.json.  --groups prints the groups of cases that bench/run
runs together.
Then, from the results directory alone, fills the template
bench/performance.md.in and draws one PNG per group of cases with gnuplot:
medians of the rounds on log-log axes, the spread of the rounds as error
bars.  Python standard library only.

Every figure on the page comes from the results files; the notes that
depend on a figure (goals met or missed, faster or slower) are worded from
it.
"""

import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Each pair: operation, libvesk case, peer case, peer's label, what the time
# is per ("element", "call" or "sort").
CONTAINER_PAIRS = [
    ("DArray push n (in the heap)", "DArray_push", "vector_push_back", "vector push_back", "element"),
    ("DArray pop n", "DArray_pop", "vector_pop_back", "vector pop_back", "element"),
    ("DArray get, random index", "DArray_get", "vector_at_get", "vector at (read)", "element"),
    ("DArray set, random index", "DArray_set", "vector_at_set", "vector at (write)", "element"),
    ("DArray unshift n", "DArray_unshift", "vector_insert_begin", "vector insert at begin", "element"),
    ("List push n + shift n", "List_push_shift", "list_push_back_pop_front",
     "list push_back + pop_front", "element"),
    ("List unshift n", "List_unshift", "list_push_front", "list push_front", "element"),
    ("List walk to the middle node (per node)", "List_walk_middle", "list_walk_middle",
     "std::next", "element"),
    ("List remove the middle node + reinsert (walk apart)", "List_remove_middle",
     "list_erase_middle", "list erase + insert", "call"),
    ("List copy (and release)", "List_copy", "list_copy", "list copy constructor", "element"),
    ("List reverse", "List_reverse", "list_reverse", "list reverse", "element"),
    ("List split off front half (and relink)", "List_split", "list_splice_half",
     "list walk + splice (no size)", "call"),
]

SORT_PAIRS = []
for _layout in ("shuffled", "contiguous"):
    SORT_PAIRS += [
        ("List_bubble_sort, %s" % _layout, "List_bubble_sort_" + _layout,
         "list_sort_small_" + _layout, "list::sort", "sort"),
        ("List_merge_sort (natural), %s" % _layout, "List_merge_sort_" + _layout,
         "list_sort_small_" + _layout, "list::sort", "sort"),
        ("List_merge_sort2 (bottom-up), %s" % _layout, "List_merge_sort2_" + _layout,
         "list_sort_" + _layout, "list::sort", "sort"),
    ]
SORT_PAIRS += [
    ("DArray_qsort", "DArray_qsort", "std_sort", "std::sort", "sort"),
    ("DArray_heapsort", "DArray_heapsort", "std_heap_sort", "make_heap + sort_heap", "sort"),
    ("DArray_mergesort", "DArray_mergesort", "std_stable_sort", "std::stable_sort", "sort"),
]

COPIES = ["normal_copy", "duffs_device", "vells_device"]

# Plots: file name, title, what the time is per, [(case, label)].
PLOTS_CONTAINERS = [
    ("darray_push", "DArray push n against vector push_back (in the heap)", "element",
     [("DArray_push", "DArray_push"), ("vector_push_back", "vector::push_back")]),
    ("darray_pop", "DArray pop n against vector pop_back", "element",
     [("DArray_pop", "DArray_pop"), ("vector_pop_back", "vector::pop_back")]),
    ("darray_get_set", "DArray get/set at random indices against vector at", "element",
     [("DArray_get", "DArray_get"), ("vector_at_get", "vector::at (read)"),
      ("DArray_set", "DArray_set"), ("vector_at_set", "vector::at (write)")]),
    ("darray_unshift", "DArray unshift n against vector insert at begin", "element",
     [("DArray_unshift", "DArray_unshift"), ("vector_insert_begin", "vector::insert(begin)")]),
    ("list_push_shift", "List push + shift against list push_back + pop_front", "element",
     [("List_push_shift", "List_push + List_shift"),
      ("list_push_back_pop_front", "list::push_back + pop_front")]),
    ("list_unshift", "List unshift n against list push_front", "element",
     [("List_unshift", "List_unshift"), ("list_push_front", "list::push_front")]),
    ("list_walk_middle", "Walking to the middle node, per node", "element",
     [("List_walk_middle", "ListNode next"), ("list_walk_middle", "std::next")]),
    ("list_remove_middle", "Removing the middle node and putting it back (walk apart)", "call",
     [("List_remove_middle", "List_remove + List_insert_prev"),
      ("list_erase_middle", "list::erase + insert")]),
    ("list_copy", "List copy against list copy constructor", "element",
     [("List_copy", "List_copy"), ("list_copy", "list copy")]),
    ("list_reverse", "List reverse against list reverse", "element",
     [("List_reverse", "List_reverse"), ("list_reverse", "list::reverse")]),
    ("list_split", "List split against walk + splice of the front half", "call",
     [("List_split", "List_split"), ("list_splice_half", "std::next + list::splice (no size)")]),
]

PLOTS_SORTS = [
    ("list_sorts_%s" % layout, "List sorts against list::sort, %s strings" % layout, "sort",
     [("List_bubble_sort_" + layout, "List_bubble_sort"),
      ("List_merge_sort_" + layout, "List_merge_sort"),
      ("List_merge_sort_nodewise_" + layout, "List_merge_sort, node at a time (before)"),
      ("List_merge_sort_calls_" + layout, "List_merge_sort's comparator calls alone"),
      ("List_merge_sort2_" + layout, "List_merge_sort2"),
      ("list_sort_" + layout, "list::sort")])
    for layout in ("shuffled", "contiguous")
] + [
    ("darray_sorts", "DArray sorts against the std sorts", "sort",
     [("DArray_qsort", "DArray_qsort"), ("DArray_heapsort", "DArray_heapsort"),
      ("DArray_mergesort", "DArray_mergesort"), ("std_sort", "std::sort"),
      ("std_heap_sort", "make_heap + sort_heap"), ("std_stable_sort", "std::stable_sort")]),
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def groups():
    """The cases bench/run runs together, in one process, so that a case
    and its peers are measured within seconds of each other: (cases,
    libvesk cases that the variant builds run too)."""
    out = [([mine, peer], [mine]) for _, mine, peer, _, _ in CONTAINER_PAIRS]
    for layout in ("shuffled", "contiguous"):
        out.append((["List_bubble_sort_" + layout, "List_merge_sort_" + layout,
                     "List_merge_sort_nodewise_" + layout, "List_merge_sort_calls_" + layout,
                     "list_sort_small_" + layout], []))
        out.append((["List_merge_sort2_" + layout, "list_sort_" + layout], []))
    for _, mine, peer, _, _ in SORT_PAIRS:
        if mine.startswith("DArray_"):
            out.append(([mine, peer], []))
    out.append((COPIES + ["memcpy"], []))
    return out


def print_groups(only):
    """One line per group: the filter of its cases and the filter of its
    libvesk cases for the variant builds ("-" for none).  only: a regular
    expression that a case of each group printed must match, or None."""
    for cases, variant_cases in groups():
        if only and not any(re.search(only, c) for c in cases):
            continue
        print("^(%s)/ %s" % ("|".join(cases), "^(%s)/" % "|".join(variant_cases)
                             if variant_cases else "-"))


# ---------------------------------------------------------------- gathering

def read_round(path, cases, suffix=""):
    """Adds the cases of one result file to cases; returns its context.
    Where a case ran several repetitions, the fastest one stands for the
    round: what the machine's other work adds to a run only ever makes it
    slower."""
    with open(path) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        m = re.search(r"/(?:n|bytes):(\d+)", b["run_name"])
        if not m:
            continue
        case = b["run_name"].split("/")[0] + suffix
        ns = b["real_time"] * UNIT_NS[b["time_unit"]]
        kept = cases.setdefault(case, {}).get(m.group(1))
        if kept is not None and kept["ns"] <= ns:
            continue
        cases[case][m.group(1)] = {
            "ns": ns,
            "ops": b.get("ops", 1.0) or 1.0,
            "bytes_per_second": b.get("bytes_per_second"),
            "moves": b.get("moves"),
            "bytes_copied": b.get("bytes_copied"),
            "page_faults": b.get("page_faults"),
            "reallocs": b.get("reallocs"),
            "calls": b.get("calls"),
        }
    return data["context"]


def gather(raw, pinned, compiler, results):
    """Writes vesk_bench.json and growth.json into results from what
    bench/run left in raw: a directory per round (1, 2, ...) holding a
    result file per group of each program, named PROGRAM-GROUP.json
    (vesk_bench's cases as they are, a variant's marked @VARIANT), and
    growth.jsonl, the lines of vesk_growth of that round."""
    rounds = []
    loads = []
    context = None
    numbers = sorted(int(d) for d in os.listdir(raw) if d.isdigit())
    for number in numbers:
        cases = {}
        directory = os.path.join(raw, str(number))
        for name in sorted(os.listdir(directory)):
            m = re.match(r"vesk_bench(?:_(\w+))?-\d+\.json$", name)
            if not m:
                continue
            ctx = read_round(os.path.join(directory, name), cases,
                             "@" + m.group(1) if m.group(1) else "")
            if context is None and not m.group(1):
                context = ctx
            if not m.group(1):
                loads.append(ctx.get("load_avg", []))
        rounds.append(cases)
    if context is None:
        raise SystemExit("render.py: no round of vesk_bench in " + raw)
    context["load_avg_per_round"] = loads
    context["pinned_cpu"] = pinned
    context["compiler"] = compiler
    with open(os.path.join(results, "vesk_bench.json"), "w") as f:
        json.dump({"context": context, "rounds": rounds}, f, indent=0, sort_keys=True)
        f.write("\n")
    growth = []
    for number in numbers:
        with open(os.path.join(raw, str(number), "growth.jsonl")) as f:
            for line in f:
                if line.strip():
                    growth.append(dict(json.loads(line), round=number))
    with open(os.path.join(results, "growth.json"), "w") as f:
        json.dump(growth, f, indent=0)
        f.write("\n")


# ------------------------------------------------------------------ reading

class Results:
    def __init__(self, directory):
        with open(os.path.join(directory, "vesk_bench.json")) as f:
            data = json.load(f)
        self.context = data["context"]
        self.rounds = data["rounds"]
        with open(os.path.join(directory, "growth.json")) as f:
            self.growth = json.load(f)
        with open(os.path.join(directory, "memory.json")) as f:
            self.memory = json.load(f)

    def has(self, case):
        return any(case in r for r in self.rounds)

    def sizes(self, case):
        return sorted({int(n) for r in self.rounds for n in r.get(case, {})})

    def common_sizes(self, a, b):
        """The sizes at which both cases ran, in order."""
        return sorted(set(self.sizes(a)) & set(self.sizes(b)))

    def times(self, case, n, per):
        """The time of each round (None where the round lacks it)."""
        out = []
        for r in self.rounds:
            e = r.get(case, {}).get(str(n))
            if e is None:
                out.append(None)
            elif per == "element":
                out.append(e["ns"] / e["ops"])
            else:
                out.append(e["ns"])
        return out

    def median_time(self, case, n, per):
        t = [x for x in self.times(case, n, per) if x is not None]
        return statistics.median(t) if t else None

    def spread_time(self, case, n, per):
        t = [x for x in self.times(case, n, per) if x is not None]
        return (min(t), max(t)) if t else (None, None)

    def ratios(self, mine, peer, n, per="call"):
        """The ratio of each round that has both cases."""
        a = self.times(mine, n, per)
        b = self.times(peer, n, per)
        return [x / y for x, y in zip(a, b) if x is not None and y]

    def throughput(self, case, size):
        v = [r[case][str(size)]["bytes_per_second"] for r in self.rounds
             if str(size) in r.get(case, {}) and r[case][str(size)]["bytes_per_second"]]
        return v


def compared_ratios(res):
    """Every ratio the page shows, as (what, n, the ratio of each round):
    the libvesk cases against their peers at every size, the natural merge
    sort against its node-at-a-time version and against its comparator
    calls, the link-time-optimised library against the plain one, the copy
    loops against memcpy and the push in either allocator regime."""
    sizes = res.common_sizes
    for label, mine, peer, _, per in CONTAINER_PAIRS + SORT_PAIRS:
        for n in sizes(mine, peer):
            yield label, n, res.ratios(mine, peer, n, per)
    for layout in ("shuffled", "contiguous"):
        before = "List_merge_sort_nodewise_" + layout
        for other, what in (("List_merge_sort_", "node at a time / run at a time"),
                            ("List_merge_sort_calls_", "node at a time / calls alone")):
            for n in sizes(before, other + layout):
                yield ("List_merge_sort, %s, %s" % (layout, what), n,
                       res.ratios(before, other + layout, n, "sort"))
    for case, per in LTO_CASES:
        for n in sizes(case + "@lto", case + "@plain"):
            yield "%s, LTO / plain" % case, n, res.ratios(case + "@lto", case + "@plain", n, per)
    for name in COPIES:
        for n in sizes(name, "memcpy"):
            yield "%s / memcpy" % name, n, res.ratios(name, "memcpy", n)
    for mode, regime in (("heap", "in the heap"), ("mapped", "fresh process")):
        r = growth_ratio(res, "DArray_push", "vector_push_back", 1000000, mode)
        if r:
            yield "DArray_push / vector_push_back, %s" % regime, 1000000, r


# --------------------------------------------------------------- formatting

def fmt_time(ns):
    if ns is None:
        return "–"
    if ns < 10:
        return "%.2f ns" % ns
    if ns < 1e3:
        return "%.0f ns" % ns
    if ns < 1e6:
        return "%.1f µs" % (ns / 1e3)
    if ns < 1e9:
        return "%.1f ms" % (ns / 1e6)
    return "%.2f s" % (ns / 1e9)


def fmt_n(n):
    exp = math.log10(n)
    if abs(exp - round(exp)) < 1e-9 and n >= 100:
        return "10^%d" % round(exp)
    return str(n)


def fmt_bytes(n):
    if n >= 1 << 20 and n % (1 << 20) == 0:
        return "%d MiB" % (n >> 20)
    if n >= 1 << 30 and n % (1 << 30) == 0:
        return "%d GiB" % (n >> 30)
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
    med, lo, hi, noise = s
    text = "%.2f× [%.2f–%.2f]" % (med, lo, hi)
    return "within noise, " + text if noise else text


def growth_exponent(res, case, per):
    """Least-squares slope of log(median time) against log(n)."""
    points = [(math.log(n), math.log(res.median_time(case, n, per)))
              for n in res.sizes(case) if res.median_time(case, n, per)]
    if len(points) < 2:
        return None
    mx = sum(p[0] for p in points) / len(points)
    my = sum(p[1] for p in points) / len(points)
    sxx = sum((p[0] - mx) ** 2 for p in points)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in points)
    return sxy / sxx


def fmt_exponent(k):
    return "–" if k is None else "%.2f" % k


def largest_common_n(res, a, b):
    common = res.common_sizes(a, b)
    return max(common) if common else None


# ------------------------------------------------------------------- tables

def pair_table(res, pairs):
    lines = ["| operation | n | libvesk | peer | ratio (libvesk / peer) | growth k (libvesk / peer) |",
             "|---|---:|---:|---:|---|---|"]
    for label, mine, peer, peer_label, per in pairs:
        n = largest_common_n(res, mine, peer)
        if n is None:
            continue
        lines.append("| %s | %s | %s / %s | %s: %s | %s | %s / %s |" % (
            label, fmt_n(n), fmt_time(res.median_time(mine, n, per)), per, peer_label,
            fmt_time(res.median_time(peer, n, per)), fmt_ratio(res.ratios(mine, peer, n, per)),
            fmt_exponent(growth_exponent(res, mine, per)),
            fmt_exponent(growth_exponent(res, peer, per))))
    return "\n".join(lines)


def sizes_table(res, pairs):
    present = [p for p in pairs if largest_common_n(res, p[1], p[2]) is not None]
    sizes = sorted({n for p in present for n in res.common_sizes(p[1], p[2])})
    lines = ["| operation | " + " | ".join(fmt_n(n) for n in sizes) + " |",
             "|---|" + "---|" * len(sizes)]
    for label, mine, peer, _, per in present:
        cells = []
        for n in sizes:
            r = res.ratios(mine, peer, n, per)
            cells.append(fmt_ratio(r) if r else "–")
        lines.append("| %s | %s |" % (label, " | ".join(cells)))
    return "\n".join(lines)


GROWTH_CASES = [("DArray_push", "DArray_push"), ("vector_push_back", "vector push_back"),
                ("DArray_pop", "DArray_pop"), ("vector_pop_back", "vector pop_back")]


def growth_records(res, case, n, mode):
    return [g for g in res.growth if g["case"] == case and g["n"] == n and g["mode"] == mode]


def growth_round_times(res, case, n, mode):
    """{round: the time of its fastest process}.  Each process of a round
    is one measurement; results kept without rounds count each process as
    a round of its own."""
    times = {}
    for i, r in enumerate(growth_records(res, case, n, mode)):
        key = r.get("round", "process %d" % i)
        times[key] = min(times.get(key, r["ns"]), r["ns"])
    return times


def fmt_count(values):
    med = statistics.median(values)
    lo, hi = min(values), max(values)
    text = "%d" % med if med == int(med) else "%.1f" % med
    return text if lo == hi else "%s [%d–%d]" % (text, lo, hi)


def growth_table(res):
    lines = ["| case | n | regime | time per element | allocations | reallocs | moves | remapped | bytes copied | page faults |",
             "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    sizes = sorted({g["n"] for g in res.growth})
    for n in sizes:
        for mode, label in (("heap", "in the heap"), ("mapped", "fresh process")):
            for case, name in GROWTH_CASES:
                recs = growth_records(res, case, n, mode)
                if not recs:
                    continue
                lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    name, fmt_n(n), label,
                    fmt_time(statistics.median(growth_round_times(res, case, n, mode).values())
                             / n),
                    fmt_count([r["allocations"] for r in recs]),
                    fmt_count([r["reallocs"] for r in recs]),
                    fmt_count([r["moves"] for r in recs]),
                    fmt_count([r["remaps"] for r in recs]),
                    fmt_count([r["bytes_copied"] for r in recs]),
                    fmt_count([r["page_faults"] for r in recs])))
    return "\n".join(lines)


def growth_ratio(res, mine, peer, n, mode):
    """Ratios of the fresh-process or heap measurements, round by round:
    the fastest process of each case in a round (bench/run alternates the
    two cases)."""
    a = growth_round_times(res, mine, n, mode)
    b = growth_round_times(res, peer, n, mode)
    return [a[k] / b[k] for k in a if k in b and b[k]]


def bench_counter(res, case, n, key):
    """The median over the rounds of a per-iteration counter of vesk_bench."""
    v = [r[case][str(n)][key] for r in res.rounds
         if str(n) in r.get(case, {}) and r[case][str(n)].get(key) is not None]
    return statistics.median(v) if v else None


def fmt_num(x):
    if x is None:
        return "–"
    return "%d" % x if x == int(x) else "%.1f" % x


def median_count(res, case, n, mode, key):
    recs = growth_records(res, case, n, mode)
    return statistics.median(r[key] for r in recs) if recs else None


LTO_CASES = [("DArray_push", "element"), ("DArray_pop", "element"), ("DArray_get", "element"),
             ("DArray_set", "element"), ("DArray_unshift", "element"),
             ("List_push_shift", "element"), ("List_unshift", "element"),
             ("List_walk_middle", "element"), ("List_remove_middle", "call"),
             ("List_copy", "element"), ("List_reverse", "element"), ("List_split", "call")]


def variant_table(res, base, variant, absent):
    """The ratio of each libvesk container case of the base variant build
    to the same case of another variant build, at every size."""
    suffix = "@" + variant
    if not any(res.has(c + suffix) and res.has(c + "@" + base) for c, _ in LTO_CASES):
        return absent
    sizes = sorted({n for c, _ in LTO_CASES for n in res.sizes(c + suffix)})
    lines = ["| case | " + " | ".join(fmt_n(n) for n in sizes) + " |",
             "|---|" + "---|" * len(sizes)]
    for case, per in LTO_CASES:
        if not res.has(case + suffix):
            continue
        cells = [fmt_ratio(res.ratios(case + "@" + base, case + suffix, n, per))
                 for n in sizes]
        lines.append("| %s | %s |" % (case, " | ".join(cells)))
    return "\n".join(lines)


def copy_table(res):
    sizes = res.sizes("memcpy")
    lines = ["| loop | " + " | ".join("%s bytes" % s for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for name in COPIES + ["memcpy"]:
        if not res.has(name):
            continue
        cells = []
        for s in sizes:
            bps = res.throughput(name, s)
            if not bps:
                cells.append("–")
            elif name == "memcpy":
                cells.append("%.1f GB/s" % (statistics.median(bps) / 1e9))
            else:
                cells.append("%.1f GB/s (%s)" % (statistics.median(bps) / 1e9,
                                                 fmt_ratio(res.ratios(name, "memcpy", s))))
        lines.append("| %s | %s |" % (name, " | ".join(cells)))
    return "\n".join(lines)


def memory_table(memory):
    rows = {}
    for m in memory["memory"]:
        rows.setdefault(m["container"], {})[m["n"]] = m["bytes_per_element"]
    sizes = sorted({m["n"] for m in memory["memory"]})
    names = [("DArray", "DArray (push)"), ("vector", "std::vector<void *> (push_back)"),
             ("List", "List (List_push)"), ("list", "std::list<char *> (push_back)")]
    lines = ["| container | " + " | ".join("bytes per element at n = %s" % fmt_n(s) for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for key, label in names:
        if key in rows:
            lines.append("| %s | %s |" % (label, " | ".join(
                "%.2f" % rows[key][s] if s in rows[key] else "–" for s in sizes)))
    return "\n".join(lines)


# -------------------------------------------------------------------- plots

def run_gnuplot(script):
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def plot_png(res, img_dir, name, title, per, series):
    present = [(case, label) for case, label in series if res.has(case)]
    if not present:
        return None
    with tempfile.TemporaryDirectory(prefix="vesk-plot-") as tmp:
        parts = []
        for i, (case, label) in enumerate(present):
            path = os.path.join(tmp, "%d.dat" % i)
            with open(path, "w") as f:
                for n in res.sizes(case):
                    lo, hi = res.spread_time(case, n, per)
                    f.write("%d %.6g %.6g %.6g\n" % (n, res.median_time(case, n, per), lo, hi))
            parts.append("'%s' using 1:2:3:4 with yerrorlines lw 2 pt 7 title '%s' noenhanced"
                         % (path, label.replace("'", "''")))
        ylabel = {"element": "time per element (ns)", "call": "time per call (ns)",
                  "sort": "time per sort (ns)"}[per]
        run_gnuplot("\n".join([
            "set terminal pngcairo size 800,520 font 'sans,10'",
            "set output '%s'" % os.path.join(img_dir, name + ".png"),
            "set title '%s' noenhanced" % title.replace("'", "''"),
            "set logscale xy",
            "set format x '10^{%L}'",
            "set format y '10^{%L}'",
            "set xlabel 'n'",
            "set ylabel '%s (median, bars: min to max of the rounds)'" % ylabel,
            "set grid",
            "set key top left",
            "plot " + ", ".join(parts),
        ]))
    return name + ".png"


def copies_png(res, img_dir):
    if not res.has("memcpy"):
        return None
    with tempfile.TemporaryDirectory(prefix="vesk-plot-") as tmp:
        parts = []
        for i, name in enumerate(COPIES + ["memcpy"]):
            if not res.has(name):
                continue
            path = os.path.join(tmp, "%d.dat" % i)
            with open(path, "w") as f:
                for s in res.sizes(name):
                    v = res.throughput(name, s)
                    f.write("%d %.6g %.6g %.6g\n" % (s, statistics.median(v) / 1e9,
                                                     min(v) / 1e9, max(v) / 1e9))
            parts.append("'%s' using 1:2:3:4 with yerrorlines lw 2 pt 7 title '%s' noenhanced"
                         % (path, name))
        run_gnuplot("\n".join([
            "set terminal pngcairo size 800,520 font 'sans,10'",
            "set output '%s'" % os.path.join(img_dir, "copies.png"),
            "set title 'Copy loops against memcpy'",
            "set logscale x 2",
            "set format x '2^{%L}'",
            "set xlabel 'bytes copied'",
            "set ylabel 'GB/s (median, bars: min to max of the rounds)'",
            "set yrange [0:*]",
            "set grid",
            "set key top right",
            "plot " + ", ".join(parts),
        ]))
    return "copies.png"


def plots(res, img_dir, img_rel, figures):
    out = []
    for name, title, per, series in figures:
        png = plot_png(res, img_dir, name, title, per, series)
        if png:
            out.append("![%s](%s/%s)" % (title, img_rel, png))
    return "\n\n".join(out)


# -------------------------------------------------------------------- notes

def verdict(ratios):
    """"faster", "slower" or "within noise" for libvesk."""
    s = ratio_stats(ratios)
    if s is None:
        return None
    if s[3]:
        return "within noise"
    return "faster" if s[0] < 1 else "slower"


def goal_line(res, label, mine, peer, limit):
    n = 1000000
    r = res.ratios(mine, peer, n, "element")
    s = ratio_stats(r)
    if s is None:
        return "- %s: not measured in this run." % label
    med, lo, hi, _ = s
    if hi <= limit:
        state = "**met** in every round"
    elif med <= limit:
        state = "**met** by the median, not in every round"
    else:
        state = "**missed**"
    return "- %s ≤ %.1f× at n = 10^6: %s; %.2f× [%.2f–%.2f]." % (label, limit, state, med, lo, hi)


def merge_goal(res):
    """The goal line of the natural merge sort per layout, with the bound
    that its comparator calls alone set on any speed-up."""
    lines = []
    for layout in ("shuffled", "contiguous"):
        before = "List_merge_sort_nodewise_" + layout
        after = "List_merge_sort_" + layout
        calls = "List_merge_sort_calls_" + layout
        sizes = [n for n in res.common_sizes(before, after) if n >= 1000]
        if not sizes:
            continue
        cells = []
        bounds = []
        met = True
        for n in sorted(sizes):
            med, lo, hi, _ = ratio_stats(res.ratios(before, after, n, "sort"))
            met = met and med >= 2.5
            cells.append("%.2f× [%.2f–%.2f] at n = %s" % (med, lo, hi, fmt_n(n)))
            bound = ratio_stats(res.ratios(before, calls, n, "sort"))
            if bound:
                bounds.append("%.2f× [%.2f–%.2f] at n = %s" % (bound[0], bound[1], bound[2],
                                                              fmt_n(n)))
        line = ("- `List_merge_sort` ≥ 2.5× faster than the node-at-a-time version at "
                "n ≥ 1000 (median), %s strings: %s; speed-up %s." % (
                    layout, "**met**" if met else "**missed**", ", ".join(cells)))
        if bounds:
            line += (" The sort's comparator calls alone, replayed without the sort, take "
                     "so much of the node-at-a-time time that no version making the same "
                     "calls can be more than %s faster." % ", ".join(bounds))
        lines.append(line)
    return lines


def goals(res):
    lines = [
        goal_line(res, "`DArray_push` against `push_back` (in the heap)", "DArray_push",
                  "vector_push_back", 1.5),
        goal_line(res, "`DArray_get` against `at`", "DArray_get", "vector_at_get", 1.2),
        goal_line(res, "`List_push` + `List_shift` against `push_back` + `pop_front`",
                  "List_push_shift", "list_push_back_pop_front", 1.2),
    ]
    lines += merge_goal(res)
    return "\n".join(lines)


def sizes_by_verdict(res, mine, peer, per):
    groups = {}
    for n in res.common_sizes(mine, peer):
        v = verdict(res.ratios(mine, peer, n, per))
        if v:
            groups.setdefault(v, []).append(fmt_n(n))
    order = ["faster", "slower", "within noise"]
    return "; ".join("%s at n = %s" % (v, ", ".join(groups[v])) for v in order if v in groups)


def container_notes(res):
    out = []
    big = 1000000
    reallocs = bench_counter(res, "DArray_push", big, "reallocs")
    if reallocs is not None:
        copied = bench_counter(res, "DArray_push", big, "bytes_copied") or 0
        vec_copied = median_count(res, "vector_push_back", big, "heap", "bytes_copied") or 0
        out.append("- `DArray_push` grows its block by 300 slots per `realloc`, the vector doubles "
                   "its capacity. In `vesk_bench` (in the heap) one fill of 10^6 made %d reallocs, "
                   "which moved the block %s times and copied %.1f MB, with %s page faults "
                   "(the vector's fill: %s); the vector's %s growths copy %.1f MB (from "
                   "`vesk_growth`), %s. Against `push_back` it is %s. The *Link-time "
                   "optimisation* table below shows what inlining the push into the loop "
                   "changes." % (
                       reallocs, fmt_num(bench_counter(res, "DArray_push", big, "moves")),
                       copied / 1e6,
                       fmt_num(bench_counter(res, "DArray_push", big, "page_faults")),
                       fmt_num(bench_counter(res, "vector_push_back", big, "page_faults")),
                       fmt_num(median_count(res, "vector_push_back", big, "heap", "moves")),
                       vec_copied / 1e6,
                       "more than the array's" if vec_copied > copied else "no more than the array's",
                       sizes_by_verdict(res, "DArray_push", "vector_push_back", "element")))
    fresh = growth_ratio(res, "DArray_push", "vector_push_back", big, "mapped")
    if fresh:
        out.append("- In a fresh process (*fresh process* rows) both blocks soon pass glibc's "
                   "first `mmap` threshold and live in mappings of their own: the array's "
                   "reallocs moved it %s times, %s of them by remapping (copying %s bytes in "
                   "all), the vector copied %.1f MB; both take their page faults on fresh "
                   "pages (%s and %s). The ratio of the two, round by round (each case's fastest "
                   "process of the round), is "
                   "%s at 10^6 (in the heap, by the same program: %s)." % (
                       fmt_count([r["moves"] for r in growth_records(res, "DArray_push", big, "mapped")]),
                       fmt_count([r["remaps"] for r in growth_records(res, "DArray_push", big, "mapped")]),
                       fmt_count([r["bytes_copied"] for r in growth_records(res, "DArray_push", big, "mapped")]),
                       median_count(res, "vector_push_back", big, "mapped", "bytes_copied") / 1e6,
                       fmt_count([r["page_faults"] for r in growth_records(res, "DArray_push", big, "mapped")]),
                       fmt_count([r["page_faults"] for r in growth_records(res, "vector_push_back", big, "mapped")]),
                       fmt_ratio(fresh),
                       fmt_ratio(growth_ratio(res, "DArray_push", "vector_push_back", big, "heap"))))
    pops = median_count(res, "DArray_pop", big, "heap", "reallocs")
    if pops is not None:
        out.append("- `DArray_pop` shrinks the block with a `realloc` on every pop above 300 "
                   "elements that does not leave a multiple of 300, as its contract says: "
                   "%d reallocs for 10^6 pops, against none for `pop_back`, which keeps its "
                   "memory. It is %s." % (pops, sizes_by_verdict(res, "DArray_pop",
                                                                "vector_pop_back", "element")))
    for mine, peer, what in (("DArray_get", "vector_at_get", "`DArray_get` against `at`"),
                             ("DArray_set", "vector_at_set", "`DArray_set` against `at`")):
        if res.has(mine):
            out.append("- %s (both check the index): %s." % (
                what, sizes_by_verdict(res, mine, peer, "element")))
    if res.has("DArray_unshift"):
        out.append("- `DArray_unshift` moves the elements with one `memmove`, as "
                   "`vector::insert` at the front does; both are quadratic in n (growth k "
                   "of the time per element %s and %s), so this case stops at 10^4." % (
                       fmt_exponent(growth_exponent(res, "DArray_unshift", "element")),
                       fmt_exponent(growth_exponent(res, "vector_insert_begin", "element"))))
    if res.has("List_walk_middle"):
        out.append("- The walk to the middle node is timed on its own, per node visited: "
                   "%s. The removal and reinsertion at a node already found is then a "
                   "constant-time step on both sides (growth k %s and %s): %s." % (
                       sizes_by_verdict(res, "List_walk_middle", "list_walk_middle", "element"),
                       fmt_exponent(growth_exponent(res, "List_remove_middle", "call")),
                       fmt_exponent(growth_exponent(res, "list_erase_middle", "call")),
                       sizes_by_verdict(res, "List_remove_middle", "list_erase_middle", "call")))
    if res.has("List_split"):
        out.append("- `List_split` walks ceil(n/2) nodes and relinks. Its peer is the "
                   "`std::list` of libstdc++'s older ABI, which keeps no size: `std::next` "
                   "walks the same nodes once and the splice of the range relinks it without "
                   "counting it (the current ABI's list counts a spliced range again, a "
                   "second walk). `List_split` is %s." % sizes_by_verdict(
                       res, "List_split", "list_splice_half", "call"))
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
                       fmt_num(bench_counter(res, "List_merge_sort_calls_shuffled", 1000,
                                             "calls")), fmt_n(1000)))
        rows = ["", "| n | layout | node at a time (before) | run at a time | calls alone | "
                "speed-up | most possible |",
                "|---:|---|---:|---:|---:|---|---|"]
        for layout in ("shuffled", "contiguous"):
            for n in res.sizes("List_merge_sort_" + layout):
                before = "List_merge_sort_nodewise_" + layout
                after = "List_merge_sort_" + layout
                calls = "List_merge_sort_calls_" + layout
                rows.append("| %s | %s | %s | %s | %s | %s | %s |" % (
                    fmt_n(n), layout, fmt_time(res.median_time(before, n, "sort")),
                    fmt_time(res.median_time(after, n, "sort")),
                    fmt_time(res.median_time(calls, n, "sort")),
                    fmt_ratio(res.ratios(before, after, n, "sort")),
                    fmt_ratio(res.ratios(before, calls, n, "sort"))))
        out.append("\n".join(rows) + "\n")
    if res.has("List_merge_sort2_shuffled"):
        layouts = []
        for layout in ("shuffled", "contiguous"):
            n = largest_common_n(res, "List_merge_sort2_" + layout, "list_sort_" + layout)
            if n:
                layouts.append("%s at %s on %s strings" % (
                    fmt_ratio(res.ratios("List_merge_sort2_" + layout, "list_sort_" + layout,
                                         n, "sort")), fmt_n(n), layout))
        out.append("- `List_merge_sort2` is the bottom-up merge sort: O(n log n), each pass "
                   "walks the list once, and it copies the (at most 5-character) strings "
                   "through its auxiliary array instead of relinking nodes, so it works on "
                   "copies laid out in list order whatever the layout of the strings; "
                   "`list::sort` relinks nodes and reads the strings where they lie. Against "
                   "`list::sort`: %s." % "; ".join(layouts))
    if res.has("DArray_heapsort"):
        out.append("- `DArray_mergesort` and `DArray_heapsort` are libbsd's routines, "
                   "`DArray_qsort` glibc's; each is paired with the std algorithm of its kind.")
    return "\n".join(out)


def copy_notes(res):
    big = 16 << 20
    m = res.throughput("memcpy", big)
    nc = res.throughput("normal_copy", big)
    dd = res.throughput("duffs_device", big)
    if not (m and nc and dd):
        return ""
    return ("Out of cache, at 16 MiB, memcpy runs at %.1f GB/s, `normal_copy` (a plain indexed "
            "loop) at %.1f GB/s and Duff's device (one byte per step) at %.1f GB/s." % (statistics.median(m) / 1e9,
                                          statistics.median(nc) / 1e9,
                                          statistics.median(dd) / 1e9))


# ------------------------------------------------------------------- render

def render(args):
    res = Results(args.results)
    os.makedirs(args.img, exist_ok=True)
    img_rel = os.path.relpath(args.img, os.path.dirname(os.path.abspath(args.doc)))
    ctx = res.context
    caches = ", ".join("L%d %s %d KiB" % (c["level"], c["type"].lower(), c["size"] // 1024)
                       for c in ctx.get("caches", []))
    loads = [l[0] for l in ctx.get("load_avg_per_round", []) if l]
    pinned = ctx.get("pinned_cpu")
    fields = {
        "rounds": str(len(res.rounds)),
        "machine": "%d CPUs at %d MHz (%s)" % (ctx.get("num_cpus", 0), ctx.get("mhz_per_cpu", 0),
                                               caches),
        "compiler": ctx.get("compiler", args.compiler),
        "pinning": ("every process pinned to CPU %s (`taskset`)" % pinned) if pinned
                   else "not pinned to a CPU",
        "load": ("%.2f to %.2f" % (min(loads), max(loads))) if loads else "unknown",
        "date": ctx.get("date", "?")[:10],
        "debug_note": ("(Google Benchmark prints a warning that its own library was built as "
                       "debug: that is Debian's build of the harness, not of the code measured, "
                       "which is always Release.)") if ctx.get("library_build_type") == "debug"
                      else "",
        "mmap_threshold": fmt_bytes(int(ctx["mmap_threshold"])),
        "trim_threshold": fmt_bytes(int(ctx["trim_threshold"])),
        "goals": goals(res),
        "container_table": pair_table(res, CONTAINER_PAIRS),
        "container_sizes": sizes_table(res, CONTAINER_PAIRS),
        "growth_table": growth_table(res),
        "container_notes": container_notes(res),
        "container_plots": plots(res, args.img, img_rel, PLOTS_CONTAINERS),
        "sort_table": pair_table(res, SORT_PAIRS),
        "sort_sizes": sizes_table(res, SORT_PAIRS),
        "sort_notes": sort_notes(res),
        "sort_plots": plots(res, args.img, img_rel, PLOTS_SORTS),
        "lto_table": variant_table(res, "lto", "plain", "This run's library has no link-time "
                                   "optimisation (it is used for Release builds with GCC): "
                                   "nothing to compare."),
        "copy_table": copy_table(res),
        "copy_notes": copy_notes(res),
        "copy_plot": ("![Copy loops against memcpy](%s/copies.png)" % img_rel)
                     if copies_png(res, args.img) else "",
        "memory_table": memory_table(res.memory),
    }
    with open(os.path.join(HERE, "performance.md.in")) as f:
        template = f.read()
    missing = sorted(set(re.findall(r"{{(\w+)}}", template)) - set(fields))
    if missing:
        raise SystemExit("render.py: the template names unknown fields: " + ", ".join(missing))
    page = re.sub(r"{{(\w+)}}", lambda m: fields[m.group(1)], template)
    # A field left empty leaves no run of blank lines behind.
    page = re.sub(r"\n{3,}", "\n\n", page)
    with open(args.doc, "w") as f:
        f.write(page)


class Parser(argparse.ArgumentParser):
    """Refuses a bad command line with one line and status 2."""

    def error(self, message):
        sys.stderr.write("render.py: %s (see --help)\n" % message)
        sys.exit(2)


def main():
    parser = Parser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--groups", action="store_true",
                        help="print the groups of cases bench/run runs together, and stop")
    parser.add_argument("--only", help="with --groups: only groups with a case matching this")
    parser.add_argument("--results",
                        help="directory of vesk_bench.json, growth.json and memory.json")
    parser.add_argument("--raw", help="what bench/run measured, to gather into --results first")
    parser.add_argument("--pinned", default="", help="the CPU the rounds ran on, if pinned")
    parser.add_argument("--compiler", default="the C++ compiler",
                        help="the compiler's name, kept with the rounds")
    parser.add_argument("--doc")
    parser.add_argument("--img")
    args = parser.parse_args()
    if args.groups:
        print_groups(args.only)
        return 0
    if not (args.results and args.doc and args.img):
        parser.error("--results, --doc and --img are needed")
    if args.raw:
        gather(args.raw, args.pinned, args.compiler, args.results)
    render(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
