#!/usr/bin/env python3
"""Fails when a source file includes from a layer its own may not use.

Usage: check_layers.py [--exact] ROOT

Every .cpp and .h under the module folders of ROOT belongs to the layer of
the longest folder below that holds it; each "quoted" include that names a
module folder must come from the file's own layer or one it may use.
Includes that name no module folder (generated headers) are not checked.
With --exact an allowed edge that no file uses fails too, so that the table
stays as tight as the code.
"""
import os
import re
import sys

# Which layers each layer may include, lowest first: exactly the edges the
# code uses. Nothing else is allowed. Two stacks stand on the store and core:
# the window side (intake, shell, unattended) and the receive side (replies,
# engine); only the program in app/program joins them.
ALLOWED = {
    "platform": set(),  # the interfaces only
    "platform/sim": {"platform"},
    "platform/win32": {"platform"},
    "platform/curl": {"platform"},
    "core": {"platform"},
    "store": {"platform", "core"},
    # The receive side.
    "replies": {"platform", "core", "store"},
    # The engine reports the offers it gives up through the reply messages.
    "engine": {"platform", "core", "store", "replies"},
    # The window side.
    "intake": {"core"},
    "shell": {"platform", "core", "store", "intake"},
    # Unattended operation works on the shell's main window and its task.
    "unattended": {"platform", "shell"},
    "online": {"platform", "core"},
    # The program from start to end: the one place where both sides meet.
    "app/program": {"core", "replies", "engine", "shell", "unattended", "online"},
    # Fetchora.exe and the main window's real controls.
    "app/win32": {"platform/win32", "online", "app/program", "app/win32/view"},
    "app/win32/view": {"platform/win32", "core", "store", "shell", "online"},
    # The hook library stands alone: it is loaded into other processes.
    "app/hook": set(),
    # fetchora-sim: the program on the simulated desktop.
    # It reports the program's own bounds beside what the simulated desktop saw.
    "app/sim": {"platform", "platform/sim", "core", "app/program", "engine", "replies", "shell"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a repository-relative path, or None outside them."""
    best = None
    for layer in ALLOWED:
        if path.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def check_acyclic():
    """The allowed edges themselves must not form a cycle."""
    state = {}

    def visit(layer, trail):
        if state.get(layer) == "done":
            return
        if state.get(layer) == "open":
            raise SystemExit("the allowed layers form a cycle: " + " -> ".join(trail + [layer]))
        state[layer] = "open"
        for lower in ALLOWED[layer]:
            visit(lower, trail + [layer])
        state[layer] = "done"

    for layer in ALLOWED:
        visit(layer, [])


def source_files(root):
    for top in sorted({layer.split("/")[0] for layer in ALLOWED}):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    """The wrong includes as messages, and the edges the files use."""
    found, used = [], set()
    for path in source_files(root):
        own = layer_of(path)
        if own is None:
            found.append(f"{path}: belongs to no layer (a file of app/ goes into one of its folders)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(match.group(1))
                if target is None or target == own:
                    continue
                used.add((own, target))
                if target not in ALLOWED[own]:
                    found.append(f"{path}:{number}: layer {own} includes {match.group(1)} from layer {target}")
    return found, used


def unused_edges(used):
    return [f"layer {own} may include from layer {lower}, but no file does: drop the edge"
            for own in ALLOWED for lower in sorted(ALLOWED[own]) if (own, lower) not in used]


def main():
    args = sys.argv[1:]
    exact = "--exact" in args
    args = [a for a in args if a != "--exact"]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    check_acyclic()
    found, used = check(args[0])
    for v in found:
        print(v)
    unused = unused_edges(used) if exact else []
    for v in unused:
        print(v)
    if found:
        print(f"{len(found)} include(s) cross the layers the wrong way")
    if unused:
        print(f"{len(unused)} allowed edge(s) unused")
    if found or unused:
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
