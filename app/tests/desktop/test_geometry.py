# SPDX-License-Identifier: MIT
"""Window positions under a real window manager: what TARVIK.INI stores is
each window's outer edge (border and caption included), and a start and exit
with nothing touched gives back exactly what was stored."""

import unittest

import tarvikdesktop as td

FRAME = "Tarvik for Windows"
PALETTE = "HP48 Character Set"
SETTINGS = "Change Tarvik settings"
SHORTCUTS = "Shortcut Keys"

POSITION_KEYS = ("MainLeft", "MainTop", "MainWidth", "MainHeight",
                 "CharsLeft", "CharsTop", "ShortLeft", "ShortTop",
                 "SetLeft", "SetTop")

DEFAULTS = dict(zip(POSITION_KEYS, (215, 150, 435, 324, 290, 153, 290, 153, 290, 153)))

# Where the "Shortcuts..." button of the settings dialog is, in its client.
SHORTCUTS_BUTTON = (60, 284)


def window_pos_ini(values):
    lines = ["[WindowPos]"] + ["%s=%d" % (key, values[key]) for key in POSITION_KEYS]
    return "\n".join(lines) + "\n"


STORED = {
    "defaults": None,
    "500 everywhere": window_pos_ini(dict.fromkeys(POSITION_KEYS, 500)),
    "crept": window_pos_ini(dict(zip(POSITION_KEYS,
                                     (214, 130, 439, 374, 289, 133, 17, 40, 600, 300)))),
}


def expected_positions(name):
    text = STORED[name]
    if text is None:
        return dict(DEFAULTS)
    return {key: int(value) for key, value in td.parse_ini(text)["WindowPos"].items()}


def stored_positions(program):
    window_pos = program.ini()["WindowPos"]
    return {key: int(window_pos[key]) for key in POSITION_KEYS}


def open_settings(desk, program):
    frame = program.frame()
    desk.activate(frame)
    desk.key("alt+s")
    return program.wait_window(SETTINGS)


def open_shortcuts(desk, program, settings):
    x, y, _, _ = desk.client_geometry(settings)
    desk.click(x + SHORTCUTS_BUTTON[0], y + SHORTCUTS_BUTTON[1])
    return program.wait_window(SHORTCUTS)


