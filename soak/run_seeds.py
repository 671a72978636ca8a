#!/usr/bin/env python3
"""Runs generated scenarios through fetchora-sim and checks every report.

    run_seeds.py N [--from S] [--jobs 2] [--sim PATH] [--work DIR]
                 [--known FILE] [--seeds 3,17,...] [--interleave]
    run_seeds.py --scenarios FILE... [--sim PATH]

Prints each seed that breaks an invariant with a one-line reproduction and
the first problems found. Seeds listed in the known-failures file (one seed a
line, '#' starts a comment) are run and reported, but do not fail the command;
a seed followed by ": " and texts separated by " | " is known to fail only
with problems that contain one of those texts, and any other problem of it
still fails the command.
With --interleave the simulated kernel varies the order of its threads and
the delivery of posted messages with each run's seed (--interleave-seed).
Exit 1 when a seed outside that list fails.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_report  # noqa: E402
import gen_scenario  # noqa: E402
import json  # noqa: E402

# Real seconds one run may take before it counts as a hang; a scenario at
# speed 0 normally ends in well under a second.
HANG_SECONDS = 120


def default_sim():
    here = os.path.dirname(os.path.abspath(__file__))
    builds = [os.path.join(here, "..", "build", b, "app", "fetchora-sim") for b in ("linux", "release", "")]
    for cand in [os.environ.get("FETCHORA_SIM", "")] + builds:
        if cand and os.path.exists(cand):
            return cand
    return shutil.which("fetchora-sim") or "fetchora-sim"


def read_known(path):
    """Known failing seeds -> the texts their known problems contain (empty:
    any problem)."""
    known = {}
    if path and os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    # A seed, or the file name of a kept scenario.
                    name, _, texts = line.partition(": ")
                    name = name.strip()
                    known[int(name) if name.isdigit() else name] = [t.strip() for t in texts.split(" | ") if t.strip()]
    return known


def known_entry(known, seed):
    if seed in known:
        return known[seed]
    if isinstance(seed, str) and os.path.basename(seed) in known:
        return known[os.path.basename(seed)]
    return None


def unexpected(problems, texts):
    """The problems a known failure does not account for."""
    return [p for p in problems if texts and not any(t in p for t in texts)]


def run_one(seed, sim, work, interleave=False):
    if isinstance(seed, str):  # a kept scenario file
        with open(seed, encoding="utf-8") as f:
            scenario = json.load(f)
        scen_path = os.path.abspath(seed)
        return run_scenario(scenario, scen_path, os.path.basename(seed), sim, work, keep=True)
    scenario = gen_scenario.generate(seed)
    scen_path = os.path.join(work, "seed-%d.json" % seed)
    with open(scen_path, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=1)
    return run_scenario(scenario, scen_path, seed, sim, work, keep=False,
                        extra=["--interleave-seed", str(seed)] if interleave else [])


def run_scenario(scenario, scen_path, seed, sim, work, keep, extra=()):
    report_path = os.path.join(work, "seed-%s.report.json" % seed)
    root = os.path.join(work, "seed-%s.root" % seed)
    shutil.rmtree(root, ignore_errors=True)
    started = time.monotonic()
    try:
        proc = subprocess.run([sim, scen_path, "--out", report_path, "--root", root] + list(extra),
                              capture_output=True,
                              timeout=HANG_SECONDS)
    except subprocess.TimeoutExpired:
        return seed, scen_path, ["hang: fetchora-sim still ran after %d s" % HANG_SECONDS], HANG_SECONDS
    took = time.monotonic() - started
    if proc.returncode != 0:
        err = proc.stderr.decode("utf-8", "replace").strip().splitlines()
        return seed, scen_path, ["fetchora-sim exit %d: %s" % (proc.returncode, err[-1] if err else "")], took
    with open(report_path, encoding="utf-8") as f:
        report = json.load(f)
    problems = check_report.check(scenario, report)
    if not problems:
        shutil.rmtree(root, ignore_errors=True)
        os.remove(report_path)
        if not keep:
            os.remove(scen_path)
    return seed, scen_path, problems, took


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("n", type=int, nargs="?", default=0)
    ap.add_argument("--from", dest="first", type=int, default=1)
    ap.add_argument("--seeds", help="comma-separated seeds instead of a range")
    ap.add_argument("--scenarios", nargs="+", help="kept scenario files instead of seeds")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--sim", default=default_sim())
    ap.add_argument("--work", help="folder for scenarios and reports (default: a new temporary folder)")
    ap.add_argument("--known", help="file of known failing seeds")
    ap.add_argument("--interleave", action="store_true",
                    help="pass --interleave-seed SEED to the runner (generated seeds only)")
    a = ap.parse_args()
    seeds = [int(s) for s in a.seeds.split(",")] if a.seeds else list(range(a.first, a.first + a.n))
    if a.scenarios:
        seeds = a.scenarios
    work = a.work or tempfile.mkdtemp(prefix="fetchora-soak-")
    os.makedirs(work, exist_ok=True)
    known = read_known(a.known)
    sim = os.path.abspath(a.sim)

    failed, known_hit, slowest = [], [], 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for seed, scen, problems, took in pool.map(lambda s: run_one(s, sim, work, a.interleave), seeds):
            slowest = max(slowest, took)
            if not problems:
                continue
            texts = known_entry(known, seed)
            is_known = texts is not None and not unexpected(problems, texts)
            (known_hit if is_known else failed).append(seed)
            tag = "KNOWN" if is_known else "FAIL"
            print("%s seed %s: %s %s" % (tag, seed, sim, scen), flush=True)
            for p in problems[:6]:
                print("    " + p)
            if len(problems) > 6:
                print("    ... %d more" % (len(problems) - 6))
    fixed = sorted(s for s in known if isinstance(s, int) and s in seeds and s not in known_hit and not a.scenarios)
    print("%d seeds, %d failed, %d known failures still failing, slowest run %.1f s; work folder %s" % (
        len(seeds), len(failed), len(known_hit), slowest, work))
    if fixed:
        print("known failures that now pass (take them off the list): %s" % fixed)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
