# SPDX-License-Identifier: MIT
"""The keyboard as a person uses it: radio groups, dialogs closing, menus."""

import time
import unittest

import tarvikdesktop as td

SHORTCUTS_BUTTON = (8 + 52, 268 + 16)   # "Shortcuts..." in the settings dialog
CANCEL_BUTTON = (120 + 44, 268 + 16)    # "Cancel" in the settings dialog
DONE_BUTTON = (16 + 44, 200 + 16)       # "Done" in the shortcut dialog
STATUS_LINE_HEIGHT = 22
MENU_BAR_HEIGHT = 20


def start_with_file(desk, show_palette):
    # The command line's files are open before the frame first shows.
    return desk.start_active(settle=True, args=["a.hp"], files={"a.hp": b"abc"},
                             ini="[Settings]\nShowSetStart=%d\n" % show_palette)


def navy_pixels(image):
    """Pixels of the status line's navy text (anti-aliased edges included)."""
    count = 0
    for y in range(image.height):
        for x in range(image.width):
            r, g, b = image.pixel(x, y)
            if b > 90 and b - r > 50 and b - g > 50:
                count += 1
    return count


def highlight_pixels(image):
    """Pixels of the style's blue highlight."""
    return sum(1 for y in range(image.height) for x in range(image.width)
               if (lambda r, g, b: b > 150 and b - r > 80)(*image.pixel(x, y)))


def highlight_left(image):
    return min(x for y in range(image.height) for x in range(image.width)
               if (lambda r, g, b: b > 150 and b - r > 80)(*image.pixel(x, y)))


