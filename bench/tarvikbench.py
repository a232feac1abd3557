#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Benchmark of the shipped tarvik on a real X display.

Runs the built program as a user does, on a private Xvfb display with
openbox (the desktop test layer, testsupport/desktop/tarvikdesktop.py), each
measurement alternating with its peer (in the send part each goes first
in every other pair), and prints min / median / max of the
ratio taken pair by pair:

  start-up    exec to the first paint of the frame, and peak RSS, against a
              bare Qt MDI application with one editor (bench/bareapp.cpp,
              built with the program); also with 20,000 folders in the
              working directory. With its default settings tarvik shows its
              palette too, once the frame is on the screen: the time until
              both are painted is given beside it, against the same bare app;
              and the bare app showing the same windows as tarvik (a splash
              before the frame, a 16 x 16 grid on top after it: bareapp
              --windows), against itself without them: the part of the
              ratios that those windows cost, however plainly drawn
  open        exec to the first paint with a 32,758-byte file named on the
              command line, against the same bare application
  send        COM1 on a pseudo-terminal relay to lrzsz rx, shared with
              lrzsz sx: first NAK to EOT written, 255 blocks unpaced and
              20 blocks paced to 960 bytes/s (also against the line rate),
              and the CPU each transfer takes; tarvik sends with F12 and a
              click on Send
  receive     lrzsz sx sends the same image to tarvik's receive dialog, and
              through the same relay to lrzsz rx: first NAK to EOT, and the
              CPU of each receiver, unpaced (255 blocks) and paced (20).
              rx sits on a raw pty as tarvik does, not on pipes: a round
              trip through a pty costs about twice one through pipes, and
              the receiver answers every block. rx flushes its input after
              each ACK: on a busy machine a frame that came first is lost
              and rx waits seconds for it; such an rx run is made again,
              and the number of them printed
  cli         the same receive with `tarvik --receive`, and `tarvik --send`
              against sx; the command line's CPU counts from the moment it
              holds the line (its start-up is not the transfer's)
  idle CPU    CPU time of the program while the send, capture and receive
              dialogs wait 10 s for the calculator

The first paint is the first drawing into the window that the X server
reports (DAMAGE extension, read with python3-xlib) after which the window
holds more than one colour: the program's own drawing, not the fill of a
new window. Every figure is printed with the machine's load, and each
target as met or MISSED: unpaced wall time at most 1.0 x the peer, CPU per
transfer at most 2 x the peer, paced transfers within the peer's factor
over the line-rate limit (the relay's floor), start-up at most 1.15 x the
bare app for the frame and 1.25 x for frame and palette.

    bench/tarvikbench.py [build dir] [--runs N] [--display N]
                         [--only start,open,send,receive,cli,idle]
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

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "testsupport" / "desktop"))

import tarvikdesktop as td  # noqa: E402
from linerelay import EOT, FRAME, NAK, Pacer, SenderStream  # noqa: E402
from Xlib import X, display as xdisplay, error as xerror  # noqa: E402
from Xlib.ext import damage  # noqa: E402

OPEN_FILE_BYTES = 32758
FOLDERS = 20000
IDLE_S = 10.0
SEND_TITLE = "Send file to HP"
CAPTURE_TITLE = "Capture HP Printer output"
RECEIVE_TITLE = "Receive file from HP"
BARE_TITLE = "Bare MDI editor"
PALETTE_TITLE = "HP48 Character Set"
BARE_PALETTE_TITLE = "Bare palette"


def spread(ratios):
    return "min %.3f  median %.3f  max %.3f" % (min(ratios), statistics.median(ratios), max(ratios))


def load():
    """The machine's load averages, printed beside every figure: a busy
    machine moves every figure, the peer's too."""
    return "load %.2f %.2f %.2f" % os.getloadavg()


def verdict(what, value, limit):
    """A target line: the median against its limit, met or missed."""
    print("  target %-44s %.3f <= %.3f  %s" % (what, value, limit, "met" if value <= limit else "MISSED"))
    return value <= limit


# --- the first paint ------------------------------------------------------


