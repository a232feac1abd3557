# SPDX-License-Identifier: MIT
"""The character palette under a window manager: the mark of Show
Characters follows what the user sees."""

import re
import unittest

import tarvikdesktop as td

PALETTE = "HP48 Character Set"
# A palette still hidden after this long has not been shown.
SHOWN_WITHIN_S = td.DEFAULT_TIMEOUT


def show_characters(desk, frame):
    """Special > Show Characters from the keyboard, the menu's second item."""
    desk.activate(frame)
    desk.key("alt+p")
    desk.key("Down")
    desk.key("Return")


def root_window(desk):
    return int(re.search(r"Window id: (0x[0-9a-f]+)", desk._run(["xwininfo", "-root"])).group(1), 16)


STATUS_LINE_HEIGHT = 22


def navy_pixels(image):
    """Pixels of the status line's navy text (anti-aliased edges included)."""
    return sum(1 for y in range(image.height) for x in range(image.width)
               if (lambda r, g, b: b > 90 and b - r > 50 and b - g > 50)(*image.pixel(x, y)))


class Palette(unittest.TestCase):
    def test_pointer_over_the_palette_shows_its_hint_in_the_status_line(self):
        with td.Desktop() as desk:
            program = desk.start(ini="[WindowPos]\nCharsLeft=700\nCharsTop=300\n")
            frame = program.frame()
            palette = program.wait_window(PALETTE)
            desk.wait_geometry_settled(frame)
            px, py, _, _ = desk.wait_geometry_settled(palette)
            x, y, w, h = desk.client_geometry(frame)
            status = (x + 2, y + h - STATUS_LINE_HEIGHT + 2, w - 4, STATUS_LINE_HEIGHT - 4)
            # The empty client area has no hint.
            desk.move_mouse(x + w // 2, y + h // 2)
            desk.wait_for(lambda: navy_pixels(desk.screenshot().crop(*status)) == 0,
                          what="an empty status line")
            cx, cy, _, _ = desk.client_geometry(palette)
            moves = iter(range(10 ** 6))
            desk.wait_for(lambda: (desk.move_mouse(cx + 100 + next(moves) % 20, cy + 100),
                                   navy_pixels(desk.screenshot().crop(*status)) > 20)[1],
                          what="the palette's hint in the status line")
            program.exit()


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

    def test_f4_takes_the_keyboard_to_the_palette_and_back(self):
        with td.Desktop() as desk:
            program, frame = desk.start_active(settle=True, args=["a.hp"], files={"a.hp": b"-"},
                                               ini="[Settings]\nShowSetStart=0\n")
            self.assertFalse(desk.windows(title=PALETTE, pid=program.pid))
            # F4 shows the palette with the keyboard; from the first cell
            # (code 0) four down and one right is code 65, A; Return types it
            # and the keyboard is back in the editor.
            desk.key("F4")
            palette = desk.wait_for(lambda: (lambda ids: ids and desk.active_window() == ids[0]
                                             and ids[0])(desk.windows(title=PALETTE, pid=program.pid)),
                                    timeout=SHOWN_WITHIN_S, what="the palette active")
            desk.key("Down", "Down", "Down", "Down", "Right", "Return")
            desk.wait_for(lambda: desk.active_window() == frame, what="the frame active again")
            # Again, one further right (B) with Space.
            desk.key("F4")
            desk.wait_for(lambda: desk.active_window() == palette, what="the palette active")
            desk.key("Right", "space")
            desk.wait_for(lambda: desk.active_window() == frame, what="the frame active again")
            # F4 twice: there and back, nothing typed.
            desk.key("F4")
            desk.wait_for(lambda: desk.active_window() == palette, what="the palette active")
            desk.key("F4")
            desk.wait_for(lambda: desk.active_window() == frame, what="the frame active again")
            desk.type("z")
            desk.key("F2")
            self.assertEqual(program.wait_file_changed("a.hp", b"-"), b"ABz-")
            program.exit()


if __name__ == "__main__":
    td.main()
