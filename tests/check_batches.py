#!/usr/bin/env python3
"""Fails when the test programs are compiled from sources that name the clone's own path.

Such a path differs from clone to clone, and so does every compilation that reads it: a
second clone with a warm ccache would still compile them all again. CMake's own unity build
includes the files of a batch by absolute path; the batch files made in tests/CMakeLists.txt
include them by relative path.

Usage: check_batches.py TARGET UNITY_BUILD SOURCES [TARGET UNITY_BUILD SOURCES...], where
UNITY_BUILD is the target's property and SOURCES its sources separated by '|'.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"', re.MULTILINE)


def problems(target, unity, sources):
    if unity.upper() in ("1", "ON", "TRUE", "YES"):
        yield f"{target}: CMake's unity build includes the test files by absolute path"
    for source in filter(None, sources.split("|")):
        path = pathlib.Path(source)
        if not path.is_file():
            continue
        for included in INCLUDE.findall(path.read_text()):
            if included.startswith("/"):
                yield f"{source}: includes {included} by absolute path"
            elif not (path.parent / included).is_file():
                yield f"{source}: {included} is not there"


def main():
    args = sys.argv[1:]
    found = [p for i in range(0, len(args), 3) for p in problems(*args[i : i + 3])]
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
