# SPDX-License-Identifier: MIT
"""The splash is on the screen, painted, while the program starts."""

import unittest

import tarvikdesktop as td

SPLASH_SIZE = (193, 132)
SILVER_BYTES = bytes((192, 192, 192))
STARTS = 5
# Where "Loading..." stands in the splash.
LABEL_AREA = (60, 96, 60, 20)


def painted_splash(pixels, area):
    """The panel's silver around the label's dark letters."""
    return (pixels.count(SILVER_BYTES) > area // 2
            and sum(1 for red in pixels[0::3] if red < 100) > 20)


class Splash(unittest.TestCase):
    def watch_one_start(self, desk):
        """Samples the splash's label while the program starts; the number
        of samples that showed it painted."""
        left = (desk.width - SPLASH_SIZE[0]) // 2 + LABEL_AREA[0]
        top = (desk.height - SPLASH_SIZE[1]) // 2 + LABEL_AREA[1]
        area = LABEL_AREA[2] * LABEL_AREA[3]
        # The lowest CPU priority keeps the program from racing past its
        # splash while a busy machine keeps this test off the CPU; the
        # screen is sampled back to back while another thread looks for
        # the frame.
        program = desk.start(wait=False, nice=19)
        painted = [0]

        def sample():
            if painted_splash(desk.grab(left, top, LABEL_AREA[2], LABEL_AREA[3]).data, area):
                painted[0] += 1

        def frame_shown():
            self.assertTrue(program.running(), program.log())
            return bool(desk.windows(title=td.FRAME_TITLE, pid=program.pid))

        desk.sample_until(sample, frame_shown, what="the frame")
        program.exit()
        return painted[0]

    def test_splash_shows_its_text_during_start_up(self):
        # The splash is up only while the program creates its windows, some
        # milliseconds: sample as fast as the server answers. A busy machine
        # may still let one start-up slip by unseen; a splash that is never
        # painted is unseen in every one.
        with td.Desktop() as desk:
            seen = [self.watch_one_start(desk) for _ in range(STARTS)]
        self.assertTrue(any(seen), "no painted splash in %d start-ups" % STARTS)


if __name__ == "__main__":
    td.main()
