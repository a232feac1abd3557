#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Benchmark of tarvik's Kermit on the command line, against C-Kermit.

Both programs do the same transfer over the same relay to and from the same
gkermit, which plays the calculator on pipes (`gkermit -e 94 -S -P -i`, so
packets of at most 94 bytes, no streaming, names kept as they are, binary):

  send        `tarvik --send F --protocol kermit --string --block-check 3`
              against `kermit -l PTY ... set block-check 3, send F` sending
              the image tarvik sent in its first run; gkermit -r receives
  receive     gkermit -s sends that image to `tarvik --receive DIR
              --protocol kermit --block-check 3`, and through the same relay
              to `kermit -l PTY ... receive`

The file is a 32,758-byte calculator program text (calculator characters,
line breaks); tarvik sends it as a string, the transfer image of 32,771
bytes, and every program sends and receives that same image in binary
mode, so every transfer is checked byte for byte against it.

Each program holds the slave side of a pseudo-terminal at 9600 baud; the
bench holds the master and relays it to gkermit's pipes, unpaced and paced
to 960 bytes/s in each direction (bench/linerelay.py's Pacer). Pairs
alternate which program goes first. A transfer's time runs from the first
byte of the sender's first packet (S) delivered to the receiver to the last
byte of the receiver's last packet (the ACK of the B packet) delivered to
the sender: neither program's start nor its ending counts. CPU per transfer
is counted for tarvik and C-Kermit from the moment each holds the line to
its exit, and for gkermit as its whole process.

Printed, with the machine's load beside each figure: min / median / max of
tarvik's time over C-Kermit's, pair by pair; the CPU of both sides; the
bytes carried, the largest length field and the block check the S packet
and its ACK agreed on; and the targets as met or MISSED: unpaced, time at
most 1.0 x C-Kermit (median); paced, the factor over the line-rate limit
at most C-Kermit's (the relay's floor). A stop-and-wait protocol's
line-rate limit is every byte carried, both ways, at 960 bytes/s; it is
taken per run from the bytes the relay carried, so a program that sends
fewer bytes for the same file is not held to another program's count. A
packet's end-of-line byte may still be on its way while the answer comes
back, so a factor a little below 1 is possible.

gkermit announces a MAXL of 94; tarvik's packets then carry a length field
of at most 94, C-Kermit's of 95 (a few packets fewer): the figures show it.

    bench/kermitbench.py [build dir] [--runs N] [--only send,receive]
                         [--paced-runs N]
"""

import argparse
import os
import pathlib
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from linerelay import Pacer  # noqa: E402
from tarvikbench import (Peer, calculator_file, cpu_s, holds_device, load,  # noqa: E402
                         process_cpu_s, spread, verdict)

FILE_BYTES = 32758
NAME = "PROG"
RATE = 960
SOH = 0x01
MAXL = 94


def ckermit_argv(device, commands):
    """C-Kermit without a terminal on the line `device`, set as the
    calculator's Kermit is set: 94-byte packets, check 3, binary."""
    settings = ["set carrier-watch off", "set flow none", "set parity none",
                "set block-check 3", "set file type binary", "set file names literal",
                "set control prefix all",
                "set receive packet-length %d" % MAXL, "set window 1"]
    return ["kermit", "-Y", "-B", "-q", "-l", device, "-b", "9600",
            "-C", ",".join(settings + commands + ["quit"])]


class PacketWatch:
    """The Kermit packets of one direction of the line, as the relay
    delivers them: the time of the first packet's first byte and of each
    packet's last byte, its type, its length field and its data."""

    def __init__(self):
        self.pending = bytearray()
        self.first_at = None
        self.packets = []  # (time of the last byte, type, length, data)
        self.bytes = 0

    def feed(self, data, now):
        self.bytes += len(data)
        for byte in data:
            if byte == SOH:
                if self.first_at is None:
                    self.first_at = now
                self.pending = bytearray([byte])
            elif self.pending:
                self.pending.append(byte)
                length = self.pending[1] - 32
                if len(self.pending) >= 2 and len(self.pending) == length + 2:
                    self.packets.append((now, chr(self.pending[3]), length,
                                         bytes(self.pending[4:])))
                    self.pending = bytearray()


