#!/usr/bin/env python3
"""Checks the program's translations against its sources.

Usage: check_translations.py SOURCE_DIR TEMPLATE

1. Every catalogue of po/LINGUAS, brought up to the template as msgmerge would, translates every text:
   none is left untranslated or fuzzy, and each translation's format directives match its source text's
   (msgfmt --check).
2. No text in src/ that reads as words for a person escapes translation: xgettext lists every string
   literal of the sources (--extract-all); each that reads as words must be one the template holds from
   the same file (marked with _(), N_(), C_(), NP_() or g_dngettext), or be named in po/untranslated.txt, which
   says why it stays English (diagnostics for standard error, page scripts, key names).
"""
import os
import re
import subprocess
import sys
import tempfile

source_dir, template = sys.argv[1], sys.argv[2]
po_dir = os.path.join(source_dir, "po")
problems = []


def read_entries(path):
    """The entries of a PO file as (msgid, msgid_plural, locations, flags, is_translated) tuples."""
    entries = []
    with open(path, encoding="utf-8") as handle:
        blocks = handle.read().split("\n\n")
    for block in blocks:
        lines = [line for line in block.split("\n") if line and not line.startswith("#~")]
        fields = {}
        locations, flags, current = [], [], None
        for line in lines:
            if line.startswith("#:"):
                locations += line[2:].split()
            elif line.startswith("#,"):
                flags += [flag.strip() for flag in line[2:].split(",")]
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                fields[current] += eval(line)
            else:
                current, _, value = line.partition(" ")
                fields[current] = eval(value)
        if "msgid" not in fields or not fields["msgid"]:
            continue
        translations = [value for key, value in fields.items() if key.startswith("msgstr")]
        entries.append((fields["msgid"], fields.get("msgid_plural"), locations, flags,
                        bool(translations) and all(translations)))
    return entries


def run(command):
    return subprocess.run(command, capture_output=True, text=True)


# 1. The catalogues.
with open(os.path.join(po_dir, "LINGUAS"), encoding="utf-8") as handle:
    languages = [line.strip() for line in handle if line.strip() and not line.startswith("#")]
with tempfile.TemporaryDirectory() as scratch:
    for language in languages:
        merged = os.path.join(scratch, language + ".po")
        result = run(["msgmerge", "--quiet", "--output-file=" + merged, os.path.join(po_dir, language + ".po"),
                      template])
        if result.returncode != 0:
            problems.append(f"po/{language}.po cannot be merged with the template: {result.stderr}")
            continue
        for msgid, _, _, flags, translated in read_entries(merged):
            if "fuzzy" in flags:
                problems.append(f"po/{language}.po: fuzzy (check the translation): {msgid!r}")
            elif not translated:
                problems.append(f"po/{language}.po: not translated: {msgid!r}")
        result = run(["msgfmt", "--check", "--output-file=/dev/null", merged])
        if result.returncode != 0:
            problems.append(f"po/{language}.po fails msgfmt --check:\n{result.stderr}")

# 2. The sources' texts.
marked = {}
for msgid, plural, locations, _, _ in read_entries(template):
    for text in (msgid, plural):
        if text is not None:
            marked.setdefault(text, set()).update(location.rpartition(":")[0] for location in locations)

allowed_files, allowed_texts = set(), set()
with open(os.path.join(po_dir, "untranslated.txt"), encoding="utf-8") as handle:
    for line in handle:
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith('"'):
            allowed_texts.add(eval(line))
        else:
            allowed_files.add(line)

sources = []
for root, _, files in os.walk(os.path.join(source_dir, "src")):
    for name in files:
        if name.endswith((".cpp", ".h")):
            path = os.path.relpath(os.path.join(root, name), source_dir)
            if path not in allowed_files:
                sources.append(path)
with tempfile.TemporaryDirectory() as scratch:
    every = os.path.join(scratch, "every.pot")
    result = subprocess.run(["xgettext", "--extract-all", "--language=C++", "--from-code=UTF-8", "--no-wrap",
                             "--directory=" + source_dir, "--output=" + every] + sorted(sources),
                            capture_output=True, text=True)
    if result.returncode != 0:
        problems.append("xgettext cannot read the sources: " + result.stderr)
        literals = []
    else:
        literals = read_entries(every)


def reads_as_words(text):
    """Words for a person: a sentence (two words apart), or one capitalised word such as "Close"; a text
    with braces and a colon is a style sheet's or a script's."""
    if "{" in text and "}" in text and ":" in text:
        return False
    return bool(re.search(r"[A-Za-z]{2,}[,.:;!?]?[ \n]+[A-Za-z(]", text) or re.fullmatch(r"[A-Z][a-z]+…?", text))


for msgid, _, locations, _, _ in literals:
    if msgid in allowed_texts or not reads_as_words(msgid):
        continue
    # Compared by file: xgettext places a text that spans lines, a plural's second form among them, at
    # the line where the call begins.
    unmarked = [location for location in locations if location.rpartition(":")[0] not in marked.get(msgid, set())]
    if unmarked:
        problems.append(f"{', '.join(unmarked)}: {msgid!r} is not marked for translation (base/translation.h) "
                        "in a file of po/POTFILES.in, nor listed in po/untranslated.txt")

for problem in problems:
    print(problem)
if problems:
    sys.exit(1)
print(f"{len(languages)} catalogue(s) complete; every text of src/ that reads as words is translated or listed")
