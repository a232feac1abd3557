# SPDX-License-Identifier: MIT
"""The settings dialog's radio groups as drawn: items below the frame's top."""

import os
import sys
import unittest

import tarvikdesktop as td

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_geometry as geometry  # noqa: E402  (the dialog's opener)

# The groups in the dialog's client area, and where their first item's
# round indicator stands across a group.
GROUPS = {"Current COM Port": (24, 16, 113, 121), "Baud Rate": (208, 16, 89, 121)}
INDICATOR_COLUMNS = range(9, 22)


def differs(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) > 24


class RadioGroups(unittest.TestCase):
    def test_first_item_stands_below_the_frames_top_line(self):
        with td.Desktop() as desk:
            program = desk.start(ini="[Settings]\nShowSetStart=0\n")
            settings = geometry.open_settings(desk, program)
            desk.wait_geometry_settled(settings)
            x, y, _, _ = desk.client_geometry(settings)
            shot = desk.screenshot()
            for caption, (left, top, width, height) in GROUPS.items():
                with self.subTest(group=caption):
                    group = shot.crop(x + left, y + top, width, height)
                    # The top line, found near the right end, past the caption.
                    probe = width - 6
                    background = group.pixel(probe, 0)
                    line = next(row for row in range(height)
                                if differs(group.pixel(probe, row), background))
                    colour = group.pixel(probe, line)
                    crossed = [column for column in INDICATOR_COLUMNS
                               if differs(group.pixel(column, line), colour)]
                    self.assertEqual(crossed, [], "the first item crosses the top line at row %d" % line)
            program.kill()


if __name__ == "__main__":
    td.main()
