#!/usr/bin/env python3
"""Draws the form pages of the inset-line tests, with the lines' true places.

Each page holds three rules across it, at 200 and at 300 dpi: the top line of the tested field at LINE, the line of
the field above it at ABOVE and that of the field below at BELOW (all in inches, one point thick, centred on those
heights from LEFT to RIGHT). The tests read the same numbers. Run from this folder to redraw the pages.
"""
from PIL import Image, ImageDraw

PAGE = (4.0, 3.0)  # inches
LEFT, RIGHT = 0.9, 3.6
ABOVE, LINE, BELOW = 0.8, 1.0, 2.2


def draw(dpi):
    px = lambda inches: round(inches * dpi)
    thick = dpi // 72  # one point
    image = Image.new("1", (px(PAGE[0]), px(PAGE[1])), 1)
    pen = ImageDraw.Draw(image)
    for y in (ABOVE, LINE, BELOW):
        top = px(y) - thick // 2
        pen.rectangle([px(LEFT), top, px(RIGHT), top + thick - 1], fill=0)
    image.save(f"inset-{dpi}dpi.png", dpi=(dpi, dpi), optimize=True)


if __name__ == "__main__":
    for dpi in (200, 300):
        draw(dpi)
