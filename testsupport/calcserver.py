#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A scripted HP48 in Kermit SERVER mode, for the tests.

Runs on one end of a pty pair (a socat bridge: the program under test opens
the other end) and answers as the calculator does:

- its send-init is "~* @-#Y3": 94-byte packets, 10 s time-out, no padding,
  CR as end of line, '#' control prefix, 8th-bit prefix only when asked,
  block check 3, no repeat prefix;
- command packets (S, I, R, G, C) are taken only with block check 1, as
  the calculator reads them; a packet with a bad check is NAKed;
- while idle it sends a NAK every --idle-nak seconds;
- after each transaction it is busy for --pause seconds and drops what
  arrives meanwhile, so a client has to leave it that pause;
- G D answers with the directory reply: a path line "{ HOME DIR }" with the
  free memory, then "NAME size type checksum" per variable;
- R NAME sends the variable (the bytes of the file NAME in the current
  directory), E "Undefined Name" when there is none;
- S takes files into the current directory, byte for byte;
- C TEXT evaluates the text on a small stack: numbers, + - *, strings in
  quotes, HOME, UPDIR and the name of a sub-directory (enters it); the reply
  is the stack as text, one level a line, highest level first;
- G F and G L are acknowledged and end the server.

The calculator's memory is a folder (--root): files are variables, folders
are directories. A name's bytes above 127 (the calculator's characters),
'%' and '/' are written %XX in the file's name ("%8D%85X" for the variable
whose name is bytes 8D 85 58), so names need no locale. Every packet taken is logged to --log as one line, its
type and its decoded data (for example "G F", "R NOTES", "C UPDIR"), and
a line "." at the end of each transaction, and a line "~" when packets
came during the pause after one and were lost.
"ready" goes to standard output once the line is open.
"""

import argparse
import os
import select
import sys
import termios
import time
import tty
import urllib.parse

SOH = 1
CR = 13
SERVER_INIT = b"~* @-#Y3"


def tochar(n):
    return n + 32


def unchar(c):
    return c - 32


def ctl(c):
    return c ^ 64


def check1(data):
    s = sum(data)
    return bytes([tochar((s + ((s & 192) >> 6)) & 63)])


def check2(data):
    s = sum(data) & 4095
    return bytes([tochar((s >> 6) & 63), tochar(s & 63)])


def crc(data):
    value = 0
    for c in data:
        q = (value ^ c) & 15
        value = (value >> 4) ^ (q * 0o10201)
        q = (value ^ (c >> 4)) & 15
        value = (value >> 4) ^ (q * 0o10201)
    return value


def check3(data):
    v = crc(data)
    return bytes([tochar((v >> 12) & 15), tochar((v >> 6) & 63), tochar(v & 63)])


CHECKS = {1: check1, 2: check2, 3: check3}


class Quoting:
    def __init__(self):
        self.qctl = ord("#")
        self.qbin = None
        self.rept = None


def encode_byte(b, q):
    out = b""
    if q.qbin is not None and b & 128:
        out += bytes([q.qbin])
        b &= 127
    low = b & 127
    if low < 32 or low == 127:
        out += bytes([q.qctl, ctl(b)])
    elif b in (q.qctl, q.qbin, q.rept):
        out += bytes([q.qctl, b])
    else:
        out += bytes([b])
    return out


def decode(data, q):
    out = bytearray()
    i = 0
    while i < len(data):
        count = 1
        if q.rept is not None and data[i] == q.rept and i + 1 < len(data):
            count = unchar(data[i + 1])
            i += 2
        high = 0
        if q.qbin is not None and i < len(data) and data[i] == q.qbin:
            high = 128
            i += 1
        if i >= len(data):
            break
        c = data[i]
        if c == q.qctl and i + 1 < len(data):
            i += 1
            c = data[i]
            if 63 <= (c & 127) <= 95:
                c = ctl(c)
        out += bytes([c | high]) * count
        i += 1
    return bytes(out)


class Line:
    """The calculator's end of the cable."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        try:
            tty.setraw(self.fd)
            attrs = termios.tcgetattr(self.fd)
            attrs[3] &= ~termios.ECHO
            termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        except termios.error:
            pass
        self.buffer = bytearray()

    def write(self, data):
        while data:
            n = os.write(self.fd, data)
            data = data[n:]

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 4096)
        except OSError:
            chunk = b""
        if not chunk:
            raise EOFError
        self.buffer += chunk
        return True

    def drain(self):
        while self.read_some(0):
            pass
        self.buffer.clear()


