"""The editors' screens: the decoration editor with its guide, the item card, the closet (female
and male), role creation's four steps, and the art of the editing handles, the suit preview
and the category tabs."""

import math

import ui_kit as k
from screen_kit import box, button, image, pages, scroll, text
from screens_home import place

W, H = 1136, 640
DECO = 'userinterface/deco/'
CLOSET = 'userinterface/closet/'
CREATE = 'userinterface/create/'
BOARD_INSETS = (40, 40, 40, 40)
MENUBAR_INSETS = (30, 20, 40, 30)


# ---- shared editor art
def tabs_art(st):
    st.art(CLOSET + 'myclothe_menubar_normal.png', k.tab_face(82, 56, False))
    st.art(CLOSET + 'myclothe_menubar_chosen.png', k.tab_face(82, 56, True, selected_colour=k.PINK))
    st.art(CLOSET + 'myclothe_menubar_boy_chosen.png', k.tab_face(82, 56, True, selected_colour=k.SKY))
    st.art(DECO + 'market_menubar_chosen.png', k.tab_face(82, 56, True, selected_colour=k.ORANGE))
    p = k.Pen(6, 56)
    p.rrect(2, 8, 4, 48, 1, k.WOOD)
    st.art(DECO + 'zhuangxiu_menubar_divideline.png', p.finish())
    st.pair(DECO + 'zhuangxiu_meuubar_back', k.round_pair(52, k.TAN, k.icon_back))
    st.art(CLOSET + 'myclothe_menubar.png', menubar(100, 70, k.WOOD))
    st.art(CLOSET + 'myclothe_menubar_2.png', menubar(100, 70, k.shade(k.WOOD, 1.3)))
    st.art(CLOSET + 'myclothe_board.png', k.panel(120, 120, fill=k.PAPER, border=k.WOOD, radius=30, border_width=6))


def menubar(w, h, colour):
    p = k.Pen(w, h)
    p.rrect(0, 4, w - 1, h - 1, 22, k.rgba(k.SHADOW, 50))
    p.rrect(0, 0, w - 1, h - 5, 22, colour)
    p.rrect(6, 6, w - 7, h - 11, 16, k.shade(colour, 1.25))
    return p.finish()


def card_art(st):
    st.art(CLOSET + 'myclothe_card_bg.png', k.panel(60, 60, fill=k.WHITE, border=k.SAND, radius=16, border_width=3))
    st.art(CLOSET + 'myclothe_board_card_chosen.png', chosen_frame(k.PINK))
    st.art(CLOSET + 'myclothe_board_card_boy_chosen.png', chosen_frame(k.SKY))
    st.art(CLOSET + 'myclothe_board_chosen.png', chosen_tick(k.PINK))
    st.art(CLOSET + 'myclothe_board_boy_chosen.png', chosen_tick(k.SKY))
    st.art(DECO + 'myclothe_card_gift.png', gift_badge())
    p = k.Pen(100, 100)
    p.circle(50, 50, 40, k.rgba(k.SAND, 160))
    k.icon_hanger(p, 24, 24, 52, k.rgba(k.WOOD, 200))
    st.art(CLOSET + 'myclothe_staff_default.png', p.finish())
    p = k.Pen(100, 100)
    p.circle(50, 50, 40, k.rgba(k.SAND, 160))
    p.line([(36, 36), (64, 64)], k.CORAL, 6)
    p.line([(64, 36), (36, 64)], k.CORAL, 6)
    st.art(CLOSET + 'myclothe_staff_loadfail.png', p.finish())


def chosen_frame(colour):
    p = k.Pen(60, 60)
    p.rrect(1, 1, 58, 58, 16, None, outline=colour, width=5)
    return p.finish()


def chosen_tick(colour):
    p = k.Pen(40, 40)
    p.circle(20, 20, 18, k.WHITE)
    p.circle(20, 20, 15, colour)
    k.icon_tick(p, 8, 8, 24)
    return p.finish()


def gift_badge():
    p = k.Pen(44, 44)
    p.circle(22, 22, 20, k.WHITE)
    p.circle(22, 22, 17, k.CORAL)
    k.icon_gift(p, 10, 9, 24, k.WHITE, ribbon=k.YELLOW)
    return p.finish()