def relay(master, peer, rate, peer_sends, deadline_s=300):
    """Carries bytes between the pty master and gkermit's pipes until
    gkermit has ended and all it wrote is delivered; returns the watches of
    (sender to receiver, receiver to sender)."""
    from_line, from_peer = Pacer(rate), Pacer(rate)
    to_peer, to_line = PacketWatch(), PacketWatch()
    peer_out, peer_in = peer.process.stdout.fileno(), peer.process.stdin.fileno()
    os.set_blocking(peer_out, False)
    start = time.perf_counter()
    peer_open = True
    while peer.alive() or peer_open or from_peer.next_due() is not None:
        now = time.perf_counter()
        if now - start > deadline_s:
            peer.kill()
            raise RuntimeError("the transfer did not end")
        waits = [t for t in (from_line.next_due(), from_peer.next_due()) if t is not None]
        timeout = max(0.0, min(waits) - now) if waits else 0.05
        readers = [master] + ([peer_out] if peer_open else [])
        ready, _, _ = select.select(readers, [], [], min(timeout, 0.05))
        now = time.perf_counter()
        if master in ready:
            try:
                from_line.put(os.read(master, 65536), now)
            except OSError:
                # No one holds the device open (the program has ended).
                time.sleep(0.001)
        if peer_out in ready:
            data = os.read(peer_out, 65536)
            if not data:
                peer_open = False
            from_peer.put(data, now)
        now = time.perf_counter()
        out = from_line.take(now)
        if out:
            to_peer.feed(out, now)
            if peer.alive():
                try:
                    os.write(peer_in, out)
                except BrokenPipeError:
                    pass
        out = from_peer.take(now)
        if out:
            to_line.feed(out, now)
            try:
                os.write(master, out)
            except OSError:
                pass
    return (to_line, to_peer) if peer_sends else (to_peer, to_line)


class Run:
    """One transfer's figures."""

    def __init__(self, sent, answers, cpu, gkermit_cpu):
        if sent.first_at is None or not answers.packets:
            raise RuntimeError("no packets seen on the line")
        self.time = answers.packets[-1][0] - sent.first_at
        self.line_bytes = sent.bytes + answers.bytes
        self.cpu = cpu
        self.gkermit_cpu = gkermit_cpu
        lengths = [p[2] for p in sent.packets + answers.packets]
        if min(lengths) < 3:
            raise RuntimeError("a long packet on the line")
        # The largest length field: the count of bytes after it.
        self.longest = max(lengths)
        init = [p for p in sent.packets if p[1] == "S"]
        ack = [p for p in answers.packets if p[1] == "Y"]
        # CHKT is the eighth field of the S packet and of its ACK.
        self.check = "%s/%s" % (chr(init[0][3][7]) if init and len(init[0][3]) > 7 else "1",
                                chr(ack[0][3][7]) if ack and len(ack[0][3]) > 7 else "1")
        if answers.packets[-1][1] != "Y":
            raise RuntimeError("the last packet is a %r, not an ACK" % answers.packets[-1][1])


