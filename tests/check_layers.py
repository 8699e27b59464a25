#!/usr/bin/env python3
"""Fails on an #include or a call that points the wrong way between the layers under src/.

Each folder of src/ is a layer, with the layers it may use in src/layers.txt. Given only the
source folder, this reads every include line of every file, so a header-only use (a template,
an inline function, a type) is caught too. Given the layers' static libraries as well, it
reads their symbols (nm): a symbol a layer needs but does not define itself must not be
defined by a layer it may not use. Linking the program cannot tell: it links every layer, so
a wrong-way call finds its symbol there.

Usage: check_layers.py SRC_DIR [LAYER=LIBRARY ...]
"""

import os
import re
import subprocess
import sys


def read_table(src):
    """The layers each layer may use besides itself, from src/layers.txt."""
    allowed = {}
    with open(os.path.join(src, "layers.txt"), encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if line:
                layer, _, uses = line.partition(":")
                allowed[layer.strip()] = set(uses.split())
    return allowed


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


def check(src, allowed):
    problems = []
    for layer in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, layer)):
            continue
        if layer not in allowed:
            problems.append(f"src/{layer}: a layer without a rule in src/layers.txt")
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
                        if target is None or target == layer or target in allowed[layer]:
                            continue
                        where = os.path.relpath(path, os.path.dirname(src))
                        problems.append(
                            f"{where}:{number}: {layer} may not include {target}: {line.strip()}")
    return problems


# nm's POSIX format: "name type [value size]"; upper-case types other than U, V and W are
# strong global definitions (a weak one is an inline function or a template every user has).
def symbols(library):
    listing = subprocess.run(["nm", "-P", library], check=True, capture_output=True, text=True)
    defined, needed = set(), set()
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            needed.add(name)
        elif kind.isupper() and kind not in "VW":
            defined.add(name)
    return defined, needed


def demangle(names):
    return subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True,
                          text=True).stdout.splitlines()


def check_links(libraries, allowed):
    problems = []
    tables = {layer: symbols(path) for layer, path in libraries.items()}
    for layer, (defined, needed) in sorted(tables.items()):
        if layer not in allowed:
            problems.append(f"{layer}: a layer without a rule in src/layers.txt")
            continue
        own = set(defined)
        for used in allowed[layer]:
            own |= tables.get(used, (set(), set()))[0]
        for other, (elsewhere, _) in sorted(tables.items()):
            if other == layer or other in allowed[layer]:
                continue
            wrong = sorted((needed - own) & elsewhere)
            for name, shown in zip(wrong, demangle(wrong)):
                problems.append(f"{layer} may not call {other}: {layer} needs {shown} ({name})")
    return problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    src = os.path.abspath(sys.argv[1])
    allowed = read_table(src)
    libraries = dict(argument.split("=", 1) for argument in sys.argv[2:])
    problems = check_links(libraries, allowed) if libraries else check(src, allowed)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layer rule")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