def handles_art(st):
    """The circle menu around an item being edited and the cell overlays' companions."""
    for name, d in (('circle1@2x.png', 236), ('circle2@2x.png', 316), ('circle3@2x.png', 434)):
        p = k.Pen(d, d)
        p.circle(d / 2, d / 2, d / 2 - 4, None, outline=k.rgba(k.WHITE, 200), width=6)
        p.circle(d / 2, d / 2, d / 2 - 12, None, outline=k.rgba(k.ORANGE, 120), width=3)
        st.art(name, p.finish())
    for stem, colour, icon in (('edit_cancel', k.CORAL, k.icon_trash), ('edit_confirm', k.GREEN, k.icon_tick),
                               ('edit_rotate', k.SKY, k.icon_rotate), ('edit_move', k.ORANGE, k.icon_move),
                               ('edit_rotate_fail', (190, 180, 170), k.icon_rotate)):
        a, b = k.round_pair(72, colour, icon)
        st.art(stem + '@2x.png', a)
        st.art(stem + '_b@2x.png', b)


def suit_preview_art(st):
    st.pair('zhuangxiu_taozhuang_save', k.push_pair(200, 72, k.ORANGE, radius=26, words='使用套装', size=28))
    st.pair('zhuangxiu_taozhuang_cancle', k.push_pair(200, 72, k.SAND, radius=26, words='取消', size=28,
                                                       text_colour=k.BROWN))
    st.art('zhuangxiu_taozhuang_preview_title.png', k.title_art('套装预览', 34, ribbon=k.ORANGE))
    # It hangs below the buttons' bottom line (34 points up), so it fits in those 34 points.
    words = '拖动可以查看房间，满意就点使用套装吧'
    w = int(k.text_width(words, 18)) + 40
    p = k.Pen(w, 30)
    p.rrect(0, 0, w - 1, 29, 15, k.rgba(k.DARK, 150))
    p.text(w / 2, 15, words, 18, k.CREAM)
    st.art('zhuangxiu_taozhuang_instruction.png', p.finish())


# ---- decoration editor
def deco_scene(st):
    save = st.pair(DECO + 'deco_save', k.push_pair(150, 70, k.GREEN, radius=26, words='保存', size=28))
    add = st.pair(DECO + 'deco_add', (k.labelled_round(96, k.ORANGE, k.icon_plus, '添加'),
                                      k.labelled_round(96, k.ORANGE, k.icon_plus, '添加', pressed=True)))
    close = ('userinterface/common/close_a.png', 'userinterface/common/close_b.png')
    panel_bg = st.art(DECO + 'deco_panel.png', k.panel(120, 120, fill=k.CREAM, border=k.WOOD, radius=30,
                                                        border_width=6))
    inventory = box(91, 'inventory', (744, 600), align=(6, 0, 0, 8), image=panel_bg, insets=BOARD_INSETS,
                    relative=True, visible=False, touchEnabled=True, children=[
                        box(99, 'catalogue', (716, 576), align=(5,), relative=True, children=[
                            box(101, 'category_bar', (700, 70), align=(2, 0, 4), image=CLOSET + 'myclothe_menubar.png',
                                insets=MENUBAR_INSETS, relative=True, children=[
                                    scroll(103, 'tabs', (620, 60), align=(6, 0, 0, 10)),
                                ]),
                            box(100, 'page_area', (700, 490), align=(8,), relative=True, children=[
                                pages(102, 'pages', (700, 420), align=(2, 0, 6)),
                                text(126, 'page_label', '1/1', 22, k.BROWN, align=(8, 0, 0, 0, 16)),
                            ]),
                        ]),
                        button(95, 'close', close, (64, 64), align=(1, -44, -12)),  # clear of the sub-row's return button
                    ])
    add_button = button(93, 'open_inventory', add, (116, 122), align=(9, 0, 0, 16, 12))
    root = box(None, 'deco_scene', (W, H), relative=True, children=[
        button(92, 'back', ('userinterface/back_a.png', 'userinterface/back_b.png'), (88, 88), align=(1, 16, 16)),
        button(94, 'save', save, (150, 70), align=(3, 0, 20, 20)),
        add_button,
        inventory,
    ])
    st.layout('DecoScene_1.json', root)
    # the guide over 93: same corner, same rectangle
    x, y = place(9, (0, 0, 16, 12), (W, H), (116, 122))
    hint = '点这里，挑选家具摆进小屋'
    w = int(k.text_width(hint, 24)) + 48
    p = k.Pen(w, 70)
    p.rrect(0, 4, w - 1, 62, 22, k.rgba(k.SHADOW, 60))
    p.rrect(0, 0, w - 1, 58, 22, k.CREAM, outline=k.ORANGE, width=3)
    p.text(w / 2, 29, hint, 24, k.BROWN)
    hint_art = st.art('userinterface/guide/hint_indexdecoaddui.png', p.finish())
    guide = box(None, 'guide', (W, H), relative=True, colour=[20, 10, 0, 90], touchEnabled=True, children=[
        image(None, 'hint', hint_art, align=(9, 0, 0, 16, 12 + 122 + 40)),
        box(111, 'hit', (116, 122), align=(9, 0, 0, W - x - 116, y), touchEnabled=True),
    ])
    st.layout('IndexDecoAddUI_1.json', guide)