class PaintWatch:
    """An X connection of its own that sees every new top-level window and
    reports the first drawing into the one with a given title."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        # Windows come and go while we look at them; their errors mean nothing.
        self.display.set_error_handler(lambda *args: None)
        self.display.damage_query_version()
        self.display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def forget(self):
        self.display.sync()
        while self.display.pending_events():
            self.display.next_event()

    def _name(self, window_id):
        try:
            return self.display.create_resource_object("window", window_id).get_wm_name()
        except xerror.XError:
            return None

    def _drawn(self, window):
        """Whether the window's client area holds the program's drawing:
        more than one colour in it. The time of the damage report that
        passes counts, not the time of this look."""
        try:
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        except xerror.XError:
            return False
        pixels = image.data
        first = pixels[0:4]
        return any(pixels[i:i + 4] != first for i in range(0, len(pixels), 4 * 97))

    def first_paints(self, titles, timeout_s=30.0):
        """perf_counter() of the first damage to each window titled as one
        of `titles`, once all of them have been drawn into."""
        deadline = time.perf_counter() + timeout_s
        names = {}
        painted = {}
        while time.perf_counter() < deadline:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.CreateNotify:
                    event.window.damage_create(damage.DamageReportNonEmpty)
                    self.display.flush()
                elif event.type == self.display.extension_event.DamageNotify:
                    now = time.perf_counter()
                    window_id = event.drawable.id
                    if names.get(window_id) is None:
                        names[window_id] = self._name(window_id)
                    name = names[window_id]
                    if name in titles and name not in painted:
                        if self._drawn(event.drawable):
                            painted[name] = now
                            if len(painted) == len(titles):
                                return painted
                        else:
                            # A report comes only when the damage goes from
                            # empty to not: clear it to hear of the next one.
                            self.display.damage_subtract(event.damage)
                            self.display.flush()
            select.select([self.display.fileno()], [], [], 0.002)
        raise RuntimeError("no paint of the windows %r within %.0f s"
                           % (sorted(set(titles) - set(painted)), timeout_s))


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for %d" % pid)


def cpu_s(pid):
    """CPU seconds of all the process's threads so far, to the nanosecond."""
    total_ns = 0
    for thread in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as stat:
                total_ns += int(stat.read().split()[0])
        except OSError:
            pass
    return total_ns / 1e9


def process_cpu_s(child, timeout_s):
    """Waits for a child process to end; its CPU seconds, user and system."""
    deadline = time.perf_counter() + timeout_s
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return usage.ru_utime + usage.ru_stime
        if time.perf_counter() > deadline:
            child.kill()
            raise RuntimeError("%s did not end" % child.args[0])
        time.sleep(0.01)


class App:
    """A program directory: tarvik, or the bare app under the name tarvik so
    that the desktop layer starts it the same way."""

    def __init__(self, desk, scratch, executable, title, folders=0, ini=None, also=()):
        self.desk = desk
        self.title = title
        # The titles of the other windows the app shows at start.
        self.also = list(also)
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="app-", dir=scratch))
        shutil.copy2(executable, self.dir / "tarvik")
        help_file = pathlib.Path(executable).parent / "TARVIK.HLP"
        if help_file.exists():
            shutil.copy2(help_file, self.dir / "TARVIK.HLP")
        if ini is not None:
            (self.dir / "TARVIK.INI").write_text(ini, encoding="latin-1")
        for number in range(folders):
            (self.dir / ("folder%05d" % number)).mkdir()

    def start(self, args=()):
        return self.desk.start_in(self.dir, list(args), wait=False)


def first_paint_run(watch, app, args=(), settle_s=0.5):
    """Seconds from exec to the first paint of the frame, peak RSS, and
    seconds from exec to the first paint of the last of the app's windows
    shown at start (tarvik's palette follows the frame)."""
    watch.forget()
    started = time.perf_counter()
    program = app.start(args)
    painted = watch.first_paints([app.title] + app.also)
    time.sleep(settle_s)
    rss = peak_rss_kib(program.pid)
    program.kill()
    return painted[app.title] - started, rss, max(painted.values()) - started


PAUSE_S = 0.5
# How often an rx run that lost a frame to its own flush is made again.
RX_REPEATS = 5


def compare_first_paint(watch, tarvik, bare, runs, args_of=lambda app: (), also=()):
    """(tarvik, bare) runs in pairs; every other pair has the bare app
    first, and each run follows a pause, so that neither program always
    starts right after the other has been killed. With `also`, the runs
    come in rounds of all the apps, each round starting one app further
    on; the result for each of those apps is a list of pairs with the bare
    app's runs of the same rounds."""
    apps = [tarvik, bare] + list(also)
    rounds = []
    for run in range(runs):
        shift = run % len(apps)
        order = apps[shift:] + apps[:shift] if also else (
            (tarvik, bare) if run % 2 == 0 else (bare, tarvik))
        results = {}
        for app in order:
            time.sleep(PAUSE_S)
            results[app] = first_paint_run(watch, app, args_of(app))
        rounds.append(results)
    pairs = [(results[tarvik], results[bare]) for results in rounds]
    if not also:
        return pairs
    return pairs, {app: [(results[app], results[bare]) for results in rounds] for app in also}


