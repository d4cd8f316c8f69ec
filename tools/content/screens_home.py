"""The home room's screens: the HUD over the room, the user card and its points pop-up, the
counter bubble, and the first-use guides, whose hit widgets lie exactly over the HUD buttons
they point at (at every screen width, by aligning to the same corner)."""

import ui_kit as k
from screen_kit import box, button, image, text

W, H = 1136, 640
HOME = 'userinterface/home/'
BIG = 84            # diameter of the HUD's round buttons
CELL = (BIG + 20, BIG + 26)


def place(code, margins, parent, size):
    """Where a child of `size` aligned by `code` with `margins` (left, top, right, bottom)
    lands in a parent of size `parent`: its bottom-left corner, y up."""
    l, t, r, b = (list(margins) + [0, 0, 0, 0])[:4]
    pw, ph = parent
    w, h = size
    col = (code - 1) % 3
    row = (code - 1) // 3
    x = [l, (pw - w) / 2, pw - w - r][col]
    y = [ph - h - t, (ph - h) / 2, b][row]
    return x, y


class Hud:
    """Keeps the panel and button rectangles of the HUD, so that the guides can cover them."""

    def __init__(self):
        self.rects = {}

    def panel(self, tag, name, code, margins, size, children, **kw):
        px, py = place(code, margins, (W, H), size)
        for c in children:
            if c.get('kind') == 'Button' and 'align' in c:
                a = c['align']
                cx, cy = place(a['code'], a.get('margin', [0, 0, 0, 0]), size, c['size'])
                self.rects[c['tag']] = (code, px + cx, py + cy, c['size'][0], c['size'][1])
        return box(tag, name, size, align=(code,) + tuple(margins), relative=True, children=children, **kw)

    def guide_align(self, tag):
        """(code, margins) that put a widget of the button's size exactly over button `tag`,
        aligned to the same screen corner as its panel."""
        code, x, y, w, h = self.rects[tag]
        col, row = (code - 1) % 3, (code - 1) // 3
        left, right = x, W - x - w
        top, bottom = H - y - h, y
        return (code, left if col == 0 else 0, top if row == 0 else 0, right if col == 2 else 0,
                bottom if row == 2 else 0), (w, h)


def big_button(st, tag, name, colour, icon, words, stem, align):
    faces = (k.labelled_round(BIG, colour, icon, words), k.labelled_round(BIG, colour, icon, words, pressed=True))
    return button(tag, name, st.pair(HOME + stem, faces), CELL, align=align)


def hud(st):
    h = Hud()
    st.art(HOME + 'myhome_liuyan_notif_bg.png', notif_bubble())
    tray = st.art(HOME + 'myhome_menu_tray.png', k.panel(60, 60, fill=k.rgba(k.CREAM, 230), radius=26, shadow=False))
    boy = (k.labelled_round(BIG, k.SKY, k.icon_hanger, '衣橱'),
           k.labelled_round(BIG, k.SKY, k.icon_hanger, '衣橱', pressed=True))
    st.pair(HOME + 'myhome_clothe_boy', boy)
    points_art = st.pair(HOME + 'myhome_points', points_pill())
    panels = [
        h.panel(7, 'home_actions', 3, (0, 6, 12, 0), (370, 122), [
            big_button(st, 8, 'guestbook', k.PINK, k.icon_note, '留言', 'myhome_note', (1, 0, 8)),
            big_button(st, 10, 'checkin', k.GREEN, k.icon_calendar, '签到', 'myhome_checkin', (1, 124, 8)),
            big_button(st, 9, 'messages', k.SKY, k.icon_envelope, '消息', 'myhome_mail', (1, 248, 8)),
        ]),
        h.panel(12, 'social', 7, (12, 0, 0, 8), (240, 118), [
            big_button(st, 14, 'friends', k.ORANGE, k.icon_people, '好友', 'myhome_friend', (7, 0, 0, 0, 4)),
            big_button(st, 42, 'knock', k.CORAL, k.icon_knock, '串门', 'myhome_knock', (7, 124, 0, 0, 4)),
        ]),
        h.panel(13, 'menu_closed', 9, (0, 0, 12, 8), (110, 118), [
            big_button(st, 15, 'menu_open', k.YELLOW, k.icon_menu, '装扮', 'myhome_menu', (9, 0, 0, 3, 4)),
        ]),
        h.panel(47, 'menu_open', 9, (0, 0, 12, 8), (372, 118), [
            image(None, 'tray', tray, size=(372, 92), insets=(26, 26, 8, 8), align=(8, 0, 0, 0, 0)),
            big_button(st, 44, 'decorate', k.LEAF, k.icon_hammer, '装修', 'myhome_build', (9, 0, 0, 251, 4)),
            big_button(st, 43, 'closet', k.PINK, k.icon_hanger, '衣橱', 'myhome_clothe_girl', (9, 0, 0, 127, 4)),
            big_button(st, 46, 'menu_close', k.YELLOW, k.icon_close, '收起', 'myhome_menu_close', (9, 0, 0, 3, 4)),
        ], visible=False),
        h.panel(48, 'my_room', 9, (0, 0, 12, 8), (110, 118), [
            big_button(st, 49, 'go_home', k.ORANGE, k.icon_house, '回家', 'myhome_gohome', (9, 0, 0, 3, 4)),
        ], visible=False),
        h.panel(390, 'visiting', 3, (0, 6, 12, 0), (340, 122), [
            button(391, 'points', points_art, (196, 60), align=(1, 0, 30), zoom=False, children=[
                text(392, 'points_text', '0', 26, k.BROWN, pos=(122, 32)),
            ]),
            big_button(st, 54, 'write_note', k.PINK, k.icon_pen, '写留言', 'myhome_write', (3, 0, 8, 0)),
        ], visible=False),
    ]
    root = box(None, 'my_room_hud', (W, H), relative=True, children=panels)
    st.layout('MyRoom_1.json', root)
    return h


