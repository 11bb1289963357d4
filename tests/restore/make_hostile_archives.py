#!/usr/bin/env python3
"""Writes the hostile archives of the restore tests into the folder given.

Each archive holds one hostile entry and the plain entry good.txt ("good"),
which must still be restored. Most are made with zipfile; the ones zipfile
will not make are patched by hand afterwards (sizes, data).
"""

import os
import struct
import sys
import zipfile

GOOD = ("good.txt", b"good")
TIME = (2024, 3, 5, 14, 30, 0)


def info(name, mode=0o100644):
    entry = zipfile.ZipInfo(name, date_time=TIME)
    entry.create_system = 3
    entry.external_attr = mode << 16
    return entry


def write(path, entries, method=zipfile.ZIP_STORED):
    with zipfile.ZipFile(path, "w", method) as archive:
        for entry, data in entries:
            if isinstance(entry, str):
                entry = info(entry)
            entry.compress_type = method
            archive.writestr(entry, data)


def patch_sizes(path, name, size):
    """States size as the entry's uncompressed size in both its headers."""
    data = bytearray(open(path, "rb").read())
    encoded = name.encode()
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = 0
        while True:
            at = data.find(signature, at)
            if at < 0:
                break
            name_at = at + (30 if signature == b"PK\x03\x04" else 46)
            if data[name_at:name_at + len(encoded)] == encoded:
                struct.pack_into("<I", data, at + offset, size)
            at += 4
    open(path, "wb").write(data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    write(p("dotdot.zip"), [("../evil.txt", b"evil"), GOOD])
    write(p("dotdot_deep.zip"), [("a/../../evil.txt", b"evil"), GOOD])
    write(p("absolute.zip"), [("/tmp/norvane-evil.txt", b"evil"), GOOD])
    write(p("drive.zip"), [("C:/evil.txt", b"evil"), GOOD])
    write(p("backslash.zip"), [("..\\evil.txt", b"evil"), GOOD])
    write(p("link_out.zip"), [(info("up", 0o120777), b"../"), GOOD])
    write(p("link_abs.zip"), [(info("etc", 0o120777), b"/etc"), GOOD])
    write(p("link_climb.zip"), [(info("here", 0o120777), b"."), (info("far", 0o120777), b"here/../.."), GOOD])
    # A link that stays inside, then an entry written below it.
    write(p("through_link.zip"), [(info("sub", 0o120777), b"."), ("sub/evil.txt", b"evil"), GOOD])
    write(p("through_link_out.zip"), [(info("sub", 0o120777), b".."), ("sub/evil.txt", b"evil"), GOOD])
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        write(p("duplicate.zip"), [("dup.txt", b"first"), ("dup.txt", b"second"), GOOD])
    # Sizes that lie: the data is longer than stated (stored and deflated).
    write(p("lying_stored.zip"), [("lie.txt", b"x" * 1000), GOOD])
    patch_sizes(p("lying_stored.zip"), "lie.txt", 3)
    write(p("lying_deflated.zip"), [("lie.txt", b"x" * 100000), GOOD], zipfile.ZIP_DEFLATED)
    patch_sizes(p("lying_deflated.zip"), "lie.txt", 10)
    # A size larger than any free space the tests give.
    write(p("huge.zip"), [("huge.txt", b"x" * 10), GOOD])
    patch_sizes(p("huge.zip"), "huge.txt", 0xFFFFFF00)
    # Damaged data: deflated bytes changed in the middle.
    write(p("damaged.zip"), [("bad.txt", os.urandom(1) * 5000 + bytes(range(256)) * 40), GOOD], zipfile.ZIP_DEFLATED)
    data = bytearray(open(p("damaged.zip"), "rb").read())
    at = data.find(b"bad.txt") + len("bad.txt") + 20
    for i in range(at, at + 8):
        data[i] ^= 0x5A
    open(p("damaged.zip"), "wb").write(data)


if __name__ == "__main__":
    main(sys.argv[1])
