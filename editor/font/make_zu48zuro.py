#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the calculator font ZU48Zuro from Debian's DejaVu fonts.

ZU48Zuro is DejaVu Sans Mono, renamed as its licence asks of a derivative,
with the glyphs the HP48 character set needs and DejaVu Sans Mono lacks:
  - U+2221 (measured angle), taken from DejaVu Sans and squeezed to the
    width of DejaVu Sans Mono's own angle sign;
  - U+E000 + code for the control codes 0-30, which the calculator shows
    as black boxes: a filled box with the code cut out in two small hex
    digits one above the other, so that the editor tells them apart (the
    editor keeps the tab and the line breaks as such; the palette shows
    their boxes);
  - U+E081, x with a macron (no single Unicode character);
  - U+E0AD, the soft hyphen's glyph at a code point of its own: text layout
    draws U+00AD only where it breaks a line, the calculator always.
Then it keeps only what the program shows: the 256 calculator characters.

Usage: make_zu48zuro.py OUTPUT.ttf DejaVuSansMono.ttf DejaVuSans.ttf
"""

import io
import os
import sys

from fontTools import subset
from fontTools.misc.timeTools import epoch_diff
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "ZU48Zuro"

# The calculator's codes 128-159 as Unicode (129 is the private x-macron).
UPPER_HALF = [
    0x2221, 0xE081, 0x2207, 0x221A, 0x222B, 0x03A3, 0x25B6, 0x03C0,
    0x2202, 0x2264, 0x2265, 0x2260, 0x03B1, 0x2192, 0x2190, 0x2193,
    0x2191, 0x03B3, 0x03B4, 0x03B5, 0x03B7, 0x03B8, 0x03BB, 0x03C1,
    0x03C3, 0x03C4, 0x03C9, 0x0394, 0x03A0, 0x03A9, 0x25A0, 0x221E,
]
CONTROL_CODES = list(range(31))
PRIVATE_USE_BASE = 0xE000
SOFT_HYPHEN = 0xE0AD     # code 173
ELLIPSIS = 0x2026        # code 31
SHADED_BOX = 0x2592      # code 127

# 3 x 5 pixel hex digits, top row first; b and d in lower case, as on
# seven-segment displays, since capitals would look like 8 and 0.
HEX_DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", "###", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", "..#", "..#", "..#"],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    "A": ["###", "#.#", "###", "#.#", "#.#"],
    "b": ["#..", "#..", "###", "#.#", "###"],
    "C": ["###", "#..", "#..", "#..", "###"],
    "d": ["..#", "..#", "###", "#.#", "###"],
    "E": ["###", "#..", "###", "#..", "###"],
    "F": ["###", "#..", "###", "#..", "#.."],
}

# The control-code box and its digit pixels, in font units (2048 an em;
# every glyph of DejaVu Sans Mono is 1233 wide).
BOX_LEFT, BOX_RIGHT = 100, 1133
BOX_BOTTOM, BOX_TOP = -250, 1550
PIXEL_WIDTH, PIXEL_HEIGHT = 190, 125


def wanted_characters():
    """Every character the program shows: the calculator's 256 codes."""
    characters = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    characters |= {PRIVATE_USE_BASE + code for code in CONTROL_CODES}
    characters |= set(UPPER_HALF) | {ELLIPSIS, SHADED_BOX, SOFT_HYPHEN}
    return sorted(characters)


def pixel_outlines(cells):
    """Outlines of a set of grid cells (column, row; y up), each loop with
    the cells on its left (counter-clockwise around them)."""
    edges = set()
    for x, y in cells:
        corners = [(x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)]
        for start, end in zip(corners, corners[1:] + corners[:1]):
            if (end, start) in edges:
                edges.remove((end, start))
            else:
                edges.add((start, end))
    outgoing = {}
    for start, end in edges:
        outgoing.setdefault(start, []).append(end)
    loops = []
    while outgoing:
        start = min(outgoing)
        loop = [start]
        previous, point = None, start
        while True:
            ends = outgoing[point]
            if len(ends) == 1 or previous is None:
                end = ends[0]
            else:
                # Two cells meeting at a corner: turn left, so each stays
                # in a loop of its own.
                dx, dy = point[0] - previous[0], point[1] - previous[1]
                left = (point[0] - dy, point[1] + dx)
                end = left if left in ends else ends[0]
            ends.remove(end)
            if not ends:
                del outgoing[point]
            previous, point = point, end
            if point == start:
                break
            loop.append(point)
        loops.append(drop_straight_points(loop))
    return loops


def drop_straight_points(loop):
    kept = []
    for i, point in enumerate(loop):
        before, after = loop[i - 1], loop[(i + 1) % len(loop)]
        cross = ((point[0] - before[0]) * (after[1] - point[1])
                 - (point[1] - before[1]) * (after[0] - point[0]))
        if cross != 0:
            kept.append(point)
    return kept


