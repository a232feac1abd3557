#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Benchmark of the XModem sender on a pseudo-terminal link against lrzsz rx.

Runs this program's sender (the sendbench driver around the send dialog) and
lrzsz's sx alternately on the same link and prints the median time from rx's
first NAK to the EOT the sender writes (rx's fixed 1 s wait before it ACKs
EOT falls outside). Then the same on a link paced to 960 bytes/s each way
(9600 baud) against the line-rate limit, and the CPU time the dialog uses
while it waits 10 s for a first NAK.

    bench/linkbench.py [build dir] [--runs N]
"""

import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time
import tty

from linerelay import EOT, FRAME, NAK, Pacer, SenderStream


def relay(master, sender_proc, rx_proc, rate, deadline_s=120):
    """Carries bytes between the pty master (sender side) and rx's pipes until
    both processes ended; returns (first NAK time, EOT time)."""
    to_rx, to_sender = Pacer(rate), Pacer(rate)
    stream = SenderStream()
    first_nak = None
    rx_out = rx_proc.stdout.fileno()
    rx_in = rx_proc.stdin.fileno()
    os.set_blocking(rx_out, False)
    start = time.perf_counter()
    rx_open = True
    while True:
        now = time.perf_counter()
        if now - start > deadline_s:
            raise RuntimeError("transfer did not end")
        if rx_proc.poll() is not None and sender_proc.poll() is not None:
            break
        waits = [t for t in (to_rx.next_due(), to_sender.next_due()) if t is not None]
        timeout = max(0.0, min(waits) - now) if waits else 0.05
        readers = [master] + ([rx_out] if rx_open else [])
        ready, _, _ = select.select(readers, [], [], min(timeout, 0.05))
        now = time.perf_counter()
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            stream.feed(data, now)
            to_rx.put(data, now)
        if rx_out in ready:
            data = os.read(rx_out, 65536)
            if not data:
                rx_open = False
            elif first_nak is None and NAK in data:
                first_nak = now
            to_sender.put(data, now)
        now = time.perf_counter()
        out = to_rx.take(now)
        if out and rx_proc.poll() is None:
            try:
                os.write(rx_in, out)
            except BrokenPipeError:
                pass
        out = to_sender.take(now)
        if out:
            os.write(master, out)
    return first_nak, stream.eot_at


def start_rx(workdir):
    return subprocess.Popen(["rx", "-b", "-q", "received.bin"], cwd=workdir,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)


def one_run(kind, sendbench, text_path, image_path, rate):
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    with tempfile.TemporaryDirectory() as workdir:
        if kind == "tarvik":
            # The program refuses a device another process holds open, so the
            # relay lets go of the slave before the program opens it.
            name = os.ttyname(slave)
            os.close(slave)
            slave = None
            sender = subprocess.Popen([sendbench, "send", name, text_path],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            if sender.stdout.readline().strip() != "ready":
                raise RuntimeError("sendbench did not open the port")
        else:
            sender = subprocess.Popen(["sx", "-b", "-q", image_path], stdin=slave, stdout=slave,
                                      stderr=subprocess.DEVNULL)
            time.sleep(0.3)
        rx = start_rx(workdir)
        first_nak, eot = relay(master, sender, rx, rate)
        sender.wait()
        with open(os.path.join(workdir, "received.bin"), "rb") as f:
            received = f.read()
    os.close(master)
    if slave is not None:
        os.close(slave)
    with open(image_path, "rb") as f:
        if received != f.read():
            raise RuntimeError(kind + ": received file differs from the image")
    if first_nak is None or eot is None:
        raise RuntimeError(kind + ": no NAK or no EOT seen")
    return eot - first_nak


def text_of_blocks(blocks):
    """A text whose transfer image is exactly `blocks` blocks long."""
    length = blocks * 128 - 14
    line = b"<< 1 2 + 'A' STO >>\n"
    return (line * (length // len(line) + 1))[:length]


def compare(sendbench, blocks, rate, runs, workdir):
    text_path = os.path.join(workdir, "text%d" % blocks)
    image_path = os.path.join(workdir, "image%d.bin" % blocks)
    with open(text_path, "wb") as f:
        f.write(text_of_blocks(blocks))
    subprocess.run([sendbench, "image", text_path, image_path], check=True)
    assert os.path.getsize(image_path) == blocks * 128
    times = {"tarvik": [], "sx": []}
    for _ in range(runs):
        for kind in ("tarvik", "sx"):
            times[kind].append(one_run(kind, sendbench, text_path, image_path, rate))
    return {kind: statistics.median(values) for kind, values in times.items()}, times


def idle_cpu(sendbench, seconds):
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    name = os.ttyname(slave)
    os.close(slave)
    out = subprocess.run([sendbench, "idle", name, str(seconds)],
                         capture_output=True, text=True, timeout=seconds + 30).stdout
    os.close(master)
    for line in out.splitlines():
        if line.startswith("cpu "):
            return float(line.split()[1])
    raise RuntimeError("sendbench idle printed no CPU time")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build"))
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    sendbench = os.path.join(args.build, "bin", "sendbench")
    if not os.access(sendbench, os.X_OK):
        sys.exit("build first: cmake --build %s (no %s)" % (args.build, sendbench))

    with tempfile.TemporaryDirectory() as workdir:
        medians, _ = compare(sendbench, 511, None, args.runs, workdir)
        print("unpaced pty, 511 blocks, first NAK to EOT written, median of %d:" % args.runs)
        print("  tarvik %.4f s   sx %.4f s   ratio tarvik/sx %.2f"
              % (medians["tarvik"], medians["sx"], medians["tarvik"] / medians["sx"]))

        paced_runs = max(3, args.runs // 2)
        medians, _ = compare(sendbench, 20, 960, paced_runs, workdir)
        limit = (1 + 20 * (FRAME + 1)) / 960.0
        print("paced 960 bytes/s, 20 blocks, median of %d (line-rate limit %.3f s):" % (paced_runs, limit))
        print("  tarvik %.3f s (%.3f x limit)   sx %.3f s (%.3f x limit)"
              % (medians["tarvik"], medians["tarvik"] / limit, medians["sx"], medians["sx"] / limit))

    print("CPU while the dialog waits 10 s for a first NAK: %.3f s" % idle_cpu(sendbench, 10))


if __name__ == "__main__":
    main()
