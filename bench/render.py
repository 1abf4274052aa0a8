#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Renders docs/performance.md and its plots from one run of vesk_bench.

Reads the Google Benchmark JSON (medians of the repetitions and the fitted
orders) and the JSON of vesk_memory, writes the document, and draws one PNG
per group of cases with gnuplot: time per operation against n on log-log
axes, libvesk and its peer on one plot.  Python standard library only.

Every figure in the document comes from the two JSON files; the notes that
depend on a figure (goals met or missed) are worded from it.
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

# Each pair: operation, libvesk case, peer case, peer's label, what one
# operation is (for the time column).
CONTAINER_PAIRS = [
    ("DArray push n", "DArray_push", "vector_push_back", "vector push_back", "element"),
    ("DArray pop n", "DArray_pop", "vector_pop_back", "vector pop_back", "element"),
    ("DArray get, random index", "DArray_get", "vector_at_get", "vector at (read)", "element"),
    ("DArray set, random index", "DArray_set", "vector_at_set", "vector at (write)", "element"),
    ("DArray unshift n", "DArray_unshift", "vector_insert_begin", "vector insert at begin", "element"),
    ("List push n + shift n", "List_push_shift", "list_push_back_pop_front",
     "list push_back + pop_front", "element"),
    ("List unshift n", "List_unshift", "list_push_front", "list push_front", "element"),
    ("List remove middle node (walk + remove + reinsert)", "List_remove_middle",
     "list_erase_middle", "list erase + insert", "call"),
    ("List copy (and release)", "List_copy", "list_copy", "list copy constructor", "element"),
    ("List reverse", "List_reverse", "list_reverse", "list reverse", "element"),
    ("List split off front half (and relink)", "List_split", "list_splice_half",
     "list splice of front half", "call"),
]

SORT_PAIRS = [
    ("List_bubble_sort", "List_bubble_sort", "list_sort_small", "list::sort", "sort"),
    ("List_merge_sort (natural)", "List_merge_sort", "list_sort_small", "list::sort", "sort"),
    ("List_merge_sort2 (bottom-up)", "List_merge_sort2", "list_sort", "list::sort", "sort"),
    ("DArray_qsort", "DArray_qsort", "std_sort", "std::sort", "sort"),
    ("DArray_heapsort", "DArray_heapsort", "std_sort", "std::sort", "sort"),
    ("DArray_mergesort", "DArray_mergesort", "std_stable_sort", "std::stable_sort", "sort"),
]

COPIES = ["normal_copy", "duffs_device", "vells_device"]

