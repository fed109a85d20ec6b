#!/usr/bin/env python3
"""The words the game shows, gathered into po/airport-trip.pot, and each language's po/LANG.po
brought up to date with it (msgmerge keeps what is translated and marks what is new).

    scripts/words.py           write the template and merge it into every .po
    scripts/words.py --check   fail when the template is not what the sources hold now

Words come from the scene files and the house cards (every "text" but the ones the child
types or that carry no words, and what the ticket desk says, under the context "spoken") and
from the C++ sources: tr("..."), tr("context", "..."),
AT_N_("...") and AT_NC_("context", "...").
"""
import glob
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POT = os.path.join(ROOT, "po", "airport-trip.pot")

# What the child copies on the ticket desk's keyboard stays as the keys show it, in every
# language; "OK" is the same everywhere.
KEEP = {"EDIE", "USA", "OK"}
# Scenes no player sees.
SKIP_FILES = {"demo.json"}

STRING = r'"((?:[^"\\]|\\.)*)"'
CALLS = [
    re.compile(r'\btr\(\s*' + STRING + r'\s*,\s*' + STRING + r'\s*\)'),  # context, text
    re.compile(r'\bAT_NC_\(\s*' + STRING + r'\s*,\s*' + STRING + r'\s*\)'),
    re.compile(r'\btr\(\s*' + STRING + r'\s*\)'),
    re.compile(r'\bAT_N_\(\s*' + STRING + r'\s*\)'),
]


def shown(text):
    return len(text) > 1 and re.search(r"[A-Za-z]", text) and "{n}" not in text and text not in KEEP


def scene_words(found):
    files = sorted(glob.glob(os.path.join(ROOT, "assets", "**", "*.json"), recursive=True))
    for path in files:
        if os.path.basename(path) in SKIP_FILES:
            continue
        rel = os.path.relpath(path, ROOT)

        def walk(v):
            if isinstance(v, dict):
                if v.get("type") == "DeskVoice":  # what the ticket desk says aloud
                    for k in ("prompts", "praise"):
                        for x in v.get(k, []):
                            found.setdefault(("spoken", x), []).append(rel)
                for k, x in v.items():
                    if k == "text" and isinstance(x, str):
                        if shown(x):
                            found.setdefault(("", x), []).append(rel)
                    else:
                        walk(x)
            elif isinstance(v, list):
                for x in v:
                    walk(x)

        with open(path, encoding="utf-8") as f:
            walk(json.load(f))


def unescape(s):
    return bytes(s, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def code_words(found):
    for path in sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True)):
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        taken = []
        for i, pattern in enumerate(CALLS):
            for m in pattern.finditer(text):
                if any(a <= m.start() < b for a, b in taken):
                    continue
                taken.append((m.start(), m.end()))
                if len(m.groups()) == 2:
                    key = (unescape(m.group(1)), unescape(m.group(2)))
                else:
                    key = ("", unescape(m.group(1)))
                found.setdefault(key, []).append(rel)  # the file only: moving a line changes nothing


def quoted(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def template():
    found = {}
    scene_words(found)
    code_words(found)
    out = [
        "# The words of Airport Trip. Made by scripts/words.py: edit the sources, not this file.",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: airport-trip\\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        "",
    ]
    for (context, msgid), places in sorted(found.items(), key=lambda kv: (kv[1][0], kv[0])):
        out.append("#: " + " ".join(sorted(set(places))))
        if context:
            out.append("msgctxt " + quoted(context))
        out.append("msgid " + quoted(msgid))
        out.append('msgstr ""')
        out.append("")
    return "\n".join(out)


def main():
    text = template()
    if "--check" in sys.argv:
        with open(POT, encoding="utf-8") as f:
            if f.read() != text:
                print("po/airport-trip.pot is not what the sources hold: run scripts/words.py", file=sys.stderr)
                return 1
        return 0
    with open(POT, "w", encoding="utf-8") as f:
        f.write(text)
    for po in sorted(glob.glob(os.path.join(ROOT, "po", "*.po"))):
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-fuzzy-matching", po, POT], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