def notif_bubble():
    p = k.Pen(46, 46)
    p.circle(23, 24, 21, k.rgba(k.SHADOW, 80))
    p.circle(23, 22, 21, k.WHITE)
    p.circle(23, 22, 17, k.CORAL)
    p.ellipse(12, 8, 34, 20, k.rgba(k.WHITE, 90))
    return p.finish()


def points_pill():
    out = []
    for pressed in (False, True):
        p = k.Pen(196, 60)
        top = 3 if pressed else 0
        p.rrect(2, 10 + 3, 194, 56, 22, k.rgba(k.SHADOW, 70))
        p.rrect(2, 10 + top, 194, 53 + top, 22, k.CREAM, outline=k.WOOD, width=3)
        k.icon_coin(p, 4, 4 + top, 52)
        out.append(p.finish())
    return out


def user_card(st):
    head = st.art(HOME + 'user_head_frame.png', head_frame(84))
    name_bar = st.art(HOME + 'user_namebar.png', bar(48, 30, k.rgba(k.DARK, 150)))
    points_bar = st.art(HOME + 'user_pointsbar.png', bar(48, 36, k.rgba(k.CREAM, 240), k.WOOD))
    gift = st.art(HOME + 'user_gift.png', gift_picture(40))
    shine = st.art(HOME + 'user_gift_shine.png', shine_picture(56))
    info = box(81, 'info', (324, 120), pos=(0, 0), relative=True, children=[
        box(823, 'name_bar', (226, 30), align=(1, 78, 20), image=name_bar, insets=(15, 8, 18, 14), children=[
            text(82, 'name', '小屋主人', 22, k.WHITE, pos=(30, 15), anchor=(0, 0.5), h=0),
        ]),
        box(84, 'points_bar', (240, 36), align=(1, 72, 62), image=points_bar, insets=(18, 10, 12, 16),
            touchEnabled=True, children=[
                image(86, 'gift_shine', shine, pos=(44, 18)),
                image(None, 'gift', gift, pos=(44, 19)),
                text(88, 'points', '0', 22, k.BROWN, pos=(70, 18), anchor=(0, 0.5), h=0),
            ]),
    ])
    root = box(None, 'user_card', (324, 120), children=[
        info,
        button(90, 'head', (head, head), (84, 84), pos=(50, 60), zoom=False),
    ])
    st.layout('UserLayer_1.json', root, (324, 120))


def points_pop(st):
    bg = st.art(HOME + 'user_pop_bg.png', k.panel(288, 272, radius=26))
    go = st.pair(HOME + 'user_pop_giftbox', k.push_pair(200, 64, k.ORANGE, radius=24, words='打开礼盒', size=26,
                                                         icon=lambda p, x, y, s: k.icon_gift(p, x, y, s)))
    big_gift = st.art(HOME + 'user_pop_gift.png', gift_picture(90))
    shine = st.art(HOME + 'user_pop_shine.png', shine_picture(150))
    root = box(None, 'points_pop', (288, 272), image=bg, relative=True, touchEnabled=True, children=[
        text(None, 'title', '我的积分', 26, k.DEEP, align=(2, 0, 18)),
        image(None, 'shine', shine, align=(2, 0, 26), opacity=180),
        image(None, 'gift', big_gift, align=(2, 0, 56)),
        text(None, 'hint', '积分可以换礼盒哦～', 18, k.SOFT_BROWN, align=(8, 0, 0, 0, 98)),
        button(96, 'giftbox', go, (200, 64), align=(8, 0, 0, 0, 22)),
    ])
    st.layout('UserLayerPop_1.json', root, (288, 272))