def page_card(st):
    root = box(None, 'card', (142, 164), relative=True, children=[
        image(4, 'card_bg', CLOSET + 'myclothe_card_bg.png', insets=(20, 20, 20, 20), size=(142, 164),
              sizePercent=[1, 1], align=(5,)),
        box(8, 'picture', (112, 115), align=(2, 0, 10)),
        box(9, 'description', (132, 33), align=(8, 0, 0, 0, 6)),
        box(6, 'selection', (142, 164), sizePercent=[1, 1], align=(5,), relative=True, visible=False, children=[
            image(5, 'mark_frame', CLOSET + 'myclothe_board_card_chosen.png', insets=(20, 20, 20, 20),
                  size=(142, 164), sizePercent=[1, 1], align=(5,)),
            image(7, 'mark_tick', CLOSET + 'myclothe_board_chosen.png', align=(3, 0, -6, -6)),
        ]),
        image(10, 'badge', DECO + 'myclothe_card_gift.png', align=(1, -4, -4), visible=False),
    ])
    st.layout('PageButtonLayer_1.json', root, (142, 164))


# ---- closet
def closet(st, male):
    accent = k.SKY if male else k.PINK
    g = 'boy' if male else 'girl'
    bg = st.art(CLOSET + 'closet_bg_%s.png' % g, closet_background(male))
    strip_art = st.art(CLOSET + 'closet_strip_%s.png' % g, closet_strip(accent))
    stand = st.art(CLOSET + 'closet_stand_%s.png' % g, stand_picture(accent))
    save = st.pair(CLOSET + 'myclothe_save', k.push_pair(150, 70, k.GREEN, radius=26, words='保存', size=28))
    title = st.art(CLOSET + 'closet_title.png', k.title_art('衣橱', 32, ribbon=k.ORANGE))
    main = box(5, 'main', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        image(None, 'title', title, align=(1, 140, 20)),
        button(10, 'return', ('userinterface/back_a.png', 'userinterface/back_b.png'), (88, 88), align=(1, 16, 16)),
        box(15, 'stand', (360, 460), align=(7, 40, 0, 0, 40), children=[
            image(None, 'stand_picture', stand, pos=(180, 40)),
        ]),
        button(16, 'save', save, (150, 70), align=(1, 16, 120)),
    ])
    content = box(17, 'content', (680, 610), align=(6, 0, 0, 12), image=CLOSET + 'myclothe_board.png',
                  insets=BOARD_INSETS, relative=True, touchEnabled=True, children=[
                      box(19, 'menu', (656, 70), align=(2, 0, 10), image=CLOSET + 'myclothe_menubar.png',
                          insets=MENUBAR_INSETS, relative=True, children=[
                              scroll(130, 'categories', (636, 60), align=(5,)),
                          ]),
                      box(18, 'page_area', (656, 510), align=(8, 0, 0, 0, 10), relative=True, children=[
                          pages(131, 'pages', (640, 440), align=(2,)),
                          text(149, 'page_label', '1/1', 22, k.BROWN, align=(8, 0, 0, 0, 14)),
                      ]),
                  ])
    root = box(None, 'closet', (W, H), relative=True, image=bg, touchEnabled=True, children=[
        image(8, 'strip', strip_art, size=(W, 170), sizePercent=[1, 170 / H], align=(8,)),
        main,
        content,
    ])
    st.layout('ClosetScene_1_Male.json' if male else 'ClosetScene_1.json', root)