# Plots: file name, title, y label, [(case, label)].
PLOTS = [
    ("darray_push", "DArray push n against vector push_back", "element",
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
    ("list_remove_middle", "Removing the middle node (walk included)", "call",
     [("List_remove_middle", "List_remove"), ("list_erase_middle", "list::erase")]),
    ("list_copy", "List copy against list copy constructor", "element",
     [("List_copy", "List_copy"), ("list_copy", "list copy")]),
    ("list_reverse", "List reverse against list reverse", "element",
     [("List_reverse", "List_reverse"), ("list_reverse", "list::reverse")]),
    ("list_split", "List split against list splice of the front half", "call",
     [("List_split", "List_split"), ("list_splice_half", "list::splice")]),
    ("list_sorts", "List sorts against list::sort", "sort",
     [("List_bubble_sort", "List_bubble_sort"), ("List_merge_sort", "List_merge_sort"),
      ("List_merge_sort2", "List_merge_sort2"), ("list_sort", "list::sort")]),
    ("darray_sorts", "DArray sorts against std::sort and std::stable_sort", "sort",
     [("DArray_qsort", "DArray_qsort"), ("DArray_heapsort", "DArray_heapsort"),
      ("DArray_mergesort", "DArray_mergesort"), ("std_sort", "std::sort"),
      ("std_stable_sort", "std::stable_sort")]),
]

ORDER_TEXT = {"(1)": "O(1)", "N": "O(n)", "NlgN": "O(n log n)", "N^2": "O(n²)",
              "N^3": "O(n³)", "lgN": "O(log n)"}

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_bench(path):
    """Returns (context, medians, orders): medians[case][n] is the median
    time per operation in ns (and bytes per second for the copies),
    orders[case] the fitted order as text."""
    with open(path) as f:
        data = json.load(f)
    medians = {}
    orders = {}
    repetitions = 0
    for b in data["benchmarks"]:
        repetitions = max(repetitions, b.get("repetitions", 0))
        if b.get("run_type") != "aggregate":
            continue
        case = b["run_name"].split("/")[0]
        if b.get("aggregate_name") == "median":
            m = re.search(r"/(?:n|bytes):(\d+)", b["run_name"])
            if not m:
                continue
            n = int(m.group(1))
            ns = b["real_time"] * UNIT_NS[b["time_unit"]]
            ops = b.get("ops", 1.0) or 1.0
            medians.setdefault(case, {})[n] = {
                "per_op_ns": ns / ops,
                "per_call_ns": ns,
                "bytes_per_second": b.get("bytes_per_second"),
            }
        elif b.get("aggregate_name") == "BigO":
            orders[case] = ORDER_TEXT.get(b.get("big_o"), b.get("big_o", "?"))
    data["context"]["repetitions"] = repetitions
    return data["context"], medians, orders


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


def largest_common_n(medians, a, b):
    common = set(medians.get(a, {})) & set(medians.get(b, {}))
    return max(common) if common else None


def ratio_at(medians, a, b, n, key="per_op_ns"):
    try:
        return medians[a][n][key] / medians[b][n][key]
    except (KeyError, TypeError, ZeroDivisionError):
        return None


def pair_table(medians, orders, pairs):
    lines = ["| operation | n | libvesk | peer | ratio | fitted order (libvesk / peer) |",
             "|---|---:|---:|---:|---:|---|"]
    for label, mine, peer, peer_label, per in pairs:
        n = largest_common_n(medians, mine, peer)
        if n is None:
            continue
        key = "per_op_ns" if per == "element" else "per_call_ns"
        t_mine = medians[mine][n][key]
        t_peer = medians[peer][n][key]
        lines.append("| %s | %s | %s / %s | %s: %s | %.2f× | %s / %s |" % (
            label, fmt_n(n), fmt_time(t_mine), per, peer_label, fmt_time(t_peer),
            t_mine / t_peer, orders.get(mine, "?"), orders.get(peer, "?")))
    return lines


def copy_table(medians):
    sizes = sorted(medians.get("memcpy", {}))
    lines = ["| loop | " + " | ".join("%s bytes" % s for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for name in COPIES + ["memcpy"]:
        if name not in medians:
            continue
        cells = []
        for s in sizes:
            bps = medians[name].get(s, {}).get("bytes_per_second")
            base = medians["memcpy"][s]["bytes_per_second"]
            if bps is None:
                cells.append("–")
            elif name == "memcpy":
                cells.append("%.1f GB/s" % (bps / 1e9))
            else:
                cells.append("%.1f GB/s (%.2f× memcpy's time)" % (bps / 1e9, base / bps))
        lines.append("| %s | %s |" % (name, " | ".join(cells)))
    return lines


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
    return lines


def gnuplot_png(img_dir, name, title, per, series, medians):
    present = [(case, label) for case, label in series if case in medians]
    if not present:
        return None
    key = "per_op_ns" if per == "element" else "per_call_ns"
    tmp = tempfile.mkdtemp(prefix="vesk-plot-")
    plot_parts = []
    for i, (case, label) in enumerate(present):
        path = os.path.join(tmp, "%d.dat" % i)
        with open(path, "w") as f:
            for n in sorted(medians[case]):
                f.write("%d %.6g\n" % (n, medians[case][n][key]))
        plot_parts.append("'%s' using 1:2 with linespoints lw 2 pt 7 title '%s' noenhanced" % (path, label))
    out = os.path.join(img_dir, name + ".png")
    ylabel = {"element": "time per element (ns)", "call": "time per call (ns)",
              "sort": "time per sort (ns)"}[per]
    script = "\n".join([
        "set terminal pngcairo size 800,520 font 'sans,10'",
        "set output '%s'" % out,
        "set title '%s' noenhanced" % title.replace("'", "''"),
        "set logscale xy",
        "set format x '10^{%L}'",
        "set format y '10^{%L}'",
        "set xlabel 'n'",
        "set ylabel '%s'" % ylabel,
        "set grid",
        "set key top left",
        "plot " + ", ".join(plot_parts),
    ])
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    for f in os.listdir(tmp):
        os.remove(os.path.join(tmp, f))
    os.rmdir(tmp)
    return name + ".png"


def copies_png(img_dir, medians):
    if "memcpy" not in medians:
        return None
    tmp = tempfile.mkdtemp(prefix="vesk-plot-")
    parts = []
    for i, name in enumerate(COPIES + ["memcpy"]):
        if name not in medians:
            continue
        path = os.path.join(tmp, "%d.dat" % i)
        with open(path, "w") as f:
            for s in sorted(medians[name]):
                f.write("%d %.6g\n" % (s, medians[name][s]["bytes_per_second"] / 1e9))
        parts.append("'%s' using 1:2 with linespoints lw 2 pt 7 title '%s' noenhanced" % (path, name))
    out = os.path.join(img_dir, "copies.png")
    script = "\n".join([
        "set terminal pngcairo size 800,520 font 'sans,10'",
        "set output '%s'" % out,
        "set title 'Copy loops against memcpy'",
        "set logscale x 2",
        "set format x '2^{%L}'",
        "set xlabel 'bytes copied'",
        "set ylabel 'GB/s'",
        "set yrange [0:*]",
        "set grid",
        "set key top right",
        "plot " + ", ".join(parts),
    ])
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    for f in os.listdir(tmp):
        os.remove(os.path.join(tmp, f))
    os.rmdir(tmp)
    return "copies.png"


def goal_line(medians, label, mine, peer, limit, note_missed):
    n = 1000000
    r = ratio_at(medians, mine, peer, n)
    if r is None:
        return "- %s: not measured in this run." % label
    if r <= limit:
        return "- %s ≤ %.1f× at n = 10^6: **met**, %.2f×." % (label, limit, r)
    return "- %s ≤ %.1f× at n = 10^6: **missed**, %.2f×. %s" % (label, limit, r, note_missed)


def render(args):
    context, medians, orders = load_bench(args.bench)
    with open(args.memory) as f:
        memory = json.load(f)
    os.makedirs(args.img, exist_ok=True)
    img_rel = os.path.relpath(args.img, os.path.dirname(os.path.abspath(args.doc)))

    out = []
    w = out.append
    w("# Performance of libvesk")
    w("")
    w("Every libvesk operation, sort and copy loop next to what a user would write instead with")
    w("the C++ standard library, measured in one run of `build-bench/vesk_bench` (Google Benchmark).")
    w("This page is generated by `bench/run`; the figures below are the medians of %d repetitions"
      % context.get("repetitions", 0))
    w("(run in random order) of that run, kept in `bench/results/vesk_bench.json` and `bench/results/memory.json`.")
    w("")
    caches = ", ".join("L%d %s %d KiB" % (c["level"], c["type"].lower(), c["size"] // 1024)
                       for c in context.get("caches", []))
    w("Machine of this run: %d CPUs at %d MHz (%s); load average %s at the start; %s, "
      "CMake Release (-O3); run on %s." % (
          context.get("num_cpus", 0), context.get("mhz_per_cpu", 0), caches,
          " ".join("%.2f" % x for x in context.get("load_avg", [])), args.compiler,
          context.get("date", "?")[:10]))
    if context.get("library_build_type") == "debug":
        w("(Google Benchmark prints a warning that its own library was built as debug: that is")
        w("Debian's build of the harness, not of the code measured, which is always Release.)")
    w("")
    w("The machine was shared with other builds during the run (see the load average), so the")
    w("ratios of the cheapest operations move by some tenths between runs; the medians of the")
    w("repetitions damp that, they do not remove it. The random-index cases at 10^6 depend most on")
    w("it: their 8 MB array shares the last-level cache with whatever else runs.")
    w("")
    w("How to read the tables: *ratio* is libvesk's time divided by the peer's at the same n, so")
    w("below 1 means libvesk is faster. The time is per element for operations done n times and")
    w("per call for single operations. *Fitted order* is Google Benchmark's `Complexity()` fit")
    w("over all the n of the case; it is a least-squares fit of a few points, and cache effects")
    w("at the largest n can tip it to the next order (the plots show the actual curves).")
    w("")

    # Goals first: they are what the speed-up work was measured against.
    w("## Goals at n = 10^6")
    w("")
    w(goal_line(medians, "`DArray_push` against `push_back`", "DArray_push", "vector_push_back", 1.5,
                "The array grows by a fixed 300 slots per `realloc` (its growth "
                "step), so it reallocates n/300 times where the vector doubles."))
    w(goal_line(medians, "`DArray_get` against `at`", "DArray_get", "vector_at_get", 1.2,
                "See the note on `DArray_get` below."))
    w(goal_line(medians, "`List_push` + `List_shift` against `push_back` + `pop_front`",
                "List_push_shift", "list_push_back_pop_front", 1.2,
                "What differs in the code: `List_push` and `List_shift` are calls into the "
                "library (the `std::list` operations are inlined into the loop), each node comes "
                "from `calloc` (zero-filled) where `std::list` uses `operator new`, and "
                "`List_shift` removes through `List_remove` with its three checks."))
    pop = ratio_at(medians, "DArray_pop", "vector_pop_back", 1000000)
    if pop is not None:
        w("- No goal is set for `DArray_pop`; it measures %.1f× `pop_back` at 10^6, because every pop "
          "above 300 elements (except at multiples of 300) shrinks the block with one `realloc`, "
          "as the array's contract says it does, while `pop_back` never gives memory back." % pop)
    w("")
    w("Both list cases and the array cases run on the same values (pointers to 5-letter strings")
    w("in a fixed random order); the array index checks are paired fairly: `DArray_get` and")
    w("`DArray_set` check the index against `max`, and the peer uses `at()`, which checks it too.")
    w("")

    w("## Containers")
    w("")
    out.extend(pair_table(medians, orders, CONTAINER_PAIRS))
    w("")
    w("Notes:")
    w("")
    faster = [n for n in sorted(medians.get("DArray_push", {}))
              if (ratio_at(medians, "DArray_push", "vector_push_back", n) or 9) < 1]
    slower = [n for n in sorted(medians.get("DArray_push", {}))
              if (ratio_at(medians, "DArray_push", "vector_push_back", n) or 0) >= 1]
    if faster and slower:
        w("- `DArray_push` is faster than `push_back` at n = %s and slower at n = %s in this run." % (
            ", ".join(fmt_n(n) for n in faster), ", ".join(fmt_n(n) for n in slower)))
    elif slower:
        w("- `DArray_push` is slower than `push_back` at every n measured in this run.")
    else:
        w("- `DArray_push` is faster than `push_back` at every n measured in this run.")
    w("  The outcome at large n depends on where glibc puts the block. A block above its `mmap`")
    w("  threshold lives in a mapping of its own, and growing it with `realloc` remaps pages")
    w("  instead of copying them, so 300 slots at a time costs little; but glibc raises that")
    w("  threshold after a large block is freed, and with the cases run in random order earlier")
    w("  cases often have, so the block stays in the heap, where the array's n/300 `realloc`s")
    w("  each may copy it while the vector's log2(n) doublings reuse freed memory. Both are")
    w("  real costs a program meets; the growth step of 300 is the array's, so it stays.")
    w("- `DArray_get` and `DArray_set` report an index outside the array and carry on, so the")
    w("  compiler must assume the report may have changed memory and reloads `max` and")
    w("  `contents` for every access; `at()` throws instead, which leaves the loop, so its")
    w("  fields stay in registers. Measured ratios of `DArray_get` to `at` over the sizes: %s." % (
        ", ".join("%.2f× at %s" % (ratio_at(medians, "DArray_get", "vector_at_get", n), fmt_n(n))
                  for n in sorted(medians.get("DArray_get", {}))
                  if ratio_at(medians, "DArray_get", "vector_at_get", n) is not None)))
    w("  That report-and-continue contract is the array's, so the cost stays.")
    w("- `DArray_unshift` moves the elements with one `memmove`, as `vector::insert` at the")
    w("  front does; both are quadratic in n, so this case stops at 10^4.")
    w("- The remove-middle and split cases time one call, including the walk to the middle node")
    w("  that both libraries need; `List_split` walks ceil(n/2) nodes, `list::splice` of a")
    w("  range walks them once to find the middle and once more to count them.")
    w("")
    for name, title, per, series in PLOTS[:10]:
        png = gnuplot_png(args.img, name, title, per, series, medians)
        if png:
            w("![%s](%s/%s)" % (title, img_rel, png))
            w("")

    w("## Sorts")
    w("")
    out.extend(pair_table(medians, orders, SORT_PAIRS))
    w("")
    w("All sorts compare with `strcmp`: the list sorts and `std::list::sort` through the strings,")
    w("the array sorts through the slots (pointers to string pointers for the C routines, string")
    w("pointers for the std sorts). The C routines call the comparison through a function pointer;")
    w("the std sorts inline it.")
    w("")
    w("- `List_bubble_sort` and `List_merge_sort` are quadratic on random input, and run only up to")
    w("  n = 3162; they are paired with `list::sort` at the same sizes. `List_merge_sort` is a natural")
    w("  merge sort whose every pass deals the runs to two lists and merges them head against head,")
    w("  so a pass only halves the number of runs in the best case, and on random input the number of")
    w("  passes grows with n. That pass structure is the algorithm's (its pass counts are part of its")
    w("  behaviour); it is kept, and `Split` and `Merge` now relink nodes rather than releasing and")
    w("  allocating one per value, so the sort allocates nothing beyond its two work lists.")
    w("- `List_merge_sort2` is the bottom-up merge sort: O(n log n), each pass walks the list once,")
    w("  and it copies the (at most 5-character) strings through its auxiliary array instead of")
    w("  relinking nodes. It runs up to 10^6 values, but only on values of at most 5 characters in")
    w("  writable buffers.")
    small = sorted(set(medians.get("List_bubble_sort", {})) & set(medians.get("List_merge_sort", {})))
    bubble_wins = [n for n in small
                   if ratio_at(medians, "List_bubble_sort", "List_merge_sort", n, "per_call_ns") < 1]
    w("- Which to pick: `List_merge_sort2` wherever its value limits allow. Otherwise, on random")
    if bubble_wins == small and small:
        w("  input `List_bubble_sort` beat `List_merge_sort` at every size measured (%s), and both" %
          ", ".join(fmt_n(n) for n in small))
    else:
        w("  input `List_bubble_sort` beat `List_merge_sort` at n = %s, and both" %
          (", ".join(fmt_n(n) for n in bubble_wins) or "none of the sizes measured"))
    w("  are quadratic: keep them to short lists. `List_merge_sort` takes one pass on an ordered")
    w("  list, so it is the one for lists that are already almost in order.")
    w("- `DArray_mergesort` and `DArray_heapsort` are libbsd's routines, `DArray_qsort` glibc's.")
    w("")
    for name, title, per, series in PLOTS[10:]:
        png = gnuplot_png(args.img, name, title, per, series, medians)
        if png:
            w("![%s](%s/%s)" % (title, img_rel, png))
            w("")

    w("## Copy loops")
    w("")
    w("The three loops of the `copy_loops` program, compiled from its own source, against `memcpy`,")
    w("in bytes per second (more is better; the ratio in brackets is the loop's time over memcpy's).")
    w("")
    out.extend(copy_table(medians))
    w("")
    def bps(name, size):
        return (medians.get(name, {}).get(size) or {}).get("bytes_per_second")
    w("At -O3 GCC vectorises `normal_copy`'s plain indexed loop into 16-byte moves; the two")
    w("unrolled devices copy one byte per step, and their case labels inside the loop keep the")
    w("compiler from doing the same.")
    big = 16 << 20
    if bps("normal_copy", big) and bps("duffs_device", big) and bps("memcpy", big):
        w("Out of cache, at 16 MiB, memcpy falls to %.1f GB/s, `normal_copy` runs at %.1f GB/s and"
          % (bps("memcpy", big) / 1e9, bps("normal_copy", big) / 1e9))
        w("Duff's device at %.1f GB/s: the byte-at-a-time loops are limited by their own steps,"
          % (bps("duffs_device", big) / 1e9))
        w("not by memory.")
    w("")
    png = copies_png(args.img, medians)
    if png:
        w("![Copy loops against memcpy](%s/%s)" % (img_rel, png))
        w("")

    w("## Memory per element")
    w("")
    w("Heap bytes held by the container after n insertions, from glibc's `mallinfo2()` (bytes in use")
    w("in the heap plus `mmap`ed blocks) read before and after; chunk headers and rounding included.")
    w("Measured by `build-bench/vesk_memory`.")
    w("")
    out.extend(memory_table(memory))
    w("")
    w("- `DArray` holds one pointer per element plus at most 300 spare slots (the growth step), so it")
    w("  approaches 8 bytes; `std::vector` doubles its capacity and holds up to twice what it needs")
    w("  (at 10^6 its capacity is 2^20 slots).")
    w("- A `List` node is three pointers (24 bytes) from `calloc`, a `std::list` node the same three")
    w("  pointers from `operator new`; glibc rounds both up to a 32-byte chunk.")
    w("")

    with open(args.doc, "w") as f:
        f.write("\n".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--memory", required=True)
    parser.add_argument("--compiler", default="the C++ compiler")
    parser.add_argument("--doc", required=True)
    parser.add_argument("--img", required=True)
    render(parser.parse_args())
    return 0


if __name__ == "__main__":
    sys.exit(main())