def head_frame(d):
    p = k.Pen(d, d)
    p.circle(d / 2, d / 2 + 2, d / 2 - 1, k.rgba(k.SHADOW, 80))
    p.circle(d / 2, d / 2, d / 2 - 1, k.WOOD)
    p.circle(d / 2, d / 2, d / 2 - 5, k.CREAM)
    k.icon_face(p, d * 0.2, d * 0.2, d * 0.6, (250, 226, 196))
    return p.finish()


def bar(w, h, fill, border=None):
    p = k.Pen(w, h)
    p.rrect(0, 0, w - 1, h - 1, h / 2 - 1, fill, outline=border, width=2 if border else 0)
    return p.finish()


def gift_picture(s):
    p = k.Pen(s, s)
    p.rrect(s * 0.1, s * 0.42, s * 0.9, s * 0.96, s * 0.06, k.PINK)
    p.rrect(s * 0.04, s * 0.28, s * 0.96, s * 0.46, s * 0.05, k.shade(k.PINK, 1.2))
    p.rect(s * 0.43, s * 0.28, s * 0.57, s * 0.96, k.YELLOW)
    p.ellipse(s * 0.18, s * 0.02, s * 0.5, s * 0.3, None, outline=k.YELLOW, width=s * 0.08)
    p.ellipse(s * 0.5, s * 0.02, s * 0.82, s * 0.3, None, outline=k.YELLOW, width=s * 0.08)
    return p.finish()


def shine_picture(s, colour=k.YELLOW, rays=12):
    import math
    p = k.Pen(s, s)
    c = s / 2
    for i in range(rays):
        a0 = i * 2 * math.pi / rays
        a1 = a0 + math.pi / rays * 0.6
        p.poly([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)), (c + c * math.cos(a1), c + c * math.sin(a1))],
               k.rgba(colour, 120))
    p.circle(c, c, s * 0.28, k.rgba(k.WHITE, 120))
    return p.finish()


# ---- the first-use guides
GUIDES = [
    # file, hit tag, HUD button covered, hint
    ('IndexZhuangbaiUI_1.json', 6, 15, '点这里，打开装扮菜单'),
    ('IndexZhuangbaiDecoUI_1.json', 6, 44, '点这里，开始装修小屋'),
    ('IndexRoomClosetUI_1.json', 10, 43, '点这里，给自己换身新衣服'),
    ('IndexRoomRandomUI_1.json', 14, 42, '点这里，随机去别人家串门'),
    ('IndexRoomCheckInUI_1.json', 6, 10, '每天来签到，积分拿不停'),
]


def guide_hint(st, words):
    w = int(k.text_width(words, 24)) + 48
    p = k.Pen(w, 70)
    p.rrect(0, 4, w - 1, 62, 22, k.rgba(k.SHADOW, 60))
    p.rrect(0, 0, w - 1, 58, 22, k.CREAM, outline=k.ORANGE, width=3)
    p.text(w / 2, 29, words, 24, k.BROWN)
    return p.finish()


def guide(st, name, hit_tag, align, size, hint, hint_side):
    hint_art = st.art('userinterface/guide/hint_%s.png' % name.split('_')[0].lower(), guide_hint(st, hint))
    code = align[0]
    col, row = (code - 1) % 3, (code - 1) // 3
    # the hint sits beside the button, towards the middle of the screen
    m = list(align[1:])
    if row == 2:
        hint_align = (code, m[0], 0, m[2], m[3] + size[1] + 40)
    elif row == 0:
        hint_align = (code, m[0], m[1] + size[1] + 40, m[2], 0)
    else:
        hint_align = (code, m[0] + size[0] + 20, 0, m[2] + size[0] + 20, 0)
    root = box(None, 'guide', (W, H), relative=True, colour=[20, 10, 0, 90], touchEnabled=True, children=[
        image(None, 'hint', hint_art, align=hint_align),
        box(hit_tag, 'hit', size, align=align, touchEnabled=True),
    ])
    st.layout(name, root)


def guides(st, h):
    for name, hit_tag, target, hint in GUIDES:
        align, size = h.guide_align(target)
        guide(st, name, hit_tag, align, size, hint, None)


def write(st):
    h = hud(st)
    user_card(st)
    points_pop(st)
    guides(st, h)
    return h
