#!/usr/bin/env python3
"""Reads a crash dump of Fetchora.exe with the release's kept symbols.

    read-crash-dump.py DUMP [--symbols DIR] [--addr2line TOOL]

Prints the exception (code, address, module and offset), the crashing
thread's place and the return addresses found on its stack, each with the
function, source file and line that the symbols of its module tell
(DIR/<module>.debug, or DIR/<module> for an unstripped build; the release's
symbols/ folder). Needs binutils for mingw-w64 (x86_64-w64-mingw32-addr2line).
"""
import argparse
import os
import struct
import subprocess
import sys

EXCEPTION_STREAM, MODULE_LIST_STREAM, THREAD_LIST_STREAM = 6, 4, 3
NAMES = {0xC0000005: "access violation", 0xC0000094: "integer division by zero", 0xC00000FD: "stack overflow",
         0xC0000409: "stack buffer overrun", 0xE046544C: "fatal error (terminate, abort or pure call)",
         0x80000003: "breakpoint"}


def read_dump(path):
    data = open(path, "rb").read()
    if data[:4] != b"MDMP":
        sys.exit("%s is no minidump" % path)
    count, rva = struct.unpack_from("<II", data, 8)
    streams = {}
    for i in range(count):
        kind, size, at = struct.unpack_from("<III", data, rva + 12 * i)
        streams[kind] = (at, size)
    return data, streams


def string_at(data, rva):
    length = struct.unpack_from("<I", data, rva)[0]
    return data[rva + 4:rva + 4 + length].decode("utf-16-le", "replace")


def modules(data, streams):
    at, _ = streams[MODULE_LIST_STREAM]
    n = struct.unpack_from("<I", data, at)[0]
    out = []
    for i in range(n):
        base, size, _, _, name_rva = struct.unpack_from("<QIIII", data, at + 4 + 108 * i)
        out.append((base, size, string_at(data, name_rva).split("\\")[-1]))
    return out


def module_of(mods, address):
    for base, size, name in mods:
        if base <= address < base + size:
            return base, name
    return None, None


def image_base(path):
    pe = open(path, "rb").read(4096)
    if pe[:2] != b"MZ":
        return None
    off = struct.unpack_from("<I", pe, 0x3C)[0]
    magic = struct.unpack_from("<H", pe, off + 24)[0]
    return struct.unpack_from("<Q", pe, off + 24 + 24)[0] if magic == 0x20B else struct.unpack_from("<I", pe, off + 24 + 28)[0]


def symbol_file(directory, module):
    for name in (module + ".debug", module):
        path = os.path.join(directory, name)
        if os.path.exists(path):
            return path
    return None


def describe(address, mods, symbols, tool):
    base, name = module_of(mods, address)
    if name is None:
        return "0x%x (in no module)" % address
    text = "%s+0x%x" % (name, address - base)
    path = symbol_file(symbols, name) if symbols else None
    if path:
        vma = image_base(path) + address - base
        out = subprocess.run([tool, "-f", "-C", "-e", path, "0x%x" % vma], capture_output=True, text=True).stdout
        lines = out.strip().splitlines()
        if len(lines) >= 2 and lines[0] != "??":
            text += "  %s  %s" % (lines[0], lines[1])
    return text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dump")
    ap.add_argument("--symbols", help="the release's symbols/ folder")
    ap.add_argument("--addr2line", default="x86_64-w64-mingw32-addr2line")
    a = ap.parse_args()
    data, streams = read_dump(a.dump)
    if EXCEPTION_STREAM not in streams:
        sys.exit("the dump holds no exception")
    at, _ = streams[EXCEPTION_STREAM]
    thread, = struct.unpack_from("<I", data, at)
    code, _, _, address = struct.unpack_from("<IIQQ", data, at + 8)
    mods = modules(data, streams)
    print("exception 0x%08X (%s) in thread %d" % (code, NAMES.get(code, "unknown"), thread))
    print("at " + describe(address, mods, a.symbols, a.addr2line))
    # The crashing thread's stack: values that point into a module's code are
    # likely return addresses (a scan, not an unwind).
    if THREAD_LIST_STREAM in streams:
        tat, _ = streams[THREAD_LIST_STREAM]
        for i in range(struct.unpack_from("<I", data, tat)[0]):
            tid, _, _, _, _, start, size, rva = struct.unpack_from("<IIIIQQII", data, tat + 4 + 48 * i)
            if tid != thread:
                continue
            frames = []
            for off in range(0, size - 7, 8):
                value = struct.unpack_from("<Q", data, rva + off)[0]
                if module_of(mods, value)[1] and value not in frames:
                    frames.append(value)
                if len(frames) >= 16:
                    break
            print("stack (scanned):")
            for value in frames:
                print("  " + describe(value, mods, a.symbols, a.addr2line))


if __name__ == "__main__":
    main()
