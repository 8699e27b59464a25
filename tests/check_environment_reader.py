#!/usr/bin/env python3
"""Fails when code under src/ reads the process's environment anywhere but its one reader.

`sys/environment.cpp` is the program's one reader of its environment variables; everything
else is handed a reader (a run's `Context` holds the environment, which `Execute` builds from
the process), so no function can quietly read the real environment in place of the one it was
given. This reads every line of code under src/ for getenv and environ.

Usage: check_environment_reader.py SRC_DIR
"""

import os
import re
import sys

READER = os.path.join("sys", "environment.cpp")
USE = re.compile(r"\b(getenv|secure_getenv|environ|_NSGetEnviron)\b")


def check(src):
    problems = []
    for root, _, files in os.walk(src):
        for file in sorted(files):
            path = os.path.join(root, file)
            if os.path.relpath(path, src) == READER:
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    code = line.split("//", 1)[0]
                    if USE.search(code):
                        where = os.path.relpath(path, os.path.dirname(src))
                        problems.append(
                            f"{where}:{number}: reads the process's environment; use "
                            f"sys::processVariable (src/{READER}) where the process is set up, "
                            f"and pass the environment down: {line.strip()}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(os.path.abspath(sys.argv[1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
