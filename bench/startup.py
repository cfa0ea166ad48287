#!/usr/bin/env python3
"""The cost of starting tav: a two-line source listed with LMX in batch mode, against
/bin/true started the same way (no shell, standard input /dev/null, output dropped), with
PATH=/usr/bin:/bin. The two run in turn so that drift of the machine's speed hits both.
Prints the median wall time of each, the difference and the spread of the difference.
Usage: startup.py tav-path [runs]"""
import os, statistics, subprocess, sys, tempfile, time

tav = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 101
here = os.path.dirname(os.path.abspath(__file__))
work = tempfile.mkdtemp()
with open(os.path.join(work, "two.pas"), "w") as f:
    f.write("program two;\nbegin end.\n")
# Underline codes, form feed, 80 and 96 columns: what M and X need.
with open(os.path.join(work, "TAV.PRN"), "wb") as f:
    f.write(b"\003\033-1\0\0\0\0\003\033-0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0"
            b"\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0\014\120\140")
env = dict(os.environ, PATH="/usr/bin:/bin")
env.setdefault("TAV_DATA_DIR", os.path.join(here, "..", "data"))

def wall(command):
    start = time.perf_counter()
    code = subprocess.call(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if code != 0:
        sys.exit(f"{command[0]}: exit code {code}")
    return seconds * 1000

listing = [tav, "two", "lmx", '"two.lst"', "bat"]
wall(listing), wall(["/bin/true"])  # warm the caches
tav_ms, true_ms = [], []
for _ in range(runs):
    tav_ms.append(wall(listing))
    true_ms.append(wall(["/bin/true"]))
differences = sorted(a - b for a, b in zip(tav_ms, true_ms))
quartile = len(differences) // 4
print(f"start-up, {runs} runs each: tav LMX of a two-line file {statistics.median(tav_ms):.2f} ms, "
      f"/bin/true {statistics.median(true_ms):.2f} ms; difference {statistics.median(differences):.2f} ms "
      f"(middle half {differences[quartile]:.2f} to {differences[-quartile - 1]:.2f})")
for name in os.listdir(work):
    os.remove(os.path.join(work, name))
os.rmdir(work)
