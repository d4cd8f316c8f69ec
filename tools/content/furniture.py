"""Every piece of furniture and wall item of the catalogue: its record fields and its drawing."""

import math

from iso import hexc, mix, shade
from model import Model, WallModel

# ---- palette ---------------------------------------------------------------------------
OAK = hexc('#C8955E')
WALNUT = hexc('#8A5A3B')
BIRCH = hexc('#E4C79C')
WHITE = hexc('#F4F0E8')
CREAM = hexc('#F1E2C6')
TEAL = hexc('#4FA3A5')
TEAL_L = hexc('#74C0C0')
CORAL = hexc('#E57C6E')
CORAL_L = hexc('#F29C8E')
MUSTARD = hexc('#E3B04B')
SAGE = hexc('#9CBF8A')
LAVENDER = hexc('#A898D0')
NAVY = hexc('#3F5B82')
PINK = hexc('#F2A7B8')
PINK_L = hexc('#F8CCD6')
GREY = hexc('#A9AEB5')
DARK = hexc('#4A4A52')
GREEN = hexc('#5FA35A')
DGREEN = hexc('#3E7D44')
LGREEN = hexc('#8CC56B')
TERRA = hexc('#C66E4A')
GOLD = hexc('#E6BC4C')
STEEL = hexc('#B8C0C8')
RED = hexc('#D9534F')
SKY = hexc('#8CC8E8')
BROWN = hexc('#7A5236')
GLASS = hexc('#BFE3F2')
BLACK = hexc('#35353D')
ORANGE = hexc('#EE9A3A')
YELLOW = hexc('#F4D35E')
PURPLE = hexc('#8A6BBE')
MINT = hexc('#A8DCC8')

ITEMS = []


def item(id, cat, name, size, rots, activity=None, top=False, rec=0, mask=0, min_app=0,
         packaged=True, priority=0, bubble=None, seat=None, type_id=0):
    """Registers a drawing function as a catalogue item."""
    def wrap(fn):
        ITEMS.append(dict(id=id, cat=cat, name=name, size=size, rots=rots, build=fn,
                          activity=activity, top=top, rec=rec, mask=mask, min_app=min_app,
                          packaged=packaged, priority=priority, bubble=bubble,
                          type_id=1 if rots == 'WALL' else type_id))
        return fn
    return wrap


# ---- helpers ---------------------------------------------------------------------------
def legs(m, x0, y0, x1, y1, z, t, color, inset=0.04, layer=0):
    for x, y in ((x0 + inset, y0 + inset), (x1 - inset - t, y0 + inset),
                 (x0 + inset, y1 - inset - t), (x1 - inset - t, y1 - inset - t)):
        m.box(x, y, 0, x + t, y + t, z, color, layer=layer)


def table(m, W, D, H, top, leg, thick=0.12, legw=0.1):
    legs(m, 0.02, 0.02, W - 0.02, D - 0.02, H - thick, legw, leg)
    m.box(0, 0, H - thick, W, D, H, top, details=[('line', 'front', 0.05, H - thick + 0.03, W - 0.05,
                                                    H - thick + 0.03, shade(top, 0.8), 0.6)])


def drawers(W, H0, H1, n, color, face='front', s0=0.06, s1=None, knob=GOLD):
    s1 = W - 0.06 if s1 is None else s1
    out = []
    step = (H1 - H0) / n
    for i in range(n):
        t0 = H0 + i * step + 0.04
        t1 = H0 + (i + 1) * step - 0.04
        out.append(('rect', face, s0, s1, t0, t1, shade(color, 1.07)))
        mid = (s0 + s1) / 2
        out.append(('rect', face, mid - 0.07, mid + 0.07, (t0 + t1) / 2 - 0.03, (t0 + t1) / 2 + 0.03, knob))
    return out


def pillow(m, x0, y0, x1, y1, z, color, layer=0, h=0.16):
    m.box(x0, y0, z, x1, y1, z + h, color, top=shade(color, 1.08), layer=layer)


def pot(m, cx, cy, r, h, color=TERRA, rim=None):
    m.cyl(cx, cy, r * 0.82, 0, h * 0.85, color)
    m.cyl(cx, cy, r, h * 0.85, h, rim or shade(color, 1.1), top_detail=(BROWN, 0.8))


def foliage(m, cx, cy, z, r, colors, n=7, spread=1.0, seed=0):
    m.ball(cx, cy, z, r * 0.9, colors[0])
    for i in range(n):
        ang = 2 * math.pi * (i / n) + seed
        m.ball(cx + math.cos(ang) * r * 0.55 * spread, cy + math.sin(ang) * r * 0.55 * spread,
               z + (0.25 if i % 2 else -0.1) * r, r * 0.55, colors[i % len(colors)])
    m.ball(cx, cy, z + r * 0.7, r * 0.55, colors[-1])


# =========================================================================================
# beds (21)
# =========================================================================================
def bed(W, D, frame, sheet, blanket, pillowc, head_h=1.3, posts=False, canopy=None):
    m = Model(W, D, head_h if not canopy else canopy)
    m.layers = 2
    m.seat = (W / 2, D * 0.42, 0.62)
    legs(m, 0, 0, W, D, 0.18, 0.12, frame)
    m.box(0, 0, 0.12, W, D, 0.3, frame)
    m.box(0.05, 0.05, 0.3, W - 0.05, D - 0.05, 0.55, sheet, top=shade(sheet, 1.04))
    m.box(0, 0, 0, W, 0.14, head_h, frame,
          details=[('rect', 'front', 0.12, W - 0.12, 0.62, head_h - 0.12, shade(frame, 1.12))])
    m.box(0, D - 0.1, 0, W, D, 0.62, frame, layer=1)
    n = max(1, int(round(W)))
    pw = (W - 0.3) / n
    for i in range(n):
        pillow(m, 0.15 + i * pw + 0.04, 0.2, 0.15 + (i + 1) * pw - 0.04, 0.62, 0.55, pillowc)
    m.box(0.02, D * 0.48, 0.55, W - 0.02, D - 0.12, 0.68, blanket, top=shade(blanket, 1.03), layer=1,
          details=[('line', 'top', 0.05, D * 0.48 + 0.12, W - 0.05, D * 0.48 + 0.12, shade(blanket, 1.25), 1.2)])
    if canopy:
        for x, y in ((0, 0), (W - 0.1, 0), (0, D - 0.1), (W - 0.1, D - 0.1)):
            m.box(x, y, 0, x + 0.1, y + 0.1, canopy, frame, layer=1 if y > 0.5 else 0)
        m.box(0, 0, canopy - 0.12, W, 0.12, canopy, frame)
        m.box(0, D - 0.12, canopy - 0.12, W, D, canopy, frame, layer=1)
    return m


@item(100210001, 21, '原木单人床', (2, 3, 1.3), 'R4', activity=3, rec=3, priority=9, bubble=3)
def _():
    return bed(2, 3, OAK, WHITE, TEAL, CREAM)


@item(100210002, 21, '奶油双人床', (3, 3, 1.4), 'R4', activity=3, rec=8, priority=8, bubble=3)
def _():
    return bed(3, 3, WHITE, CREAM, CORAL, WHITE, head_h=1.4)


@item(100210003, 21, '粉红公主床', (2, 3, 2.6), 'R2', activity=3, priority=7, bubble=3)
def _():
    return bed(2, 3, PINK_L, WHITE, PINK, WHITE, head_h=1.5, canopy=2.6)