class Geometry(unittest.TestCase):
    def test_defaults_are_outer_bounds(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            self.assertEqual(desk.wait_geometry_settled(frame), (215, 150, 435, 324))
            palette = program.wait_window(PALETTE)
            self.assertEqual(desk.wait_geometry_settled(palette)[:2], (290, 153))
            settings = open_settings(desk, program)
            self.assertEqual(desk.wait_geometry_settled(settings)[:2], (290, 153))
            shortcuts = open_shortcuts(desk, program, settings)
            self.assertEqual(desk.wait_geometry_settled(shortcuts)[:2], (290, 153))
            # The frame has a border and a caption: outer is not client.
            self.assertNotEqual(desk.client_geometry(frame), (215, 150, 435, 324))

    def test_ten_runs_leave_the_positions_as_stored(self):
        for name in STORED:
            with self.subTest(stored=name), td.Desktop() as desk:
                program = desk.start(ini=STORED[name])
                first = None
                for run in range(10):
                    frame = program.frame()
                    desk.wait_geometry_settled(frame)
                    program.exit()
                    self.assertEqual(stored_positions(program), expected_positions(name),
                                     "after run %d" % (run + 1))
                    if first is None:
                        first = program.ini_bytes()
                    else:
                        self.assertEqual(program.ini_bytes(), first, "after run %d" % (run + 1))
                    if run < 9:
                        program = desk.start_in(program.dir)

    def test_dialogs_shown_and_closed_keep_their_place(self):
        for name in ("500 everywhere", "crept"):
            with self.subTest(stored=name), td.Desktop() as desk:
                expected = expected_positions(name)
                program = desk.start(ini=STORED[name])
                frame = program.frame()
                self.assertEqual(desk.wait_geometry_settled(frame),
                                 tuple(expected[k] for k in POSITION_KEYS[:4]))
                palette = program.wait_window(PALETTE)
                self.assertEqual(desk.wait_geometry_settled(palette)[:2],
                                 (expected["CharsLeft"], expected["CharsTop"]))
                settings = open_settings(desk, program)
                self.assertEqual(desk.wait_geometry_settled(settings)[:2],
                                 (expected["SetLeft"], expected["SetTop"]))
                shortcuts = open_shortcuts(desk, program, settings)
                self.assertEqual(desk.wait_geometry_settled(shortcuts)[:2],
                                 (expected["ShortLeft"], expected["ShortTop"]))
                desk.activate(shortcuts)
                desk.key("Escape")
                desk.wait_gone(shortcuts)
                desk.activate(settings)
                desk.key("Escape")
                desk.wait_gone(settings)
                program.exit()
                self.assertEqual(stored_positions(program), expected)

    def test_a_frame_moved_by_the_user_is_stored_where_it_went(self):
        with td.Desktop() as desk:
            program = desk.start(ini=STORED["500 everywhere"])
            frame = program.frame()
            desk.wait_geometry_settled(frame)
            left, right, top, bottom = desk.frame_extents(frame)
            # Drag the frame by its caption, 40 px left and 30 px up.
            grab_x, grab_y = 500 + 400, 500 + top // 2  # right of the palette
            desk.drag(grab_x, grab_y, grab_x - 40, grab_y - 30)
            moved = desk.wait_for(
                lambda: desk.outer_geometry(frame)[:2] == (460, 470) and desk.outer_geometry(frame),
                what="the frame to follow the drag")
            program.exit()
            stored = stored_positions(program)
            self.assertEqual((stored["MainLeft"], stored["MainTop"],
                              stored["MainWidth"], stored["MainHeight"]), moved)

    def test_maximized_at_exit_starts_again_covering_the_work_area(self):
        with td.Desktop() as desk:
            program = desk.start()
            frame = program.frame()
            desk.wait_geometry_settled(frame)
            desk.maximize(frame)
            desk.wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in desk.net_wm_state(frame),
                          what="the frame to be maximized")
            desk.wait_geometry_settled(frame)
            program.exit()
            work_area = desk.work_area()
            stored = stored_positions(program)
            self.assertEqual((stored["MainLeft"], stored["MainTop"],
                              stored["MainWidth"], stored["MainHeight"]), work_area)

            program = desk.start_in(program.dir)
            frame = program.frame()
            self.assertEqual(desk.wait_geometry_settled(frame), work_area)
            left, right, top, bottom = desk.frame_extents(frame)
            x, y, w, h = desk.client_geometry(frame)
            # The caption is on the screen and so is the status line.
            self.assertGreaterEqual(y - top, work_area[1])
            self.assertLessEqual(y + h + bottom, work_area[1] + work_area[3])
            program.exit()
            self.assertEqual(stored_positions(program), stored)

    def test_without_a_window_manager_outer_is_client_and_runs_are_a_fixed_point(self):
        for name in STORED:
            with self.subTest(stored=name), td.Desktop(wm=False) as desk:
                expected = expected_positions(name)
                program = desk.start(ini=STORED[name])
                frame = program.frame()
                self.assertEqual(desk.frame_extents(frame), (0, 0, 0, 0))
                self.assertEqual(desk.wait_geometry_settled(frame),
                                 tuple(expected[k] for k in POSITION_KEYS[:4]))
                self.assertEqual(desk.client_geometry(frame), desk.outer_geometry(frame))
                for run in range(3):
                    program.exit()
                    self.assertEqual(stored_positions(program), expected,
                                     "after run %d" % (run + 1))
                    program = desk.start_in(program.dir)
                program.exit()


if __name__ == "__main__":
    td.main()
