#!/usr/bin/env python3
"""Fails when a build without tests would still read a variable only the tests set.

Preprocesses each source that reads one, as the build compiles it with and without the test
hooks, and looks for the variable's name in what the compiler gets.

Usage: check_test_hooks.py COMPILER SRC_DIR GENERATED_DIR
"""

import subprocess
import sys

# Each test-only variable and the sources that read it.
HOOKS = {"ORVEX_TEST_TIME_SCALE": ["cmd/root.cpp"]}


def preprocessed(compiler, src, generated, source, hooks):
    command = [compiler, "-std=c++20", "-E", "-P", "-I", src, "-I", generated, f"{src}/{source}"]
    if hooks:
        command.append("-DORVEX_TEST_HOOKS")
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def main():
    compiler, src, generated = sys.argv[1:4]
    failed = False
    for name, sources in HOOKS.items():
        for source in sources:
            if name not in preprocessed(compiler, src, generated, source, True):
                print(f"{source}: {name} is not read even with the test hooks")
                failed = True
            if name in preprocessed(compiler, src, generated, source, False):
                print(f"{source}: {name} is read by a build without tests")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
