#!/usr/bin/env python3
"""Draws check-box pages as a scanner gives them back, with the boxes' true places.

The form of draw_checkbox_pages.py with labels in another face is drawn at four times the resolution, turned a little
about the page's centre and shifted, then brought down to the page's resolution: in gray with soft edges, or in
black and white. The true place of each box is the bounding box of its turned frame, at the page's resolution; the
tests compute it with the same numbers. Run from this folder to redraw the pages.
"""
from PIL import Image, ImageDraw, ImageFont

from draw_checkbox_pages import PAGE, draw_form

FONT = "/usr/share/fonts/truetype/gentium/Gentium-R.ttf"
SCALE = 4
# Page, resolution, turn in degrees (clockwise) and shift in inches.
PAGES = [("gray-200dpi", 200, 0.5, (0.05, 0.03), "L"), ("bw-300dpi", 300, -0.6, (-0.04, 0.06), "1"),
         ("gray-300dpi", 300, 0.9, (0.02, -0.05), "L")]


def draw(name, dpi, degrees, shift, mode):
    big = dpi * SCALE
    px = lambda inches: round(inches * big)
    thick = max(1, dpi // 100) * SCALE
    image = Image.new("L", (px(PAGE[0]), px(PAGE[1])), 255)
    pen = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, round(10 * big / 72))
    stroke = max(2, dpi // 100 + 1) * SCALE
    draw_form(pen, px, thick, stroke, font, lambda mark: mark.capitalize() + " answer")
    # Turned about the centre, then shifted; what comes in from outside the page is white.
    image = image.rotate(-degrees, resample=Image.BICUBIC, translate=(px(shift[0]), px(shift[1])), fillcolor=255)
    small = image.resize((round(PAGE[0] * dpi), round(PAGE[1] * dpi)), Image.BOX)
    if mode == "1":
        small = small.point(lambda value: 255 if value > 140 else 0).convert("1")
    small.save(f"checkboxes-{name}.png", dpi=(dpi, dpi), optimize=True)


if __name__ == "__main__":
    for page in PAGES:
        draw(*page)
