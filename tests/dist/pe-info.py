#!/usr/bin/env python3
"""Prints a Windows program's machine (x64 or x86) and its fixed file
version (a.b.c.d, or "none"), read from the file itself."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
machine = {0x8664: "x64", 0x14C: "x86"}.get(struct.unpack_from("<H", data, pe + 4)[0], "other")
version = "none"
# VS_FIXEDFILEINFO follows the key "VS_VERSION_INFO" (UTF-16) of the
# version resource, aligned to four bytes, and starts with its signature.
key = "VS_VERSION_INFO\0".encode("utf-16-le")
at = data.find(key)
if at >= 0:
    at = (at + len(key) + 3) & ~3
if at >= 0 and struct.unpack_from("<I", data, at)[0] == 0xFEEF04BD:
    ms, ls = struct.unpack_from("<II", data, at + 8)
    version = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
print(machine, version)