@item(100210004, 21, '胡桃木大床', (3, 3, 1.3), 'R4', activity=3, priority=6, packaged=False)
def _():
    return bed(3, 3, WALNUT, CREAM, NAVY, CREAM)


@item(100210005, 21, '和风床垫', (2, 3, 0.6), 'R2', activity=3, priority=5, packaged=False)
def _():
    m = Model(2, 3, 0.6)
    m.layers = 2
    m.seat = (1, 1.2, 0.35)
    m.box(0, 0, 0, 2, 3, 0.08, BIRCH)
    m.box(0.1, 0.1, 0.08, 1.9, 2.9, 0.3, WHITE)
    pillow(m, 0.5, 0.25, 1.5, 0.7, 0.3, SAGE)
    m.box(0.12, 1.4, 0.3, 1.88, 2.85, 0.42, SAGE, layer=1)
    return m


# =========================================================================================
# sofas and chairs (22)
# =========================================================================================
def sofa(W, color, cushion, base=WALNUT, D=1, back_h=1.2):
    m = Model(W, D, back_h)
    m.layers = 2
    m.seat = (W / 2, D * 0.6, 0.55)
    legs(m, 0.05, 0.05, W - 0.05, D - 0.05, 0.12, 0.08, base)
    m.box(0.05, 0.05, 0.1, W - 0.05, D - 0.05, 0.45, color)
    m.box(0.08, 0.02, 0.45, W - 0.08, 0.32, back_h, color, layer='over',
          details=[('line', 'front', 0.1, back_h - 0.1, W - 0.1, back_h - 0.1, shade(color, 1.15), 0.8)])
    m.box(0, 0.02, 0.1, 0.28, D - 0.02, 0.8, color, layer='over')
    m.box(W - 0.28, 0.02, 0.1, W, D - 0.02, 0.8, color, layer='over')
    n = max(1, int(round(W - 0.2)))
    cw = (W - 0.56) / n
    for i in range(n):
        m.box(0.28 + i * cw + 0.02, 0.32, 0.45, 0.28 + (i + 1) * cw - 0.02, D - 0.05, 0.58, cushion,
              top=shade(cushion, 1.05))
    return m


@item(100220001, 22, '青绿三人沙发', (3, 1, 1.2), 'R4', activity=1, rec=1, priority=9)
def _():
    return sofa(3, TEAL, TEAL_L)


@item(100220002, 22, '珊瑚双人沙发', (2, 1, 1.2), 'R4', activity=1, rec=4, priority=8)
def _():
    return sofa(2, CORAL, CORAL_L)


@item(100220003, 22, '芥末单人沙发', (1, 1, 1.2), 'R4', activity=1, priority=7)
def _():
    return sofa(1.0, MUSTARD, shade(MUSTARD, 1.12))


@item(100220004, 22, '原木餐椅', (1, 1, 1.4), 'R4', activity=1, rec=9, priority=6)
def _():
    m = Model(1, 1, 1.4)
    m.layers = 2
    m.seat = (0.5, 0.55, 0.5)
    legs(m, 0.15, 0.15, 0.85, 0.85, 0.42, 0.07, OAK)
    m.box(0.15, 0.15, 0.42, 0.85, 0.85, 0.5, OAK)
    m.box(0.15, 0.15, 0.5, 0.85, 0.22, 1.35, OAK, layer='over',
          details=[('rect', 'front', 0.25, 0.75, 0.9, 1.25, shade(OAK, 1.1))])
    m.box(0.22, 0.25, 0.5, 0.78, 0.8, 0.56, CREAM)
    return m


@item(100220005, 22, '圆凳', (1, 1, 0.6), 'R1', activity=1, priority=5)
def _():
    m = Model(1, 1, 0.6)
    m.seat = (0.5, 0.5, 0.55)
    for x, y in ((0.3, 0.3), (0.62, 0.3), (0.3, 0.62), (0.62, 0.62)):
        m.box(x, y, 0, x + 0.07, y + 0.07, 0.45, BIRCH)
    m.cyl(0.5, 0.5, 0.32, 0.45, 0.55, CORAL, top=CORAL_L)
    return m


@item(100220006, 22, '办公转椅', (1, 1, 1.5), 'R4', activity=1, priority=4, packaged=False)
def _():
    m = Model(1, 1, 1.5)
    m.layers = 2
    m.seat = (0.5, 0.55, 0.55)
    m.cyl(0.5, 0.5, 0.34, 0, 0.06, DARK)
    m.cyl(0.5, 0.5, 0.05, 0.06, 0.45, STEEL)
    m.box(0.18, 0.18, 0.45, 0.82, 0.82, 0.58, NAVY)
    m.box(0.2, 0.12, 0.6, 0.8, 0.24, 1.45, NAVY, layer='over')
    return m


@item(100220007, 22, '公园长椅', (2, 1, 1.1), 'R2', activity=1, priority=3, packaged=False)
def _():
    m = Model(2, 1, 1.1)
    m.layers = 2
    m.seat = (1, 0.55, 0.5)
    for x in (0.1, 1.78):
        m.box(x, 0.15, 0, x + 0.12, 0.85, 0.45, DARK)
    for i in range(3):
        m.box(0.05, 0.25 + i * 0.2, 0.42, 1.95, 0.25 + i * 0.2 + 0.17, 0.5, OAK)
    for i in range(2):
        m.box(0.05, 0.12, 0.62 + i * 0.22, 1.95, 0.2, 0.8 + i * 0.22, OAK, layer='over')
    return m


@item(100220008, 22, '懒人豆袋', (1, 1, 0.8), 'R1', activity=1, rec=11, priority=2)
def _():
    m = Model(1, 1, 0.8)
    m.seat = (0.5, 0.55, 0.45)
    m.ball(0.5, 0.3, 0.5, 0.42, shade(LAVENDER, 0.95), squash=0.8)
    m.ball(0.5, 0.58, 0.26, 0.6, LAVENDER, squash=0.5)
    return m


@item(100220009, 22, '金色宝座', (1, 1, 1.8), 'R4', activity=1, mask=2, priority=20)
def _():
    m = Model(1, 1, 1.8)
    m.layers = 2
    m.seat = (0.5, 0.55, 0.58)
    m.box(0.08, 0.08, 0, 0.92, 0.92, 0.5, GOLD)
    m.box(0.12, 0.2, 0.5, 0.88, 0.9, 0.6, RED)
    m.box(0.08, 0.05, 0.5, 0.92, 0.22, 1.7, GOLD, layer='over',
          details=[('rect', 'front', 0.2, 0.8, 0.75, 1.55, RED)])
    m.ball(0.5, 0.12, 1.72, 0.08, RED)
    m.box(0.02, 0.2, 0.5, 0.14, 0.92, 0.9, GOLD, layer='over')
    m.box(0.86, 0.2, 0.5, 0.98, 0.92, 0.9, GOLD, layer='over')
    return m


# =========================================================================================
# tables and desks (23)
# =========================================================================================
@item(100230001, 23, '原木茶几', (2, 1, 0.5), 'R2', top=True, rec=5, priority=9)
def _():
    m = Model(2, 1, 0.5)
    table(m, 2, 1, 0.5, OAK, WALNUT)
    m.box(0.15, 0.15, 0.1, 1.85, 0.85, 0.16, WALNUT)
    return m