def closet_background(male):
    top, bottom = ((214, 236, 248), (178, 214, 236)) if male else ((255, 232, 236), (250, 206, 214))
    return k.background(W, H, top, bottom, dots=k.WHITE, seed=5 if male else 2)


def closet_strip(accent):
    img = k.strip(W, 170, k.shade(k.WOOD, 1.2), k.WOOD)
    p = k.Pen(W, 170, ss=1)
    for x in range(0, W, 80):
        p.rect(x, 0, x + 2, 170, k.rgba(k.shade(k.WOOD, 0.85)))
    p.rect(0, 0, W, 8, k.rgba(k.shade(accent, 0.9)))
    img.alpha_composite(p.finish())
    return img


def stand_picture(accent):
    p = k.Pen(300, 80)
    p.ellipse(10, 20, 290, 78, k.rgba(k.SHADOW, 60))
    p.ellipse(10, 10, 290, 70, k.shade(accent, 0.85))
    p.ellipse(20, 8, 280, 60, accent)
    p.ellipse(60, 16, 240, 44, k.rgba(k.WHITE, 90))
    return p.finish()


# ---- role creation
def create_art(st):
    st.art(CREATE + 'creat01_bg.png', k.background(W, H, (255, 240, 214), (252, 214, 170), dots=k.WHITE, seed=7))
    g = k.strip(W, 150, (186, 214, 96), (140, 180, 60))
    st.art(CREATE + 'creat01_ground.png', g)
    for i, (colour, shape) in enumerate(((k.WHITE, 'cloud'), (k.YELLOW, 'star'), (k.PINK, 'heart')), 1):
        p = k.Pen(140, 90)
        if shape == 'cloud':
            for cx, cy, r in ((40, 55, 28), (70, 40, 34), (102, 56, 26)):
                p.circle(cx, cy, r, k.rgba(colour, 230))
            p.rect(40, 55, 102, 82, k.rgba(colour, 230))
        elif shape == 'star':
            k.icon_star(p, 30, 0, 84, colour)
        else:
            k.icon_heart(p, 34, 4, 76, colour)
        st.art(CREATE + 'creat01_bgstaff_%d.png' % i, p.finish())
    st.art(CREATE + 'creat01_text.png', k.words_art('选一选，你是男生还是女生？', 28, k.BROWN))
    st.art(CREATE + 'creat01_title.png', k.title_art('创建我的形象', 40, ribbon=k.ORANGE))
    st.art(CREATE + 'creat_title_bglight.png', rays(420, 160, k.YELLOW))
    st.art(CREATE + 'n_boy_sample.png', sample(False))
    st.art(CREATE + 'n_girl_sample.png', sample(True))
    st.pair(CREATE + 'qiandao_submit', k.push_pair(220, 76, k.ORANGE, radius=28))
    st.pair(CREATE + 'creat02_random', k.round_pair(96, k.SKY, k.icon_dice))
    st.pair(CREATE + 'creat02_personality', k.round_pair(96, k.PINK, k.icon_face))
    st.art(CREATE + 'creat03_title.png', k.title_art('捏捏小脸', 36, ribbon=k.ORANGE))
    p = k.Pen(260, 60)
    p.ellipse(0, 10, 259, 59, k.rgba(k.SHADOW, 70))
    p.ellipse(30, 18, 229, 48, k.rgba(k.SHADOW, 50))
    st.art(CREATE + 'creat03_ground_shadow.png', p.finish())
    st.art(CREATE + 'creat04_title.png', k.title_art('形象完成啦！', 40, ribbon=k.ORANGE))
    st.art(CREATE + 'creat04_text.png', k.words_art('快去布置属于你的小屋吧', 28, k.BROWN))
    st.art(CREATE + 'creat04_light_left.png', beam(160, 420, k.YELLOW))
    st.art(CREATE + 'creat04_light_right.png', beam(160, 420, k.PINK))
    st.art(CREATE + 'creat04_light_mid.png', beam(200, 460, (255, 246, 200)))
    p = k.Pen(360, 80)
    p.ellipse(0, 0, 359, 79, k.rgba(k.YELLOW, 140))
    p.ellipse(60, 14, 300, 66, k.rgba(k.WHITE, 160))
    st.art(CREATE + 'creat04_light_base.png', p.finish())
    st.art(CREATE + 'creat04_house.png', house(220))


