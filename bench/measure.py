#!/usr/bin/env python3
"""Runs one command and prints its wall time in seconds and its peak memory in KiB.
Usage: measure.py [--pty] output-file -- command...
Standard input is /dev/null; standard output goes to output-file (or /dev/null). With --pty
the command runs on a pseudo-terminal of 80 x 25 instead, whose output is read and dropped
(its cursor-position queries answered, as a terminal answers them)."""
import fcntl, os, resource, struct, subprocess, sys, termios, threading, time

args = sys.argv[1:]
use_pty = args[0] == "--pty"
if use_pty:
    args = args[1:]
output, command = args[0], args[args.index("--") + 1:]

# /usr/bin/time gives the command's own peak; without it the rusage of the children is used.
peak_file = None
if os.access("/usr/bin/time", os.X_OK):
    import tempfile
    peak_file = tempfile.NamedTemporaryFile(delete=False).name
    command = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + command

start = time.perf_counter()
if use_pty:
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    # A real terminal answers the program's cursor-position query (ESC [ 6 n) at once; left
    # unanswered, the program waits its full time-out for it and the run measures that wait.
    def drain():
        tail = b""
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            seen = tail + data
            for _ in range(seen.count(b"\x1b[6n")):
                os.write(master, b"\x1b[25;1R")
            tail = seen[-3:]
    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    process.wait()
    os.close(master)
else:
    with open(output, "wb") as out, open(os.devnull, "rb") as devnull, open(os.devnull, "wb") as err:
        process = subprocess.Popen(command, stdin=devnull, stdout=out, stderr=err)
        process.wait()
elapsed = time.perf_counter() - start
# A forked child starts as a copy of this interpreter, so its peak is only the command's own
# when the command needs more than that; /usr/bin/time -v (run.sh prefers it) is exact.
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
if peak_file:
    with open(peak_file) as f:
        text = f.read().split()
    os.unlink(peak_file)
    if text:
        peak = int(text[-1])
print(f"{elapsed:.4f} {peak} {process.returncode}")
