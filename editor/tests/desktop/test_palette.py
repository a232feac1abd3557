# SPDX-License-Identifier: MIT
"""The character palette under a window manager: the mark of Show
Characters follows what the user sees."""

import re
import unittest

import tarvikdesktop as td

PALETTE = "HP48 Character Set"
# A palette still hidden after this long has not been shown.
SHOWN_WITHIN_S = 15


def show_characters(desk, frame):
    """Special > Show Characters from the keyboard, the menu's second item."""
    desk.activate(frame)
    desk.key("alt+p")
    desk.key("Down")
    desk.key("Return")


def root_window(desk):
    return int(re.search(r"Window id: (0x[0-9a-f]+)", desk._run(["xwininfo", "-root"])).group(1), 16)


class Palette(unittest.TestCase):
    def test_close_box_hides_the_palette_and_clears_the_mark(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            palette = program.wait_window(PALETTE)
            x, y, w, _ = desk.wait_geometry_settled(palette)
            top = desk.frame_extents(palette)[2]
            # The window manager's close box, at the right end of the caption.
            desk.click(x + w - 12, y + top // 2)
            desk.wait_gone(palette)
            self.assertTrue(program.running())
            # One Show Characters brings it back.
            show_characters(desk, frame)
            desk.wait_for(lambda: desk.is_viewable(palette) or desk.windows(title=PALETTE, pid=program.pid),
                          timeout=SHOWN_WITHIN_S, what="the palette shown again")
            program.exit()

    def test_after_show_desktop_one_show_characters_shows_the_palette(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            palette = program.wait_window(PALETTE)
            desk.wait_geometry_settled(palette)
            desk._client_message(root_window(desk), "_NET_SHOWING_DESKTOP", [1])
            desk.wait_for(lambda: not desk.is_viewable(frame) and not desk.is_viewable(palette),
                          what="the desktop shown")
            # The frame back, as from a taskbar: the palette stays hidden.
            desk.activate(frame)
            self.assertFalse(desk.is_viewable(palette))
            show_characters(desk, frame)
            desk.wait_for(lambda: desk.windows(title=PALETTE, pid=program.pid),
                          timeout=SHOWN_WITHIN_S, what="the palette shown again")
            # And the next one hides it.
            shown = desk.windows(title=PALETTE, pid=program.pid)[0]
            show_characters(desk, frame)
            desk.wait_gone(shown)
            program.exit()


if __name__ == "__main__":
    td.main()
