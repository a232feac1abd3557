# SPDX-License-Identifier: MIT
"""New editor windows as drawn: cascaded, a caption height apart."""

import unittest

import tarvikdesktop as td

FILES = ("a.hp", "b.hp", "c.hp")
# Below the menu bar and the speed bar (28 high), whose glyphs have blue too.
BARS_PX = 52


def active_caption(image):
    """Top-left of the blue caption of the active editor window."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            r, _, b = image.pixel(x, y)
            if b > r + 80:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys)) if xs else None


def menus_open(desk, program):
    """The program's menus on the screen: its pop-up windows. A menu shown
    again comes in a new window, which may lack the menu's window type, so
    the type alone does not find it."""
    return [window for window in desk.windows(pid=program.pid)
            if desk.is_override_redirect(window) and desk.is_viewable(window)]


class Cascade(unittest.TestCase):
    def test_new_windows_cascade_a_caption_apart(self):
        with td.Desktop() as desk:
            program = desk.start(args=list(FILES), files={name: name[0] for name in FILES},
                                 ini="[Settings]\nShowSetStart=0\n")
            frame = program.frame()
            desk.wait_geometry_settled(frame)
            x, y, w, h = desk.client_geometry(frame)
            def caption():
                return active_caption(desk.screenshot().crop(x, y + BARS_PX, w, h - BARS_PX))

            corners = []
            shown = desk.wait_for(caption, what="an active editor window")
            # Each window in turn made the active one from the Window menu,
            # which numbers them in the order they were opened.
            for number in range(1, len(FILES) + 1):
                desk.activate(frame)
                before = set(menus_open(desk, program))
                desk.key("alt+w")
                # The number is for the menu once the menu is on the screen;
                # the menu, blue where an item is highlighted, has gone once
                # the number has chosen from it.
                menus = desk.wait_for(lambda: [menu for menu in menus_open(desk, program)
                                               if menu not in before],
                                      what="the Window menu to open")
                desk.key(str(number))
                desk.wait_for(lambda: not any(desk.is_viewable(menu) for menu in menus),
                              what="the Window menu to close")
                shown = desk.wait_for(lambda: (lambda c: c if c and c != shown else None)(caption()),
                                      what="window %d to become active" % number)
                corners.append(shown)
            (x1, _), (x2, y2), (x3, y3) = corners
            step = x3 - x2
            self.assertGreater(step, 10, corners)
            self.assertEqual((x2 - x1, y3 - y2), (step, step), corners)
            program.exit()


if __name__ == "__main__":
    td.main()
