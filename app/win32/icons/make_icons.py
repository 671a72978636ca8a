#!/usr/bin/env python3
"""Draws the program's icons (32-bit ICO files, no libraries needed).

running.ico / idle.ico: the notification-area icons (task running / idle).
start.ico / stop.ico: the start button's two 48 x 48 pictures.
Run from this folder; the results are committed next to this script.
"""
import math
import struct


def disc_icon(size, fill, symbol):
    """A filled disc with a white symbol, anti-aliased at the rim."""
    px = []
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c)
            alpha = max(0.0, min(1.0, r - d + 0.5))
            colour = (255, 255, 255) if symbol(x / size, y / size) else fill
            row.append((*colour, int(alpha * 255)))
        px.append(row)
    return px


def down_arrow(u, v):
    shaft = 0.42 <= u <= 0.58 and 0.2 <= v <= 0.55
    head = 0.5 <= v <= 0.78 and abs(u - 0.5) <= (0.78 - v) * 1.0
    tray = 0.22 <= u <= 0.78 and 0.8 <= v <= 0.86
    return shaft or head or tray


def play(u, v):
    return 0.36 <= u <= 0.72 and abs(v - 0.5) <= (0.72 - u) * 0.75


def square(u, v):
    return 0.33 <= u <= 0.67 and 0.33 <= v <= 0.67


def entry_bytes(px):
    size = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides
    return header + colours + mask


def write_ico(path, images):
    data = [entry_bytes(px) for px in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for px, blob in zip(images, data):
        size = len(px)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(data))


BLUE = (0, 128, 255)
GREY = (128, 128, 140)
GREEN = (60, 170, 60)
RED = (220, 40, 40)

write_ico("running.ico", [disc_icon(s, BLUE, down_arrow) for s in (16, 32, 48)])
write_ico("idle.ico", [disc_icon(s, GREY, down_arrow) for s in (16, 32, 48)])
write_ico("start.ico", [disc_icon(48, GREEN, play)])
write_ico("stop.ico", [disc_icon(48, RED, square)])
