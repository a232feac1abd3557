# SPDX-License-Identifier: MIT
"""Start the program on a desktop, see its windows, leave it with Ctrl+X."""

import unittest

import tarvikdesktop as td


class StartAndExit(unittest.TestCase):
    def test_first_run_shows_frame_and_palette_and_writes_settings_on_exit(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            palette = program.wait_window("HP48 Character Set")
            self.assertEqual(desk.wm_state(frame), "Normal")
            self.assertEqual(desk.wm_state(palette), "Normal")
            self.assertIsNone(program.ini_text())

            self.assertEqual(program.exit(), 0)
            window_pos = program.ini()["WindowPos"]
            for key in ("MainLeft", "MainTop", "MainWidth", "MainHeight",
                        "CharsLeft", "CharsTop", "ShortLeft", "ShortTop",
                        "SetLeft", "SetTop"):
                self.assertIn(key, window_pos)
                int(window_pos[key])

    def test_frame_is_framed_by_the_window_manager(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            left, right, top, bottom = desk.wait_for(
                lambda: any(desk.frame_extents(frame)) and desk.frame_extents(frame),
                what="frame extents")
            self.assertGreater(top, bottom)
            x, y, w, h = desk.client_geometry(frame)
            self.assertEqual(desk.outer_geometry(frame),
                             (x - left, y - top, w + left + right, h + top + bottom))
            program.exit()

    def test_without_window_manager_outer_equals_client(self):
        with td.Desktop(wm=False) as desk:
            program = desk.start()
            frame = program.frame()
            self.assertEqual(desk.frame_extents(frame), (0, 0, 0, 0))
            self.assertEqual(desk.outer_geometry(frame), desk.client_geometry(frame))
            program.kill()


if __name__ == "__main__":
    td.main()
