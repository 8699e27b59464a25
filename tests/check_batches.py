#!/usr/bin/env python3
"""Fails when the test programs are compiled from sources that name the clone's own path.

Such a path differs from clone to clone, and so does every compilation that reads it: a
second clone with a warm ccache would still compile them all again. CMake's own unity build
includes the files of a batch by absolute path; the batch files made in tests/CMakeLists.txt
include them by relative path.

Definitions that hold a path (the built binary, the repository) are compiled into one small
source of their own for the same reason, never into a whole test target.

Usage: check_batches.py BUILD_DIR SOURCE_DIR [TARGET UNITY_BUILD DEFINITIONS SOURCES]..., where
UNITY_BUILD and DEFINITIONS (COMPILE_DEFINITIONS) are the target's properties and SOURCES its
sources, lists separated by '|'; of the sources, the ones the build made (under BUILD_DIR) are
read.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"', re.MULTILINE)


def problems(build, source_dir, target, unity, definitions, sources):
    if unity.upper() in ("1", "ON", "TRUE", "YES"):
        yield f"{target}: CMake's unity build includes the test files by absolute path"
    for definition in filter(None, definitions.split("|")):
        if source_dir in definition or str(build) in definition:
            yield f"{target}: compiled with the path definition {definition}"
    for source in filter(None, sources.split("|")):
        path = pathlib.Path(source)
        if build not in path.parents or not path.is_file():
            continue
        for included in INCLUDE.findall(path.read_text()):
            if included.startswith("/"):
                yield f"{source}: includes {included} by absolute path"
            elif not (path.parent / included).is_file():
                yield f"{source}: {included} is not there"


def main():
    build, source_dir, args = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
    found = [p for i in range(0, len(args), 4) for p in problems(build, source_dir, *args[i : i + 4])]
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
