# SPDX-License-Identifier: MIT
"""Return in the link dialogs presses the button that has the focus: Send,
which has it when the send dialog opens, starts the transfer; in the receive
dialog, Tab to Close and Return closes it."""

import unittest

import tarvikdesktop as td
from ptycalculator import PtyCalculator

SOH, NAK, CAN = 0x01, 0x15, 0x18


class LinkKeys(unittest.TestCase):
    def test_return_presses_the_focused_button(self):
        calculator = PtyCalculator()
        self.addCleanup(calculator.close)
        with td.Desktop() as desk:
            ini = "[Settings]\nShowSetStart=0\n[Ports]\nCOM1=%s\n" % calculator.path
            program, frame_window = desk.start_active(args=["a.hp"], files={"a.hp": b"1 2 +"}, ini=ini)

            # Send has the focus: Return starts the transfer, which waits
            # for the calculator's NAK and then sends the first block.
            desk.key("F12", window=frame_window)
            dialog = program.wait_window("Send file to HP")
            desk.wait_for(lambda: desk.active_window() == dialog, what="the send dialog active")
            desk.key("Return")
            # The calculator asks until the first block comes (a NAK before
            # the transfer has started is not an answer).
            for _ in range(30):
                calculator.send(bytes([NAK]))
                try:
                    calculator.wait_for(bytes([SOH]), timeout=1.0)
                    break
                except td.DesktopError:
                    continue
            else:
                self.fail("Return did not start the transfer")
            # The calculator cancels; the dialog can be closed again.
            calculator.send(bytes([CAN]))
            calculator.wait_for(bytes([CAN]))
            desk.key("Escape")
            desk.wait_gone(dialog)

            # The receive dialog listens at once; Tab from Abort to Close,
            # then Return closes it, and the calculator hears the cancel.
            desk.key("F11", window=frame_window)
            dialog = program.wait_window("Receive file from HP")
            desk.wait_for(lambda: desk.active_window() == dialog, what="the receive dialog active")
            calculator.wait_for(bytes([NAK]))
            desk.key("Tab")
            desk.key("Return")
            desk.wait_gone(dialog)
            calculator.wait_for(bytes([CAN, CAN]))
            program.exit()


if __name__ == "__main__":
    td.main()
