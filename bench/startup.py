#!/usr/bin/env python3
"""The cost of starting tav: a two-line source listed with LMX in batch mode, against
/bin/true started the same way (no shell, standard input /dev/null, output dropped), with
PATH=/usr/bin:/bin. The two run in turn so that drift of the machine's speed hits both.
Prints the median wall time of each, the difference and the spread of the difference. With a
second tav (an earlier build), the three run in turn and both differences are printed, with
the ratio of the two runs pair by pair.
Usage: startup.py tav-path [runs] [other-tav-path]"""
import os, statistics, subprocess, sys, tempfile, time

tav = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 101
other = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
here = os.path.dirname(os.path.abspath(__file__))

def make_work():
    work = tempfile.mkdtemp()
    with open(os.path.join(work, "two.pas"), "w") as f:
        f.write("program two;\nbegin end.\n")
    # Underline codes, form feed, 80 and 96 columns: what M and X need.
    with open(os.path.join(work, "TAV.PRN"), "wb") as f:
        f.write(b"\003\033-1\0\0\0\0\003\033-0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0"
                b"\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0\014\120\140")
    return work

# Each tav lists in a directory of its own: one run's output must not be what the other's
# look-ups find changed.
work = make_work()
other_work = make_work() if other else None
env = dict(os.environ, PATH="/usr/bin:/bin")
env.setdefault("TAV_DATA_DIR", os.path.join(here, "..", "data"))

def wall(command, directory=None):
    start = time.perf_counter()
    code = subprocess.call(command, cwd=directory or work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if code != 0:
        sys.exit(f"{command[0]}: exit code {code}")
    return seconds * 1000

def listing(program):
    return [program, "two", "lmx", '"two.lst"', "bat"]

def spread(values):
    ordered = sorted(values)
    quartile = len(ordered) // 4
    return f"middle half {ordered[quartile]:.2f} to {ordered[-quartile - 1]:.2f}"

wall(listing(tav)), wall(["/bin/true"])  # warm the caches
if other:
    wall(listing(other), other_work)
tav_ms, true_ms, other_ms = [], [], []
for _ in range(runs):
    tav_ms.append(wall(listing(tav)))
    true_ms.append(wall(["/bin/true"]))
    if other:
        other_ms.append(wall(listing(other), other_work))
differences = [a - b for a, b in zip(tav_ms, true_ms)]
print(f"start-up, {runs} runs each: tav LMX of a two-line file {statistics.median(tav_ms):.2f} ms, "
      f"/bin/true {statistics.median(true_ms):.2f} ms; difference {statistics.median(differences):.2f} ms "
      f"({spread(differences)})")
if other:
    other_differences = [a - b for a, b in zip(other_ms, true_ms)]
    ratios = [a / b for a, b in zip(tav_ms, other_ms)]
    print(f"  other tav {statistics.median(other_ms):.2f} ms; difference {statistics.median(other_differences):.2f} ms "
          f"({spread(other_differences)}); tav / other {statistics.median(ratios):.3f} ({spread(ratios)})")
for directory in filter(None, [work, other_work]):
    for name in os.listdir(directory):
        os.remove(os.path.join(directory, name))
    os.rmdir(directory)