@item(100230002, 23, '长餐桌', (2, 1, 1.0), 'R2', top=True, rec=6, priority=8)
def _():
    m = Model(2, 1, 1.0)
    table(m, 2, 1, 1.0, BIRCH, OAK)
    return m


@item(100230003, 23, '白色圆桌', (1, 1, 1.0), 'R1', top=True, priority=7)
def _():
    m = Model(1, 1, 1.0)
    m.cyl(0.5, 0.5, 0.3, 0, 0.05, STEEL)
    m.cyl(0.5, 0.5, 0.06, 0.05, 0.9, STEEL)
    m.cyl(0.5, 0.5, 0.48, 0.9, 1.0, WHITE)
    return m


@item(100230004, 23, '学习书桌', (2, 1, 1.0), 'R4', top=True, rec=7, priority=6)
def _():
    m = Model(2, 1, 1.0)
    m.box(0, 0, 0, 0.1, 1, 0.9, WHITE)
    m.box(1.35, 0, 0, 2, 1, 0.9, WHITE, details=drawers(2, 0.05, 0.85, 3, WHITE, s0=1.4, s1=1.95))
    m.box(0, 0, 0.9, 2, 1, 1.0, OAK)
    return m


@item(100230005, 23, '小边几', (1, 1, 0.75), 'R1', top=True, priority=5)
def _():
    m = Model(1, 1, 0.75)
    table(m, 1, 1, 0.75, WALNUT, WALNUT, thick=0.1, legw=0.08)
    m.box(0.12, 0.12, 0.2, 0.88, 0.88, 0.25, WALNUT)
    return m


@item(100230006, 23, '和风矮桌', (2, 2, 0.5), 'R1', top=True, priority=4, packaged=False)
def _():
    m = Model(2, 2, 0.5)
    table(m, 2, 2, 0.5, BIRCH, WALNUT, thick=0.1, legw=0.14)
    return m


@item(100230007, 23, '电视柜', (2, 1, 0.75), 'R2', top=True, rec=10, priority=3)
def _():
    m = Model(2, 1, 0.75)
    m.box(0, 0, 0, 2, 1, 0.75, WALNUT,
          details=[('rect', 'front', 0.08, 0.95, 0.08, 0.67, shade(WALNUT, 1.12)),
                   ('rect', 'front', 1.05, 1.92, 0.08, 0.67, shade(WALNUT, 1.12)),
                   ('rect', 'front', 0.85, 0.9, 0.3, 0.45, GOLD, False),
                   ('rect', 'front', 1.1, 1.15, 0.3, 0.45, GOLD, False)])
    return m


@item(100230008, 23, '化妆台', (2, 1, 1.0), 'R2', top=True, priority=2, packaged=False)
def _():
    m = Model(2, 1, 1.0)
    legs(m, 0, 0, 2, 1, 0.7, 0.1, PINK_L)
    m.box(0, 0, 0.7, 2, 1, 1.0, PINK_L, details=drawers(2, 0.72, 0.98, 1, PINK_L, s0=0.1, s1=0.95)
          + drawers(2, 0.72, 0.98, 1, PINK_L, s0=1.05, s1=1.9))
    return m


# =========================================================================================
# cabinets and shelves (24)
# =========================================================================================
@item(100240001, 24, '双门衣柜', (2, 1, 2.6), 'R4', rec=12, priority=9)
def _():
    m = Model(2, 1, 2.6)
    m.box(0, 0, 0, 2, 1, 0.12, WALNUT)
    m.box(0.02, 0.02, 0.12, 1.98, 0.98, 2.5, BIRCH,
          details=[('rect', 'front', 0.08, 0.98, 0.2, 2.42, shade(BIRCH, 1.08)),
                   ('rect', 'front', 1.02, 1.92, 0.2, 2.42, shade(BIRCH, 1.08)),
                   ('rect', 'front', 0.86, 0.92, 1.1, 1.5, GOLD, False),
                   ('rect', 'front', 1.08, 1.14, 1.1, 1.5, GOLD, False)])
    m.box(0, 0, 2.5, 2, 1, 2.6, WALNUT)
    return m


def bookshelf(W, H, color, rows=4):
    m = Model(W, 1, H)
    m.box(0, 0, 0, W, 0.12, H, color)
    m.box(0, 0, 0, 0.08, 1, H, color)
    m.box(W - 0.08, 0, 0, W, 1, H, color)
    step = H / rows
    cols = [RED, NAVY, MUSTARD, SAGE, CORAL, TEAL, LAVENDER, CREAM]
    k = 0
    for r in range(rows):
        z = r * step
        m.box(0.08, 0.12, z, W - 0.08, 1, z + 0.08, color)
        x = 0.14
        while x < W - 0.3:
            bw = 0.1 + 0.05 * ((k * 7) % 3)
            bh = min(step * (0.55 + 0.1 * ((k * 5) % 4)), step - 0.16)
            if (k % 7) != 6:
                m.box(x, 0.25, z + 0.08, x + bw, 0.85, z + 0.08 + bh, cols[k % len(cols)])
            x += bw + 0.02
            k += 1
    m.box(0.08, 0.12, H - 0.08, W - 0.08, 1, H, color)
    return m


@item(100240002, 24, '满满书架', (2, 1, 2.2), 'R4', priority=8)
def _():
    return bookshelf(2, 2.2, OAK)


@item(100240003, 24, '五斗柜', (2, 1, 1.0), 'R2', top=True, priority=7)
def _():
    m = Model(2, 1, 1.0)
    legs(m, 0, 0, 2, 1, 0.12, 0.1, WALNUT)
    m.box(0, 0, 0.1, 2, 1, 1.0, WHITE, details=drawers(2, 0.12, 0.98, 3, WHITE))
    return m


@item(100240004, 24, '床头柜', (1, 1, 0.75), 'R2', top=True, rec=13, priority=6)
def _():
    m = Model(1, 1, 0.75)
    legs(m, 0, 0, 1, 1, 0.12, 0.08, OAK)
    m.box(0.02, 0.02, 0.1, 0.98, 0.98, 0.75, OAK, details=drawers(1, 0.12, 0.72, 2, OAK))
    return m


@item(100240005, 24, '复古冰箱', (1, 1, 2.3), 'R4', priority=5)
def _():
    m = Model(1, 1, 2.3)
    m.box(0.04, 0.04, 0, 0.96, 0.96, 2.3, MINT,
          details=[('line', 'front', 0.08, 1.45, 0.92, 1.45, shade(MINT, 0.8), 1.0),
                   ('rect', 'front', 0.78, 0.84, 1.6, 2.0, STEEL, False),
                   ('rect', 'front', 0.78, 0.84, 0.9, 1.3, STEEL, False)])
    return m


@item(100240006, 24, '厨房台面', (2, 1, 1.0), 'R2', top=True, priority=4, packaged=False)
def _():
    m = Model(2, 1, 1.0)
    m.box(0, 0, 0, 2, 1, 0.08, DARK)
    m.box(0.03, 0.03, 0.08, 1.97, 0.97, 0.9, WHITE, details=drawers(2, 0.1, 0.88, 2, WHITE, s0=0.08, s1=0.97)
          + [('rect', 'front', 1.03, 1.92, 0.12, 0.86, shade(WHITE, 1.05)),
             ('rect', 'front', 1.08, 1.14, 0.45, 0.65, STEEL, False)])
    m.box(0, 0, 0.9, 2, 1, 1.0, GREY)
    return m


