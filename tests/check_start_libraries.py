"""What a start of the program costs before main runs: it loads no library of the compiler's
(libgcc_s, a shared libstdc++), constructs no iostreams (their locale is made when a command
first writes through a std::ostream) and runs no start-up hook of libcrypto (its CPU probe runs
when the library initialises itself). Each comes back with a link option or an include without
any output changing."""
import subprocess
import sys


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


program = sys.argv[1]
problems = []
for line in run("readelf", "-d", program).splitlines():
    if "(NEEDED)" in line and ("libgcc_s" in line or "libstdc++" in line):
        problems.append("loads " + line.split("[")[-1].rstrip("]"))

names = {}
for line in run("nm", "-C", "--defined-only", program).splitlines():
    fields = line.split(maxsplit=2)
    if len(fields) == 3:
        names.setdefault(int(fields[0], 16), fields[2])
if "std::ios_base::Init::Init()" in names.values():
    problems.append("constructs the iostreams at start (std::ios_base::Init is linked in)")

# The functions .init calls and those .init_array lists.
hooks = set()
for line in run("objdump", "-d", "-j", ".init", program).splitlines():
    if "call" in line and "<" in line:
        hooks.add(line.split("<")[-1].split(">")[0].split("@")[0])
words = b""
for line in run("objdump", "-s", "-j", ".init_array", program).splitlines()[4:]:
    words += bytes.fromhex("".join(line.strip().split("  ")[0].split()[1:]))
for at in range(0, len(words) - 7, 8):
    hooks.add(names.get(int.from_bytes(words[at : at + 8], "little"), "?"))
problems += [f"runs {hook} at start" for hook in sorted(hooks) if hook.startswith("OPENSSL")]

for problem in problems:
    print(f"{program}: {problem}")
sys.exit(1 if problems else 0)
