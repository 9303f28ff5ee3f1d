#!/usr/bin/env python3
"""Writes a registration file (UTF-16LE, version 5) of generated classes for
the live benchmark: COM classes (CLSID key with an in-process or local
server, a program id at the root naming it) and file types (an extension
naming its type, the type with an icon and an open command), about KEYS
class keys in all. Half of the servers, icons and commands name files that
do not exist; the other half name files every Wine prefix has.

usage: make-class-registry.py OUT.reg [KEYS]   (default 100000)
"""
import random
import sys

out = sys.argv[1]
total = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
rng = random.Random(17)
existing = [r"C:\\windows\\system32\\ole32.dll", r"C:\\windows\\system32\\shell32.dll",
            r"C:\\windows\\notepad.exe", r"C:\\windows\\regedit.exe", r"C:\\windows\\system32\\oleaut32.dll"]


def path(i, kind):
    if i % 2:
        return r"C:\\Program Files\\HwBench Missing\\v%d\\%s%d.%s" % (i % 97, kind, i, "dll" if kind == "srv" else "exe")
    return existing[i % len(existing)]


def guid():
    return "{%08X-%04X-%04X-%04X-%012X}" % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(16),
                                            rng.getrandbits(16), rng.getrandbits(48))


lines = ["Windows Registry Editor Version 5.00", ""]
keys = 0
i = 0
while keys < total:
    if i % 2 == 0:   # a COM class: 4 keys
        g = guid()
        server = "InprocServer32" if i % 4 == 0 else "LocalServer32"
        lines += [r"[HKEY_CLASSES_ROOT\CLSID\%s]" % g, '@="HwBench class %d"' % i, "",
                  r"[HKEY_CLASSES_ROOT\CLSID\%s\%s]" % (g, server), '@="%s"' % path(i // 2, "srv"),
                  '"ThreadingModel"="Apartment"', "",
                  r"[HKEY_CLASSES_ROOT\HwBench.Class%d]" % i, '@="HwBench class %d"' % i, "",
                  r"[HKEY_CLASSES_ROOT\HwBench.Class%d\CLSID]" % i, '@="%s"' % g, ""]
        keys += 4
    else:            # a file type: 6 keys
        t = "HwBench.Type%d" % i
        lines += [r"[HKEY_CLASSES_ROOT\.hwb%d]" % i, '@="%s"' % t, "",
                  r"[HKEY_CLASSES_ROOT\%s]" % t, '@="HwBench document %d"' % i, "",
                  r"[HKEY_CLASSES_ROOT\%s\DefaultIcon]" % t, '@="%s,0"' % path(i // 2, "icon"), "",
                  r"[HKEY_CLASSES_ROOT\%s\shell]" % t, "",
                  r"[HKEY_CLASSES_ROOT\%s\shell\open]" % t, "",
                  r"[HKEY_CLASSES_ROOT\%s\shell\open\command]" % t,
                  '@="\\"%s\\" \\"%%1\\""' % path(i // 2, "app"), ""]
        keys += 6
    i += 1

with open(out, "w", encoding="utf-16-le", newline="\r\n") as f:
    f.write("\ufeff" + "\n".join(lines) + "\n")
print("%s: %d class keys, %d registrations" % (out, keys, i))