@item(100240007, 24, '方格收纳架', (1, 1, 1.5), 'R2', priority=3)
def _():
    m = Model(1, 1, 1.5)
    m.box(0, 0, 0, 1, 0.1, 1.5, WHITE)
    for z in (0, 0.72, 1.42):
        m.box(0, 0.1, z, 1, 1, z + 0.08, WHITE)
    m.box(0, 0.1, 0, 0.06, 1, 1.5, WHITE)
    m.box(0.94, 0.1, 0, 1, 1, 1.5, WHITE)
    m.box(0.15, 0.25, 0.08, 0.85, 0.9, 0.55, MUSTARD)
    m.box(0.15, 0.25, 0.8, 0.85, 0.9, 1.25, SAGE)
    return m


@item(100240008, 24, '立式钢琴', (2, 1, 1.8), 'R4', priority=2, packaged=False)
def _():
    m = Model(2, 1, 1.8)
    m.box(0, 0, 0, 2, 0.55, 1.8, BLACK, details=[('rect', 'front', 0.2, 1.8, 1.1, 1.6, shade(BLACK, 1.3))])
    m.box(0, 0.55, 0.75, 2, 0.85, 0.92, BLACK)
    keys = [('rect', 'top', 0.05 + i * 0.1, 0.05 + i * 0.1 + 0.08, 0.6, 0.84, WHITE, False) for i in range(19)]
    m.box(0.02, 0.56, 0.92, 1.98, 0.85, 0.95, WHITE, details=keys
          + [('rect', 'top', 0.12 + i * 0.2, 0.17 + i * 0.2, 0.58, 0.72, BLACK, False) for i in range(9)])
    for x in (0.05, 1.85):
        m.box(x, 0.6, 0, x + 0.1, 0.8, 0.75, BLACK)
    return m


# =========================================================================================
# bathroom (25)
# =========================================================================================
@item(100250001, 25, '白瓷浴缸', (2, 1, 0.9), 'R4', activity=4, rec=14, priority=9, bubble=4)
def _():
    m = Model(2, 1, 0.9)
    m.layers = 2
    m.seat = (1.0, 0.5, 0.35)
    for x, y in ((0.1, 0.1), (1.75, 0.1), (0.1, 0.75), (1.75, 0.75)):
        m.box(x, y, 0, x + 0.15, y + 0.15, 0.15, GOLD)
    m.box(0.02, 0.02, 0.12, 1.98, 0.12, 0.8, WHITE)
    m.box(0.02, 0.02, 0.12, 0.12, 0.98, 0.8, WHITE)
    m.box(0.12, 0.12, 0.12, 1.88, 0.88, 0.55, SKY, top=hexc('#A9DDF3'))
    m.box(0.12, 0.88, 0.12, 1.98, 0.98, 0.8, WHITE, layer=1)
    m.box(1.88, 0.12, 0.12, 1.98, 0.88, 0.8, WHITE, layer=1)
    for i in range(5):
        m.ball(0.4 + i * 0.28, 0.45 + 0.1 * (i % 2), 0.6, 0.12, WHITE, layer=1, hit=False)
    m.box(0.2, 0.3, 0.8, 0.3, 0.4, 0.9, STEEL)
    return m


@item(100250002, 25, '马桶', (1, 1, 1.3), 'R4', activity=1, priority=8)
def _():
    m = Model(1, 1, 1.3)
    m.layers = 2
    m.seat = (0.5, 0.6, 0.5)
    m.box(0.2, 0.05, 0.55, 0.8, 0.3, 1.25, WHITE, layer='over')
    m.cyl(0.5, 0.55, 0.16, 0, 0.35, WHITE)
    m.cyl(0.5, 0.58, 0.3, 0.35, 0.48, WHITE, ry=0.36, top_detail=(SKY, 0.7))
    return m


@item(100250003, 25, '洗手台', (1, 1, 1.8), 'R2', priority=7, packaged=False)
def _():
    m = Model(1, 1, 1.8)
    m.box(0.1, 0.1, 0, 0.9, 0.9, 0.8, WHITE, details=[('rect', 'front', 0.18, 0.82, 0.1, 0.7, shade(WHITE, 1.05))])
    m.box(0.05, 0.05, 0.8, 0.95, 0.95, 0.92, GREY, details=[('rect', 'top', 0.25, 0.75, 0.3, 0.8, WHITE)])
    m.box(0.45, 0.1, 0.92, 0.55, 0.3, 1.05, STEEL)
    m.box(0.1, 0.02, 1.05, 0.9, 0.1, 1.75, STEEL, details=[('rect', 'front', 0.15, 0.85, 1.1, 1.7, GLASS)])
    return m


# =========================================================================================
# lamps (30)
# =========================================================================================
def lampshade(m, cx, cy, z0, z1, r0, r1, color):
    m.cyl(cx, cy, r0, z0, z1, color, top=shade(color, 1.15), top_detail=(YELLOW, 0.5))


@item(100300001, 30, '落地灯', (1, 1, 2.3), 'R1', rec=15, priority=9)
def _():
    m = Model(1, 1, 2.3)
    m.cyl(0.5, 0.5, 0.28, 0, 0.06, DARK)
    m.cyl(0.5, 0.5, 0.04, 0.06, 1.7, GOLD)
    lampshade(m, 0.5, 0.5, 1.7, 2.3, 0.34, 0.26, CREAM)
    return m


@item(100300002, 30, '小台灯', (1, 1, 0.9), 'R1', priority=8)
def _():
    m = Model(1, 1, 0.9)
    m.cyl(0.5, 0.5, 0.2, 0, 0.05, TEAL)
    m.cyl(0.5, 0.5, 0.03, 0.05, 0.5, GOLD)
    lampshade(m, 0.5, 0.5, 0.5, 0.9, 0.26, 0.2, TEAL_L)
    return m


@item(100300003, 30, '弧形钓鱼灯', (1, 1, 2.4), 'R2', priority=7, packaged=False)
def _():
    m = Model(1, 1, 2.4)
    m.box(0.1, 0.6, 0, 0.4, 0.9, 0.08, GREY)
    m.box(0.22, 0.72, 0.08, 0.28, 0.78, 2.2, STEEL)
    m.box(0.22, 0.3, 2.15, 0.28, 0.78, 2.22, STEEL)
    m.ball(0.6, 0.35, 2.0, 0.2, WHITE, squash=0.8)
    return m


@item(100300004, 30, '纸灯笼', (1, 1, 1.3), 'R1', priority=6)
def _():
    m = Model(1, 1, 1.3)
    m.box(0.3, 0.3, 0, 0.7, 0.7, 0.08, WALNUT)
    m.box(0.3, 0.3, 0.08, 0.7, 0.7, 1.2, hexc('#FBF1D8'),
          details=[('line', 'front', 0.3, 0.35 + i * 0.2, 0.7, 0.35 + i * 0.2, shade(WALNUT, 1.2), 0.7) for i in range(5)]
          + [('line', 'right', 0.3, 0.35 + i * 0.2, 0.7, 0.35 + i * 0.2, shade(WALNUT, 1.2), 0.7) for i in range(5)])
    m.box(0.28, 0.28, 1.2, 0.72, 0.72, 1.3, WALNUT)
    return m