def control_code_glyph(code):
    """A filled box with the code cut out of it in two hex digits, one above
    the other (more room for each than side by side in a narrow cell)."""
    text = ("%02X" % code).replace("B", "b").replace("D", "d")
    cells = set()
    for position, digit in enumerate(text):
        for row, line in enumerate(HEX_DIGITS[digit]):
            for column, mark in enumerate(line):
                if mark == "#":
                    cells.add((column, 10 - position * 6 - row))
    columns, rows = 3, 11  # the two digits one above the other
    left = (BOX_LEFT + BOX_RIGHT - columns * PIXEL_WIDTH) // 2
    bottom = (BOX_BOTTOM + BOX_TOP - rows * PIXEL_HEIGHT) // 2

    pen = TTGlyphPen(None)
    # Outer contour clockwise, the cut-outs counter-clockwise.
    box = [(BOX_LEFT, BOX_BOTTOM), (BOX_LEFT, BOX_TOP),
           (BOX_RIGHT, BOX_TOP), (BOX_RIGHT, BOX_BOTTOM)]
    draw_polygon(pen, box)
    for loop in pixel_outlines(cells):
        draw_polygon(pen, [(left + x * PIXEL_WIDTH, bottom + y * PIXEL_HEIGHT)
                           for x, y in loop])
    return pen.glyph()


def draw_polygon(pen, points):
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


def glyph_box(font, character):
    glyph = font["glyf"][font.getBestCmap()[character]]
    return glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax


def measured_angle_glyph(mono, sans):
    """DejaVu Sans's U+2221, squeezed to the width of DejaVu Sans Mono's own
    angle sign U+2220 and centred on it."""
    sx0, sy0, sx1, sy1 = glyph_box(sans, 0x2220)
    mx0, my0, mx1, my1 = glyph_box(mono, 0x2220)
    scale_x = (mx1 - mx0) / (sx1 - sx0)
    # Squeezed in height as much as in width, it would look smaller than
    # its neighbours such as the nabla and the comparison signs.
    scale_y = 0.8
    transform = (scale_x, 0, 0, scale_y,
                 mx0 - sx0 * scale_x, (my0 + my1) / 2 - (sy0 + sy1) / 2 * scale_y)
    glyph_set = sans.getGlyphSet()
    pen = TTGlyphPen(None)
    glyph_set[sans.getBestCmap()[0x2221]].draw(TransformPen(pen, transform))
    return pen.glyph()


def x_macron_glyph(mono):
    """x with the combining macron placed as DejaVu places it over a."""
    cmap = mono.getBestCmap()
    pen = TTGlyphPen(mono.getGlyphSet())
    pen.addComponent(cmap[0x0304], (1, 0, 0, 1, 0, 0))
    pen.addComponent(cmap[ord("x")], (1, 0, 0, 1, 0, 0))
    return pen.glyph()


def soft_hyphen_glyph(mono):
    """The soft hyphen as DejaVu draws it, for a character always shown."""
    pen = TTGlyphPen(mono.getGlyphSet())
    pen.addComponent(mono.getBestCmap()[0x00AD], (1, 0, 0, 1, 0, 0))
    return pen.glyph()


def add_glyph(font, name, glyph, character):
    glyph.recalcBounds(font["glyf"])
    font["glyf"][name] = glyph
    width = font["hmtx"][font.getBestCmap()[ord("x")]][0]
    font["hmtx"][name] = (width, getattr(glyph, "xMin", 0))
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[character] = name


def rename(font):
    names = {
        1: FAMILY,
        2: "Regular",
        3: FAMILY + " Regular",
        4: FAMILY,
        6: FAMILY,
    }
    table = font["name"]
    for record in table.names:
        if record.nameID in names:
            table.setName(names[record.nameID], record.nameID,
                          record.platformID, record.platEncID, record.langID)
    for record in table.names:
        if record.nameID in (16, 17, 18, 21, 22):
            raise SystemExit("unexpected name record %d" % record.nameID)


def build(mono_path, sans_path):
    mono = TTFont(mono_path)
    sans = TTFont(sans_path)
    if "FFTM" in mono:
        del mono["FFTM"]  # the FontForge time stamps of the source

    new_glyphs = [("uni2221", measured_angle_glyph(mono, sans), 0x2221),
                  ("uniE081", x_macron_glyph(mono), 0xE081),
                  ("uniE0AD", soft_hyphen_glyph(mono), SOFT_HYPHEN)]
    new_glyphs += [("uni%04X" % (PRIVATE_USE_BASE + code),
                    control_code_glyph(code), PRIVATE_USE_BASE + code)
                   for code in CONTROL_CODES]
    mono.setGlyphOrder(mono.getGlyphOrder() + [name for name, _, _ in new_glyphs])
    for name, glyph, character in new_glyphs:
        add_glyph(mono, name, glyph, character)
    rename(mono)

    # Reload so that the subsetter sees the added glyphs as compiled data.
    buffer = io.BytesIO()
    mono.save(buffer)
    buffer.seek(0)
    font = TTFont(buffer)

    options = subset.Options()
    options.name_IDs = ["*"]        # keep the copyright and licence records
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted_characters())
    subsetter.subset(font)
    font["OS/2"].recalcUnicodeRanges(font)
    return font


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    output, mono_path, sans_path = sys.argv[1:]
    # The same sources give the same bytes: the time stamp is the source
    # font's own unless the build asks for another.
    source_time = TTFont(mono_path)["head"].modified + epoch_diff
    os.environ.setdefault("SOURCE_DATE_EPOCH", str(int(source_time)))

    font = build(mono_path, sans_path)
    missing = [c for c in wanted_characters() if c not in font.getBestCmap()]
    if missing:
        raise SystemExit("characters without a glyph: "
                         + " ".join("U+%04X" % c for c in missing))
    font.save(output)


if __name__ == "__main__":
    main()
