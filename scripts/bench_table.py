#!/usr/bin/env python3
"""Collects Google Benchmark JSON results into figures, sets them against bench/goals.json, prints one table
and writes the results file.

Every benchmark gives a figure named after it (its time, in its unit) and one per user counter,
"<benchmark>/<counter>". Figures without a goal are listed after those with one.

usage: bench_table.py GOALS RESULTS BENCH_JSON...
"""
import json
import os
import re
import sys

# Fields of a benchmark entry that are not user counters.
STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}


def clean(name):
    """The benchmark's name without the run settings Google Benchmark appends."""
    return re.sub(r"/(iterations|repeats|threads|min_time|min_warmup_time):[^/]+|/(manual|real)_time", "", name)


def figures_of(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data.get("benchmarks", []):
        # With repetitions, only the mean stands for the benchmark.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
            continue
        if b.get("run_type") == "iteration" and b.get("repetitions", 1) > 1:
            continue
        name = clean(b.get("run_name", b["name"]))
        if b.get("error_occurred"):
            out[name] = {"value": None, "unit": "", "note": b.get("error_message", "error")}
            continue
        out[name] = {"value": b["real_time"], "unit": b.get("time_unit", "")}
        for key, value in b.items():
            if key not in STANDARD and isinstance(value, (int, float)):
                out[name + "/" + key] = {"value": value, "unit": ""}
    return data.get("context", {}), out


def judge(entry, figures, cores):
    """The row of a figure: its goal as text, anchor, ratio to the anchor and whether the goal is met. A goal
    may differ with the cores the benchmarks ran on: "max_on_N_cores" stands for "max" on N cores."""
    entry = dict(entry)
    if "max_on_%d_cores" % cores in entry:
        entry["max"] = entry["max_on_%d_cores" % cores]
    value = figures.get(entry["figure"], {}).get("value")
    anchor = entry.get("anchor")
    if isinstance(anchor, str):  # another figure of the same run
        anchor = figures.get(anchor, {}).get("value")
    ratio = value / anchor if value is not None and anchor else None
    goal, met = "", None
    if "max" in entry:
        goal, met = "<= %g" % entry["max"], None if value is None else value <= entry["max"]
    elif "min" in entry:
        goal, met = ">= %g" % entry["min"], None if value is None else value >= entry["min"]
    elif "max_ratio" in entry:
        goal, met = "ratio <= %g" % entry["max_ratio"], None if ratio is None else ratio <= entry["max_ratio"]
    return {"figure": entry["figure"], "label": entry.get("label", ""), "unit": entry.get("unit", ""),
            "value": value, "goal": goal, "anchor": anchor, "anchor_is": entry.get("anchor_is", ""),
            "ratio": ratio, "met": met}


def number(v):
    if v is None:
        return "-"
    return "%.3g" % v if abs(v) < 100 else "%.0f" % v


def main():
    goals_path, results_path, inputs = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(goals_path) as f:
        goals = json.load(f)["figures"]
    context, figures = {}, {}
    for path in inputs:
        c, f = figures_of(path)
        context = context or c
        figures.update(f)

    # The cores the benchmarks ran on: scripts/bench.sh says so when it pins them to some.
    cores = int(os.environ.get("BENCH_CORE_COUNT") or os.cpu_count())
    rows = [judge(g, figures, cores) for g in goals]
    listed = {g["figure"] for g in goals}
    for name in sorted(figures):
        if name not in listed:
            f = figures[name]
            rows.append({"figure": name, "label": f.get("note", ""), "unit": f["unit"], "value": f["value"],
                         "goal": "", "anchor": None, "anchor_is": "", "ratio": None, "met": None})

    width = max(len(r["figure"]) for r in rows)
    print("%-*s  %10s  %-6s  %-14s  %10s  %7s" % (width, "figure", "value", "unit", "goal", "anchor", "ratio"))
    for r in rows:
        mark = {True: "  met", False: "  MISSED", None: ""}[r["met"]] if r["goal"] else ""
        print("%-*s  %10s  %-6s  %-14s  %10s  %7s%s" % (width, r["figure"], number(r["value"]), r["unit"],
                                                       r["goal"], number(r["anchor"]), number(r["ratio"]), mark))
    print("%d cores, load average %s" % (cores, " ".join("%.1f" % x for x in context.get("load_avg", []))))

    with open(results_path, "w") as f:
        json.dump({"cores": cores, "date": context.get("date", ""), "load_avg": context.get("load_avg", []),
                   "figures": rows}, f, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
