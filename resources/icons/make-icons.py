#!/usr/bin/env python3
"""Draws the program's own action, validation and booking-type icons as PNG files.

The icons are simple geometric shapes, drawn with 4 x 4 supersampling so that their edges are
smooth at 16 and 32 pixels. Run it from this folder after changing a shape; the PNG files are
committed, so a build does not need it."""

import math
import struct
import zlib

BLUE = (38, 101, 178)
GREEN = (46, 139, 60)
RED = (196, 43, 28)
AMBER = (230, 160, 20)
GREY = (90, 96, 104)
WHITE = (255, 255, 255)


def png(path, size, pixels):
    rows = b"".join(b"\x00" + bytes(c for px in pixels[y * size:(y + 1) * size] for c in px)
                    for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def render(shape, size):
    """shape(x, y) gives an (r, g, b) colour or None for a point of the unit square."""
    samples = 4
    pixels = []
    for py in range(size):
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = shape(x, y)
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = samples * samples
            if acc[3] == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3],
                               255 * acc[3] // n))
    return pixels


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def badge(colour, mark):
    def shape(x, y):
        if not in_circle(x, y, 0.5, 0.5, 0.47):
            return None
        return WHITE if mark(x, y) else colour
    return shape


def valid(x, y):
    return near_segment(x, y, 0.27, 0.52, 0.44, 0.69, 0.13) or \
        near_segment(x, y, 0.44, 0.69, 0.74, 0.33, 0.13)


def invalid(x, y):
    return near_segment(x, y, 0.32, 0.32, 0.68, 0.68, 0.13) or \
        near_segment(x, y, 0.68, 0.32, 0.32, 0.68, 0.13)


def warning(x, y):
    if not in_triangle(x, y, (0.5, 0.04), (0.97, 0.93), (0.03, 0.93)):
        return None
    if near_segment(x, y, 0.5, 0.34, 0.5, 0.62, 0.11) or in_circle(x, y, 0.5, 0.78, 0.065):
        return WHITE
    return AMBER


def arrow(colour, direction):
    """A thick arrow in a rounded square; direction is the angle it points to, in degrees."""
    angle = math.radians(direction)
    ca, sa = math.cos(angle), math.sin(angle)

    def shape(x, y):
        if not (0.04 <= x <= 0.96 and 0.04 <= y <= 0.96):
            return None
        u = (x - 0.5) * ca + (y - 0.5) * sa
        v = -(x - 0.5) * sa + (y - 0.5) * ca
        head = 0.05 <= u <= 0.36 and abs(v) <= (0.36 - u) * 0.95
        shaft = -0.34 <= u <= 0.08 and abs(v) <= 0.1
        return WHITE if head or shaft else colour
    return shape


def plus(x, y):
    if not in_circle(x, y, 0.5, 0.5, 0.47):
        return None
    if near_segment(x, y, 0.5, 0.24, 0.5, 0.76, 0.14) or \
            near_segment(x, y, 0.24, 0.5, 0.76, 0.5, 0.14):
        return WHITE
    return GREEN


def printer(x, y):
    if 0.25 <= x <= 0.75 and 0.06 <= y <= 0.38:
        return WHITE if 0.3 <= x <= 0.7 and 0.11 <= y else GREY
    if 0.06 <= x <= 0.94 and 0.36 <= y <= 0.76:
        return GREEN if in_circle(x, y, 0.8, 0.48, 0.045) else GREY
    if 0.25 <= x <= 0.75 and 0.62 <= y <= 0.94:
        if 0.29 <= x <= 0.71 and y <= 0.9:
            return GREY if (abs(y - 0.72) < 0.025 or abs(y - 0.81) < 0.025) else WHITE
        return GREY
    return None


def delete(x, y):
    if near_segment(x, y, 0.16, 0.16, 0.84, 0.84, 0.2) or \
            near_segment(x, y, 0.84, 0.16, 0.16, 0.84, 0.2):
        return RED
    return None


def export_file(x, y):
    if near_segment(x, y, 0.5, 0.06, 0.5, 0.5, 0.16) or \
            in_triangle(x, y, (0.22, 0.42), (0.78, 0.42), (0.5, 0.72)):
        return BLUE
    if 0.06 <= x <= 0.94 and 0.74 <= y <= 0.94:
        return GREY
    if (0.06 <= x <= 0.16 or 0.84 <= x <= 0.94) and 0.56 <= y <= 0.94:
        return GREY
    return None


ICONS = {
    "validation-valid": (badge(GREEN, valid), [16]),
    "validation-invalid": (badge(RED, invalid), [16]),
    "validation-warning": (warning, [16]),
    "booking-transfer": (arrow(BLUE, 0), [16]),
    "booking-debit": (arrow(GREEN, 180), [16]),
    "booking-salary": (arrow(AMBER, -45), [16]),
    "booking-capitalforming": (arrow(GREY, -90), [16]),
    "action-newbooking": (plus, [16, 32]),
    "action-exportfile": (export_file, [16, 32]),
    "action-send": (arrow(BLUE, -45), [16, 32]),
    "action-print": (printer, [16, 32]),
    "action-delete": (delete, [16, 32]),
}

for name, (shape, sizes) in ICONS.items():
    for size in sizes:
        png(f"{name}-{size}.png", size, render(shape, size))
