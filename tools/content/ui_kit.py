"""The user-interface kit every screen shares: palette, panels, buttons, tabs, icons and words.

Shapes are drawn at SS times their size and scaled down, which gives soft edges without
depending on the drawing library's own antialiasing. Words use the game's font (the CJK face
the build copies into the content), so that pictures and labels look alike."""

import math

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_FILE = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'
SS = 3

# ---- palette: warm browns on cream, a leaf green, a few friendly accents
CREAM = (253, 248, 226)
PAPER = (255, 252, 240)
SAND = (244, 228, 190)
WOOD = (222, 180, 120)
TAN = (172, 98, 32)
BROWN = (112, 77, 40)          # body text
DEEP = (112, 35, 1)            # titles on light buttons
CARD_TEXT = (92, 58, 28)
SOFT_BROWN = (164, 121, 77)
GREEN = (163, 195, 49)         # the loading green
LEAF = (120, 170, 40)
ORANGE = (246, 156, 60)
CORAL = (240, 110, 90)
PINK = (244, 138, 160)
SKY = (104, 178, 226)
BLUE = (70, 140, 210)
YELLOW = (255, 206, 72)
WHITE = (255, 255, 255)
DARK = (40, 26, 14)
SHADOW = (80, 50, 20)

_fonts = {}


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_FILE, size, index=0)
    return _fonts[size]


def rgba(c, a=255):
    return tuple(c[:3]) + (a if len(c) < 4 else c[3],)


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    if f <= 1:
        return tuple(int(v * f) for v in c[:3])
    return tuple(int(v + (255 - v) * (f - 1)) for v in c[:3])


def canvas(w, h, ss=SS):
    return Image.new('RGBA', (w * ss, h * ss), (0, 0, 0, 0))


def down(img, w, h):
    """Scales with premultiplied alpha, so that edges do not pick up the colour of empty pixels."""
    return img.convert('RGBa').resize((w, h), Image.LANCZOS).convert('RGBA')


