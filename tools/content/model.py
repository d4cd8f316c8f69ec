"""A piece of furniture as solids in its own axes, rendered per rotation into layer pictures,
hit-test outlines and the point where an avatar sits or lies."""

import math
from PIL import Image, ImageDraw

import iso
from iso import SS, Frame, Piece, shade, line_color, poly

FACE_NORMALS = {'front': (0, 1), 'back': (0, -1), 'right': (1, 0), 'left': (-1, 0)}


def _visible(nu, nv):
    return nu > 0.5 or nv > 0.5


def _face_shade(nu, nv):
    if nv > 0.5:
        return iso.SHADE_V
    if nu > 0.5:
        return iso.SHADE_U
    return 1.0


class Model:
    """Width W along x, depth D along y (the front is y = D), height H."""

    def __init__(self, W, D, H, shadow=True):
        self.W, self.D, self.H = W, D, H
        self.parts = []
        self.shadow = shadow
        self.seat = None      # (x, y, z) of the avatar's anchor when it uses the item
        self.layers = 1

    # ----- solids -----------------------------------------------------------------------
    def box(self, x0, y0, z0, x1, y1, z1, color, top=None, details=(), layer=0, hit=True,
            outline=True):
        self.parts.append(('box', (x0, y0, z0, x1, y1, z1), color, top or color, list(details),
                           layer, hit, outline))
        return self

    def cyl(self, cx, cy, r, z0, z1, color, top=None, ry=None, layer=0, hit=True, top_detail=None):
        self.parts.append(('cyl', (cx, cy, r, ry if ry is not None else r, z0, z1), color,
                           top or color, top_detail, layer, hit, True))
        return self

    def ball(self, cx, cy, cz, r, color, squash=1.0, layer=0, hit=True):
        self.parts.append(('ball', (cx, cy, cz, r, squash), color, color, None, layer, hit, True))
        return self

    def flat(self, pts, z, color, layer=0, hit=True, outline=True):
        """A flat horizontal polygon (model x, y points) at height z, such as a rug."""
        self.parts.append(('flat', (tuple(pts), z), color, color, None, layer, hit, outline))
        return self

    # ----- rendering --------------------------------------------------------------------
    def render(self, rot):
        a, b = iso.footprint(rot, self.W, self.D)
        frame = Frame(a, b, self.H)
        pieces = [self._piece(p, rot, frame) for p in self.parts]
        seat_depth = None
        if self.seat is not None:
            su, sv = iso.rotate_xy(rot, self.W, self.D, self.seat[0], self.seat[1])
            seat_depth = su + sv
        for pc in pieces:
            if pc.layer == 'over':
                c = pc.centre()
                pc.layer = 1 if seat_depth is not None and c[0] + c[1] > seat_depth + 0.05 else 0
        images = [Image.new('RGBA', (frame.w * SS, frame.h * SS), (0, 0, 0, 0))
                  for _ in range(self.layers)]
        if self.shadow:
            ins = 0.06
            pts = [frame.up(ins, ins, 0), frame.up(a - ins, ins, 0),
                   frame.up(a - ins, b - ins, 0), frame.up(ins, b - ins, 0)]
            sh = iso.soft_shadow(frame, pts, alpha=80, blur=2.0)
            images[0].alpha_composite(sh)
        draws = [ImageDraw.Draw(im) for im in images]
        hulls = [[] for _ in range(self.layers)]
        for pc in iso.paint_order(pieces, frame):
            pc.paint(draws[pc.layer], frame)
            if pc.hit:
                h = iso.convex_hull(pc.hull_points(frame))
                if len(h) >= 3:
                    hulls[pc.layer].append(h)
        seat = None
        if self.seat is not None:
            su, sv = iso.rotate_xy(rot, self.W, self.D, self.seat[0], self.seat[1])
            seat = frame.up(su, sv, self.seat[2])
        return frame, images, hulls, seat

    def _piece(self, part, rot, frame):
        kind, geo, color, top, extra, layer, hit, outline = part
        W, D = self.W, self.D
        if kind == 'box':
            x0, y0, z0, x1, y1, z1 = geo
            u0, v0 = iso.rotate_xy(rot, W, D, x0, y0)
            u1, v1 = iso.rotate_xy(rot, W, D, x1, y1)
            u0, u1 = min(u0, u1), max(u0, u1)
            v0, v1 = min(v0, v1), max(v0, v1)
            bbox = (u0, v0, z0, u1, v1, z1)

            def paint(draw, fr, bbox=bbox, color=color, top=top, details=extra, outline=outline):
                u0, v0, h0, u1, v1, h1 = bbox
                ol = line_color(color) if outline else None
                faces = [
                    ((u0, v1, h0), (u1, v1, h0), (u1, v1, h1), (u0, v1, h1), shade(color, iso.SHADE_V)),
                    ((u1, v0, h0), (u1, v1, h0), (u1, v1, h1), (u1, v0, h1), shade(color, iso.SHADE_U)),
                    ((u0, v0, h1), (u1, v0, h1), (u1, v1, h1), (u0, v1, h1), shade(top, 1.05)),
                ]
                for f in faces:
                    pts = [fr.px(*p) for p in f[:4]]
                    poly(draw, pts, f[4], ol if outline else None)
                for det in details:
                    _paint_detail(draw, fr, rot, W, D, geo, det)

            def hull(fr, bbox=bbox):
                u0, v0, h0, u1, v1, h1 = bbox
                return [fr.up(u, v, h) for u in (u0, u1) for v in (v0, v1) for h in (h0, h1)]
            return Piece(bbox, paint, hull, layer, hit)

        if kind == 'cyl':
            cx, cy, rx, ry, z0, z1 = geo
            cu, cv = iso.rotate_xy(rot, W, D, cx, cy)
            if rot in (90, 270):
                rx, ry = ry, rx
            bbox = (cu - rx, cv - ry, z0, cu + rx, cv + ry, z1)
            n = 48
            ring = [(cu + rx * math.cos(2 * math.pi * i / n), cv + ry * math.sin(2 * math.pi * i / n),
                     math.cos(2 * math.pi * i / n), math.sin(2 * math.pi * i / n)) for i in range(n)]

            def paint(draw, fr, color=color, top=top, detail=extra):
                ol = line_color(color)
                vis = []
                for i in range(n):
                    j = (i + 1) % n
                    nu = (ring[i][2] + ring[j][2]) / 2
                    nv = (ring[i][3] + ring[j][3]) / 2
                    if nu + nv > -0.15:
                        f = iso.lambert(nu, nv)
                        pts = [fr.px(ring[i][0], ring[i][1], z0), fr.px(ring[j][0], ring[j][1], z0),
                               fr.px(ring[j][0], ring[j][1], z1), fr.px(ring[i][0], ring[i][1], z1)]
                        draw.polygon(pts, fill=shade(color, f))
                        vis.append(i)
                # silhouette: bottom front arc and the two vertical edges
                w = max(1, int(round(1.1 * SS)))
                if z1 - z0 > 0.01:
                    arc = [fr.px(ring[i][0], ring[i][1], z0) for i in range(n) if ring[i][2] + ring[i][3] >= 0]
                    order = sorted(range(n), key=lambda i: fr.px(ring[i][0], ring[i][1], z0)[0])
                    left, right = order[0], order[-1]
                    arcpts = sorted([fr.px(ring[i][0], ring[i][1], z0) for i in range(n)
                                     if ring[i][2] + ring[i][3] >= -0.01], key=lambda p: p[0])
                    if len(arcpts) > 1:
                        draw.line(arcpts, fill=ol, width=w, joint='curve')
                    for k in (left, right):
                        draw.line([fr.px(ring[k][0], ring[k][1], z0), fr.px(ring[k][0], ring[k][1], z1)],
                                  fill=ol, width=w)
                toppts = [fr.px(r[0], r[1], z1) for r in ring]
                poly(draw, toppts, shade(top, 1.05), line_color(top))
                if detail:
                    dcol, scale = detail
                    inner = [fr.px(cu + (r[0] - cu) * scale, cv + (r[1] - cv) * scale, z1) for r in ring]
                    draw.polygon(inner, fill=dcol)

            def hull(fr):
                return [fr.up(r[0], r[1], h) for r in ring[::4] for h in (z0, z1)]
            return Piece(bbox, paint, hull, layer, hit)

        if kind == 'ball':
            cx, cy, cz, r, squash = geo
            cu, cv = iso.rotate_xy(rot, W, D, cx, cy)
            bbox = (cu - r, cv - r, cz - r * squash, cu + r, cv + r, cz + r * squash)

            def paint(draw, fr, color=color):
                x, y = fr.px(cu, cv, cz)
                R = r * iso.TILE_W / 2 * 1.25 * SS
                Ry = R * squash
                steps = 7
                for k in range(steps):
                    t = k / (steps - 1)
                    f = 0.78 + 0.36 * t
                    rr = R * (1 - 0.62 * t)
                    ry = Ry * (1 - 0.62 * t)
                    ox = -0.32 * R * t
                    oy = -0.34 * Ry * t
                    draw.ellipse([x + ox - rr, y + oy - ry, x + ox + rr, y + oy + ry], fill=shade(color, f))
                w = max(1, int(round(1.1 * SS)))
                draw.ellipse([x - R, y - Ry, x + R, y + Ry], outline=line_color(color), width=w)

            def hull(fr):
                x, y = fr.up(cu, cv, cz)
                R = r * iso.TILE_W / 2 * 1.25
                return [(x + R * math.cos(2 * math.pi * i / 12), y + R * squash * math.sin(2 * math.pi * i / 12))
                        for i in range(12)]
            return Piece(bbox, paint, hull, layer, hit)

        if kind == 'flat':
            pts, z = geo
            tp = [iso.rotate_xy(rot, W, D, x, y) for x, y in pts]
            us = [p[0] for p in tp]
            vs = [p[1] for p in tp]
            # flat parts at one height are painted in the order they were added
            zi = z + 0.001 * self.parts.index(part)
            bbox = (min(us), min(vs), zi, max(us), max(vs), zi + 0.0005)

            def paint(draw, fr, color=color, outline=outline):
                poly(draw, [fr.px(u, v, z) for u, v in tp], color, line_color(color) if outline else None)

            def hull(fr):
                return [fr.up(u, v, z) for u, v in tp]
            return Piece(bbox, paint, hull, layer, hit)
        raise ValueError(kind)


