#!/usr/bin/env python3
"""Draws the small form pages of the form-zone tests, with the frames' true places.

Each page holds a framed text field, two check boxes, a comb of six cells and an underlined field, each with a
printed label to its left, at 200 and at 300 dpi. Frame lines are one point thick and centred on the edges listed
in TRUTH (in inches); the tests read the same numbers. Run from this folder to redraw the pages.
"""
from PIL import Image, ImageDraw, ImageFont

PAGE = (4.0, 3.0)  # inches
TRUTH = {
    "framed": (0.9, 0.2, 3.6, 0.5),
    "yes": (0.9, 0.85, 1.05, 1.0),
    "no": (1.8, 0.85, 1.95, 1.0),
    "comb": (0.9, 1.4, 2.4, 1.7),  # six cells of a quarter inch
    "underline": (0.9, 2.1, 3.0, 2.4),  # the line along the bottom only
}
LABELS = [("Name", 0.2, 0.27), ("Yes", 0.2, 0.85), ("No", 1.3, 0.85), ("Code", 0.2, 1.47), ("Date", 0.2, 2.2)]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def draw(dpi):
    px = lambda inches: round(inches * dpi)
    thick = dpi // 72  # one point
    image = Image.new("1", (px(PAGE[0]), px(PAGE[1])), 1)
    pen = ImageDraw.Draw(image)

    def vertical(x, top, bottom):
        pen.rectangle([x - thick // 2, top - thick // 2, x - thick // 2 + thick - 1, bottom + thick // 2], fill=0)

    def horizontal(y, left, right):
        pen.rectangle([left - thick // 2, y - thick // 2, right + thick // 2, y - thick // 2 + thick - 1], fill=0)

    def box(left, top, right, bottom):
        vertical(left, top, bottom), vertical(right, top, bottom)
        horizontal(top, left, right), horizontal(bottom, left, right)

    for name in ("framed", "yes", "no", "comb"):
        box(*map(px, TRUTH[name]))
    left, top, right, bottom = TRUTH["comb"]
    for cell in range(1, 6):
        vertical(px(left + cell * 0.25), px(top), px(bottom))
    left, _, right, bottom = TRUTH["underline"]
    horizontal(px(bottom), px(left), px(right))
    font = ImageFont.truetype(FONT, round(10 * dpi / 72))
    for text, x, y in LABELS:
        pen.text((px(x), px(y)), text, font=font, fill=0)
    image.save(f"form-{dpi}dpi.png", dpi=(dpi, dpi), optimize=True)


if __name__ == "__main__":
    for dpi in (200, 300):
        draw(dpi)
