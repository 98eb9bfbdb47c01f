#!/usr/bin/env python3
"""Draws the workbench's toolbar strip and icon and writes them as 16-colour
BMP and ICO files (standard library only). Run it from any folder; it
writes toolbar.bmp and quorvex.ico beside itself. The files are committed,
so the build does not need Python; rerun this after changing a picture.

toolbar.bmp: five 24 x 24 images in one 120 x 24 strip on light grey
(palette index 7, RGB 192,192,192): 0 coloured digits and letters, 1 a
magnifying glass, 2 a red disc with a white cross, 3 a window with an
arrow, 4 a red page. quorvex.ico: 32 x 32 and 16 x 16 images of a table
whose one cell is marked, under a magnifying glass.
"""
import os
import struct

# The 16 colours of the classic palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# 3 x 5 glyphs for image 0.
GLYPHS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "A": ["010", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"],
}


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.px = [[background] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):  # inclusive, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.set(x, y0, colour)
            self.set(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.set(x0, y, colour)
            self.set(x1, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, colour)

    def ring(self, cx, cy, r_out, r_in, colour):
        for y in range(self.height):
            for x in range(self.width):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r_in * r_in < d <= r_out * r_out:
                    self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(thick):
                for dy in range(thick):
                    self.set(x + dx, y + dy, colour)

    def glyph(self, x, y, ch, colour):
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    self.set(x + c, y + r, colour)


def digits_and_letters(c, ox):
    for i, (ch, colour) in enumerate([("1", RED), ("2", BLUE), ("3", GREEN)]):
        c.glyph(ox + 3 + i * 6, 5, ch, colour)
    for i, (ch, colour) in enumerate([("A", PURPLE), ("B", TEAL), ("C", MAROON)]):
        c.glyph(ox + 3 + i * 6, 14, ch, colour)


def magnifier(c, ox, oy=0, scale=1.0):
    cx, cy = ox + round(9 * scale), oy + round(9 * scale)
    c.ring(cx, cy, 7 * scale, 5 * scale, BLACK)
    c.disc(cx, cy, 5 * scale - 0.5, AQUA)
    c.set(cx - 2, cy - 2, WHITE)
    c.set(cx - 1, cy - 3, WHITE)
    c.line(cx + round(5 * scale), cy + round(5 * scale), cx + round(11 * scale), cy + round(11 * scale),
           OLIVE, max(2, round(3 * scale)))


def stop_disc(c, ox):
    c.disc(ox + 11.5, 11.5, 10, RED)
    c.ring(ox + 11.5, 11.5, 10.5, 9.5, MAROON)
    c.line(ox + 7, 7, ox + 15, 15, WHITE, 2)
    c.line(ox + 15, 7, ox + 7, 15, WHITE, 2)


def window_with_arrow(c, ox):
    c.rect(ox + 2, 3, ox + 17, 17, WHITE)
    c.frame(ox + 2, 3, ox + 17, 17, BLACK)
    c.rect(ox + 3, 4, ox + 16, 6, NAVY)
    for y in (9, 11, 13, 15):
        c.line(ox + 5, y, ox + 13, y, GREY)
    c.line(ox + 13, 20, ox + 21, 12, GREEN, 2)
    c.line(ox + 16, 12, ox + 22, 12, GREEN, 1)
    c.line(ox + 22, 12, ox + 22, 18, GREEN, 1)
    c.line(ox + 17, 11, ox + 22, 11, GREEN, 1)
    c.line(ox + 21, 12, ox + 21, 18, GREEN, 1)


def red_page(c, ox):
    c.rect(ox + 5, 2, ox + 18, 21, RED)
    c.frame(ox + 5, 2, ox + 18, 21, MAROON)
    for y in (6, 9, 12, 15, 18):
        c.line(ox + 8, y, ox + 15, y, WHITE)
    # the folded corner
    for i in range(4):
        c.line(ox + 15 + i, 2, ox + 18, 5 - i, SILVER)
    c.line(ox + 15, 2, ox + 15, 5, MAROON)
    c.line(ox + 15, 5, ox + 18, 5, MAROON)


def toolbar():
    c = Canvas(120, 24, SILVER)
    digits_and_letters(c, 0)
    magnifier(c, 24)
    stop_disc(c, 48)
    window_with_arrow(c, 72)
    red_page(c, 96)
    return c


def icon(size):
    c = Canvas(size, size, WHITE)
    s = size / 32.0
    # a table of 4 x 4 cells with one red cell
    x0, y0, cell = round(2 * s), round(2 * s), round(6 * s)
    c.rect(x0, y0, x0 + 4 * cell, y0 + 4 * cell, WHITE)
    for i in range(5):
        c.line(x0 + i * cell, y0, x0 + i * cell, y0 + 4 * cell, NAVY)
        c.line(x0, y0 + i * cell, x0 + 4 * cell, y0 + i * cell, NAVY)
    c.rect(x0 + 2 * cell + 1, y0 + cell + 1, x0 + 3 * cell - 1, y0 + 2 * cell - 1, RED)
    # the magnifier over the marked cell
    cx, cy, r = round(20 * s), round(18 * s), 7 * s
    c.ring(cx, cy, r, r - max(1, 2 * s), BLACK)
    c.line(cx + round(5 * s), cy + round(5 * s), size - 2, size - 2, OLIVE, max(2, round(3 * s)))
    return c


def dib(canvas, with_mask):
    """BITMAPINFOHEADER, palette and pixels (4 bits, bottom-up rows); an
    icon image doubles the height and appends an all-opaque AND mask."""
    w, h = canvas.width, canvas.height
    row = ((w * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in reversed(range(h)):
        line = bytearray(row)
        for x in range(w):
            v = canvas.px[y][x]
            if x % 2 == 0:
                line[x // 2] |= v << 4
            else:
                line[x // 2] |= v
        pixels += line
    mask = b""
    if with_mask:
        mask = bytes(((w + 31) // 32) * 4 * h)
    size = len(pixels) + len(mask)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2 if with_mask else h, 1, 4, 0, size, 2835, 2835, 16, 16)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return header + palette + bytes(pixels) + mask


def write_bmp(path, canvas):
    body = dib(canvas, False)
    offset = 14 + 40 + 64
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, offset) + body)


def write_ico(path, canvases):
    images = [dib(c, True) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.width % 256, c.height % 256, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "toolbar.bmp"), toolbar())
    write_ico(os.path.join(here, "quorvex.ico"), [icon(32), icon(16)])


if __name__ == "__main__":
    main()