def report_first_paint(name, pairs, rss=True, frame_limit=None, both_limit=None, who="tarvik"):
    tarvik_ms = [t[0] * 1000 for t, _ in pairs]
    bare_ms = [b[0] * 1000 for _, b in pairs]
    print("%s, %d runs (%s): %s median %.0f ms, bare app median %.0f ms"
          % (name, len(pairs), load(), who, statistics.median(tarvik_ms), statistics.median(bare_ms)))
    print("  time ratio   %s" % spread([t[0] / b[0] for t, b in pairs]))
    if frame_limit is not None:
        verdict("frame painted / bare app", statistics.median([t[0] / b[0] for t, b in pairs]),
                frame_limit)
    if rss:
        print("  peak RSS: tarvik median %.1f MiB, bare app %.1f MiB"
              % (statistics.median(t[1] for t, _ in pairs) / 1024,
                 statistics.median(b[1] for _, b in pairs) / 1024))
        print("  RSS ratio    %s" % spread([t[1] / b[1] for t, b in pairs]))
    if any(t[2] != t[0] for t, _ in pairs):
        print("  with the palette painted too: %s median %.0f ms, ratio to the bare app %s"
              % (who, statistics.median(t[2] * 1000 for t, _ in pairs),
                 spread([t[2] / b[0] for t, b in pairs])))
        if both_limit is not None:
            verdict("frame and palette painted / bare app",
                    statistics.median([t[2] / b[0] for t, b in pairs]), both_limit)


