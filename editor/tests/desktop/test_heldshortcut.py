# SPDX-License-Identifier: MIT
"""A held shortcut key, with the X server's own auto-repeat, types once."""

import time
import unittest

import tarvikdesktop as td

# TARVIK.SC with entry 1 (Ctrl+A) holding "abc" and the other 71 empty.
SHORTCUTS_CTRL_A_ABC = b"\x03abc" + bytes(17) + bytes(21 * 71)

# Where the controls sit in their windows' client areas.
SHORTCUTS_BUTTON = (8 + 52, 268 + 16)   # "Shortcuts..." in the settings dialog
ADD_BUTTON = (16 + 44, 104 + 16)        # "Add" in the shortcut dialog
DONE_BUTTON = (16 + 44, 200 + 16)       # "Done"


def hold_ctrl_a(desk, seconds):
    """Ctrl down, A down and held, A up, Ctrl up, as a person does."""
    desk.keydown("ctrl")
    desk.keydown("a")
    try:
        time.sleep(seconds)
    finally:
        desk.keyup("a")
        desk.keyup("ctrl")


class HeldShortcut(unittest.TestCase):
    def test_held_ctrl_a_types_its_text_once_in_an_editor(self):
        with td.Desktop() as desk:
            # The command line's files are open before the frame first shows.
            program, _ = desk.start_active(args=["a.hp"], ini="[Settings]\nShowSetStart=0\n",
                                           files={"a.hp": b"-", "TARVIK.SC": SHORTCUTS_CTRL_A_ABC})
            hold_ctrl_a(desk, 1.5)
            desk.key("F2")
            saved = program.wait_file_changed("a.hp", b"-")
            self.assertEqual(saved, b"abc-")
            program.kill()

    def test_held_ctrl_a_in_the_shortcut_dialog_keeps_the_box_as_typed(self):
        with td.Desktop() as desk:
            program, frame = desk.start_active(ini="[Settings]\nShowSetStart=0\n")
            desk.key("alt+s")
            settings = program.wait_window("Change Tarvik settings")
            desk.click_in(settings, SHORTCUTS_BUTTON)
            shortcuts = program.wait_window("Shortcut Keys")
            desk.wait_for(lambda: desk.active_window() == shortcuts, what="shortcut dialog active")
            created = (program.dir / "TARVIK.SC").read_bytes()
            desk.type("abc")
            hold_ctrl_a(desk, 1.5)
            desk.click_in(shortcuts, ADD_BUTTON)
            desk.click_in(shortcuts, DONE_BUTTON)
            written = program.wait_file_changed("TARVIK.SC", created)
            self.assertEqual(written[:21], b"\x03abc" + bytes(17))
            self.assertEqual(written[21:], bytes(21 * 71))
            program.kill()


if __name__ == "__main__":
    td.main()