class Keyboard(unittest.TestCase):
    def test_tab_enters_a_radio_group_at_its_chosen_item(self):
        with td.Desktop() as desk:
            program, frame = desk.start_active(ini="[Settings]\nShowSetStart=0\n")
            desk.key("alt+s")
            settings = program.wait_window("Change Tarvik settings")
            desk.wait_for(lambda: desk.active_window() == settings, what="settings active")
            # COM 3; then into the speeds at 9600 and up twice to 2400; OK.
            for key in ("Down", "Down", "Tab", "Up", "Up", "Return"):
                desk.key(key)
            desk.wait_gone(settings)
            # The settings are written a key at a time: wait for the last.
            ini = desk.wait_for(
                lambda: (lambda i: i if all(k in i.get("Settings", {}) for k in ("ComPort", "BaudRate"))
                         else None)(program.ini()),
                what="ComPort and BaudRate in TARVIK.INI")
            self.assertEqual(ini["Settings"]["ComPort"], "2")
            self.assertEqual(ini["Settings"]["BaudRate"], "1")
            program.kill()

    def test_tab_after_the_speeds_reaches_the_device(self):
        with td.Desktop() as desk:
            program, frame = desk.start_active(ini="[Settings]\nShowSetStart=0\n")
            desk.key("alt+s")
            settings = program.wait_window("Change Tarvik settings")
            desk.wait_for(lambda: desk.active_window() == settings, what="settings active")
            # COM 2, Tab to the speeds, Tab to the device; a path typed in
            # is COM2's device on OK (Enter).
            for key in ("Down", "Tab", "Tab"):
                desk.key(key)
            desk.type("/dev/ttyUSB3")
            desk.key("Return")
            desk.wait_gone(settings)
            ini = desk.wait_for(
                lambda: (lambda i: i if "COM2" in i.get("Ports", {}) else None)(program.ini()),
                what="COM2 in the section Ports of TARVIK.INI")
            self.assertEqual(ini["Ports"]["COM2"], "/dev/ttyUSB3")
            self.assertEqual(ini["Settings"]["ComPort"], "1")
            program.kill()

    def test_keyboard_returns_to_the_editor_after_setup_shortcuts_done_cancel(self):
        with td.Desktop() as desk:
            program, frame = start_with_file(desk, show_palette=1)
            program.wait_window("HP48 Character Set")
            desk.activate(frame)
            desk.wait_for(lambda: desk.active_window() == frame, what="frame active")
            desk.key("alt+s")
            settings = program.wait_window("Change Tarvik settings")
            desk.click_in(settings, SHORTCUTS_BUTTON)
            shortcuts = program.wait_window("Shortcut Keys")
            desk.click_in(shortcuts, DONE_BUTTON)
            desk.wait_gone(shortcuts)
            desk.click_in(settings, CANCEL_BUTTON)
            desk.wait_gone(settings)
            desk.wait_for(lambda: desk.active_window() == frame, what="frame active again")
            desk.type("Q")
            desk.key("F2")
            self.assertEqual(program.wait_file_changed("a.hp", b"abc"), b"Qabc")
            program.kill()

    def test_setup_highlighted_from_the_keyboard_shows_its_hint_and_keeps_menu_mode(self):
        with td.Desktop() as desk:
            program, frame = start_with_file(desk, show_palette=0)
            x, y, w, h = desk.client_geometry(frame)
            status = (x + 2, y + h - STATUS_LINE_HEIGHT + 2, w // 2, STATUS_LINE_HEIGHT - 4)
            # The pointer on File shows its hint once the frame takes input;
            # then a click opens the menu.
            moves = iter(range(10 ** 6))
            desk.wait_for(lambda: (desk.move_mouse(x + 12 + next(moves) % 6, y + 10), time.sleep(0.1),
                                   navy_pixels(desk.screenshot().crop(*status)) > 20)[2],
                          what="the hint of File under the pointer")
            desk.click(x + 15, y + 10)

            def status_after(previous):
                """The status line once it has changed and settled (two looks alike)."""
                looks = []

                def settled():
                    looks.append(desk.screenshot().crop(*status))
                    if len(looks) >= 2 and looks[-1].data == looks[-2].data \
                            and looks[-1].data != previous.data:
                        return looks[-1]
                    return None
                return desk.wait_for(settled, what="the status line to change")

            shown = desk.screenshot().crop(*status)
            for _ in range(3):            # Edit, Special, Setup: each shows a hint
                desk.key("Right")
                shown = status_after(shown)
            self.assertGreater(navy_pixels(shown), 20)  # the hint of Setup
            # Right opens Window, Esc closes it, Esc leaves the menu bar:
            # then typing reaches the editor at the start of its text.
            for key in ("Right", "Escape", "Escape"):
                desk.key(key)
            desk.type("Q")
            desk.key("F2")
            self.assertEqual(program.wait_file_changed("a.hp", b"abc"), b"Qabc")
            program.kill()

    def test_keyboard_menu_mode_draws_the_highlighted_item(self):
        with td.Desktop() as desk:
            program, frame = start_with_file(desk, show_palette=0)
            x, y, w, _ = desk.client_geometry(frame)
            bar = (x, y, w, MENU_BAR_HEIGHT)
            self.assertEqual(highlight_pixels(desk.screenshot().crop(*bar)), 0)
            desk.key("alt")
            # File, Edit, Special, Setup: each drawn highlighted in turn,
            # one place further right.
            lefts = []
            for _ in range(3):
                desk.key("Right")
                left = desk.wait_for(
                    lambda: (lambda image: highlight_left(image) if highlight_pixels(image) > 50
                             and highlight_left(image) not in lefts else None)(desk.screenshot().crop(*bar)),
                    what="an item drawn highlighted")
                lefts.append(left)
            self.assertEqual(lefts, sorted(lefts))
            # Esc leaves the bar: nothing highlighted, typing in the editor.
            desk.key("Escape")
            desk.wait_for(lambda: highlight_pixels(desk.screenshot().crop(*bar)) == 0,
                          what="the highlight gone")
            desk.type("Q")
            desk.key("F2")
            self.assertEqual(program.wait_file_changed("a.hp", b"abc"), b"Qabc")
            program.kill()


if __name__ == "__main__":
    td.main()
