# SPDX-License-Identifier: MIT
"""Receive from HP on a desktop: F11 opens the dialog over a pseudo-terminal
playing the calculator, Escape closes it while it only listens, and after a
transfer Enter closes it and the text waits in a new, modified window."""

import unittest

import tarvikdesktop as td
from ptycalculator import PtyCalculator

SOH, EOT, ACK, NAK, CAN = 0x01, 0x04, 0x06, 0x15, 0x18


def transfer_image(text):
    """The calculator's binary object file of one string, whole blocks."""
    v = 16 * (2 * len(text) + 5)
    image = b"HPHP48-P\x2c\x2a" + bytes([v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF]) + text
    return image + bytes(128 - len(image) % 128)


def frame(image, number):
    data = image[(number - 1) * 128:number * 128]
    return bytes([SOH, number & 0xFF, 255 - (number & 0xFF)]) + data + bytes([sum(data) & 0xFF])


class ReceiveFromHP(unittest.TestCase):
    def test_f11_escape_transfer_enter_and_the_new_window(self):
        text = b"\xab 1 2 + \x8d X\nSTO \xbb"
        image = transfer_image(text)
        calculator = PtyCalculator()
        self.addCleanup(calculator.close)
        with td.Desktop() as desk:
            ini = "[Settings]\nShowSetStart=0\n[Ports]\nCOM1=%s\n" % calculator.path
            program = desk.start(ini=ini)
            frame_window = program.frame()

            # Listening only: Escape closes the dialog and cancels.
            desk.key("F11", window=frame_window)
            dialog = program.wait_window("Receive file from HP")
            calculator.wait_for(bytes([NAK]))
            desk.key("Escape", window=dialog)
            desk.wait_gone(dialog)
            calculator.wait_for(bytes([CAN, CAN]))

            desk.key("F11", window=frame_window)
            dialog = program.wait_window("Receive file from HP")
            calculator.wait_for(bytes([NAK]))
            calculator.send(frame(image, 1))
            calculator.wait_for(bytes([ACK]))
            calculator.send(bytes([EOT]))
            calculator.wait_for(bytes([ACK]))
            # Close is the default button once the transfer has succeeded.
            desk.wait_for(lambda: desk.active_window() == dialog, what="the dialog active")
            desk.key("Return")
            desk.wait_gone(dialog)

            # The new window is modified: leaving asks to save it.
            desk.key("ctrl+x", window=frame_window)
            question = program.wait_window("Confirm")
            desk.key("Return", window=question)
            save_as = program.wait_window("Save As")
            target = program.dir / "received.hp"
            desk.type(str(target))
            desk.key("Return", window=save_as)
            self.assertEqual(program.wait_exit(), 0)
            self.assertEqual(target.read_bytes(), text.replace(b"\n", b"\r\n"))


if __name__ == "__main__":
    td.main()
