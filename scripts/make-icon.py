#!/usr/bin/env python3
"""Draws the program icon (a green honeycomb cell with a white check mark)
into resources/hivewarden.ico, and the one-click cleaning shortcut's icon
(the same cell in orange) into resources/1c.ico, at 16, 24, 32, 48 and 256
pixels."""
import math
import os
import struct

def inside_hexagon(x, y, cx, cy, r):
    dx, dy = abs(x - cx), abs(y - cy)
    return dy <= r * math.sqrt(3) / 2 and dx <= r - dy / math.sqrt(3)

def dist_to_segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    qx, qy = ax + t * vx, ay + t * vy
    return math.hypot(px - qx, py - qy)

def pixel(x, y, n, fill):
    # 4x4 supersampling for smooth edges.
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            u = (x + (sx + 0.5) / 4) / n
            v = (y + (sy + 0.5) / 4) / n
            if not inside_hexagon(u, v, 0.5, 0.5, 0.48):
                continue
            stroke = 0.07
            d = min(dist_to_segment(u, v, 0.27, 0.52, 0.43, 0.68), dist_to_segment(u, v, 0.43, 0.68, 0.74, 0.34))
            if d < stroke:
                c = (255, 255, 255)
            else:
                shade = 0.85 + 0.15 * (1 - v)
                c = (int(fill[0] * shade), int(fill[1] * shade), int(fill[2] * shade))
            acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255
    if acc[3] == 0:
        return (0, 0, 0, 0)
    k = acc[3] / 255
    return (int(acc[0] / k), int(acc[1] / k), int(acc[2] / k), int(acc[3] / 16))

def dib(n, fill):
    rows = []
    for y in reversed(range(n)):
        row = b""
        for x in range(n):
            r, g, b, a = pixel(x, y, n, fill)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = b"\0" * (((n + 31) // 32) * 4)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + mask_row * n

def write_icon(name, fill):
    sizes = [16, 24, 32, 48, 256]
    images = [dib(n, fill) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", name)
    with open(path, "wb") as f:
        f.write(out)

write_icon("hivewarden.ico", (0x16, 0xA0, 0x2C))
write_icon("1c.ico", (0xE0, 0x7A, 0x10))