class Pen:
    """Draws in design pixels on a supersampled canvas; finish() gives the picture."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = canvas(w, h, ss)
        self.d = ImageDraw.Draw(self.img)

    def s(self, *v):
        return [x * self.ss for x in v]

    def _draw(self, colours):
        """The drawing surface: translucent colours go through a layer composited over the
        picture (drawing straight onto it would replace the pixels under them)."""
        if all(c is None or len(c) < 4 or c[3] == 255 for c in colours):
            return self.d, None
        layer = Image.new('RGBA', self.img.size, (0, 0, 0, 0))
        return ImageDraw.Draw(layer), layer

    def _done(self, layer):
        if layer is not None:
            self.img.alpha_composite(layer)

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, width=0):
        d, layer = self._draw([fill, outline])
        d.rounded_rectangle(self.s(x0, y0, x1, y1), radius=r * self.ss, fill=rgba(fill) if fill else None,
                            outline=rgba(outline) if outline else None, width=int(width * self.ss))
        self._done(layer)

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=0):
        d, layer = self._draw([fill, outline])
        d.ellipse(self.s(x0, y0, x1, y1), fill=rgba(fill) if fill else None,
                  outline=rgba(outline) if outline else None, width=int(width * self.ss))
        self._done(layer)

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width)

    def poly(self, points, fill, outline=None, width=0):
        pts = [(x * self.ss, y * self.ss) for x, y in points]
        d, layer = self._draw([fill, outline])
        d.polygon(pts, fill=rgba(fill) if fill else None)
        if outline and width:
            d.line(pts + [pts[0]], fill=rgba(outline), width=int(width * self.ss), joint='curve')
        self._done(layer)

    def line(self, points, colour, width):
        pts = [(x * self.ss, y * self.ss) for x, y in points]
        d, layer = self._draw([colour])
        d.line(pts, fill=rgba(colour), width=int(width * self.ss), joint='curve')
        r = width * self.ss / 2
        for x, y in (pts[0], pts[-1]):
            d.ellipse((x - r, y - r, x + r, y + r), fill=rgba(colour))
        self._done(layer)

    def arc(self, x0, y0, x1, y1, start, end, colour, width):
        d, layer = self._draw([colour])
        d.arc(self.s(x0, y0, x1, y1), start, end, fill=rgba(colour), width=int(width * self.ss))
        self._done(layer)

    def rect(self, x0, y0, x1, y1, fill):
        d, layer = self._draw([fill])
        d.rectangle(self.s(x0, y0, x1, y1), fill=rgba(fill))
        self._done(layer)

    def text(self, cx, cy, words, size, colour, stroke=0, stroke_colour=None, anchor='mm'):
        d, layer = self._draw([colour])
        d.text((cx * self.ss, cy * self.ss), words, font=font(size * self.ss), fill=rgba(colour), anchor=anchor,
                    stroke_width=int(stroke * self.ss), stroke_fill=rgba(stroke_colour) if stroke_colour else None)
        self._done(layer)

    def paste(self, picture, x, y):
        """Places a finished (design-size) picture at design point (x, y), top-left."""
        big = picture.resize((picture.width * self.ss, picture.height * self.ss), Image.LANCZOS)
        self.img.alpha_composite(big, (int(x * self.ss), int(y * self.ss)))

    def finish(self):
        return down(self.img, self.w, self.h)


def text_width(words, size):
    return font(size).getlength(words)


def with_shadow(picture, offset=(0, 4), blur=4, alpha=70, pad=0):
    """The picture over a soft shadow of itself; pad grows the canvas on every side."""
    w, h = picture.size
    out = Image.new('RGBA', (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    mask = picture.getchannel('A').point(lambda v: v * alpha // 255)
    shadow = Image.new('RGBA', picture.size, rgba(SHADOW))
    shadow.putalpha(mask)
    layer = Image.new('RGBA', out.size, (0, 0, 0, 0))
    layer.alpha_composite(shadow, (pad + offset[0], pad + offset[1]))
    if blur:
        layer = layer.filter(ImageFilter.GaussianBlur(blur))
    out.alpha_composite(layer)
    out.alpha_composite(picture, (pad, pad))
    return out


# ---- panels ---------------------------------------------------------------------------------
def panel(w, h, fill=CREAM, border=WOOD, radius=24, border_width=4, shadow=True, inner=None):
    """A rounded panel with a border, a light inner edge and (inside its own bounds) a soft
    shadow at the bottom; the picture keeps its size, so nine-slice insets stay simple."""
    sh = 6 if shadow else 0
    p = Pen(w, h)
    if shadow:
        p.rrect(2, sh, w - 2, h, radius, rgba(SHADOW, 60))
    p.rrect(0, 0, w - 1, h - 1 - sh, radius, border)
    p.rrect(border_width, border_width, w - 1 - border_width, h - 1 - sh - border_width,
            max(2, radius - border_width), fill)
    p.rrect(border_width + 3, border_width + 3, w - 1 - border_width - 3, h - 1 - sh - border_width - 3,
            max(2, radius - border_width - 3), None, outline=shade(fill, 1.5) if inner is None else inner, width=2)
    return p.finish()


def flat(w, h, fill, radius=12, alpha=255):
    p = Pen(w, h)
    p.rrect(0, 0, w - 1, h - 1, radius, rgba(fill, alpha))
    return p.finish()


def strip(w, h, top, bottom):
    """A vertical gradient, for full-width bars and backgrounds."""
    img = Image.new('RGBA', (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line((0, y, w, y), fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    return img


def background(w, h, top, bottom, dots=None, seed=1):
    """A full-screen backdrop: a gradient with soft polka dots of a lighter tone."""
    img = strip(w, h, top, bottom)
    if dots:
        p = Pen(w, h, ss=1)
        step = 96
        for j, y in enumerate(range(30, h, step)):
            for i, x in enumerate(range(30 + (j % 2) * step // 2, w + step, step)):
                r = 10 + ((i * 7 + j * 3 + seed) % 4) * 3
                p.circle(x, y, r, rgba(dots, 60))
        img.alpha_composite(p.finish())
    return img


# ---- buttons --------------------------------------------------------------------------------
def push_face(w, h, colour, pressed=False, radius=None, words=None, size=None, text_colour=WHITE, icon=None,
              icon_size=None):
    """A push button: a raised rounded body with a darker lip; pressed, it sits lower and darker.
    Optional words and an icon (a function drawing on a Pen in a box) sit on the face."""
    radius = h // 2 if radius is None else radius
    lip = max(3, h // 14)
    body = shade(colour, 0.85) if pressed else colour
    p = Pen(w, h)
    top = lip if pressed else 0
    p.rrect(1, lip + 1, w - 2, h - 1, radius, shade(colour, 0.62))
    p.rrect(1, top, w - 2, h - 1 - lip + top, radius, body)
    p.rrect(5, top + 4, w - 6, top + (h - lip) * 0.45, max(2, radius - 4), rgba(shade(body, 1.35), 150))
    cx = w / 2
    cy = top + (h - lip) / 2
    if icon and words:
        isz = icon_size or (h - lip) * 0.62
        tw = text_width(words, size)
        total = isz + 6 + tw
        icon(p, cx - total / 2, cy - isz / 2, isz)
        p.text(cx - total / 2 + isz + 6 + tw / 2, cy, words, size, text_colour, stroke=2, stroke_colour=shade(colour, 0.55))
    elif icon:
        isz = icon_size or (h - lip) * 0.66
        icon(p, cx - isz / 2, cy - isz / 2, isz)
    elif words:
        p.text(cx, cy, words, size or int((h - lip) * 0.45), text_colour, stroke=2, stroke_colour=shade(colour, 0.55))
    return p.finish()


def push_pair(w, h, colour, **kw):
    return push_face(w, h, colour, False, **kw), push_face(w, h, colour, True, **kw)


def round_face(d, colour, icon, pressed=False, ring=WHITE):
    """A round icon button of diameter d: a white ring, a coloured disc, the icon in white."""
    p = Pen(d, d)
    lip = max(3, d // 16)
    top = lip if pressed else 0
    body = shade(colour, 0.85) if pressed else colour
    p.circle(d / 2, d / 2 + lip / 2, d / 2 - 1, rgba(SHADOW, 70))
    p.circle(d / 2, d / 2 - lip / 2 + top, d / 2 - 2, ring)
    p.circle(d / 2, d / 2 - lip / 2 + top, d / 2 - 6, body)
    p.ellipse(d * 0.22, d * 0.12 + top, d * 0.78, d * 0.45 + top, rgba(shade(body, 1.4), 110))
    isz = d * 0.52
    icon(p, (d - isz) / 2, (d - isz) / 2 - lip / 2 + top, isz)
    return p.finish()


def round_pair(d, colour, icon, **kw):
    return round_face(d, colour, icon, False, **kw), round_face(d, colour, icon, True, **kw)


def labelled_round(d, colour, icon, words, pressed=False, size=18):
    """A round icon button with a caption tag under it (the home screen's big buttons)."""
    h = d + 26
    p = Pen(d + 20, h)
    face = round_face(d, colour, icon, pressed)
    p.paste(face, 10, 0)
    tw = text_width(words, size) + 18
    p.rrect((d + 20 - tw) / 2, d - 8, (d + 20 + tw) / 2, h - 2, 11, CREAM, outline=WOOD, width=2)
    p.text((d + 20) / 2, d + 4, words, size, BROWN)
    return p.finish()


def tab_face(w, h, selected, colour=TAN, selected_colour=ORANGE):
    """A category tab: a rounded top tab; the selected one is filled and lifted."""
    p = Pen(w, h)
    if selected:
        p.rrect(2, 2, w - 3, h + 12, 14, shade(selected_colour, 0.75))
        p.rrect(2, 0, w - 3, h + 8, 14, selected_colour)
        p.rrect(8, 4, w - 9, h * 0.4, 8, rgba(shade(selected_colour, 1.4), 120))
    else:
        p.rrect(2, 6, w - 3, h + 12, 14, SAND, outline=WOOD, width=2)
    return p.finish()


# ---- icons: each draws into a box (x, y, size) on a Pen, in one colour --------------------------
def icon_envelope(p, x, y, s, c=WHITE, line=None):
    line = line or shade(c, 0.6) if c != WHITE else (200, 120, 60)
    p.rrect(x, y + s * 0.18, x + s, y + s * 0.82, s * 0.08, c)
    p.line([(x + s * 0.06, y + s * 0.24), (x + s / 2, y + s * 0.56), (x + s * 0.94, y + s * 0.24)], line, s * 0.07)


def icon_people(p, x, y, s, c=WHITE):
    p.circle(x + s * 0.34, y + s * 0.3, s * 0.17, c)
    p.ellipse(x + s * 0.06, y + s * 0.5, x + s * 0.62, y + s * 1.0, c)
    p.circle(x + s * 0.7, y + s * 0.36, s * 0.14, rgba(c, 220))
    p.ellipse(x + s * 0.5, y + s * 0.56, x + s * 0.96, y + s * 0.96, rgba(c, 220))


def icon_calendar(p, x, y, s, c=WHITE, tick=None):
    tick = tick or (120, 170, 40)
    p.rrect(x + s * 0.06, y + s * 0.14, x + s * 0.94, y + s * 0.94, s * 0.1, c)
    p.rect(x + s * 0.06, y + s * 0.22, x + s * 0.94, y + s * 0.36, rgba(tick, 120))
    for k in (0.3, 0.7):
        p.rrect(x + s * k - s * 0.05, y + s * 0.04, x + s * k + s * 0.05, y + s * 0.26, s * 0.04, c)
    p.line([(x + s * 0.28, y + s * 0.62), (x + s * 0.44, y + s * 0.78), (x + s * 0.74, y + s * 0.46)], tick, s * 0.09)


def icon_hanger(p, x, y, s, c=WHITE):
    p.arc(x + s * 0.38, y + s * 0.02, x + s * 0.62, y + s * 0.3, 180, 90, c, s * 0.07)
    p.line([(x + s * 0.5, y + s * 0.3), (x + s * 0.5, y + s * 0.38)], c, s * 0.07)
    p.line([(x + s * 0.5, y + s * 0.38), (x + s * 0.06, y + s * 0.74), (x + s * 0.94, y + s * 0.74),
            (x + s * 0.5, y + s * 0.38)], c, s * 0.08)


def icon_hammer(p, x, y, s, c=WHITE):
    p.line([(x + s * 0.3, y + s * 0.94), (x + s * 0.62, y + s * 0.36)], c, s * 0.13)
    p.poly([(x + s * 0.3, y + s * 0.22), (x + s * 0.62, y + s * 0.04), (x + s * 0.96, y + s * 0.26),
            (x + s * 0.82, y + s * 0.5), (x + s * 0.56, y + s * 0.36), (x + s * 0.42, y + s * 0.44)], c)


def icon_gift(p, x, y, s, c=WHITE, ribbon=None):
    ribbon = ribbon or (240, 110, 90)
    p.rrect(x + s * 0.1, y + s * 0.42, x + s * 0.9, y + s * 0.96, s * 0.06, c)
    p.rrect(x + s * 0.04, y + s * 0.28, x + s * 0.96, y + s * 0.46, s * 0.05, c)
    p.rect(x + s * 0.44, y + s * 0.28, x + s * 0.56, y + s * 0.96, ribbon)
    p.ellipse(x + s * 0.2, y + s * 0.04, x + s * 0.5, y + s * 0.3, None, outline=c, width=s * 0.07)
    p.ellipse(x + s * 0.5, y + s * 0.04, x + s * 0.8, y + s * 0.3, None, outline=c, width=s * 0.07)


def icon_house(p, x, y, s, c=WHITE):
    p.poly([(x + s * 0.5, y + s * 0.06), (x + s * 0.98, y + s * 0.48), (x + s * 0.02, y + s * 0.48)], c)
    p.rect(x + s * 0.16, y + s * 0.44, x + s * 0.84, y + s * 0.94, c)
    p.rrect(x + s * 0.4, y + s * 0.6, x + s * 0.6, y + s * 0.94, s * 0.05, rgba((200, 120, 60)))


def icon_back(p, x, y, s, c=WHITE):
    p.line([(x + s * 0.52, y + s * 0.16), (x + s * 0.18, y + s * 0.5), (x + s * 0.52, y + s * 0.84)], c, s * 0.16)
    p.line([(x + s * 0.22, y + s * 0.5), (x + s * 0.86, y + s * 0.5)], c, s * 0.16)


def icon_close(p, x, y, s, c=WHITE):
    p.line([(x + s * 0.2, y + s * 0.2), (x + s * 0.8, y + s * 0.8)], c, s * 0.17)
    p.line([(x + s * 0.8, y + s * 0.2), (x + s * 0.2, y + s * 0.8)], c, s * 0.17)


def icon_tick(p, x, y, s, c=WHITE):
    p.line([(x + s * 0.14, y + s * 0.52), (x + s * 0.4, y + s * 0.78), (x + s * 0.88, y + s * 0.24)], c, s * 0.17)


def icon_pen(p, x, y, s, c=WHITE):
    p.poly([(x + s * 0.7, y + s * 0.06), (x + s * 0.94, y + s * 0.3), (x + s * 0.34, y + s * 0.9),
            (x + s * 0.06, y + s * 0.94), (x + s * 0.1, y + s * 0.66)], c)


def icon_note(p, x, y, s, c=WHITE):
    p.rrect(x + s * 0.1, y + s * 0.06, x + s * 0.84, y + s * 0.94, s * 0.08, c)
    for k in (0.3, 0.5, 0.7):
        p.line([(x + s * 0.24, y + s * k), (x + s * 0.7, y + s * k)], (200, 150, 100), s * 0.06)
    p.circle(x + s * 0.84, y + s * 0.2, s * 0.14, (240, 110, 90))


def icon_knock(p, x, y, s, c=WHITE):
    """A door with a bouncing arrow: off to a random room."""
    p.rrect(x + s * 0.12, y + s * 0.06, x + s * 0.62, y + s * 0.96, s * 0.08, c)
    p.circle(x + s * 0.52, y + s * 0.54, s * 0.05, (200, 120, 60))
    p.line([(x + s * 0.62, y + s * 0.7), (x + s * 0.9, y + s * 0.42)], c, s * 0.1)
    p.line([(x + s * 0.7, y + s * 0.4), (x + s * 0.9, y + s * 0.42), (x + s * 0.9, y + s * 0.62)], c, s * 0.1)


def icon_menu(p, x, y, s, c=WHITE):
    for k in (0.24, 0.5, 0.76):
        p.line([(x + s * 0.14, y + s * k), (x + s * 0.86, y + s * k)], c, s * 0.13)


def icon_star(p, x, y, s, c=WHITE):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = s * (0.48 if i % 2 == 0 else 0.2)
        pts.append((x + s / 2 + r * math.cos(a), y + s * 0.54 + r * math.sin(a)))
    p.poly(pts, c)


def icon_heart(p, x, y, s, c=WHITE):
    p.circle(x + s * 0.3, y + s * 0.36, s * 0.22, c)
    p.circle(x + s * 0.7, y + s * 0.36, s * 0.22, c)
    p.poly([(x + s * 0.1, y + s * 0.46), (x + s * 0.9, y + s * 0.46), (x + s * 0.5, y + s * 0.92)], c)


def icon_refresh(p, x, y, s, c=WHITE):
    p.arc(x + s * 0.14, y + s * 0.14, x + s * 0.86, y + s * 0.86, 30, 320, c, s * 0.12)
    p.poly([(x + s * 0.7, y + s * 0.04), (x + s * 0.96, y + s * 0.3), (x + s * 0.62, y + s * 0.36)], c)


def icon_share(p, x, y, s, c=WHITE):
    for cx, cy in ((0.24, 0.5), (0.76, 0.2), (0.76, 0.8)):
        p.circle(x + s * cx, y + s * cy, s * 0.14, c)
    p.line([(x + s * 0.24, y + s * 0.5), (x + s * 0.76, y + s * 0.2)], c, s * 0.07)
    p.line([(x + s * 0.24, y + s * 0.5), (x + s * 0.76, y + s * 0.8)], c, s * 0.07)


def icon_play(p, x, y, s, c=WHITE):
    p.poly([(x + s * 0.28, y + s * 0.12), (x + s * 0.88, y + s * 0.5), (x + s * 0.28, y + s * 0.88)], c)


def icon_eye(p, x, y, s, c=WHITE):
    p.ellipse(x + s * 0.04, y + s * 0.24, x + s * 0.96, y + s * 0.76, c)
    p.circle(x + s * 0.5, y + s * 0.5, s * 0.17, (120, 80, 40))


def icon_sound(p, x, y, s, c=WHITE, on=True):
    p.poly([(x + s * 0.08, y + s * 0.36), (x + s * 0.26, y + s * 0.36), (x + s * 0.5, y + s * 0.14),
            (x + s * 0.5, y + s * 0.86), (x + s * 0.26, y + s * 0.64), (x + s * 0.08, y + s * 0.64)], c)
    if on:
        p.arc(x + s * 0.34, y + s * 0.26, x + s * 0.78, y + s * 0.74, -50, 50, c, s * 0.07)
        p.arc(x + s * 0.3, y + s * 0.12, x + s * 0.96, y + s * 0.88, -50, 50, c, s * 0.07)
    else:
        p.line([(x + s * 0.62, y + s * 0.34), (x + s * 0.92, y + s * 0.66)], c, s * 0.08)
        p.line([(x + s * 0.92, y + s * 0.34), (x + s * 0.62, y + s * 0.66)], c, s * 0.08)


def icon_face(p, x, y, s, c=WHITE):
    p.circle(x + s / 2, y + s / 2, s * 0.44, c)
    p.circle(x + s * 0.36, y + s * 0.42, s * 0.05, (90, 60, 30))
    p.circle(x + s * 0.64, y + s * 0.42, s * 0.05, (90, 60, 30))
    p.arc(x + s * 0.3, y + s * 0.4, x + s * 0.7, y + s * 0.72, 20, 160, (90, 60, 30), s * 0.06)


def icon_dice(p, x, y, s, c=WHITE):
    p.rrect(x + s * 0.1, y + s * 0.1, x + s * 0.9, y + s * 0.9, s * 0.16, c)
    for cx, cy in ((0.32, 0.32), (0.68, 0.68), (0.5, 0.5), (0.68, 0.32), (0.32, 0.68)):
        p.circle(x + s * cx, y + s * cy, s * 0.07, (200, 120, 60))


def icon_gear(p, x, y, s, c=WHITE):
    cx, cy = x + s / 2, y + s / 2
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        r = s * (0.48 if i % 2 == 0 else 0.36)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    p.poly(pts, c)
    p.circle(cx, cy, s * 0.14, (200, 120, 60))


def icon_coin(p, x, y, s, c=YELLOW):
    p.circle(x + s / 2, y + s / 2, s * 0.46, shade(c, 0.8))
    p.circle(x + s / 2, y + s / 2 - s * 0.03, s * 0.42, c)
    icon_star(p, x + s * 0.22, y + s * 0.18, s * 0.56, shade(c, 1.5))


def icon_plus(p, x, y, s, c=WHITE):
    p.line([(x + s * 0.5, y + s * 0.16), (x + s * 0.5, y + s * 0.84)], c, s * 0.18)
    p.line([(x + s * 0.16, y + s * 0.5), (x + s * 0.84, y + s * 0.5)], c, s * 0.18)


def icon_camera(p, x, y, s, c=WHITE):
    p.rrect(x + s * 0.04, y + s * 0.26, x + s * 0.96, y + s * 0.86, s * 0.1, c)
    p.rrect(x + s * 0.32, y + s * 0.14, x + s * 0.68, y + s * 0.3, s * 0.05, c)
    p.circle(x + s * 0.5, y + s * 0.56, s * 0.18, (200, 120, 60))


def icon_rotate(p, x, y, s, c=WHITE):
    p.arc(x + s * 0.14, y + s * 0.14, x + s * 0.86, y + s * 0.86, 200, 500 - 160, c, s * 0.12)
    p.poly([(x + s * 0.06, y + s * 0.3), (x + s * 0.32, y + s * 0.3), (x + s * 0.18, y + s * 0.06)], c)


def icon_move(p, x, y, s, c=WHITE):
    m = s / 2
    p.line([(x + m, y + s * 0.1), (x + m, y + s * 0.9)], c, s * 0.09)
    p.line([(x + s * 0.1, y + m), (x + s * 0.9, y + m)], c, s * 0.09)
    for (ax, ay), pts in (((m, 0.04 * s), ((-0.14, 0.18), (0.14, 0.18))), ((m, 0.96 * s), ((-0.14, -0.18), (0.14, -0.18))),
                          ((0.04 * s, m), ((0.18, -0.14), (0.18, 0.14))), ((0.96 * s, m), ((-0.18, -0.14), (-0.18, 0.14)))):
        p.poly([(x + ax, y + ay)] + [(x + ax + dx * s, y + ay + dy * s) for dx, dy in pts], c)


def icon_trash(p, x, y, s, c=WHITE):
    p.rrect(x + s * 0.2, y + s * 0.3, x + s * 0.8, y + s * 0.94, s * 0.08, c)
    p.rrect(x + s * 0.1, y + s * 0.16, x + s * 0.9, y + s * 0.28, s * 0.04, c)
    p.rrect(x + s * 0.38, y + s * 0.06, x + s * 0.62, y + s * 0.18, s * 0.04, c)


# ---- words ----------------------------------------------------------------------------------
def title_art(words, size, colour=WHITE, outline=TAN, ribbon=None, pad=14):
    """A title in rounded letters with a thick outline, on a ribbon when one is given."""
    tw = int(text_width(words, size))
    w, h = tw + 2 * pad + (60 if ribbon else 0), int(size * 1.5) + (16 if ribbon else 0)
    p = Pen(w, h)
    if ribbon:
        p.poly([(0, 12), (30, 12), (30, h - 4), (0, h - 4), (14, (h + 8) / 2)], shade(ribbon, 0.75))
        p.poly([(w, 12), (w - 30, 12), (w - 30, h - 4), (w, h - 4), (w - 14, (h + 8) / 2)], shade(ribbon, 0.75))
        p.rrect(18, 2, w - 18, h - 12, 10, ribbon)
    p.text(w / 2, (h - (10 if ribbon else 0)) / 2, words, size, colour, stroke=max(2, size // 9), stroke_colour=outline)
    return p.finish()


def words_art(words, size, colour=BROWN, w=None, h=None):
    tw = int(text_width(words, size))
    w = w or tw + 8
    h = h or int(size * 1.4)
    p = Pen(w, h)
    p.text(w / 2, h / 2, words, size, colour)
    return p.finish()
