#!/usr/bin/env python3
"""The colour emoji font cut down to the glyphs the game draws, for the web page.

Scans the scene files and the C++ sources for emoji, written out or escaped (\\u and \\U
escapes, surrogate pairs in JSON, UTF-8 bytes as \\x escapes in C++ strings), and keeps those
code points of the font with the sequences (ZWJ, keycaps, variation selectors) they make.

  emoji_subset.py --list DIR...                       the code points found, one a line (hex)
  emoji_subset.py --font FONT --out OUT DIR...        the cut-down font
"""
import argparse
import os
import re
import sys

SCANNED = (".json", ".cpp", ".h")
# Joiners, selectors, keycap and tag marks the sequences are built with.
ALWAYS = {0x200D, 0xFE0E, 0xFE0F, 0x20E3, 0x20}
ALWAYS |= {ord(c) for c in "0123456789#*"}

ESCAPE = re.compile(r"\\U([0-9a-fA-F]{8})|\\u([0-9a-fA-F]{4})(?:\\u([0-9a-fA-F]{4}))?|((?:\\x[0-9a-fA-F]{2})+)")


def wanted(cp):
    # Everything past Latin-1 that an emoji font may hold; the font keeps only what it has.
    return cp >= 0x2000 or cp in (0xA9, 0xAE)


def scan_text(text, found):
    for ch in text:
        cp = ord(ch)
        if wanted(cp):
            found.add(cp)
    for m in ESCAPE.finditer(text):
        if m.group(1):
            cps = [int(m.group(1), 16)]
        elif m.group(2):
            hi = int(m.group(2), 16)
            lo = int(m.group(3), 16) if m.group(3) else None
            if 0xD800 <= hi < 0xDC00 and lo is not None and 0xDC00 <= lo < 0xE000:
                cps = [0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00)]
            else:
                cps = [hi] + ([lo] if lo is not None else [])
        else:
            raw = bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-fA-F]{2})", m.group(4)))
            cps = [ord(c) for c in raw.decode("utf-8", errors="ignore")]
        found.update(cp for cp in cps if wanted(cp))


def scan(dirs):
    found = set()
    for top in dirs:
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SCANNED):
                    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                        scan_text(f.read(), found)
    return found | ALWAYS


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--font")
    ap.add_argument("--out")
    ap.add_argument("dirs", nargs="+")
    a = ap.parse_args()
    found = scan(a.dirs)
    if a.list:
        for cp in sorted(found):
            print("%X" % cp)
        return 0
    if not a.font or not a.out:
        ap.error("--font and --out, or --list")
    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(a.font)
    have = set(font.getBestCmap())
    keep = sorted(found & have)
    opts = subset.Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    opts.drop_tables = []
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=keep)
    sub.subset(font)
    font.save(a.out)
    print("emoji font: %d of %d code points kept, %d bytes" % (len(keep), len(have), os.path.getsize(a.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