def _face_point(face, geo, s, t):
    x0, y0, z0, x1, y1, z1 = geo
    if face == 'front':
        return s, y1, t
    if face == 'back':
        return s, y0, t
    if face == 'right':
        return x1, s, t
    if face == 'left':
        return x0, s, t
    if face == 'top':
        return s, t, z1
    raise ValueError(face)


def _paint_detail(draw, fr, rot, W, D, geo, det):
    """Details drawn on one face of a box: ('rect', face, s0, s1, t0, t1, color) and
    ('line', face, s0, t0, s1, t1, color). Hidden faces are skipped."""
    kind, face = det[0], det[1]
    if face == 'top':
        f = 1.05
    else:
        nu, nv = iso.rotate_normal(rot, *FACE_NORMALS[face])
        if not _visible(nu, nv):
            return
        f = _face_shade(nu, nv)

    def P(s, t):
        x, y, z = _face_point(face, geo, s, t)
        u, v = iso.rotate_xy(rot, W, D, x, y)
        return fr.px(u, v, z)
    if kind == 'rect':
        _, _, s0, s1, t0, t1, color = det[:7]
        ol = det[7] if len(det) > 7 else True
        pts = [P(s0, t0), P(s1, t0), P(s1, t1), P(s0, t1)]
        poly(draw, pts, shade(color, f), line_color(shade(color, f)) if ol else None, width=0.8)
    elif kind == 'line':
        _, _, s0, t0, s1, t1, color = det[:7]
        w = det[7] if len(det) > 7 else 0.9
        draw.line([P(s0, t0), P(s1, t1)], fill=shade(color, f), width=max(1, int(round(w * SS))))
    elif kind == 'ellipse':
        _, _, cs, ct, rs, rt, color = det[:7]
        pts = [P(cs + rs * math.cos(2 * math.pi * i / 32), ct + rt * math.sin(2 * math.pi * i / 32))
               for i in range(32)]
        poly(draw, pts, shade(color, f), line_color(shade(color, f)), width=0.8)
    elif kind == 'poly':
        _, _, pts2, color = det[:4]
        poly(draw, [P(s, t) for s, t in pts2], shade(color, f), line_color(shade(color, f)), width=0.8)