@item(100300005, 30, '水晶吊灯台', (1, 1, 2.0), 'R1', mask=2, priority=19)
def _():
    m = Model(1, 1, 2.0)
    m.cyl(0.5, 0.5, 0.3, 0, 0.08, GOLD)
    m.cyl(0.5, 0.5, 0.04, 0.08, 1.3, GOLD)
    for i in range(6):
        a = i * math.pi / 3
        m.ball(0.5 + 0.25 * math.cos(a), 0.5 + 0.25 * math.sin(a), 1.35, 0.09, GLASS)
    m.ball(0.5, 0.5, 1.6, 0.22, GLASS, squash=1.2)
    m.ball(0.5, 0.5, 1.9, 0.08, GOLD)
    return m


@item(100300006, 30, '香薰蜡烛', (1, 1, 0.5), 'R1', priority=5)
def _():
    m = Model(1, 1, 0.5)
    for cx, cy, h in ((0.35, 0.4, 0.35), (0.62, 0.45, 0.25), (0.45, 0.66, 0.18)):
        m.cyl(cx, cy, 0.1, 0, h, CREAM, top_detail=(BROWN, 0.15))
        m.ball(cx, cy, h + 0.08, 0.035, ORANGE, squash=1.6, hit=False)
    return m


# =========================================================================================
# plants (40)
# =========================================================================================
@item(100400001, 40, '盆栽蕨类', (1, 1, 1.4), 'R1', activity=6, rec=2, priority=9, bubble=2)
def _():
    m = Model(1, 1, 1.4)
    pot(m, 0.5, 0.5, 0.3, 0.5)
    foliage(m, 0.5, 0.5, 0.95, 0.38, [GREEN, DGREEN, LGREEN])
    return m


@item(100400002, 40, '小仙人掌', (1, 1, 0.8), 'R1', activity=6, priority=8, bubble=2)
def _():
    m = Model(1, 1, 0.8)
    pot(m, 0.5, 0.5, 0.22, 0.3, color=hexc('#E9D5B5'))
    m.cyl(0.5, 0.5, 0.12, 0.3, 0.72, GREEN, top=LGREEN)
    m.cyl(0.36, 0.5, 0.06, 0.42, 0.6, GREEN, top=LGREEN)
    m.ball(0.5, 0.5, 0.76, 0.05, PINK, hit=False)
    return m


@item(100400003, 40, '琴叶榕', (1, 1, 2.5), 'R1', activity=6, priority=7, bubble=2)
def _():
    m = Model(1, 1, 2.5)
    pot(m, 0.5, 0.5, 0.32, 0.6, color=WHITE)
    m.cyl(0.5, 0.5, 0.04, 0.6, 1.4, BROWN)
    foliage(m, 0.5, 0.5, 1.75, 0.42, [DGREEN, GREEN, LGREEN], n=8)
    return m


@item(100400004, 40, '郁金香盆', (1, 1, 1.0), 'R1', activity=6, rec=16, priority=6, bubble=2)
def _():
    m = Model(1, 1, 1.0)
    m.box(0.28, 0.28, 0, 0.72, 0.72, 0.4, SKY)
    for i, (cx, cy) in enumerate(((0.4, 0.4), (0.6, 0.42), (0.45, 0.6), (0.62, 0.62), (0.5, 0.5))):
        m.box(cx - 0.015, cy - 0.015, 0.4, cx + 0.015, cy + 0.015, 0.75 + 0.05 * (i % 2), GREEN, hit=False)
        m.ball(cx, cy, 0.8 + 0.05 * (i % 2), 0.08, [RED, PINK, YELLOW, CORAL, PURPLE][i], squash=1.3)
    return m


@item(100400005, 40, '长条花箱', (2, 1, 1.0), 'R2', activity=6, priority=5, bubble=2, packaged=False)
def _():
    m = Model(2, 1, 1.0)
    m.box(0.05, 0.2, 0, 1.95, 0.8, 0.45, OAK,
          details=[('line', 'front', 0.05, 0.22, 1.95, 0.22, shade(OAK, 0.8), 0.7)])
    for i in range(4):
        foliage(m, 0.3 + i * 0.46, 0.5, 0.62, 0.22, [GREEN, LGREEN, DGREEN], n=5, seed=i)
        m.ball(0.3 + i * 0.46, 0.42, 0.85, 0.07, [PINK, YELLOW, CORAL, LAVENDER][i])
    return m


@item(100400006, 40, '迷你盆景', (1, 1, 0.9), 'R1', activity=6, priority=4, bubble=2)
def _():
    m = Model(1, 1, 0.9)
    m.box(0.2, 0.3, 0, 0.8, 0.7, 0.18, NAVY)
    m.box(0.48, 0.48, 0.18, 0.54, 0.54, 0.55, BROWN)
    m.ball(0.4, 0.5, 0.62, 0.16, DGREEN, squash=0.6)
    m.ball(0.62, 0.5, 0.72, 0.14, GREEN, squash=0.6)
    m.ball(0.5, 0.5, 0.8, 0.12, LGREEN, squash=0.6)
    return m


@item(100400007, 40, '龟背竹', (1, 1, 1.8), 'R1', activity=6, priority=3, bubble=2, packaged=False)
def _():
    m = Model(1, 1, 1.8)
    pot(m, 0.5, 0.5, 0.3, 0.55, color=MUSTARD)
    for i in range(6):
        a = i * math.pi / 3 + 0.3
        m.ball(0.5 + 0.22 * math.cos(a), 0.5 + 0.22 * math.sin(a), 1.05 + 0.12 * (i % 3), 0.2,
               [DGREEN, GREEN][i % 2], squash=0.7)
    m.ball(0.5, 0.5, 1.5, 0.2, LGREEN, squash=0.7)
    return m


# =========================================================================================
# small items for table tops (50)
# =========================================================================================
@item(100500001, 50, '鲜花花瓶', (1, 1, 0.8), 'R1', activity=6, rec=17, priority=9, bubble=2)
def _():
    m = Model(1, 1, 0.8)
    m.cyl(0.5, 0.5, 0.13, 0, 0.4, SKY, top_detail=(NAVY, 0.6))
    for i, (cx, cy, c) in enumerate(((0.42, 0.46, PINK), (0.58, 0.48, YELLOW), (0.5, 0.58, CORAL),
                                     (0.5, 0.42, WHITE))):
        m.ball(cx, cy, 0.6 + 0.05 * (i % 2), 0.1, c)
    return m


@item(100500002, 50, '液晶电视', (2, 1, 1.1), 'R2', priority=8)
def _():
    m = Model(2, 1, 1.1, shadow=False)
    m.box(0.7, 0.35, 0, 1.3, 0.65, 0.05, DARK)
    m.box(0.95, 0.45, 0.05, 1.05, 0.55, 0.25, DARK)
    m.box(0.05, 0.45, 0.2, 1.95, 0.55, 1.05, BLACK,
          details=[('rect', 'front', 0.1, 1.9, 0.25, 1.0, hexc('#5E7FA8')),
                   ('poly', 'front', [(0.2, 0.85), (0.7, 0.98), (0.3, 0.98)], hexc('#8FB3D6'))])
    return m


@item(100500003, 50, '一摞书', (1, 1, 0.45), 'R2', priority=7)
def _():
    m = Model(1, 1, 0.45)
    cols = [NAVY, CORAL, MUSTARD, SAGE]
    for i, c in enumerate(cols):
        o = 0.04 * (i % 2)
        m.box(0.22 + o, 0.28 - o, i * 0.1, 0.78 + o, 0.72 - o, i * 0.1 + 0.1, c, top=WHITE if i == 3 else c)
    return m


