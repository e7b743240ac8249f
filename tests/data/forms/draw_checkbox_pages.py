#!/usr/bin/env python3
"""Draws the check-box pages of the check-box finder's tests, with the boxes' true places.

Four rows of boxes, each row of one size, hold an empty, a ticked, a crossed and a filled box, each with its label
just to its right, above a rule line; a last row holds a box too small and one too large for the finder's default
size range. Frames are drawn inside the places listed in BOXES (in inches); the tests read the same numbers. Run from
this folder to redraw the pages.
"""
from PIL import Image, ImageDraw, ImageFont

PAGE = (5.0, 3.4)  # inches
SIZES = [(0.13, 0.13), (0.16, 0.16), (0.19, 0.19), (0.18, 0.10)]  # width, height
MARKS = ["empty", "tick", "cross", "fill"]
OUT_OF_RANGE = [(0.3, 2.8, 0.37, 2.87), (1.5, 2.8, 1.78, 3.08)]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def boxes():
    places = []
    for row, (width, height) in enumerate(SIZES):
        for column, mark in enumerate(MARKS):
            left, top = 0.3 + column * 1.2, 0.3 + row * 0.6
            places.append((left, top, left + width, top + height, mark))
    return places


def draw_form(pen, px, thick, stroke, font, label):
    """Draws the boxes with their marks and labels (`label` gives a mark's label) and the rule under each row."""
    for left, top, right, bottom, mark in boxes():
        l, t, r, b = px(left), px(top), px(right), px(bottom)
        w, h = r - l, b - t
        pen.rectangle([l, t, r - 1, b - 1], outline=0, width=thick)
        if mark == "tick":
            pen.line([(l + w * 0.2, t + h * 0.55), (l + w * 0.42, t + h * 0.8), (l + w * 0.85, t + h * 0.2)], fill=0,
                     width=stroke)
        elif mark == "cross":
            pen.line([(l + w * 0.2, t + h * 0.2), (r - w * 0.2, b - h * 0.2)], fill=0, width=stroke)
            pen.line([(r - w * 0.2, t + h * 0.2), (l + w * 0.2, b - h * 0.2)], fill=0, width=stroke)
        elif mark == "fill":
            pen.rectangle([l + w * 0.25, t + h * 0.25, r - w * 0.25, b - h * 0.25], fill=0)
        pen.text((r + px(0.06), t - px(0.01)), label(mark), font=font, fill=0)
    for row in range(len(SIZES)):
        y = px(0.6 + row * 0.6)
        pen.rectangle([px(0.3), y, px(4.7), y + thick - 1], fill=0)


def draw(dpi):
    px = lambda inches: round(inches * dpi)
    thick = max(1, dpi // 100)
    image = Image.new("1", (px(PAGE[0]), px(PAGE[1])), 1)
    pen = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, round(9 * dpi / 72))
    stroke = max(2, thick + 1)
    draw_form(pen, px, thick, stroke, font, str.capitalize)
    for left, top, right, bottom in OUT_OF_RANGE:
        pen.rectangle([px(left), px(top), px(right) - 1, px(bottom) - 1], outline=0, width=thick)
    image.save(f"checkboxes-{dpi}dpi.png", dpi=(dpi, dpi), optimize=True)


if __name__ == "__main__":
    for dpi in (200, 300):
        draw(dpi)