class Bench:
    def __init__(self, build, scratch):
        self.scratch = pathlib.Path(scratch)
        # tarvik from a folder of its own with its settings, as a portable copy.
        self.app = self.scratch / "tarvik"
        self.app.mkdir()
        bin_dir = pathlib.Path(build) / "bin"
        shutil.copy2(bin_dir / "tarvik", self.app / "tarvik")
        shutil.copy2(bin_dir / "TARVIK.HLP", self.app / "TARVIK.HLP")
        (self.app / "TARVIK.INI").write_text(
            "[Settings]\nComPort=0\nBaudRate=3\nShowSetStart=0\nProtocol=1\nBlockCheck=3\n",
            encoding="latin-1")
        self.text = calculator_file(FILE_BYTES)
        self.image = None
        self.master, slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(slave)
        self.device = os.ttyname(slave)
        os.close(slave)

    def close(self):
        os.close(self.master)

    def drain(self):
        """Throws away what a previous run left on the line."""
        while select.select([self.master], [], [], 0)[0]:
            try:
                os.read(self.master, 65536)
            except OSError:
                break

    def holding(self, argv, workdir):
        """Starts a program on the line; returns it once it holds the
        device, with its CPU until then (its start is not the transfer's)."""
        self.drain()
        child = subprocess.Popen(argv, cwd=workdir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.perf_counter() + 30
        while not holds_device(child.pid, self.device):
            if child.poll() is not None or time.perf_counter() > deadline:
                child.kill()
                raise RuntimeError("%s did not open the line" % argv[0])
            time.sleep(0.001)
        child.cpu_before_transfer = cpu_s(child.pid)
        return child

    def tarvik(self, args, workdir):
        return self.holding([str(self.app / "tarvik")] + args
                            + ["--protocol", "kermit", "--block-check", "3",
                               "--port", self.device, "--baud", "9600"], workdir)

    @staticmethod
    def ended(child, what):
        cpu = process_cpu_s(child, 60) - child.cpu_before_transfer
        if child.returncode != 0:
            raise RuntimeError("%s ended with %d" % (what, child.returncode))
        return cpu

    def send(self, who, rate):
        """`who` (tarvik or ckermit) sends to gkermit -r."""
        with tempfile.TemporaryDirectory(dir=self.scratch) as workdir:
            work = pathlib.Path(workdir)
            out = work / "in"
            out.mkdir()
            gkermit = Peer(["gkermit", "-q", "-e", str(MAXL), "-S", "-P", "-i", "-r"], out)
            if who == "tarvik":
                (work / (NAME + ".hp")).write_bytes(self.text)
                child = self.tarvik(["--send", NAME + ".hp", "--string"], work)
            else:
                (work / NAME).write_bytes(self.image)
                child = self.holding(ckermit_argv(self.device, ["send %s" % NAME]), work)
            sent, answers = relay(self.master, gkermit, rate, peer_sends=False)
            run = Run(sent, answers, self.ended(child, who), gkermit.cpu)
            if gkermit.returncode != 0:
                raise RuntimeError("gkermit -r ended with %d" % gkermit.returncode)
            received = (out / NAME).read_bytes()
        if self.image is None:
            self.image = received
        elif received != self.image:
            raise RuntimeError("%s's send: gkermit received other bytes than the image" % who)
        return run

    def receive(self, who, rate):
        """gkermit -s sends the image to `who`."""
        with tempfile.TemporaryDirectory(dir=self.scratch) as workdir:
            work = pathlib.Path(workdir)
            out = work / "in"
            out.mkdir()
            source = work / "source"
            source.mkdir()
            (source / NAME).write_bytes(self.image)
            if who == "tarvik":
                child = self.tarvik(["--receive", str(out)], work)
            else:
                child = self.holding(ckermit_argv(self.device, ["receive"]), out)
            gkermit = Peer(["gkermit", "-q", "-e", str(MAXL), "-S", "-P", "-i", "-s", NAME], source)
            sent, answers = relay(self.master, gkermit, rate, peer_sends=True)
            run = Run(sent, answers, self.ended(child, who), gkermit.cpu)
            if gkermit.returncode != 0:
                raise RuntimeError("gkermit -s ended with %d" % gkermit.returncode)
            kept = sorted(out.iterdir())
            if [p.name for p in kept] != [NAME]:
                raise RuntimeError("%s kept %r, not %s" % (who, [p.name for p in kept], NAME))
            if kept[0].read_bytes() != self.image:
                raise RuntimeError("%s received other bytes than the image" % who)
        return run

    def pairs(self, transfer, rate, runs):
        """(tarvik, ckermit) runs; every other pair has C-Kermit first."""
        result = []
        for number in range(runs):
            if number % 2:
                theirs = transfer("ckermit", rate)
                result.append((transfer("tarvik", rate), theirs))
            else:
                ours = transfer("tarvik", rate)
                result.append((ours, transfer("ckermit", rate)))
        return result


def report(name, pairs, paced):
    ours = [t for t, _ in pairs]
    theirs = [c for _, c in pairs]
    print("%s, %d pairs (%s), first packet to last ACK: tarvik median %.3f s, C-Kermit median %.3f s"
          % (name, len(pairs), load(), statistics.median(r.time for r in ours),
             statistics.median(r.time for r in theirs)))
    ratios = [t.time / c.time for t, c in pairs]
    print("  tarvik / C-Kermit  %s" % spread(ratios))
    print("  CPU per transfer: tarvik median %.4f s, C-Kermit median %.4f s, gkermit on the other end"
          " median %.4f s (with tarvik) and %.4f s (with C-Kermit)"
          % (statistics.median(r.cpu for r in ours), statistics.median(r.cpu for r in theirs),
             statistics.median(r.gkermit_cpu for r in ours),
             statistics.median(r.gkermit_cpu for r in theirs)))
    cpu_ratios = [t.cpu / c.cpu for t, c in pairs if c.cpu > 0]
    if cpu_ratios:
        print("  CPU tarvik / C-Kermit  %s" % spread(cpu_ratios))
    print("  bytes on the line, both ways: tarvik %d, C-Kermit %d; largest length field %d / %d;"
          " block check (S/ACK) %s / %s"
          % (statistics.median(r.line_bytes for r in ours),
             statistics.median(r.line_bytes for r in theirs),
             max(r.longest for r in ours), max(r.longest for r in theirs),
             ours[0].check, theirs[0].check))
    if not paced:
        verdict("time / C-Kermit", statistics.median(ratios), 1.0)
        return
    ours_factor = [r.time / (r.line_bytes / RATE) for r in ours]
    theirs_factor = [r.time / (r.line_bytes / RATE) for r in theirs]
    print("  over the line-rate limit (its own bytes at %d B/s): tarvik %s" % (RATE, spread(ours_factor)))
    print("                                                  C-Kermit %s" % spread(theirs_factor))
    floor = statistics.median(theirs_factor)
    verdict("time / line-rate limit (C-Kermit's floor %.3f)" % floor,
            statistics.median(ours_factor), max(floor, 1.0) * 1.002)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(pathlib.Path(__file__).resolve().parent.parent / "build"))
    parser.add_argument("--runs", type=int, default=7, help="pairs of each unpaced transfer")
    parser.add_argument("--paced-runs", type=int, default=None,
                        help="pairs of each paced transfer (default: half the runs, at least 3)")
    parser.add_argument("--only", default="send,receive")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    paced_runs = args.paced_runs if args.paced_runs is not None else max(3, args.runs // 2)
    if not os.access(pathlib.Path(args.build) / "bin" / "tarvik", os.X_OK):
        sys.exit("build first: cmake --build %s" % args.build)
    for program in ("kermit", "gkermit"):
        if shutil.which(program) is None:
            sys.exit("%s is missing (Debian package %s)" % (program, "ckermit" if program == "kermit" else program))
    with tempfile.TemporaryDirectory(prefix="kermitbench-") as scratch:
        bench = Bench(args.build, scratch)
        try:
            # The image every program sends: what tarvik sends.
            bench.send("tarvik", None)
            print("%d-byte text, sent as a %d-byte transfer image" % (FILE_BYTES, len(bench.image)))
            for rate, runs in ((None, args.runs), (RATE, paced_runs)):
                if runs < 1:
                    continue
                paced = "unpaced" if rate is None else "paced to %d bytes/s" % rate
                if "send" in parts:
                    report("Kermit send, %s" % paced, bench.pairs(bench.send, rate, runs), rate)
                if "receive" in parts:
                    report("Kermit receive, %s" % paced, bench.pairs(bench.receive, rate, runs), rate)
        finally:
            bench.close()


if __name__ == "__main__":
    main()
