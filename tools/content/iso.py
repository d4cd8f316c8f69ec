"""Isometric drawing: model boxes, cylinders and balls projected onto the 80 x 40 room tile."""

import math
from PIL import Image, ImageDraw, ImageFilter

TILE_W = 80
TILE_H = 40
SS = 4  # drawing happens at SS times the final size and is reduced for smooth edges

# Light comes from the left of the screen: faces looking down-left are lit, down-right in shade.
LIGHT = (0.24, 0.97)
AMBIENT = 0.60
DIFFUSE = 0.30


def lambert(nu, nv):
    """Brightness of a vertical surface whose outward normal is (nu, nv) in tile axes."""
    d = nu * LIGHT[0] + nv * LIGHT[1]
    return AMBIENT + DIFFUSE * max(0.0, d) + (0.06 if d > 0 else 0.0)


SHADE_TOP = 1.0
SHADE_V = lambert(0, 1)   # face towards the lower left
SHADE_U = lambert(1, 0)   # face towards the lower right


def shade(color, f):
    r, g, b = color[:3]
    a = color[3] if len(color) > 3 else 255
    if f <= 1.0:
        return (int(r * f), int(g * f), int(b * f), a)
    t = f - 1.0
    return (int(r + (255 - r) * t), int(g + (255 - g) * t), int(b + (255 - b) * t), a)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(3)) + (255,)


def hexc(s):
    s = s.lstrip('#')
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), 255)


def line_color(color):
    return shade(color, 0.52)


class Frame:
    """Projection of a box with footprint a x b (tile x, tile y) and height zh into its screen bound.

    The image is the box's screen bound: width (a + b) / 2 * 80, height (a + b) / 2 * 40 + zh * 40;
    image coordinates here have y going down; outlines use y up."""

    def __init__(self, a, b, zh):
        self.a, self.b, self.zh = a, b, zh
        self.w = int(round((a + b) * TILE_W / 2))
        self.h = int(round((a + b) * TILE_H / 2 + zh * TILE_H))

    def up(self, u, v, h):
        """Point (u, v, h) in image points, origin bottom-left, y up."""
        x = (u - v) * TILE_W / 2 + self.b * TILE_W / 2
        y = (self.a + self.b) * TILE_H / 2 - (u + v) * TILE_H / 2 + h * TILE_H
        return x, y

    def px(self, u, v, h):
        x, y = self.up(u, v, h)
        return x * SS, (self.h - y) * SS


def rotate_xy(rot, W, D, x, y):
    """Model point (x along width W, y along depth D; the front is at y = D) to tile axes."""
    if rot == 0:
        return x, y
    if rot == 90:
        return D - y, x
    if rot == 180:
        return W - x, D - y
    if rot == 270:
        return y, W - x
    raise ValueError(rot)


def rotate_normal(rot, nx, ny):
    if rot == 0:
        return nx, ny
    if rot == 90:
        return -ny, nx
    if rot == 180:
        return -nx, -ny
    if rot == 270:
        return ny, -nx
    raise ValueError(rot)


def footprint(rot, W, D):
    return (W, D) if rot in (0, 180) else (D, W)


def convex_hull(points):
    pts = sorted(set((round(p[0], 3), round(p[1], 3)) for p in points))
    if len(pts) <= 2:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower = []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    upper = []
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]  # counter-clockwise in a y-up frame


class Piece:
    """One solid of a drawing after rotation: its box in tile axes, how to paint it and
    which image layer it belongs to."""

    def __init__(self, bbox, paint, hull_points, layer, hit):
        self.bbox = bbox  # (u0, v0, h0, u1, v1, h1)
        self.paint = paint  # function(draw, frame)
        self.hull_points = hull_points  # 3D points in tile axes whose projection outlines it
        self.layer = layer
        self.hit = hit

    def centre(self):
        b = self.bbox
        return ((b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2)


def _before(p, q):
    """True when p must be painted before q (p lies behind or below q), False when after,
    None when nothing separates them."""
    a, b = p.bbox, q.bbox
    eps = 1e-6
    if a[3] <= b[0] + eps or a[4] <= b[1] + eps:
        if not (b[3] <= a[0] + eps or b[4] <= a[1] + eps):
            return True
    if b[3] <= a[0] + eps or b[4] <= a[1] + eps:
        return False
    if a[5] <= b[2] + eps:
        return True
    if b[5] <= a[2] + eps:
        return False
    return None  # the two solids intersect: no constraint, the depth of centres decides


def paint_order(pieces, frame):
    """Painter's order: behind-or-below first among solids that overlap on screen; ties and
    cycles fall back to the depth of centres."""
    n = len(pieces)
    after = [set() for _ in range(n)]
    indeg = [0] * n
    rects = []
    for pc in pieces:
        pts = pc.hull_points(frame)
        rects.append((min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts)))

    def overlap(i, j):
        a, b = rects[i], rects[j]
        return a[0] < b[2] - 0.01 and b[0] < a[2] - 0.01 and a[1] < b[3] - 0.01 and b[1] < a[3] - 0.01
    for i in range(n):
        for j in range(n):
            if i != j and overlap(i, j) and _before(pieces[i], pieces[j]) is True and _before(pieces[j], pieces[i]) is not True:
                if j not in after[i]:
                    after[i].add(j)
                    indeg[j] += 1
    order = []
    done = [False] * n

    def key(i):
        c = pieces[i].centre()
        return (c[0] + c[1] + c[2] * 0.5, i)

    while len(order) < n:
        ready = [i for i in range(n) if not done[i] and indeg[i] == 0]
        if not ready:
            ready = [min((i for i in range(n) if not done[i]), key=key)]
        i = min(ready, key=key)
        done[i] = True
        order.append(pieces[i])
        for j in after[i]:
            indeg[j] -= 1
    return order


def poly(draw, pts, fill, outline=None, width=1.1):
    draw.polygon(pts, fill=fill)
    if outline is not None:
        w = max(1, int(round(width * SS)))
        draw.line(list(pts) + [pts[0]], fill=outline, width=w, joint='curve')


def reduce(img):
    """Supersampled RGBA image to its final size with premultiplied filtering."""
    w, h = img.size
    small = img.convert('RGBa').resize((w // SS, h // SS), Image.LANCZOS)
    return small.convert('RGBA')


def soft_shadow(frame, pts_up, alpha=70, blur=2.5):
    """A blurred contact shadow (points in image points, y up), as a supersampled RGBA image."""
    img = Image.new('RGBA', (frame.w * SS, frame.h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = [(x * SS, (frame.h - y) * SS) for x, y in pts_up]
    d.polygon(pts, fill=(50, 35, 25, alpha))
    return img.filter(ImageFilter.GaussianBlur(blur * SS))
