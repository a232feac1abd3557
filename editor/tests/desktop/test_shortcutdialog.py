# SPDX-License-Identifier: MIT
"""The shortcut dialog as a person uses it: after its own question it keeps
its place in front and the keyboard."""

import unittest

import tarvikdesktop as td

SHORTCUTS_BUTTON = (8 + 52, 268 + 16)   # "Shortcuts..." in the settings dialog
ADD_BUTTON = (16 + 44, 104 + 16)        # "Add" in the shortcut dialog
DONE_BUTTON = (16 + 44, 200 + 16)       # "Done"
TEXT_BOX = (16 + 60, 72 + 11)           # ShortCutText
# TARVIK.SC with entry 17 (Ctrl+Q) holding "old".
CTRL_Q_OLD = bytes(21 * 16) + b"\x03old" + bytes(17) + bytes(21 * 55)


class ShortCutDialog(unittest.TestCase):
    def test_after_replace_this_shortcut_the_dialog_keeps_front_and_keyboard(self):
        for answer, text in (("y", b"new"), ("n", b"old")):
            with self.subTest(answer=answer), td.Desktop() as desk:
                program, frame = desk.start_active(ini="[Settings]\nShowSetStart=0\n",
                                                   files={"TARVIK.SC": CTRL_Q_OLD})
                desk.key("alt+s")
                settings = program.wait_window("Change Tarvik settings")
                desk.click_in(settings, SHORTCUTS_BUTTON)
                shortcuts = program.wait_window("Shortcut Keys")
                desk.wait_for(lambda: desk.active_window() == shortcuts, what="shortcut dialog active")
                desk.type("new")
                desk.key("ctrl+q")
                desk.click_in(shortcuts, ADD_BUTTON)
                box = program.wait_window("Confirm")
                desk.wait_for(lambda: desk.active_window() == box, what="the question active")
                desk.key(answer)
                desk.wait_gone(box)
                desk.wait_for(lambda: desk.active_window() == shortcuts,
                              what="the shortcut dialog active again")
                stacking = desk.stacking()
                self.assertGreater(stacking.index(shortcuts), stacking.index(frame))
                self.assertGreater(stacking.index(shortcuts), stacking.index(settings))
                # Its keys are its own: a click in the text box, End, three
                # more letters and Ctrl+W, Add (entry 23 is empty: no
                # question), Done.
                desk.click_in(shortcuts, TEXT_BOX)
                desk.key("End")
                desk.type("xyz")
                desk.key("ctrl+w")
                created = (program.dir / "TARVIK.SC").read_bytes()
                desk.click_in(shortcuts, ADD_BUTTON)
                desk.click_in(shortcuts, DONE_BUTTON)
                written = program.wait_file_changed("TARVIK.SC", created)
                self.assertEqual(written[21 * 16:21 * 17], bytes([len(text)]) + text + bytes(20 - len(text)))
                self.assertEqual(written[21 * 22:21 * 23], b"\x06newxyz" + bytes(14))
                # The settings dialog beneath was not touched: still open.
                self.assertTrue(desk.is_viewable(settings))
                program.kill()


if __name__ == "__main__":
    td.main()