def rays(w, h, colour):
    p = k.Pen(w, h)
    cx, cy = w / 2, h / 2
    for i in range(14):
        a0 = i * 2 * math.pi / 14
        a1 = a0 + math.pi / 14
        p.poly([(cx, cy), (cx + w * math.cos(a0), cy + h * math.sin(a0)),
                (cx + w * math.cos(a1), cy + h * math.sin(a1))], k.rgba(colour, 90))
    return p.finish()


def beam(w, h, colour):
    """A stage light's beam, bright at its foot (the pivot, bottom middle), fading upwards."""
    from PIL import Image
    p = k.Pen(w, h)
    p.poly([(w * 0.38, h), (w * 0.62, h), (w, 0), (0, 0)], k.rgba(colour, 255))
    img = p.finish()
    fade = Image.linear_gradient('L').resize((w, h))
    alpha = img.getchannel('A')
    from PIL import ImageChops
    img.putalpha(ImageChops.multiply(alpha, fade.point(lambda v: int(v * 0.7))))
    return img


def house(s):
    p = k.Pen(s, s)
    p.rect(s * 0.18, s * 0.45, s * 0.82, s * 0.92, k.CREAM)
    p.poly([(s * 0.5, s * 0.08), (s * 0.96, s * 0.5), (s * 0.04, s * 0.5)], k.CORAL)
    p.rrect(s * 0.42, s * 0.62, s * 0.58, s * 0.92, 6, k.WOOD)
    p.rrect(s * 0.24, s * 0.56, s * 0.36, s * 0.7, 4, k.SKY)
    p.rrect(s * 0.64, s * 0.56, s * 0.76, s * 0.7, 4, k.SKY)
    p.rect(s * 0.7, s * 0.16, s * 0.8, s * 0.36, k.TAN)
    return p.finish()


def sample(girl):
    """The gender buttons' faces: a child waving, on a coloured disc."""
    s = 260
    p = k.Pen(s, s)
    colour = k.PINK if girl else k.SKY
    p.circle(s / 2, s / 2 + 6, s / 2 - 4, k.rgba(k.SHADOW, 60))
    p.circle(s / 2, s / 2, s / 2 - 4, k.WHITE)
    p.circle(s / 2, s / 2, s / 2 - 12, k.shade(colour, 1.35))
    hair = (120, 70, 40) if girl else (80, 56, 36)
    p.ellipse(70, 150, 190, 260, colour)
    if girl:
        p.ellipse(62, 50, 198, 190, hair)
    p.circle(130, 112, 56, (255, 224, 196))
    p.ellipse(72, 50, 188, 110, hair)
    p.circle(110, 116, 6, k.DARK)
    p.circle(150, 116, 6, k.DARK)
    p.arc(114, 122, 146, 146, 20, 160, k.CORAL, 4)
    p.circle(98, 134, 9, k.rgba(k.PINK, 120))
    p.circle(162, 134, 9, k.rgba(k.PINK, 120))
    if girl:
        p.circle(176, 62, 16, k.CORAL)
    p.text(s / 2, 232, '女生' if girl else '男生', 30, k.WHITE, stroke=3, stroke_colour=k.shade(colour, 0.7))
    return p.finish()


