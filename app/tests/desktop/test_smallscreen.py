# SPDX-License-Identifier: MIT
"""Positions saved on a large screen, started on a small one: every window
comes where it can be seen, and the stored positions stay in TARVIK.INI
until the user moves a window."""

import os
import sys
import unittest

import tarvikdesktop as td

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_geometry as geometry  # noqa: E402  (the dialogs' openers)

PALETTE = "HP48 Character Set"

# Saved on 1280 x 1024: on 800 x 600 the frame, the palette and the
# shortcut dialog lie wholly off the screen, and the settings dialog shows
# a corner of 30 px.
LARGE_SCREEN = dict(zip(geometry.POSITION_KEYS, (900, 700, 435, 324, 1000, 800, 1000, 800, 770, 570)))
HUGE_FRAME = dict(geometry.DEFAULTS, MainLeft=0, MainTop=0, MainWidth=32767, MainHeight=32767)


def inside(outer, area):
    x, y, w, h = outer
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


class SmallScreen(unittest.TestCase):
    def test_windows_saved_off_a_small_screen_come_at_their_defaults(self):
        with td.Desktop(width=800, height=600) as desk:
            program = desk.start(ini=geometry.window_pos_ini(LARGE_SCREEN))
            frame = program.frame()
            self.assertEqual(desk.wait_geometry_settled(frame), (215, 150, 435, 324))
            self.assertTrue(inside(desk.outer_geometry(frame), desk.work_area()))
            palette = program.wait_window(PALETTE)
            self.assertEqual(desk.wait_geometry_settled(palette)[:2], (290, 153))
            settings = geometry.open_settings(desk, program)
            self.assertEqual(desk.wait_geometry_settled(settings)[:2], (290, 153))
            shortcuts = geometry.open_shortcuts(desk, program, settings)
            self.assertEqual(desk.wait_geometry_settled(shortcuts)[:2], (290, 153))
            for window in (shortcuts, settings):
                desk.activate(window)
                desk.key("Escape")
                desk.wait_gone(window)
            program.exit()
            # Nothing was moved: the file keeps what the large screen saved.
            self.assertEqual(geometry.stored_positions(program), LARGE_SCREEN)

        with td.Desktop() as desk:
            program = desk.start(ini=geometry.window_pos_ini(LARGE_SCREEN))
            frame = program.frame()
            self.assertEqual(desk.wait_geometry_settled(frame), (900, 700, 435, 324))
            palette = program.wait_window(PALETTE)
            self.assertEqual(desk.wait_geometry_settled(palette)[:2], (1000, 800))
            program.exit()
            self.assertEqual(geometry.stored_positions(program), LARGE_SCREEN)

    def test_a_frame_larger_than_the_screen_is_cut_to_the_work_area(self):
        with td.Desktop(width=800, height=600) as desk:
            program = desk.start(ini=geometry.window_pos_ini(HUGE_FRAME) + "[Settings]\nShowSetStart=0\n")
            frame = program.frame()
            outer = desk.wait_geometry_settled(frame)
            work_area = desk.work_area()
            self.assertTrue(inside(outer, work_area), (outer, work_area))
            self.assertEqual(outer[2:], work_area[2:])
            program.exit()
            self.assertEqual(geometry.stored_positions(program), HUGE_FRAME)

    def test_a_frame_moved_on_the_small_screen_is_stored_where_it_went(self):
        with td.Desktop(width=800, height=600) as desk:
            program = desk.start(ini=geometry.window_pos_ini(LARGE_SCREEN) + "[Settings]\nShowSetStart=0\n")
            frame = program.frame()
            desk.wait_geometry_settled(frame)
            top = desk.frame_extents(frame)[2]
            grab_x, grab_y = 215 + 200, 150 + top // 2
            desk.drag(grab_x, grab_y, grab_x - 40, grab_y - 30)
            moved = desk.wait_for(
                lambda: desk.outer_geometry(frame)[:2] == (175, 120) and desk.outer_geometry(frame),
                what="the frame to follow the drag")
            program.exit()
            stored = geometry.stored_positions(program)
            self.assertEqual(tuple(stored[k] for k in geometry.POSITION_KEYS[:4]), moved)
            self.assertEqual((stored["SetLeft"], stored["SetTop"]), (770, 570))


if __name__ == "__main__":
    td.main()
