#!/usr/bin/env python3
"""Fails when a source file includes from a layer its own may not use.

Usage: check_layers.py ROOT

Every .cpp and .h under the module folders of ROOT belongs to the layer of
the longest folder below that holds it; each "quoted" include that names a
module folder must come from the file's own layer or one it may use.
Includes that name no module folder (generated headers) are not checked.
"""
import os
import re
import sys

# Which layers each layer may include, lowest first. Nothing else is allowed.
ALLOWED = {
    "platform": set(),  # the interfaces only
    "platform/sim": {"platform"},
    "platform/win32": {"platform"},
    "platform/curl": {"platform"},
    "core": {"platform"},
    "store": {"platform", "core"},
    "replies": {"platform", "core", "store"},
    # The engine reports the offers it gives up through the reply messages.
    "engine": {"platform", "core", "store", "replies"},
    "intake": {"platform", "core", "store", "replies", "engine"},
    "shell": {"platform", "core", "store", "replies", "engine", "intake"},
    # Unattended operation works on the shell's main window and its task.
    "unattended": {"platform", "core", "store", "replies", "engine", "intake", "shell"},
    "online": {"platform", "core", "store", "replies", "engine", "intake"},
    "app": {
        "platform", "platform/sim", "platform/win32", "platform/curl", "core", "store", "replies", "engine",
        "intake", "shell", "unattended", "online",
    },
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
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def violations(root):
    for path in source_files(root):
        own = layer_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(match.group(1))
                if target is None or target == own or target in ALLOWED[own]:
                    continue
                yield f"{path}:{number}: layer {own} includes {match.group(1)} from layer {target}"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    check_acyclic()
    found = list(violations(sys.argv[1]))
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) cross the layers the wrong way")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
