#!/usr/bin/env python3
"""Groups the failing seeds of a run_seeds.py output by the kind of problem.

    run_seeds.py 1000 > out.txt; classify.py out.txt

A seed counts under every kind it shows; the seeds of each kind are listed.
"""
import re
import sys

KINDS = [
    ("crash or exit", re.compile(r"fetchora-sim exit|hang:")),
    ("runner error", re.compile(r"runner error")),
    ("row without an outcome", re.compile(r"never ended: State")),
    ("takeable offer not received", re.compile(r"can be taken, but ended")),
    ("failed where none may fail", re.compile(r"ended failed, but only")),
    ("give-up reason not listed", re.compile(r"no reason of the closed list")),
    ("file under a device name", re.compile(r"under a device name")),
    ("no bounds in the report", re.compile(r"does not give the program's bounds")),
    ("arrived, row not received", re.compile(r"never ended received|still waits for")),
    ("file without a row", re.compile(r"file without a row")),
    ("offer never arrived", re.compile(r"never arrived")),
    ("offer arrived late", re.compile(r"arrived after \d+ ms, beyond")),
    ("one target / wrong content", re.compile(r"one target|bytes, but")),
    ("received without file", re.compile(r"is received but nothing")),
    ("outside the base folder", re.compile(r"outside the base folder")),
    ("log order", re.compile(r"^log \d")),
    ("close answer", re.compile(r"close was answered|still runs after")),
    ("message split or left in the box", re.compile(r"input box still holds|signature line not at its end")),
    ("kill: not one decided row", re.compile(r"ends with \d+ rows|ends failed for no reason|ends undecided")),
    ("offer announced more often than offered", re.compile(r"announced \d+ times, offered")),
    ("messages not as meant", re.compile(r"units arrived where|dropped that was never meant|message was given up")),
    ("message not whole or glued", re.compile(r"message \d+ (does not|holds|lacks|is not)")),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    seeds = {}
    current = None
    for line in open(sys.argv[1], encoding="utf-8"):
        m = re.match(r"(FAIL|KNOWN) seed (\S+):", line)
        if m:
            current = m.group(2)
            seeds[current] = set()
            continue
        if current and line.startswith("    "):
            text = line.strip()
            for name, pattern in KINDS:
                if pattern.search(text):
                    seeds[current].add(name)
                    break
            else:
                if not text.startswith("..."):
                    seeds[current].add("other")
    print("%d failing seeds" % len(seeds))
    for name in [k for k, _ in KINDS] + ["other"]:
        hit = [s for s, kinds in seeds.items() if name in kinds]
        if hit:
            print("%4d  %-30s %s%s" % (len(hit), name, " ".join(hit[:12]), " ..." if len(hit) > 12 else ""))


if __name__ == "__main__":
    main()
