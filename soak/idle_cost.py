#!/usr/bin/env python3
"""The cost of a receiving task with nothing to receive.

    idle_cost.py [--sim PATH] [--chats 10] [--minutes 10] [--speed 1] [--log]

Runs the program on the simulated desktop with a task started and CHATS open
QQ chat windows that never offer anything, for MINUTES simulated minutes at
SPEED (1 is real time, 0 as fast as the simulation goes), and prints the CPU
time fetchora-sim used (user + system) per simulated minute, as a share of one
core at real speed, and its peak memory. A short run of the same desktop is
taken off, so start-up and the report do not count as idling.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_seeds import default_sim  # noqa: E402
from gen_scenario import BASE, SETTINGS_FILE  # noqa: E402


def scenario(chats, minutes, speed, log):
    steps = [{"at": 0, "do": "launch"}]
    if log:
        steps.append({"at": 200, "do": "ui.open_log", "code": "8830417"})
    steps.append({"at": 300, "do": "ui.click", "control": "BtnPlan"})
    for i in range(chats):
        left, top = 40 * i, 30 * i
        steps.append({"at": 1000 + 100 * i, "do": "chat.open", "chat": "c%d" % i, "account": "10001",
                      "title": "Contact %d" % i, "rect": [left, top, left + 800, top + 600]})
    # The program is closed at the end: a run that ends with it still going
    # can crash while the simulation unwinds (see scenarios/soak/README.md).
    end = int(minutes * 60_000)
    steps.append({"at": end, "do": "ui.close"})
    return {"start": "2015-11-20 09:00:00", "speed": speed, "until": end + 20_000,
            "files": {SETTINGS_FILE: "[SETTING]\r\nGlobalPath=%s\r\n" % BASE},
            "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
            "qq": [{"account": "10001"}], "steps": steps}


def measure(sim, sc, work, name):
    path = os.path.join(work, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(sc, f, ensure_ascii=False)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    subprocess.run([sim, path, "--out", os.path.join(work, name + ".report.json"), "--root",
                    os.path.join(work, name + ".root")], check=True, capture_output=True)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, after.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default=default_sim())
    ap.add_argument("--chats", type=int, default=10)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--speed", type=float, default=1)
    ap.add_argument("--log", action="store_true", help="with the diagnostics window open")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="fetchora-idle-")
    sim = os.path.abspath(a.sim)
    short_min = min(0.5, a.minutes / 10)
    base_cpu, base_wall, _ = measure(sim, scenario(a.chats, short_min, a.speed, a.log), work, "short")
    cpu, wall, rss = measure(sim, scenario(a.chats, a.minutes, a.speed, a.log), work, "long")
    idle_min = a.minutes - short_min
    per_min = max(0.0, cpu - base_cpu) / idle_min
    print("idle task, %d chat windows, %.1f simulated minutes at speed %g%s" % (
        a.chats, a.minutes, a.speed, ", log window open" if a.log else ""))
    print("  CPU %.3f s in %.1f s real (start-up run: %.3f s CPU)" % (cpu, wall, base_cpu))
    print("  CPU per simulated minute: %.1f ms = %.3f %% of one core at real speed" % (
        per_min * 1000, per_min / 60 * 100))
    print("  CPU per simulated hour: %.2f s" % (per_min * 60))
    print("  peak memory (max RSS of fetchora-sim runs): %.1f MB" % (rss / 1024))


if __name__ == "__main__":
    main()