@item(100500004, 50, '茶具套装', (1, 1, 0.5), 'R2', priority=6, packaged=False)
def _():
    m = Model(1, 1, 0.5)
    m.cyl(0.5, 0.5, 0.42, 0, 0.04, OAK)
    m.ball(0.45, 0.45, 0.2, 0.15, WHITE, squash=0.85)
    m.box(0.6, 0.43, 0.16, 0.75, 0.47, 0.22, WHITE)
    m.cyl(0.45, 0.45, 0.05, 0.32, 0.38, SKY)
    for cx, cy in ((0.25, 0.7), (0.7, 0.72)):
        m.cyl(cx, cy, 0.07, 0.04, 0.14, WHITE, top_detail=(BROWN, 0.7))
    return m


@item(100500005, 50, '笔记本电脑', (1, 1, 0.5), 'R2', priority=5)
def _():
    m = Model(1, 1, 0.5)
    m.box(0.2, 0.35, 0, 0.8, 0.8, 0.04, STEEL, details=[('rect', 'top', 0.25, 0.75, 0.42, 0.7, DARK, False)])
    m.box(0.2, 0.3, 0.0, 0.8, 0.35, 0.45, STEEL, details=[('rect', 'front', 0.24, 0.76, 0.05, 0.41, SKY)])
    return m


@item(100500006, 50, '金鱼缸', (1, 1, 0.7), 'R1', priority=4)
def _():
    m = Model(1, 1, 0.7)
    m.ball(0.5, 0.5, 0.3, 0.3, GLASS, squash=1.0)
    m.ball(0.45, 0.5, 0.3, 0.06, ORANGE, squash=0.7, hit=False)
    m.cyl(0.5, 0.5, 0.14, 0.52, 0.58, GLASS, top_detail=(SKY, 0.8))
    return m


@item(100500007, 50, '复古收音机', (1, 1, 0.5), 'R2', priority=3, packaged=False)
def _():
    m = Model(1, 1, 0.5)
    m.box(0.15, 0.3, 0, 0.85, 0.7, 0.45, TERRA,
          details=[('ellipse', 'front', 0.35, 0.22, 0.13, 0.13, CREAM), ('rect', 'front', 0.55, 0.75, 0.1, 0.35, GOLD)])
    return m


@item(100500008, 50, '地球仪', (1, 1, 0.8), 'R1', priority=2)
def _():
    m = Model(1, 1, 0.8)
    m.cyl(0.5, 0.5, 0.16, 0, 0.05, WALNUT)
    m.box(0.48, 0.48, 0.05, 0.52, 0.52, 0.25, GOLD)
    m.ball(0.5, 0.5, 0.5, 0.24, SKY)
    m.ball(0.44, 0.46, 0.58, 0.1, GREEN, squash=0.6, hit=False)
    return m


@item(100500009, 50, '水果盘', (1, 1, 0.4), 'R1', priority=1, packaged=False)
def _():
    m = Model(1, 1, 0.4)
    m.cyl(0.5, 0.5, 0.28, 0, 0.08, WHITE)
    for cx, cy, c in ((0.42, 0.45, RED), (0.58, 0.45, ORANGE), (0.5, 0.6, YELLOW), (0.5, 0.5, GREEN)):
        m.ball(cx, cy, 0.18, 0.09, c)
    return m


# =========================================================================================
# rugs (60): flat, zh 0
# =========================================================================================
def rug_rect(W, D, base, border, stripes=None):
    m = Model(W, D, 0, shadow=False)
    m.flat([(0.05, 0.05), (W - 0.05, 0.05), (W - 0.05, D - 0.05), (0.05, D - 0.05)], 0, border)
    m.flat([(0.2, 0.2), (W - 0.2, 0.2), (W - 0.2, D - 0.2), (0.2, D - 0.2)], 0, base, hit=False, outline=False)
    if stripes:
        for i, c in enumerate(stripes):
            y0 = 0.35 + i * (D - 0.7) / len(stripes)
            y1 = y0 + (D - 0.7) / len(stripes) * 0.5
            m.flat([(0.3, y0), (W - 0.3, y0), (W - 0.3, y1), (0.3, y1)], 0, c, hit=False, outline=False)
    return m


def rug_round(W, base, rings):
    m = Model(W, W, 0, shadow=False)
    n = 48
    for i, c in enumerate([base] + rings):
        r = W / 2 - 0.05 - i * 0.22
        if r <= 0.05:
            break
        m.flat([(W / 2 + r * math.cos(2 * math.pi * k / n), W / 2 + r * math.sin(2 * math.pi * k / n))
                for k in range(n)], 0, c, hit=(i == 0), outline=(i == 0))
    return m


@item(100600001, 60, '圆形地毯', (2, 2, 0), 'R1', activity=7, rec=18, priority=9)
def _():
    return rug_round(2, CORAL, [CREAM, CORAL_L, CREAM])


@item(100600002, 60, '条纹地毯', (3, 2, 0), 'R2', activity=7, priority=8)
def _():
    return rug_rect(3, 2, CREAM, NAVY, [TEAL, MUSTARD, TEAL])


@item(100600003, 60, '走廊长毯', (3, 1, 0), 'R2', activity=7, priority=7)
def _():
    return rug_rect(3, 1, RED, hexc('#8E2E2E'), [MUSTARD])


@item(100600004, 60, '方形大地毯', (3, 3, 0), 'R1', activity=7, priority=6, packaged=False)
def _():
    return rug_rect(3, 3, SAGE, DGREEN, [CREAM, LGREEN, CREAM])


@item(100600005, 60, '门口地垫', (1, 1, 0), 'R2', activity=7, priority=5)
def _():
    return rug_rect(1, 1, BROWN, shade(BROWN, 0.8))


@item(100600006, 60, '彩虹地毯', (2, 2, 0), 'R1', activity=7, mask=2, priority=18)
def _():
    return rug_round(2, RED, [ORANGE, YELLOW, GREEN, SKY])


@item(100600007, 60, '薰衣草圆毯', (2, 2, 0), 'R1', activity=7, priority=4, packaged=False)
def _():
    return rug_round(2, LAVENDER, [WHITE, LAVENDER])


# =========================================================================================
# wall items (71 pictures, 72 clocks, 73 windows, 74 wall shelves): xw 0, quads 0 and 90
# =========================================================================================
def frame_art(W, H, frame, inner, painter, margin=0.1):
    m = WallModel(W, H)
    m.rect(0.05, 0.05, W - 0.05, H - 0.05, frame)
    m.rect(0.05 + margin, 0.05 + margin, W - 0.05 - margin, H - 0.05 - margin, inner)
    painter(m, 0.05 + margin, 0.05 + margin, W - 0.05 - margin, H - 0.05 - margin)
    return m


@item(100710001, 71, '山湖风景画', (0, 2, 2), 'WALL', rec=19, priority=9)
def _():
    def paint(m, s0, t0, s1, t1):
        w, h = s1 - s0, t1 - t0
        m.rect(s0, t0 + h * 0.55, s1, t1, SKY, False)
        m.polygon([(s0, t0 + h * 0.55), (s0 + w * 0.3, t0 + h * 0.9), (s0 + w * 0.55, t0 + h * 0.55)], SAGE, False)
        m.polygon([(s0 + w * 0.35, t0 + h * 0.55), (s0 + w * 0.7, t0 + h * 0.95), (s1, t0 + h * 0.6),
                   (s1, t0 + h * 0.55)], DGREEN, False)
        m.rect(s0, t0, s1, t0 + h * 0.55, hexc('#6FB3D6'), False)
        m.ellipse(s0 + w * 0.8, t0 + h * 0.82, 0.1, 0.1, YELLOW, False)
    return frame_art(2, 2, OAK, CREAM, paint)


