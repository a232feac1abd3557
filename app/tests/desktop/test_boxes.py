# SPDX-License-Identifier: MIT
"""Message boxes as a user meets them: above the palette, wide enough."""

import unittest

import tarvikdesktop as td

PALETTE = "HP48 Character Set"
TOO_BIG = b"x" * 40000  # more than an editor window may hold
# Parts of a caption that are not its text: the icon on the left, the
# buttons on the right.
CAPTION_ICON_PX = 22
CAPTION_BUTTONS_PX = 66


def caption_text_width(desk, window):
    """Width in pixels of the caption text the window manager draws (light
    letters on an active caption), between its icon and its buttons."""
    x, y, w, _ = desk.outer_geometry(window)
    top = desk.frame_extents(window)[2]
    caption = desk.screenshot().crop(x + CAPTION_ICON_PX, y, w - CAPTION_ICON_PX - CAPTION_BUTTONS_PX, top)
    columns = [column for column in range(caption.width)
               if any(min(caption.pixel(column, row)) > 220 for row in range(caption.height))]
    return columns[-1] - columns[0] + 1 if columns else 0


class Boxes(unittest.TestCase):
    def test_error_box_at_start_up_lies_above_the_palette(self):
        with td.Desktop() as desk:
            program = desk.start(args=["big.hp"], files={"big.hp": TOO_BIG}, wait=False)
            palette = program.wait_window(PALETTE)
            # The frame shows only once the box is answered: the one window
            # with the program's title is the box.
            box = program.wait_window(td.FRAME_TITLE)
            desk.wait_geometry_settled(box)
            stacking = desk.stacking()
            self.assertIn(box, stacking)
            self.assertIn(palette, stacking)
            self.assertGreater(stacking.index(box), stacking.index(palette))
            # And no part of it is covered by the palette.
            bx, by, bw, bh = desk.outer_geometry(box)
            px, py, pw, ph = desk.outer_geometry(palette)
            overlap = (max(bx, px) < min(bx + bw, px + pw)
                       and max(by, py) < min(by + bh, py + ph))
            self.assertTrue(overlap, "this start-up puts the box over the palette")
            desk.activate(box)
            desk.key("Return")
            desk.wait_gone(box)
            frame = program.frame()
            self.assertNotEqual(frame, box)
            program.exit()

    def test_short_error_box_is_wide_enough_for_its_caption(self):
        with td.Desktop() as desk:
            program = desk.start(args=["big.hp"], files={"big.hp": TOO_BIG},
                                 ini="[Settings]\nShowSetStart=0\n", wait=False)
            box = program.wait_window(td.FRAME_TITLE)
            desk.wait_geometry_settled(box)
            desk.activate(box)
            in_box = caption_text_width(desk, box)
            desk.key("Return")
            desk.wait_gone(box)
            frame = program.frame()
            self.assertNotEqual(frame, box)
            desk.wait_geometry_settled(frame)
            desk.activate(frame)
            # The frame is wide: its caption, the same text, is drawn whole.
            in_frame = caption_text_width(desk, frame)
            self.assertGreater(in_frame, 0)
            self.assertEqual(in_box, in_frame)
            program.exit()


if __name__ == "__main__":
    td.main()
