# SPDX-License-Identifier: MIT
"""Names on the command line, as the file system spells them."""

import os
import unittest

import tarvikdesktop as td

LATIN1_NAME = os.fsdecode(b"caf\xe9.hp")  # not UTF-8: the byte 0xE9 alone
NO_PALETTE = "[Settings]\nShowSetStart=0\n"


class CommandLine(unittest.TestCase):
    def test_a_name_that_is_not_utf8_opens_and_saves_its_file(self):
        with td.Desktop() as desk:
            program, _ = desk.start_active(args=[LATIN1_NAME], ini=NO_PALETTE, files={LATIN1_NAME: b"1 2 +"})
            desk.type("Q")
            desk.key("F2")
            self.assertEqual(program.wait_file_changed(LATIN1_NAME, b"1 2 +"), b"Q1 2 +")
            names = [name for name in os.listdir(os.fsencode(program.dir)) if name.startswith(b"caf")]
            self.assertEqual(names, [b"caf\xe9.hp"])
            program.kill()

    def test_a_fifo_is_refused_without_blocking_the_start(self):
        with td.Desktop() as desk:
            first = desk.start(ini=NO_PALETTE)
            first.kill()
            os.mkfifo(first.dir / "pipe.hp")
            # The box that refuses the name comes up before the frame, as a
            # start that opened no file; OK, and the frame follows.
            program = desk.start_in(first.dir, args=["pipe.hp"])
            box = program.frame()
            self.assertLess(desk.client_geometry(box)[2], 400)
            desk.activate(box)
            desk.key("Return")
            desk.wait_for(lambda: any(desk.client_geometry(window)[2] > 400
                                      for window in desk.windows(title="Tarvik for Windows",
                                                                 pid=program.pid)),
                          what="the frame")
            self.assertEqual(program.exit(), 0)


if __name__ == "__main__":
    td.main()