@item(100710002, 71, '少女肖像画', (0, 1, 2), 'WALL', priority=8)
def _():
    def paint(m, s0, t0, s1, t1):
        w, h = s1 - s0, t1 - t0
        m.rect(s0, t0, s1, t1, hexc('#6B8C7A'), False)
        m.ellipse(s0 + w / 2, t0 + h * 0.2, w * 0.4, h * 0.2, NAVY, False)
        m.ellipse(s0 + w / 2, t0 + h * 0.58, w * 0.26, h * 0.16, hexc('#F3D2B5'), False)
        m.ellipse(s0 + w / 2, t0 + h * 0.68, w * 0.3, h * 0.1, BROWN, False)
    return frame_art(1, 2, GOLD, CREAM, paint, margin=0.08)


@item(100710003, 71, '向日葵静物', (0, 1, 1), 'WALL', priority=7)
def _():
    def paint(m, s0, t0, s1, t1):
        w, h = s1 - s0, t1 - t0
        m.rect(s0, t0, s1, t1, hexc('#3F6E8C'), False)
        m.rect(s0 + w * 0.35, t0, s0 + w * 0.65, t0 + h * 0.35, TERRA, False)
        for cx, ct in ((0.35, 0.62), (0.65, 0.66), (0.5, 0.78)):
            m.ellipse(s0 + w * cx, t0 + h * ct, w * 0.14, h * 0.14, YELLOW, False)
            m.ellipse(s0 + w * cx, t0 + h * ct, w * 0.05, h * 0.05, BROWN, False)
    return frame_art(1, 1, WHITE, CREAM, paint, margin=0.07)


@item(100710004, 71, '星空画', (0, 2, 1), 'WALL', mask=2, priority=17)
def _():
    def paint(m, s0, t0, s1, t1):
        w, h = s1 - s0, t1 - t0
        m.rect(s0, t0, s1, t1, hexc('#23305C'), False)
        for i in range(9):
            cs = s0 + w * ((i * 0.37) % 1.0 * 0.9 + 0.05)
            ct = t0 + h * ((i * 0.61) % 1.0 * 0.8 + 0.1)
            m.ellipse(cs, ct, 0.035, 0.035, YELLOW, False, n=12)
        m.ellipse(s0 + w * 0.8, t0 + h * 0.7, 0.12, 0.12, hexc('#FFF3B0'), False)
    return frame_art(2, 1, GOLD, NAVY, paint, margin=0.08)


@item(100710005, 71, '抽象色块画', (0, 1, 2), 'WALL', priority=6, packaged=False)
def _():
    def paint(m, s0, t0, s1, t1):
        w, h = s1 - s0, t1 - t0
        m.rect(s0, t0, s1, t1, WHITE, False)
        m.rect(s0 + w * 0.1, t0 + h * 0.5, s0 + w * 0.7, t0 + h * 0.9, CORAL, False)
        m.rect(s0 + w * 0.4, t0 + h * 0.1, s0 + w * 0.9, t0 + h * 0.45, MUSTARD, False)
        m.ellipse(s0 + w * 0.3, t0 + h * 0.28, w * 0.16, h * 0.1, TEAL, False)
    return frame_art(1, 2, BLACK, WHITE, paint, margin=0.06)


@item(100720001, 72, '圆形挂钟', (0, 1, 1), 'WALL', rec=20, priority=9)
def _():
    m = WallModel(1, 1)
    m.ellipse(0.5, 0.5, 0.42, 0.42, WALNUT)
    m.ellipse(0.5, 0.5, 0.35, 0.35, CREAM)
    for i in range(12):
        a = i * math.pi / 6
        m.line(0.5 + 0.28 * math.cos(a), 0.5 + 0.28 * math.sin(a), 0.5 + 0.32 * math.cos(a),
               0.5 + 0.32 * math.sin(a), DARK, 0.8)
    m.line(0.5, 0.5, 0.5, 0.76, DARK, 1.2)
    m.line(0.5, 0.5, 0.68, 0.44, DARK, 1.4)
    m.ellipse(0.5, 0.5, 0.03, 0.03, RED, False)
    return m


@item(100720002, 72, '布谷鸟钟', (0, 1, 2), 'WALL', priority=8, packaged=False)
def _():
    m = WallModel(1, 2)
    m.polygon([(0.1, 1.3), (0.5, 1.9), (0.9, 1.3)], BROWN)
    m.rect(0.18, 0.85, 0.82, 1.35, OAK)
    m.ellipse(0.5, 1.1, 0.18, 0.18, CREAM)
    m.line(0.5, 1.1, 0.5, 1.22, DARK, 1.0)
    m.line(0.5, 1.1, 0.6, 1.1, DARK, 1.0)
    m.rect(0.42, 1.45, 0.58, 1.6, BLACK)
    m.line(0.4, 0.85, 0.4, 0.3, GOLD, 0.8)
    m.line(0.6, 0.85, 0.6, 0.45, GOLD, 0.8)
    m.ellipse(0.4, 0.25, 0.06, 0.09, GOLD)
    m.ellipse(0.6, 0.4, 0.06, 0.09, GOLD)
    return m


def window(W, H, frame, sill=True, round_=False, curtains=None):
    m = WallModel(W, H)
    if round_:
        m.ellipse(W / 2, H / 2, W / 2 - 0.06, H / 2 - 0.06, frame)
        m.ellipse(W / 2, H / 2, W / 2 - 0.14, H / 2 - 0.14, GLASS)
        m.line(W / 2, 0.14, W / 2, H - 0.14, frame, 1.6)
        m.line(0.14, H / 2, W - 0.14, H / 2, frame, 1.6)
        return m
    m.rect(0.06, 0.12, W - 0.06, H - 0.06, frame)
    m.rect(0.14, 0.2, W - 0.14, H - 0.14, GLASS)
    m.polygon([(0.14, H * 0.45), (0.14, H - 0.14), (W * 0.45, H - 0.14)], hexc('#DDF1F9'), False)
    m.line(W / 2, 0.2, W / 2, H - 0.14, frame, 1.8)
    m.line(0.14, H * 0.55, W - 0.14, H * 0.55, frame, 1.6)
    if sill:
        m.rect(0.02, 0.06, W - 0.02, 0.16, shade(frame, 0.92))
    if curtains:
        m.rect(0.0, 0.1, W * 0.22, H - 0.02, curtains)
        m.rect(W * 0.78, 0.1, W, H - 0.02, curtains)
        m.rect(0.0, H - 0.2, W, H - 0.02, shade(curtains, 0.9))
        for s in (W * 0.07, W * 0.15, W * 0.85, W * 0.93):
            m.line(s, 0.15, s, H - 0.22, shade(curtains, 0.85), 0.8)
    return m


@item(100730001, 73, '双扇玻璃窗', (0, 2, 2), 'WALL', rec=21, priority=9)
def _():
    return window(2, 2, WHITE)


@item(100730002, 73, '圆形舷窗', (0, 1, 1), 'WALL', priority=8)
def _():
    return window(1, 1, STEEL, round_=True)


@item(100730003, 73, '落地长窗', (0, 1, 3), 'WALL', priority=7, packaged=False)
def _():
    return window(1, 3, WALNUT)