def calculator_file(size):
    """A calculator program text of `size` bytes, with calculator characters
    (<< >> and the arrow) and line breaks."""
    line = b"\xab \x8d a b \xab a b + 2 / \xbb \xbb 'MEAN' STO\n"
    return (line * (size // len(line) + 1))[:size]


# --- the serial line --------------------------------------------------------


class Peer:
    """A peer program (lrzsz rx or sx) on pipes, or with a pty slave as its
    standard input and output (`terminal`), whose end is noticed with
    wait4, so that its CPU time, user and system, is known afterwards."""

    def __init__(self, argv, workdir, terminal=None):
        stdin = subprocess.PIPE if terminal is None else terminal
        stdout = subprocess.PIPE if terminal is None else terminal
        self.process = subprocess.Popen(argv, cwd=workdir, stdin=stdin, stdout=stdout,
                                        stderr=subprocess.DEVNULL)
        self.cpu = None
        self.returncode = None

    def alive(self):
        if self.returncode is not None:
            return False
        pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
        if not pid:
            return True
        self.returncode = os.waitstatus_to_exitcode(status)
        self.process.returncode = self.returncode
        self.cpu = usage.ru_utime + usage.ru_stime
        return False

    def kill(self):
        if self.alive():
            self.process.kill()
            while self.alive():
                time.sleep(0.01)


def relay(line, peer, rate, peer_sends=False, deadline_s=120, line_done=None, stream=None):
    """Carries bytes between `line` (a pty master, or the pipes of a second
    peer: (read fd, write fd)) and the peer's pipes until the peer has
    ended, or until `line_done()` says the program on the far side of
    `line` is finished (the peer is then killed); returns (first NAK
    delivered to the sender, EOT written by the sender). The sender is the
    far side of `line` unless `peer_sends`; `stream`, a SenderStream, is
    left holding what the sender sent."""
    line_in, line_out = (line, line) if isinstance(line, int) else line
    from_line, from_peer = Pacer(rate), Pacer(rate)
    stream = SenderStream() if stream is None else stream
    first_nak = None
    peer_out, peer_in = peer.process.stdout.fileno(), peer.process.stdin.fileno()
    os.set_blocking(peer_out, False)
    if line_in != line_out:
        os.set_blocking(line_in, False)
    start = time.perf_counter()
    peer_open = True
    while peer.alive() or peer_open or from_peer.next_due() is not None:
        now = time.perf_counter()
        if now - start > deadline_s:
            peer.kill()
            raise RuntimeError("the transfer did not end")
        waits = [t for t in (from_line.next_due(), from_peer.next_due()) if t is not None]
        timeout = max(0.0, min(waits) - now) if waits else 0.05
        readers = [line_in] + ([peer_out] if peer_open else [])
        ready, _, _ = select.select(readers, [], [], min(timeout, 0.05))
        now = time.perf_counter()
        hung_up = False
        if line_in in ready:
            try:
                data = os.read(line_in, 65536)
            except (OSError, BlockingIOError):
                # No one holds the device open (the program has ended).
                data = b""
                hung_up = True
                time.sleep(0.001)
        # Asked only when the line has hung up or stayed quiet, so that the
        # question costs the transfer nothing.
        if line_done is not None and (hung_up or not ready) and line_done():
            peer.kill()
            break
        if line_in in ready:
            if not peer_sends:
                stream.feed(data, now)
            from_line.put(data, now)
        if peer_out in ready:
            data = os.read(peer_out, 65536)
            if not data:
                peer_open = False
            if peer_sends:
                stream.feed(data, now)
            from_peer.put(data, now)
        now = time.perf_counter()
        out = from_line.take(now)
        if out:
            if peer_sends and first_nak is None and NAK in out:
                first_nak = now
            if peer.alive():
                try:
                    os.write(peer_in, out)
                except BrokenPipeError:
                    pass
        out = from_peer.take(now)
        if out:
            if not peer_sends and first_nak is None and NAK in out:
                first_nak = now
            try:
                os.write(line_out, out)
            except OSError:
                pass
    return first_nak, stream.eot_at


def start_rx(workdir, terminal=None):
    """rx receiving into received.bin: on pipes, or on the slave of a pty
    (`terminal`). On exit rx flushes its tty and may lose its own last ACK
    there, so a relay to rx on a pty ends when rx has ended."""
    return Peer(["rx", "-b", "-q", "received.bin"], workdir, terminal)


def start_sx(workdir, image):
    """sx sending `image`, once it waits for its receiver's first byte: the
    span measured from the first NAK holds none of sx's start, whichever
    receiver it meets (a receiver started with sx would hide part of it)."""
    path = pathlib.Path(workdir) / "image.bin"
    path.write_bytes(image)
    sx = Peer(["sx", "-b", "-q", path.name], workdir)
    deadline = time.perf_counter() + 10
    while not reading_stdin(sx.process.pid):
        if time.perf_counter() > deadline or not sx.alive():
            sx.kill()
            raise RuntimeError("sx did not start")
        time.sleep(0.002)
    return sx


def reading_stdin(pid):
    """Whether the process is blocked in a read of its standard input."""
    try:
        with open("/proc/%d/syscall" % pid) as call:
            return call.read().startswith("0 0x0 ")
    except OSError:
        return False


def holds_device(pid, device):
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == device:
                return True
        except OSError:
            pass
    return False


def text_of_blocks(blocks):
    """A text whose transfer image is exactly `blocks` blocks long."""
    length = blocks * 128 - 14
    line = b"<< 1 2 + 'A' STO >> "
    return (line * (length // len(line) + 1))[:length]


class SendBench:
    """One tarvik with COM1 on a pty whose master the bench relays to rx."""

    def __init__(self, desk, scratch, executable, blocks):
        self.desk = desk
        self.blocks = blocks
        self.master, slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(slave)
        self.device = os.ttyname(slave)
        # The program must find the device held by no one else.
        os.close(slave)
        ini = ("[Settings]\nComPort=0\nBaudRate=3\nShowSetStart=0\n[Ports]\nCOM1=%s\n"
               % self.device)
        self.app = App(desk, scratch, executable, td.FRAME_TITLE, ini=ini)
        (self.app.dir / "program.txt").write_bytes(text_of_blocks(blocks))
        self.program = self.app.start(["program.txt"])
        self.frame = self.program.frame()
        self.image = None
        # rx runs made again because rx's own input flush lost a frame.
        self.rx_repeated = 0
        # CPU seconds of every transfer: tarvik's from the receiver's start
        # to its end, sx's and rx's whole processes.
        self.cpu = {"tarvik": [], "sx": [], "rx": []}

    def close(self):
        self.program.kill()
        os.close(self.master)

    def _click(self, window, x, y):
        left, top, _, _ = self.desk.client_geometry(window)
        self.desk.click(left + x, top + y)

    def open_send_dialog(self):
        self.desk.key("F12", window=self.frame)
        dialog = self.program.wait_window(SEND_TITLE)
        self.desk.wait_for(lambda: holds_device(self.program.pid, self.device),
                           what="the send dialog to open COM1")
        return dialog

    def close_line_dialog(self, dialog):
        """Close on the send or receive dialog; waits until COM1 is free."""
        self._click(dialog, 283, 92)  # Close
        self.desk.wait_gone(dialog)
        self.desk.wait_for(lambda: not holds_device(self.program.pid, self.device),
                           what="the send dialog to close COM1")

    def tarvik_run(self, rate):
        with tempfile.TemporaryDirectory() as workdir:
            dialog = self.open_send_dialog()
            self._click(dialog, 60, 92)  # Send
            # The click reaches the program before the receiver's first NAK.
            time.sleep(0.3)
            cpu_before = cpu_s(self.program.pid)
            rx = start_rx(workdir)
            first_nak, eot = relay(self.master, rx, rate)
            self.cpu["tarvik"].append(cpu_s(self.program.pid) - cpu_before)
            self.cpu["rx"].append(rx.cpu)
            received = (pathlib.Path(workdir) / "received.bin").read_bytes()
            # rx has ACKed EOT: Close comes back once the program has the ACK.
            time.sleep(0.3)
            self.close_line_dialog(dialog)
        if self.image is None:
            if len(received) != self.blocks * 128:
                raise RuntimeError("tarvik sent %d bytes, not %d blocks" % (len(received), self.blocks))
            self.image = received
        elif received != self.image:
            raise RuntimeError("tarvik: the received file differs from the first transfer")
        if first_nak is None or eot is None:
            raise RuntimeError("tarvik: no NAK or no EOT seen")
        return eot - first_nak

    def sx_run(self, rate):
        with tempfile.TemporaryDirectory() as workdir:
            image_path = pathlib.Path(workdir) / "image.bin"
            image_path.write_bytes(self.image)
            line = os.open(self.device, os.O_RDWR | os.O_NOCTTY)
            sx = subprocess.Popen(["sx", "-b", "-q", str(image_path)], stdin=line, stdout=line,
                                  stderr=subprocess.DEVNULL, cwd=workdir)
            os.close(line)
            time.sleep(0.3)
            rx = start_rx(workdir)
            first_nak, eot = relay(self.master, rx, rate)
            self.cpu["sx"].append(process_cpu_s(sx, 30))
            self.cpu["rx"].append(rx.cpu)
            received = (pathlib.Path(workdir) / "received.bin").read_bytes()
        if received != self.image:
            raise RuntimeError("sx: the received file differs from the image")
        if first_nak is None or eot is None:
            raise RuntimeError("sx: no NAK or no EOT seen")
        return eot - first_nak

    def compare(self, rate, runs):
        """(tarvik, sx) times of `runs` pairs. Tarvik's first run gives the
        image that sx sends; from the second pair on, every other pair has sx
        first, so that neither sender always meets the line fresh or right
        after the other."""
        pairs = []
        self.cpu = {"tarvik": [], "sx": [], "rx": []}
        for run in range(runs):
            if run % 2:
                sx = self.sx_run(rate)
                pairs.append((self.tarvik_run(rate), sx))
            else:
                tarvik = self.tarvik_run(rate)
                pairs.append((tarvik, self.sx_run(rate)))
        return pairs

    # --- receive, and the command line ---------------------------------

    def receive_dialog_run(self, rate):
        """sx sends the image to tarvik's receive dialog (File, Receive
        from HP): first NAK to EOT, and tarvik's CPU meanwhile."""
        with tempfile.TemporaryDirectory() as workdir:
            self.desk.activate(self.frame)
            self.desk.key("alt+f")
            time.sleep(0.3)
            self.desk.key("r")
            dialog = self.program.wait_window(RECEIVE_TITLE)
            self.desk.wait_for(lambda: holds_device(self.program.pid, self.device),
                               what="the receive dialog to open COM1")
            cpu_before = cpu_s(self.program.pid)
            sx = start_sx(workdir, self.image)
            first_nak, eot = relay(self.master, sx, rate, peer_sends=True)
            self.cpu["tarvik"].append(cpu_s(self.program.pid) - cpu_before)
            self.cpu["sx"].append(sx.cpu)
            time.sleep(0.3)
            self.close_line_dialog(dialog)
        if first_nak is None or eot is None:
            raise RuntimeError("tarvik's receive: no NAK or no EOT seen")
        return eot - first_nak

    def command_line(self, args, workdir):
        """tarvik with `args` and --port COM1's device, started in the
        program's folder; returns it once it holds the device."""
        child = subprocess.Popen([str(self.app.dir / "tarvik")] + args + ["--port", self.device],
                                 cwd=workdir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=self.desk.env)
        self.desk.wait_for(lambda: holds_device(child.pid, self.device),
                           what="the command line to open the device")
        # The transfer's CPU, without the program's start: what it has used
        # once it holds the line is taken off its whole-process figure.
        child.cpu_before_transfer = cpu_s(child.pid)
        return child

    def receive_command_line_run(self, rate):
        with tempfile.TemporaryDirectory() as workdir:
            child = self.command_line(["--receive", "received.bin"], workdir)
            sx = start_sx(workdir, self.image)
            first_nak, eot = relay(self.master, sx, rate, peer_sends=True)
            self.cpu["tarvik"].append(process_cpu_s(child, 30) - child.cpu_before_transfer)
            self.cpu["sx"].append(sx.cpu)
            if child.returncode != 0:
                raise RuntimeError("tarvik --receive ended with %d" % child.returncode)
        if first_nak is None or eot is None:
            raise RuntimeError("tarvik --receive: no NAK or no EOT seen")
        return eot - first_nak

    def rx_receive_run(self, rate):
        """The peer of both receives: rx fed by the same sx through the
        same relay, on a raw pty as tarvik is (a pty costs about twice
        what a pipe costs per round trip, so rx on pipes would be measured
        on a faster wire). rx may lose its own last ACK when it flushes
        its tty on exit, after the EOT that ends the measured span: the
        relay ends once rx has, and sx, which may wait for that ACK, is
        killed then; the file rx wrote shows the transfer was whole.

        rx also flushes its input after every ACK. On a busy machine the
        next frame may already be there: it is lost, and rx waits seconds
        for it. Such a run measures the flush, not the line: it is run
        again (at most RX_REPEATS times), and counted in rx_repeated."""
        for _ in range(RX_REPEATS):
            stream = SenderStream()
            span = self._rx_receive_once(rate, stream)
            if stream.frames == self.blocks:
                return span
            # The CPU of the run that does not count goes with it.
            self.cpu["rx"].pop()
            self.cpu["sx"].pop()
            self.rx_repeated += 1
        raise RuntimeError("rx lost a frame to its own flush in %d runs in a row" % RX_REPEATS)

    def _rx_receive_once(self, rate, stream):
        with tempfile.TemporaryDirectory() as workdir:
            master, slave = os.openpty()
            tty.setraw(master)
            tty.setraw(slave)
            rx = start_rx(workdir, slave)
            os.close(slave)
            try:
                sx = start_sx(workdir, self.image)
                first_nak, eot = relay(master, sx, rate, peer_sends=True,
                                       line_done=lambda: not rx.alive(), stream=stream)
            finally:
                rx.kill()
                os.close(master)
            self.cpu["rx"].append(rx.cpu)
            self.cpu["sx"].append(sx.cpu)
            received = (pathlib.Path(workdir) / "received.bin").read_bytes()
        if rx.returncode != 0:
            raise RuntimeError("rx ended with %d" % rx.returncode)
        if received != self.image:
            raise RuntimeError("rx: the received file differs from the image")
        return eot - first_nak

    def send_command_line_run(self, rate):
        with tempfile.TemporaryDirectory() as workdir:
            shutil.copy2(self.app.dir / "program.txt", pathlib.Path(workdir) / "program.txt")
            child = self.command_line(["--send", "program.txt"], workdir)
            rx = start_rx(workdir)
            first_nak, eot = relay(self.master, rx, rate)
            self.cpu["tarvik"].append(process_cpu_s(child, 30) - child.cpu_before_transfer)
            self.cpu["rx"].append(rx.cpu)
            received = (pathlib.Path(workdir) / "received.bin").read_bytes()
            if child.returncode != 0:
                raise RuntimeError("tarvik --send ended with %d" % child.returncode)
        if received != self.image:
            raise RuntimeError("tarvik --send: the received file differs from the dialog's")
        return eot - first_nak

    def alternate(self, ours, peer, runs, rate):
        """(ours, peer) times of `runs` pairs, every other pair with the
        peer first."""
        pairs = []
        self.cpu = {"tarvik": [], "sx": [], "rx": []}
        self.rx_repeated = 0
        for run in range(runs):
            if run % 2:
                theirs = peer(rate)
                pairs.append((ours(rate), theirs))
            else:
                mine = ours(rate)
                pairs.append((mine, peer(rate)))
        return pairs

    def idle_send_cpu(self):
        dialog = self.open_send_dialog()
        self._click(dialog, 60, 92)  # Send: now it waits for the first NAK
        time.sleep(0.5)
        before = cpu_s(self.program.pid)
        time.sleep(IDLE_S)
        used = cpu_s(self.program.pid) - before
        self._click(dialog, 171, 92)  # Abort
        time.sleep(0.3)
        self.close_line_dialog(dialog)
        return used

    def idle_capture_cpu(self):
        self.desk.activate(self.frame)
        self.desk.key("alt+p")
        time.sleep(0.3)
        self.desk.key("Return")
        dialog = self.program.wait_window(CAPTURE_TITLE)
        time.sleep(0.5)
        before = cpu_s(self.program.pid)
        time.sleep(IDLE_S)
        used = cpu_s(self.program.pid) - before
        self._click(dialog, 168, 127)  # Cancel
        self.desk.wait_gone(dialog)
        return used


def idle_receive_cpu(bench):
    """CPU of the receive dialog (File, Receive from HP) waiting for a sender."""
    bench.desk.activate(bench.frame)
    bench.desk.key("alt+f")
    time.sleep(0.3)
    bench.desk.key("r")
    dialog = bench.program.wait_window(RECEIVE_TITLE)
    bench.desk.wait_for(lambda: holds_device(bench.program.pid, bench.device),
                        what="the receive dialog to open COM1")
    time.sleep(0.5)
    before = cpu_s(bench.program.pid)
    time.sleep(IDLE_S)
    used = cpu_s(bench.program.pid) - before
    bench._click(dialog, 171, 92)  # Abort
    time.sleep(0.3)
    bench.close_line_dialog(dialog)  # Close, and COM1 is free again
    return used


def report_transfer(name, pairs, cpu, peer, limit_s=None, wall_limit=None, cpu_limit=None):
    """One transfer kind: times and CPU of tarvik and its peer (sx for a
    send, rx for a receive), pair by pair, and the targets."""
    tarvik = [t for t, _ in pairs]
    theirs = [s for _, s in pairs]
    print("%s, %d runs (%s), first NAK to EOT written: tarvik median %.4f s, %s median %.4f s"
          % (name, len(pairs), load(), statistics.median(tarvik), peer, statistics.median(theirs)))
    print("  tarvik / %s  %s" % (peer, spread([t / s for t, s in pairs])))
    other = "rx" if peer == "sx" else "sx"
    print("  CPU per transfer: tarvik median %.4f s, %s (the whole process) median %.4f s,"
          " %s on the other end median %.4f s"
          % (statistics.median(cpu["tarvik"]), peer, statistics.median(cpu[peer]), other,
             statistics.median(cpu[other])))
    cpu_ratios = [t / s for t, s in zip(cpu["tarvik"], cpu[peer]) if s > 0]
    if cpu_ratios:
        print("  CPU tarvik / %s  %s" % (peer, spread(cpu_ratios)))
    if wall_limit is not None:
        verdict("time / %s" % peer, statistics.median([t / s for t, s in pairs]), wall_limit)
    if cpu_limit is not None and cpu_ratios:
        verdict("CPU / %s" % peer, statistics.median(cpu_ratios), cpu_limit)
    if limit_s is not None:
        print("  line-rate limit %.3f s: tarvik %s" % (limit_s, spread([t / limit_s for t in tarvik])))
        print("                        %-6s %s" % (peer, spread([s / limit_s for s in theirs])))
        # Both sides go through the same relay: the peer's factor is the
        # floor the relay itself sets, and tarvik is held to it.
        floor = statistics.median([s / limit_s for s in theirs])
        verdict("time / line-rate limit (peer's floor %.3f)" % floor,
                statistics.median([t / limit_s for t in tarvik]), max(floor, 1.0) * 1.002)


def report_rx_repeated(bench):
    if bench.rx_repeated:
        print("  rx runs made again because rx's own input flush lost a frame: %d"
              % bench.rx_repeated)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--only", default="start,open,send,receive,cli,idle")
    parser.add_argument("--display", type=int, default=None,
                        help="the X display number to run on (default: the first free one)")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    tarvik_exe = pathlib.Path(args.build) / "bin" / "tarvik"
    bare_exe = pathlib.Path(args.build) / "bin" / "bareapp"
    for exe in (tarvik_exe, bare_exe):
        if not os.access(exe, os.X_OK):
            sys.exit("build first: cmake --build %s (no %s)" % (args.build, exe))

    with td.Desktop(display=args.display) as desk, tempfile.TemporaryDirectory(prefix="tarvikbench-") as scratch:
        watch = PaintWatch(desk.display)
        if "start" in parts:
            tarvik = App(desk, scratch, tarvik_exe, td.FRAME_TITLE, also=[PALETTE_TITLE])
            bare = App(desk, scratch, bare_exe, BARE_TITLE)
            # What the splash and the palette's window cost on this desktop
            # when the least a program can draw goes into them, measured in
            # the same rounds.
            floor = App(desk, scratch, bare_exe, BARE_TITLE, also=[BARE_PALETTE_TITLE])
            pairs, others = compare_first_paint(watch, tarvik, bare, args.runs, also=[floor],
                                                args_of=lambda app: ["--windows"] if app is floor else [])
            report_first_paint("start-up to first paint", pairs, frame_limit=1.15, both_limit=1.25)
            report_first_paint("  the bare app with the same windows as tarvik, in the same rounds",
                               others[floor], rss=False, who="with them")
            print("  tarvik / the bare app with the same windows: frame %s"
                  % spread([t[0] / f[0] for (t, _), (f, _) in zip(pairs, others[floor])]))
            print("  tarvik / the bare app with the same windows: frame and palette %s"
                  % spread([t[2] / f[2] for (t, _), (f, _) in zip(pairs, others[floor])]))
            tarvik = App(desk, scratch, tarvik_exe, td.FRAME_TITLE, folders=FOLDERS,
                         also=[PALETTE_TITLE])
            bare = App(desk, scratch, bare_exe, BARE_TITLE, folders=FOLDERS)
            report_first_paint("start-up, %d folders in the working directory" % FOLDERS,
                               compare_first_paint(watch, tarvik, bare, args.runs))
        if "open" in parts:
            tarvik = App(desk, scratch, tarvik_exe, td.FRAME_TITLE, also=[PALETTE_TITLE])
            bare = App(desk, scratch, bare_exe, BARE_TITLE)
            for app in (tarvik, bare):
                (app.dir / "program.txt").write_bytes(calculator_file(OPEN_FILE_BYTES))
            report_first_paint("start-up showing a %d-byte file" % OPEN_FILE_BYTES,
                               compare_first_paint(watch, tarvik, bare, args.runs,
                                                   lambda app: ["program.txt"]), rss=False)
        limit = (1 + 20 * (FRAME + 1)) / 960.0
        if "send" in parts:
            bench = SendBench(desk, scratch, tarvik_exe, 255)
            try:
                pairs = bench.compare(None, args.runs)
                report_transfer("send dialog, 255 blocks unpaced", pairs, bench.cpu, "sx",
                                wall_limit=1.0, cpu_limit=2.0)
            finally:
                bench.close()
            bench = SendBench(desk, scratch, tarvik_exe, 20)
            try:
                pairs = bench.compare(960, max(3, args.runs // 2))
                report_transfer("send dialog, 20 blocks paced to 960 bytes/s", pairs, bench.cpu, "sx",
                                limit)
            finally:
                bench.close()
        for blocks, rate in ((255, None), (20, 960)):
            if not parts & {"receive", "cli"}:
                break
            runs = args.runs if rate is None else max(3, args.runs // 2)
            paced = "unpaced" if rate is None else "paced to 960 bytes/s"
            targets = dict(wall_limit=1.0, cpu_limit=2.0) if rate is None else dict(limit_s=limit)
            bench = SendBench(desk, scratch, tarvik_exe, blocks)
            try:
                # The image every sender sends: what tarvik's send dialog sends.
                bench.tarvik_run(rate)
                if "receive" in parts:
                    pairs = bench.alternate(bench.receive_dialog_run, bench.rx_receive_run, runs, rate)
                    report_transfer("receive dialog, %d blocks %s" % (blocks, paced), pairs, bench.cpu,
                                    "rx", **targets)
                    report_rx_repeated(bench)
                if "cli" in parts:
                    pairs = bench.alternate(bench.receive_command_line_run, bench.rx_receive_run, runs,
                                            rate)
                    report_transfer("tarvik --receive, %d blocks %s" % (blocks, paced), pairs,
                                    bench.cpu, "rx", **targets)
                    report_rx_repeated(bench)
                    pairs = bench.alternate(bench.send_command_line_run, bench.sx_run, runs, rate)
                    report_transfer("tarvik --send, %d blocks %s" % (blocks, paced), pairs, bench.cpu,
                                    "sx", **targets)
            finally:
                bench.close()
        if "idle" in parts:
            bench = SendBench(desk, scratch, tarvik_exe, 1)
            try:
                print("CPU while a dialog waits %.0f s for the calculator:" % IDLE_S)
                print("  send dialog, waiting for the first NAK: %.4f s" % bench.idle_send_cpu())
                print("  capture dialog, waiting for a print:    %.4f s" % bench.idle_capture_cpu())
                print("  receive dialog, waiting for a sender:   %.4f s" % idle_receive_cpu(bench))
            finally:
                bench.close()


if __name__ == "__main__":
    main()
