#!/usr/bin/env python3
"""Fails on an #include that points the wrong way between the layers under src/.

Each folder of src/ is a layer. The static libraries catch a wrong-way call only when it
needs a symbol at link time; a header-only use (a template, an inline function, a type)
links fine. This reads every include line of every file instead.

Usage: check_layers.py SRC_DIR
"""

import os
import re
import sys

# The layers each layer may include besides itself. src/CMakeLists.txt links the same way.
ALLOWED = {
    "cmd": {"sdk", "config", "auth", "term", "cli", "sys"},
    "auth": {"term", "sys"},
    "cli": {"term", "sys"},
    "term": {"sys"},
    "sdk": {"sys"},
    "config": {"sys"},
    "sys": set(),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def included_layer(src, including_file, name):
    """The layer of the file an include names, or None when it is none of ours. Names are
    looked up as the compiler does: beside the including file, then from src/."""
    beside = os.path.join(os.path.dirname(including_file), name)
    for candidate in (beside, os.path.join(src, name)):
        if os.path.isfile(candidate):
            relative = os.path.relpath(os.path.realpath(candidate), os.path.realpath(src))
            parts = relative.split(os.sep)
            return parts[0] if len(parts) > 1 and parts[0] != ".." else None
    return None


def check(src):
    problems = []
    for layer in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, layer)):
            continue
        if layer not in ALLOWED:
            problems.append(f"src/{layer}: a layer without a rule; add it to {__file__}")
            continue
        for root, _, files in os.walk(os.path.join(src, layer)):
            for file in sorted(files):
                path = os.path.join(root, file)
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = included_layer(src, path, match.group(1))
                        if target is None or target == layer or target in ALLOWED[layer]:
                            continue
                        where = os.path.relpath(path, os.path.dirname(src))
                        problems.append(
                            f"{where}:{number}: {layer} may not include {target}: {line.strip()}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(os.path.abspath(sys.argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layer rule")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