@item(100730004, 73, '碎花窗帘窗', (0, 2, 3), 'WALL', priority=6)
def _():
    return window(2, 3, WHITE, curtains=PINK)


def wall_shelf(W, H, color, things):
    m = WallModel(W, H)
    m.rect(0.05, 0.1, W - 0.05, 0.22, color)
    m.polygon([(0.2, 0.1), (0.3, 0.1), (0.2, 0.0)], shade(color, 0.8))
    m.polygon([(W - 0.3, 0.1), (W - 0.2, 0.1), (W - 0.2, 0.0)], shade(color, 0.8))
    for kind, s, w, h, c in things:
        if kind == 'book':
            m.rect(s, 0.22, s + w, 0.22 + h, c)
        elif kind == 'pot':
            m.polygon([(s, 0.22), (s + w, 0.22), (s + w * 1.1, 0.22 + h), (s - w * 0.1, 0.22 + h)], c)
            m.ellipse(s + w / 2, 0.22 + h + 0.14, w * 0.7, 0.16, GREEN)
        elif kind == 'frame':
            m.rect(s, 0.22, s + w, 0.22 + h, c)
            m.rect(s + 0.05, 0.27, s + w - 0.05, 0.17 + h, CREAM)
    return m


@item(100740001, 74, '木质书搁板', (0, 2, 1), 'WALL', priority=9)
def _():
    things = [('book', 0.2 + i * 0.12, 0.1, 0.45 + 0.08 * (i % 3), [RED, NAVY, MUSTARD, SAGE, CORAL][i % 5])
              for i in range(6)] + [('pot', 1.2, 0.22, 0.25, TERRA), ('frame', 1.55, 0.3, 0.4, GOLD)]
    return wall_shelf(2, 1, OAK, things)


@item(100740002, 74, '绿植搁板', (0, 1, 1), 'WALL', priority=8)
def _():
    return wall_shelf(1, 1, WHITE, [('pot', 0.22, 0.2, 0.22, SKY), ('pot', 0.6, 0.18, 0.2, TERRA)])


@item(100740003, 74, '梳妆镜', (0, 1, 2), 'WALL', priority=7, packaged=False)
def _():
    m = WallModel(1, 2)
    m.ellipse(0.5, 1.0, 0.42, 0.85, GOLD)
    m.ellipse(0.5, 1.0, 0.34, 0.76, GLASS)
    m.polygon([(0.3, 1.2), (0.45, 1.6), (0.52, 1.55), (0.36, 1.12)], hexc('#E6F5FB'), False)
    return m


# =========================================================================================
# holiday (90): only in the served lists
# =========================================================================================
@item(100900001, 90, '圣诞树', (1, 1, 2.6), 'R1', activity=6, priority=9, packaged=False, bubble=2)
def _():
    m = Model(1, 1, 2.6)
    m.box(0.3, 0.3, 0, 0.7, 0.7, 0.3, RED)
    m.cyl(0.5, 0.5, 0.06, 0.3, 0.6, BROWN)
    for i, (z, r) in enumerate(((0.9, 0.45), (1.45, 0.36), (1.95, 0.26))):
        m.ball(0.5, 0.5, z, r, [DGREEN, GREEN, DGREEN][i], squash=0.9)
    for i in range(7):
        a = i * 2.1
        m.ball(0.5 + 0.3 * math.cos(a) * (1 - i / 10), 0.5 + 0.3 * math.sin(a) * (1 - i / 10), 0.8 + i * 0.2,
               0.05, [RED, GOLD, SKY][i % 3], hit=False)
    m.ball(0.5, 0.5, 2.42, 0.1, GOLD)
    return m


@item(100900002, 90, '雪人', (1, 1, 1.8), 'R2', priority=8, packaged=False)
def _():
    m = Model(1, 1, 1.8)
    m.ball(0.5, 0.5, 0.38, 0.38, WHITE)
    m.ball(0.5, 0.5, 0.98, 0.28, WHITE)
    m.ball(0.5, 0.5, 1.45, 0.2, WHITE)
    m.ball(0.58, 0.62, 1.42, 0.04, ORANGE, hit=False)
    m.cyl(0.5, 0.5, 0.18, 1.6, 1.75, BLACK)
    m.box(0.25, 0.25, 1.18, 0.75, 0.75, 1.26, RED)
    return m


@item(100900003, 90, '礼物堆', (1, 1, 0.9), 'R2', priority=7, packaged=False)
def _():
    m = Model(1, 1, 0.9)
    for x0, y0, x1, y1, z1, c in ((0.1, 0.1, 0.55, 0.55, 0.5, RED), (0.5, 0.4, 0.9, 0.85, 0.4, SKY),
                                  (0.2, 0.5, 0.5, 0.85, 0.3, GOLD)):
        w = (x1 - x0)
        m.box(x0, y0, 0, x1, y1, z1, c, details=[('rect', 'front', x0 + w * 0.42, x0 + w * 0.58, 0, z1, WHITE, False),
                                                 ('rect', 'top', x0 + w * 0.42, x0 + w * 0.58, y0, y1, WHITE, False)])
    m.ball(0.33, 0.33, 0.58, 0.08, WHITE, squash=0.6)
    return m


@item(100900004, 90, '南瓜灯', (1, 1, 0.8), 'R1', priority=6, packaged=False)
def _():
    m = Model(1, 1, 0.8)
    m.ball(0.5, 0.5, 0.32, 0.36, ORANGE, squash=0.8)
    m.box(0.47, 0.47, 0.56, 0.53, 0.53, 0.72, DGREEN)
    return m


# =========================================================================================
# newer items that need a newer application (min_app_version above the build's 100)
# =========================================================================================
@item(100500010, 50, '智能音箱', (1, 1, 0.6), 'R1', min_app=200, priority=0)
def _():
    m = Model(1, 1, 0.6)
    m.cyl(0.5, 0.5, 0.2, 0, 0.5, DARK, top_detail=(SKY, 0.5))
    return m


@item(100240009, 24, '水族箱', (2, 1, 1.6), 'R2', min_app=200, priority=0)
def _():
    m = Model(2, 1, 1.6)
    m.box(0, 0, 0, 2, 1, 0.7, WALNUT, details=[('rect', 'front', 0.1, 1.9, 0.1, 0.6, shade(WALNUT, 1.1))])
    m.box(0.05, 0.05, 0.7, 1.95, 0.95, 1.5, GLASS,
          details=[('rect', 'front', 0.15, 0.25, 0.75, 1.1, GREEN, False),
                   ('rect', 'front', 1.6, 1.7, 0.75, 1.25, DGREEN, False),
                   ('ellipse', 'front', 0.8, 1.15, 0.09, 0.05, ORANGE),
                   ('ellipse', 'front', 1.25, 1.3, 0.07, 0.04, YELLOW)])
    m.box(0, 0, 1.5, 2, 1, 1.6, DARK)
    return m


@item(100230009, 23, '电竞桌', (2, 1, 1.0), 'R4', top=True, min_app=200, priority=0)
def _():
    m = Model(2, 1, 1.0)
    for x in (0.05, 1.8):
        m.box(x, 0.1, 0, x + 0.15, 0.9, 0.9, BLACK, details=[('line', 'front', 0.02 + x, 0.2, x + 0.13, 0.8, RED, 1.2)])
    m.box(0, 0, 0.9, 2, 1, 1.0, BLACK, details=[('line', 'front', 0, 0.95, 2, 0.95, RED, 1.0)])
    return m
