#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Where a block's round trip goes: the sender's own time against the rest.

Runs the shipped tarvik on the benchmark's desktop and relay (the send part
of bench/tarvikbench.py, 255 blocks unpaced) and lrzsz sx on the same line,
alternating, while `perf record` (Debian's linux-perf; needs the right to
trace system calls, e.g. root) records every system call of the sender's
threads. For every block it splits the time from one block written to the
next into

  answer -> write   the sender woke up with the answer and has not yet
                    begun writing the next block (event loop, reading the
                    answer, building the block)
  write             the write of the 132-byte block itself
  write -> asleep   after the write until the sender sleeps again
  asleep            everything outside the sender: the relay, rx and the
                    kernel carrying the bytes both ways

and prints the medians over all blocks and runs. The sleep is the longest
gap between two system-call events of the sender within the block, so the
split needs no knowledge of how each peer waits (poll or a blocking read).

    bench/sendtrace.py [build dir] [--runs N]
"""

import argparse
import os
import pathlib
import re
import statistics
import subprocess
import tempfile
import time

import tarvikbench as tb

td = tb.td
BLOCKS = 255
WRITE_NR = 1  # write(2) on x86-64
EVENT = re.compile(r"^\s*(\S+)\s+(\d+)\s+\[\d+\]\s+([\d.]+):\s+raw_syscalls:sys_(enter|exit): NR (\d+)(.*)$")


class Recording:
    """perf recording the system calls of a running process (an int) or of a
    command (a list); the events are on once the constructor returns, so a
    transfer started after it is seen whole however slowly perf starts."""

    def __init__(self, pid_or_argv, output, **popen):
        control, ack = pathlib.Path(str(output) + ".ctl"), pathlib.Path(str(output) + ".ack")
        for fifo in (control, ack):
            os.mkfifo(fifo)
        argv = ["perf", "record", "-q", "-e", "raw_syscalls:sys_enter", "-e", "raw_syscalls:sys_exit",
                "-D", "-1", "--control", "fifo:%s,%s" % (control, ack), "-o", str(output)]
        if isinstance(pid_or_argv, int):
            argv += ["-p", str(pid_or_argv)]
        else:
            argv += ["--"] + pid_or_argv
        self.process = subprocess.Popen(argv, stderr=subprocess.DEVNULL, **popen)
        with open(control, "w") as commands, open(ack) as answers:
            commands.write("enable\n")
            commands.flush()
            if answers.readline().strip() != "ack":
                raise RuntimeError("perf did not start recording")

    def stop(self):
        self.process.send_signal(2)
        self.process.wait(30)


def blocks_of(perf_data, thread):
    """(answer -> write, write, write -> asleep, asleep) in microseconds for
    every block after the first, from the events of one thread."""
    script = subprocess.run(["perf", "script", "-i", str(perf_data)], capture_output=True, text=True,
                            check=True).stdout
    events = []
    for line in script.splitlines():
        match = EVENT.match(line)
        if match and int(match.group(2)) == thread:
            events.append((float(match.group(3)) * 1e6, match.group(4), int(match.group(5)),
                           match.group(6).strip()))
    writes = [i for i, (_, kind, nr, rest) in enumerate(events)
              if kind == "exit" and nr == WRITE_NR and rest == "= %d" % tb.FRAME]
    splits = []
    for before, after in zip(writes, writes[1:]):
        enter = after - 1
        while events[enter][1] != "enter":
            enter -= 1
        gaps = [(events[i + 1][0] - events[i][0], i) for i in range(before, enter)]
        if not gaps:
            continue
        sleep, at = max(gaps)
        splits.append((events[enter][0] - events[at + 1][0],
                       events[after][0] - events[enter][0],
                       events[at][0] - events[before][0],
                       sleep))
    return splits


def traced_tarvik(bench, output):
    dialog = bench.open_send_dialog()
    bench._click(dialog, 60, 92)  # Send
    perf = Recording(bench.program.pid, output)
    # The click reaches the program before the receiver's first NAK.
    time.sleep(0.3)
    with tempfile.TemporaryDirectory() as workdir:
        tb.relay(bench.master, tb.start_rx(workdir), None)
    time.sleep(0.3)
    perf.stop()
    bench.close_line_dialog(dialog)
    return bench.program.pid


def traced_sx(bench, output):
    with tempfile.TemporaryDirectory() as workdir:
        image_path = pathlib.Path(workdir) / "image.bin"
        image_path.write_bytes(bench.image)
        line = os.open(bench.device, os.O_RDWR | os.O_NOCTTY)
        perf = Recording(["sx", "-b", "-q", str(image_path)], output, stdin=line, stdout=line, cwd=workdir)
        os.close(line)
        time.sleep(0.3)
        tb.relay(bench.master, tb.start_rx(workdir), None)
        perf.process.wait(30)
    script = subprocess.run(["perf", "script", "-i", str(output)], capture_output=True, text=True).stdout
    pids = {int(m.group(2)) for m in map(EVENT.match, script.splitlines()) if m and m.group(1) == "sx"}
    return min(pids)


def report(name, splits):
    columns = list(zip(*splits))
    medians = [statistics.median(column) for column in columns]
    print("%-7s %4d blocks  answer->write %5.1f  write %5.1f  write->asleep %5.1f  asleep %6.1f  (us, medians)"
          % (name, len(splits), *medians))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(tb.ROOT / "build"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    tarvik_exe = pathlib.Path(args.build) / "bin" / "tarvik"
    found = {"tarvik": [], "sx": []}
    with td.Desktop() as desk, tempfile.TemporaryDirectory(prefix="sendtrace-") as scratch:
        traces = pathlib.Path(scratch)
        bench = tb.SendBench(desk, scratch, tarvik_exe, BLOCKS)
        try:
            bench.tarvik_run(None)  # the image that sx sends
            for run in range(args.runs):
                output = traces / ("tarvik%d.data" % run)
                found["tarvik"] += blocks_of(output, traced_tarvik(bench, output))
                output = traces / ("sx%d.data" % run)
                found["sx"] += blocks_of(output, traced_sx(bench, output))
        finally:
            bench.close()
    for name, splits in found.items():
        report(name, splits)


if __name__ == "__main__":
    main()