class WallModel:
    """A flat item hanging on a wall: drawn in wall axes s (along the wall, 0 = left end as
    seen on screen, up to W tiles) and t (height, up to H tile heights)."""

    def __init__(self, W, H, shadow=True):
        self.W, self.H = W, H
        self.ops = []
        self.shadow = shadow

    def rect(self, s0, t0, s1, t1, color, outline=True):
        self.ops.append(('poly', [(s0, t0), (s1, t0), (s1, t1), (s0, t1)], color, outline))
        return self

    def polygon(self, pts, color, outline=True):
        self.ops.append(('poly', list(pts), color, outline))
        return self

    def ellipse(self, cs, ct, rs, rt, color, outline=True, n=40):
        pts = [(cs + rs * math.cos(2 * math.pi * i / n), ct + rt * math.sin(2 * math.pi * i / n))
               for i in range(n)]
        self.ops.append(('poly', pts, color, outline))
        return self

    def line(self, s0, t0, s1, t1, color, width=1.0):
        self.ops.append(('line', [(s0, t0), (s1, t1)], color, width))
        return self

    def render(self, rot):
        """rot 0: the left wall (plane facing down-right); rot 90: the right wall."""
        W = self.W
        if rot == 0:
            frame = Frame(0, W, self.H)
            f = 0.88

            def P(s, t):
                return frame.px(0, W - s, t)

            def U(s, t):
                return frame.up(0, W - s, t)
        else:
            frame = Frame(W, 0, self.H)
            f = 1.0

            def P(s, t):
                return frame.px(s, 0, t)

            def U(s, t):
                return frame.up(s, 0, t)
        img = Image.new('RGBA', (frame.w * SS, frame.h * SS), (0, 0, 0, 0))
        # drop shadow of the outermost shape, as if the item stood off the wall a little
        shadow_pts = []
        for op in self.ops:
            if op[0] == 'poly':
                shadow_pts.extend(op[1])
        if shadow_pts and self.shadow:
            hull = iso.convex_hull([(s + 0.05, t - 0.07) for s, t in shadow_pts])
            hull = [(min(max(s, 0), W), min(max(t, 0), self.H)) for s, t in hull]
            sh = iso.soft_shadow(frame, [U(s, t) for s, t in hull], alpha=70, blur=1.5)
            img.alpha_composite(sh)
        draw = ImageDraw.Draw(img)
        for op in self.ops:
            if op[0] == 'poly':
                c = shade(op[2], f)
                poly(draw, [P(s, t) for s, t in op[1]], c, line_color(c) if op[3] else None, width=0.9)
            else:
                c = shade(op[2], f)
                draw.line([P(s, t) for s, t in op[1]], fill=c, width=max(1, int(round(op[3] * SS))))
        pts = []
        for op in self.ops:
            if op[0] == 'poly':
                pts.extend(U(s, t) for s, t in op[1])
        hulls = [[iso.convex_hull(pts)]] if pts else [[]]
        return frame, [img], hulls, None