class Packet:
    def __init__(self, seq, type_, data, good, check_len):
        self.seq = seq
        self.type = type_
        self.data = data
        self.good = good
        self.check_len = check_len


class Server:
    def __init__(self, args):
        self.args = args
        self.line = Line(args.link)
        self.root = os.path.abspath(args.root)
        self.path = []  # directories below HOME
        self.stack = []
        self.log = open(args.log, "a", buffering=1) if args.log else None
        self.client_maxl = 80
        self.client_time = 10
        self.client_eol = CR
        self.check = 1
        self.send_q = Quoting()
        self.recv_q = Quoting()

    # -- the line ------------------------------------------------------

    def next_packet(self, timeout, checks):
        """The next packet, or None after timeout seconds. checks is the
        block check the packet should carry; a packet whose length does not
        fit it, or whose check is wrong, comes back with good False."""
        end = time.monotonic() + timeout
        while True:
            packet = self.take_packet(checks)
            if packet is not None:
                return packet
            left = end - time.monotonic()
            if left <= 0:
                return None
            self.line.read_some(left)

    def take_packet(self, check_type):
        buf = self.line.buffer
        while True:
            start = buf.find(bytes([SOH]))
            if start < 0:
                buf.clear()
                return None
            del buf[:start]
            if len(buf) < 2:
                return None
            length = unchar(buf[1])
            if length < 3 or length > 94:
                del buf[:1]
                continue
            if len(buf) < 2 + length:
                inner = buf[1:]
                if SOH in inner:
                    del buf[: 1 + inner.index(SOH)]
                    continue
                return None
            body = bytes(buf[1 : 2 + length])
            del buf[: 2 + length]
            seq = unchar(body[1])
            type_ = chr(body[2])
            n = check_type
            if length < 2 + n:
                return Packet(seq, type_, b"", False, n)
            data = body[3 : len(body) - n]
            good = CHECKS[n](body[: len(body) - n]) == body[len(body) - n :]
            return Packet(seq, type_, data, good, n)

    def send_packet(self, type_, seq, data, check_type):
        body = bytes([tochar(len(data) + 2 + check_type), tochar(seq % 64), ord(type_)]) + data
        packet = bytes([SOH]) + body + CHECKS[check_type](body) + bytes([self.client_eol])
        self.line.write(packet)
        return packet

    def note(self, packet, text):
        if self.log:
            shown = text.decode("latin-1")
            self.log.write(packet.type + (" " + shown if shown else "") + "\n")

    # -- parameters -----------------------------------------------------

    def take_init(self, data):
        fields = data + b" " * 9
        self.client_maxl = min(unchar(fields[0]) or 80, 94)
        self.client_time = unchar(fields[1]) or 10
        self.client_eol = unchar(fields[4]) if len(data) > 4 else CR
        qbin = chr(fields[6]) if len(data) > 6 else "N"
        chkt = chr(fields[7]) if len(data) > 7 else "1"
        # The block check is the one both asked for (ours is 3), else 1.
        self.check = 3 if chkt == "3" else 1
        self.send_q = Quoting()
        self.recv_q = Quoting()
        if qbin not in "YN " and 33 <= ord(qbin) <= 126:
            self.send_q.qbin = ord(qbin)
            self.recv_q.qbin = ord(qbin)

    # -- sending (a GET, or a reply to show) ----------------------------

    def exchange(self, type_, seq, data, check_type):
        """Sends a packet until the client ACKs it; the ACK's data, or None
        when the client gave up or went silent."""
        sent = self.send_packet(type_, seq, data, check_type)
        for _ in range(10):
            packet = self.next_packet(self.client_time, self.check)
            while packet is not None:
                if packet.good and packet.type == "E":
                    self.note(packet, decode(packet.data, self.recv_q))
                    return None
                if packet.good and packet.type == "Y" and packet.seq == seq % 64:
                    return packet.data
                if packet.good and packet.type == "N" and packet.seq == (seq + 1) % 64:
                    return b""
                if packet.type == "N" or not packet.good:
                    break
                packet = self.next_packet(self.client_time, self.check)
            self.line.write(sent)
        return None

    def send_as_sender(self, header_type, name, contents):
        # The S packet and its answer use block check 1.
        answer = self.exchange("S", 0, SERVER_INIT, 1)
        if answer is None:
            return
        self.take_init(answer)
        n = self.check
        seq = 1
        if self.exchange(header_type, seq, name, n) is None:
            return
        room = self.client_maxl - 2 - n
        encoded = [encode_byte(b, self.send_q) for b in contents]
        i = 0
        while i < len(encoded):
            chunk = b""
            while i < len(encoded) and len(chunk) + len(encoded[i]) <= room:
                chunk += encoded[i]
                i += 1
            seq += 1
            if self.exchange("D", seq, chunk, n) is None:
                return
        seq += 1
        if self.exchange("Z", seq, b"", n) is None:
            return
        seq += 1
        self.exchange("B", seq, b"", n)

    # -- receiving (the client's SEND) ----------------------------------

    def receive_files(self, first):
        self.take_init(first.data)
        self.send_packet("Y", 0, SERVER_INIT, 1)
        last_ack = (0, SERVER_INIT, 1)
        expected = 1
        name = None
        contents = bytearray()
        tries = 0
        while tries < 10:
            packet = self.next_packet(self.client_time, self.check)
            if packet is None or not packet.good:
                tries += 1
                self.send_packet("N", expected, b"", self.check)
                continue
            if packet.seq == (expected - 1) % 64:
                self.send_packet("Y", last_ack[0], last_ack[1], last_ack[2])
                continue
            if packet.seq != expected % 64:
                continue
            tries = 0
            if packet.type == "F":
                name = decode(packet.data, self.recv_q)
                contents = bytearray()
                self.note(packet, name)
            elif packet.type == "D":
                contents += decode(packet.data, self.recv_q)
            elif packet.type == "Z":
                self.note(packet, packet.data)
                if name is not None and packet.data != b"D":
                    with open(self.disk(name), "wb") as out:
                        out.write(contents)
                name = None
            elif packet.type == "E":
                self.note(packet, decode(packet.data, self.recv_q))
                return
            elif packet.type == "B":
                self.note(packet, b"")
                self.send_packet("Y", packet.seq, b"", self.check)
                return
            elif packet.type != "A":
                continue
            self.send_packet("Y", packet.seq, b"", self.check)
            last_ack = (packet.seq, b"", self.check)
            expected += 1

    # -- the calculator's memory ----------------------------------------

    def here(self):
        return os.path.join(self.root, *self.path)

    def disk(self, name):
        """The file of the variable name (bytes) in the current directory."""
        safe = " !\"#$&'()*+,-.:;<=>?@[]^_`{|}~"
        return os.path.join(self.here(), urllib.parse.quote_from_bytes(name, safe=safe))

    def variables(self):
        names = sorted(urllib.parse.unquote_to_bytes(n) for n in os.listdir(self.here()))
        return [n for n in names if not n.startswith(b".")]

    def type_of(self, name):
        full = self.disk(name)
        if os.path.isdir(full):
            return b"Directory"
        with open(full, "rb") as f:
            head = f.read(13)
        if head.startswith(b"HPHP48-"):
            prolog = head[8] | (head[9] << 8) | (head[10] << 16) if len(head) >= 11 else 0
            return b"String" if prolog & 0xFFFFF == 0x02A2C else b"Program"
        if head.startswith(b"%%HP:"):
            return b"Program"
        return b"String"

    def directory_reply(self):
        path = [urllib.parse.unquote_to_bytes(p) for p in self.path]
        lines = [b"{ " + b" ".join([b"HOME"] + path) + b" }  31412.5"]
        for name in self.variables():
            full = self.disk(name)
            if os.path.isdir(full):
                size = 5 + 4 * len(os.listdir(full))
                total = 0
            else:
                with open(full, "rb") as f:
                    data = f.read()
                size = len(data)
                total = crc(data)
            lines.append(b"%s %d.5 %s %d" % (name, size, self.type_of(name), total))
        return b"\r\n".join(lines) + b"\r\n"

    def evaluate(self, text):
        words = text.split()
        for word in words:
            if word == b"HOME":
                self.path = []
            elif word == b"UPDIR":
                self.path = self.path[:-1]
            elif word.startswith(b'"'):
                self.stack.append(word)
            elif word in (b"+", b"-", b"*") and len(self.stack) >= 2:
                b, a = self.stack.pop(), self.stack.pop()
                x, y = float(a), float(b)
                r = x + y if word == b"+" else x - y if word == b"-" else x * y
                self.stack.append(b"%d" % r if r == int(r) else b"%r" % r)
            elif os.path.isdir(self.disk(word)):
                self.path.append(os.path.basename(self.disk(word)))
            else:
                try:
                    float(word)
                    self.stack.append(word)
                except ValueError:
                    self.stack.append(b"'" + word + b"'")
        return b"".join(level + b"\r\n" for level in self.stack)

    # -- the server loop ------------------------------------------------

    def serve(self):
        print("ready", flush=True)
        next_nak = time.monotonic() + self.args.idle_nak
        while True:
            packet = self.next_packet(max(next_nak - time.monotonic(), 0), 1)
            if packet is None:
                self.send_packet("N", 0, b"", 1)
                next_nak = time.monotonic() + self.args.idle_nak
                continue
            if not packet.good:
                # A command in another block check reads as damaged.
                self.send_packet("N", packet.seq, b"", 1)
                continue
            self.check = 1
            self.recv_q = Quoting()
            data = decode(packet.data, self.recv_q)
            if packet.type in "SIRGC":
                self.note(packet, data if packet.type != "S" else b"")
            if packet.type == "I":
                self.take_init(packet.data)
                self.send_packet("Y", packet.seq, SERVER_INIT, 1)
                continue
            if packet.type == "S":
                self.receive_files(packet)
            elif packet.type == "R":
                full = self.disk(data)
                if os.path.isfile(full):
                    with open(full, "rb") as f:
                        contents = f.read()
                    self.send_as_sender("F", data, contents)
                else:
                    self.send_packet("E", 0, b"Undefined Name", 1)
            elif packet.type == "G" and data[:1] in (b"F", b"L"):
                self.send_packet("Y", packet.seq, b"", 1)
                time.sleep(0.2)
                return
            elif packet.type == "G" and data[:1] == b"D":
                self.send_as_sender("X", b"", self.directory_reply())
            elif packet.type == "C":
                self.send_as_sender("X", b"", self.evaluate(data))
            elif packet.type in "GK":
                self.send_packet("E", packet.seq, b"Unimplemented Server Command", 1)
            else:
                continue
            if self.log:
                self.log.write(".\n")
            # The calculator is busy after a transaction (it redraws its
            # screen) and loses what comes meanwhile.
            end = time.monotonic() + self.args.pause
            while time.monotonic() < end:
                self.line.read_some(end - time.monotonic())
            if self.log and SOH in self.line.buffer:
                self.log.write("~\n")
            self.line.buffer.clear()
            next_nak = time.monotonic() + self.args.idle_nak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--link", required=True, help="the pty to open")
    parser.add_argument("--root", required=True, help="the calculator's HOME as a folder")
    parser.add_argument("--log", help="where each packet taken is logged")
    parser.add_argument("--idle-nak", type=float, default=3.0, help="seconds between idle NAKs")
    parser.add_argument("--pause", type=float, default=0.5, help="seconds busy after a transaction")
    args = parser.parse_args()
    try:
        Server(args).serve()
    except EOFError:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