def create1(st):
    boy = (CREATE + 'n_boy_sample.png', CREATE + 'n_boy_sample.png')
    girl = (CREATE + 'n_girl_sample.png', CREATE + 'n_girl_sample.png')
    pick_boy = st.pair(CREATE + 'creat01_pick_boy', k.push_pair(180, 64, k.SKY, radius=24, words='我是男生', size=26))
    pick_girl = st.pair(CREATE + 'creat01_pick_girl', k.push_pair(180, 64, k.PINK, radius=24, words='我是女生',
                                                                    size=26))
    panel = box(91, 'gender', (760, 420), align=(8, 0, 0, 0, 40), relative=True, children=[
        button(95, 'boy', boy, (260, 260), align=(1, 60, 0)),
        button(763, 'boy_pick', pick_boy, (180, 64), align=(7, 100, 0, 0, 40)),
        button(96, 'girl', girl, (260, 260), align=(3, 0, 0, 60)),
        button(764, 'girl_pick', pick_girl, (180, 64), align=(9, 0, 0, 100, 40)),
    ])
    root = box(None, 'create1', (W, H), relative=True, image=CREATE + 'creat01_bg.png', touchEnabled=True, children=[
        image(None, 'ground', CREATE + 'creat01_ground.png', size=(W, 150), sizePercent=[1, 150 / H], align=(8,)),
        image(None, 'cloud', CREATE + 'creat01_bgstaff_1.png', align=(1, 60, 60)),
        image(None, 'star', CREATE + 'creat01_bgstaff_2.png', align=(3, 0, 50, 80)),
        image(None, 'heart', CREATE + 'creat01_bgstaff_3.png', align=(4, 30, 0, 0, 0)),
        image(None, 'title_light', CREATE + 'creat_title_bglight.png', align=(2, 0, -20)),
        image(None, 'title', CREATE + 'creat01_title.png', align=(2, 0, 20)),
        image(None, 'text', CREATE + 'creat01_text.png', align=(2, 0, 110)),
        panel,
    ])
    st.layout('Create1Scene_1.json', root)


def create2(st):
    back = ('userinterface/back_a.png', 'userinterface/back_b.png')
    done = (CREATE + 'qiandao_submit_a.png', CREATE + 'qiandao_submit_b.png')
    rand = (CREATE + 'creat02_random_a.png', CREATE + 'creat02_random_b.png')
    custom = (CREATE + 'creat02_personality_a.png', CREATE + 'creat02_personality_b.png')
    stand = CREATE + 'creat03_ground_shadow.png'
    root = box(None, 'create2', (W, H), relative=True, image=CREATE + 'creat01_bg.png', touchEnabled=True, children=[
        image(None, 'ground', CREATE + 'creat01_ground.png', size=(W, 150), sizePercent=[1, 150 / H], align=(8,)),
        box(99, 'top', (W, 110), align=(1,), sizePercent=[1, 110 / H], relative=True, children=[
            button(100, 'back', back, (88, 88), align=(1, 16, 16)),
            image(None, 'title', st.art(CREATE + 'creat02_title.png', k.title_art('选一个喜欢的形象', 36,
                                                                                ribbon=k.ORANGE)), align=(2, 0, 20)),
        ]),
        box(142, 'style', (760, 500), align=(8,), relative=True, children=[
            box(144, 'stand', (300, 420), align=(8, 0, 0, 0, 60), children=[
                image(None, 'stand_shadow', stand, pos=(150, 26)),
            ]),
            button(145, 'random', rand, (96, 96), align=(7, 90, 0, 0, 200)),
            button(146, 'custom', custom, (96, 96), align=(9, 0, 0, 90, 200)),
            button(143, 'done', done, (220, 76), align=(9, 0, 0, 0, 40)),
        ]),
    ])
    st.layout('Create2Scene_1.json', root)


