"""What a start of the program costs before main runs: it loads no library of the compiler's
(libgcc_s, a shared libstdc++) and constructs no iostreams, whose locale is made only when a
command first writes through a std::ostream. Either comes back with a link option or an
#include <iostream> without any output changing."""
import subprocess
import sys

program = sys.argv[1]
problems = []
dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True)
for line in dynamic.stdout.splitlines():
    if "(NEEDED)" in line and ("libgcc_s" in line or "libstdc++" in line):
        problems.append("loads " + line.split("[")[-1].rstrip("]"))
symbols = subprocess.run(["nm", "-C", program], capture_output=True, text=True, check=True)
if "std::ios_base::Init::Init()" in symbols.stdout:
    problems.append("constructs the iostreams at start (std::ios_base::Init is linked in)")
for problem in problems:
    print(f"{program}: {problem}")
sys.exit(1 if problems else 0)
