"""Floor and wall coverings: one picture per block of floor tiles or per strip of wall."""

import random

from PIL import Image, ImageDraw

import iso
from iso import SS, Frame, hexc, shade, mix, line_color
from model import WallModel
import furniture as F

WALL_HEIGHT = 6  # tiles of wall, the room map's wall zones use the same


class FloorPaint:
    """Paints a block of xw x yl floor tiles as one picture (the box bound with height 0)."""

    def __init__(self, a, b):
        self.frame = Frame(a, b, 0)
        self.a, self.b = a, b
        self.img = Image.new('RGBA', (self.frame.w * SS, self.frame.h * SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def quad(self, u0, v0, u1, v1, color, outline=None):
        fr = self.frame
        pts = [fr.px(u0, v0, 0), fr.px(u1, v0, 0), fr.px(u1, v1, 0), fr.px(u0, v1, 0)]
        self.draw.polygon(pts, fill=color)
        if outline:
            self.draw.line(pts + [pts[0]], fill=outline, width=max(1, int(0.8 * SS)))

    def line(self, u0, v0, u1, v1, color, width=0.8):
        fr = self.frame
        self.draw.line([fr.px(u0, v0, 0), fr.px(u1, v1, 0)], fill=color, width=max(1, int(round(width * SS))))

    def base(self, color):
        # a little past the diamond so that neighbouring pictures meet without a seam
        e = 0.03
        self.quad(-e, -e, self.a + e, self.b + e, color)

    def image(self):
        return iso.reduce(self.img)


def floor_planks(color, dark, rows=4):
    p = FloorPaint(1, 1)
    p.base(color)
    rnd = random.Random(7)
    for i in range(rows):
        v0, v1 = i / rows, (i + 1) / rows
        c = mix(color, dark, rnd.random() * 0.25)
        p.quad(0, v0, 1, v1, c)
        p.line(0, v1, 1, v1, shade(dark, 0.9), 0.7)
        j = (0.3 + 0.45 * i) % 1.0
        p.line(j, v0, j, v1, shade(dark, 0.9), 0.6)
    return p.image()


def floor_checker(c1, c2):
    p = FloorPaint(2, 2)
    p.base(c1)
    for i in range(4):
        for j in range(4):
            p.quad(i * 0.5, j * 0.5, (i + 1) * 0.5, (j + 1) * 0.5, c1 if (i + j) % 2 == 0 else c2,
                   outline=shade(c2, 0.9))
    return p.image()


def floor_carpet(color):
    p = FloorPaint(1, 1)
    p.base(color)
    rnd = random.Random(11)
    for _ in range(160):
        u, v = rnd.random(), rnd.random()
        c = shade(color, 0.9 + rnd.random() * 0.2)
        p.quad(u, v, min(1, u + 0.03), min(1, v + 0.03), c)
    return p.image()


def floor_parquet(c1, c2):
    p = FloorPaint(2, 2)
    p.base(c1)
    for i in range(2):
        for j in range(2):
            for k in range(3):
                if (i + j) % 2 == 0:
                    p.quad(i + k / 3, j, i + (k + 1) / 3, j + 1, c1 if k % 2 == 0 else c2, outline=shade(c2, 0.8))
                else:
                    p.quad(i, j + k / 3, i + 1, j + (k + 1) / 3, c2 if k % 2 == 0 else c1, outline=shade(c2, 0.8))
    return p.image()


def floor_marble(color, vein):
    p = FloorPaint(2, 2)
    p.base(color)
    for i in range(2):
        for j in range(2):
            p.quad(i, j, i + 1, j + 1, shade(color, 0.94 + 0.08 * ((i + j) % 2)), outline=shade(color, 0.72))
    rnd = random.Random(5)
    for _ in range(6):
        u, v = rnd.random() * 2, rnd.random() * 2
        for _ in range(5):
            u2 = min(2, max(0, u + 0.25 + (rnd.random() - 0.5) * 0.2))
            v2 = min(2, max(0, v + (rnd.random() - 0.5) * 0.3))
            p.line(u, v, u2, v2, vein, 0.9)
            u, v = u2, v2
    return p.image()


# ---- walls ------------------------------------------------------------------------------
def wall_cream(m):
    W, H = m.W, m.H
    m.rect(0, 0, W, H, CREAM_WALL, False)
    for i in range(4):
        s = (i + 0.5) * W / 4
        m.line(s, 1.4, s, H - 0.3, shade(CREAM_WALL, 0.94), 1.2)
    m.rect(0, 0, W, 1.3, F.BIRCH, False)
    for i in range(2):
        s0 = i * W / 2 + 0.08
        m.rect(s0, 0.25, s0 + W / 2 - 0.16, 1.1, shade(F.BIRCH, 1.06))
    m.rect(0, 1.3, W, 1.42, F.OAK, False)
    m.rect(0, 0, W, 0.2, F.WALNUT, False)
    m.rect(0, H - 0.18, W, H, WHITE_TRIM, False)


def wall_stripes(m, c1, c2):
    W, H = m.W, m.H
    m.rect(0, 0, W, H, c1, False)
    for i in range(3):
        s = i * W / 3
        m.rect(s, 0, s + W / 6, H, c2, False)
    m.rect(0, 0, W, 0.2, WHITE_TRIM, False)
    m.rect(0, H - 0.18, W, H, WHITE_TRIM, False)


def wall_brick(m, color, mortar):
    W, H = m.W, m.H
    m.rect(0, 0, W, H, mortar, False)
    rows = int(H / 0.3)
    rnd = random.Random(3)
    for r in range(rows):
        t0 = r * 0.3 + 0.03
        off = 0.25 if r % 2 else 0
        s = -off
        while s < W:
            c = shade(color, 0.9 + rnd.random() * 0.18)
            m.rect(max(0, s + 0.03), t0, min(W, s + 0.47), t0 + 0.24, c, False)
            s += 0.5
    m.rect(0, 0, W, 0.2, F.DARK, False)


def wall_floral(m, base, dot, leaf):
    W, H = m.W, m.H
    m.rect(0, 0, W, H, base, False)
    for r in range(int(H / 0.5)):
        for k in range(2):
            s = (k + 0.5 * (r % 2) + 0.25) * W / 2
            if s > W:
                continue
            t = r * 0.5 + 0.25
            m.ellipse(s, t + 0.02, 0.07, 0.05, leaf, False, n=16)
            m.ellipse(s, t + 0.09, 0.05, 0.05, dot, False, n=16)
    m.rect(0, 0, W, 0.2, WHITE_TRIM, False)
    m.rect(0, H - 0.18, W, H, WHITE_TRIM, False)


def wall_planks(m, color):
    W, H = m.W, m.H
    m.rect(0, 0, W, H, color, False)
    rnd = random.Random(9)
    n = 3
    for i in range(n):
        s0 = i * W / n
        m.rect(s0, 0, s0 + W / n, H, shade(color, 0.92 + rnd.random() * 0.14), False)
        m.line(s0, 0, s0, H, shade(color, 0.7), 0.8)
    m.rect(0, 0, W, 0.2, F.WALNUT, False)


CREAM_WALL = hexc('#F4E9D4')
WHITE_TRIM = hexc('#FBF8F1')


def wall_pictures(k, painter, same_both=False):
    """The two pictures of a wall covering k tiles long: left wall (rotation 0) and right
    wall (rotation 90). With same_both the right wall reuses the left picture flipped."""
    out = []
    for rot in (0, 90):
        m = WallModel(k, WALL_HEIGHT, shadow=False)
        painter(m)
        frame, images, _, _ = m.render(rot)
        out.append(iso.reduce(images[0]))
        if same_both:
            break
    return out


# ---- the catalogue's coverings ------------------------------------------------------------
FLOORS = [
    # id, name, (xw, yl), painter, recommendation, priority, packaged
    (100120000, '原木地板', (1, 1), lambda: floor_planks(hexc('#D3A36C'), hexc('#A87544')), 22, 9, True),
    (100120001, '黑白格地砖', (2, 2), lambda: floor_checker(hexc('#F3EEE4'), hexc('#5B6270')), 0, 8, True),
    (100120002, '天蓝地毯', (1, 1), lambda: floor_carpet(hexc('#8DB8D8')), 0, 7, True),
    (100120003, '拼花地板', (2, 2), lambda: floor_parquet(hexc('#C99563'), hexc('#A8744A')), 0, 6, False),
    (100120004, '大理石地面', (2, 2), lambda: floor_marble(hexc('#E6E1DA'), hexc('#B4ABA2')), 0, 5, False),
]

WALLS = [
    # id, name, k, painter, same_both (flipped right wall), recommendation, priority, packaged
    (100110000, '奶油护墙板', 1, wall_cream, False, 23, 9, True),
    (100110001, '薄荷条纹墙纸', 1, lambda m: wall_stripes(m, hexc('#DDF0E6'), hexc('#BFE3D2')), True, 0, 8, True),
    (100110002, '红砖墙', 2, lambda m: wall_brick(m, hexc('#B85C45'), hexc('#E0CFC0')), False, 0, 7, True),
    (100110003, '粉色碎花墙纸', 1, lambda m: wall_floral(m, hexc('#FBE3E6'), F.CORAL, F.SAGE), False, 0, 6, True),
    (100110004, '原木墙板', 1, lambda m: wall_planks(m, hexc('#C99C6B')), False, 0, 5, False),
]