def create3(st):
    back = ('userinterface/back_a.png', 'userinterface/back_b.png')
    done = (CLOSET + 'myclothe_save_a.png', CLOSET + 'myclothe_save_b.png')
    node = box(177, 'face_editor', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        button(183, 'back', back, (88, 88), align=(1, 16, 16)),
        image(None, 'title', CREATE + 'creat03_title.png', align=(1, 120, 22)),
        box(184, 'stand', (360, 460), align=(7, 40, 0, 0, 40), children=[
            image(None, 'stand_shadow', CREATE + 'creat03_ground_shadow.png', pos=(165, 26)),
        ]),
        button(185, 'done', done, (150, 70), align=(1, 16, 120)),
        box(186, 'content', (680, 610), align=(6, 0, 0, 12), image=CLOSET + 'myclothe_board.png', insets=BOARD_INSETS,
            relative=True, touchEnabled=True, children=[
                box(187, 'tab_row', (656, 70), align=(2, 0, 10), image=CLOSET + 'myclothe_menubar.png',
                    insets=MENUBAR_INSETS, relative=True, children=[
                        scroll(191, 'tabs', (636, 60), align=(5,)),
                    ]),
                box(188, 'page_area', (656, 510), align=(8, 0, 0, 0, 10), relative=True, children=[
                    pages(192, 'pages', (640, 440), align=(2,)),
                ]),
            ]),
    ])
    root = box(None, 'create3', (W, H), relative=True, image=CREATE + 'creat01_bg.png', touchEnabled=True, children=[
        image(None, 'ground', CREATE + 'creat01_ground.png', size=(W, 150), sizePercent=[1, 150 / H], align=(8,)),
        node,
    ])
    st.layout('Create3Scene_1.json', root)


def create4(st):
    finish = st.pair(CREATE + 'creat04_go', k.push_pair(260, 84, k.ORANGE, radius=30, words='进入小屋', size=32,
                                                         icon=k.icon_house))
    again = st.pair(CREATE + 'creat04_house_button', (st.pictures[CREATE + 'creat04_house.png'],) * 2)
    # beams pivot at their foot: anchor (0.5, 0) at the light base
    lights = box(721, 'lights', (700, 520), align=(5, 0, 0, 0, 20), children=[
        image(726, 'light_base', CREATE + 'creat04_light_base.png', pos=(350, 50)),
        image(723, 'light_left', CREATE + 'creat04_light_left.png', pos=(290, 60), anchor=(0.5, 0)),
        image(728, 'light_left_2', CREATE + 'creat04_light_left.png', pos=(410, 60), anchor=(0.5, 0)),
        image(725, 'light_right', CREATE + 'creat04_light_right.png', pos=(250, 60), anchor=(0.5, 0)),
        image(727, 'light_right_2', CREATE + 'creat04_light_right.png', pos=(450, 60), anchor=(0.5, 0)),
        image(724, 'light_mid', CREATE + 'creat04_light_mid.png', pos=(350, 60), anchor=(0.5, 0)),
        box(729, 'stand', (300, 420), pos=(200, 60)),
    ])
    node = box(716, 'finish', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        image(None, 'title', CREATE + 'creat04_title.png', align=(2, 0, 16)),
        image(None, 'text', CREATE + 'creat04_text.png', align=(2, 0, 100)),
        lights,
        box(732, 'buttons', (W, 200), align=(8,), sizePercent=[1, 200 / H], relative=True, children=[
            button(733, 'finish', finish, (260, 84), align=(8, 0, 0, 0, 30)),
            button(745, 'house', again, (220, 220), align=(9, 0, 0, 30, 20)),
        ]),
    ])
    root = box(None, 'create4', (W, H), relative=True, image=CREATE + 'creat01_bg.png', touchEnabled=True, children=[
        image(None, 'ground', CREATE + 'creat01_ground.png', size=(W, 150), sizePercent=[1, 150 / H], align=(8,)),
        node,
    ])
    st.layout('Create4Scene_1.json', root)


def write(st):
    tabs_art(st)
    card_art(st)
    handles_art(st)
    suit_preview_art(st)
    deco_scene(st)
    page_card(st)
    closet(st, False)
    closet(st, True)
    create_art(st)
    create1(st)
    create2(st)
    create3(st)
    create4(st)
