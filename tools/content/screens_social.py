"""The social screens: friend list, messages and their cells, the guestbook boards and note
cards, and the gift boxes (box row, box card, box detail with its win and lose dialogs, prize
card)."""

import ui_kit as k
from screen_kit import box, button, image, scroll, text

W, H = 1136, 640
DIM = [20, 10, 0, 150]
SOC = 'userinterface/social/'
BONUS = 'userinterface/bonus/'
PANEL_INSETS = (44, 44, 32, 24)


def common_art(st):
    st.art(SOC + 'sheet_bg.png', k.panel(120, 120, radius=30, border_width=6))
    st.art(SOC + 'sheet_inner.png', k.panel(60, 60, fill=k.PAPER, border=k.SAND, radius=18, border_width=3, shadow=False))
    st.art(SOC + 'row_bg.png', k.panel(60, 60, fill=k.WHITE, border=k.SAND, radius=18, border_width=3, shadow=True))
    close = st.pair(SOC + 'close', k.round_pair(64, k.CORAL, k.icon_close))
    back = ('userinterface/back_a.png', 'userinterface/back_b.png')
    return close, back


def ribbon(st, words):
    return st.art(SOC + 'title_%s.png' % {'好友': 'friends', '消息': 'messages', '留言板': 'board',
                                          '礼盒': 'gifts', '礼盒详情': 'gift_detail'}[words],
                  k.title_art(words, 32, ribbon=k.ORANGE))


def sheet(st, tag, size, title, children, close=None, close_tag=None):
    """A big cream panel in the middle of the screen with a title ribbon and a close button."""
    kids = [image(None, 'title', ribbon(st, title), align=(2, 0, -22))] + children
    if close:
        kids.append(button(close_tag, 'close', close, (64, 64), align=(3, 0, -14, -14)))
    return box(tag, 'panel', size, align=(5,), image=SOC + 'sheet_bg.png', insets=PANEL_INSETS, relative=True,
               touchEnabled=True, children=kids)


def friends(st, close):
    panel = sheet(st, 10, (930, 590), '好友', [
        box(11, 'header', (600, 44), align=(2, 0, 40)),
        box(12, 'list_area', (880, 470), align=(8, 0, 0, 0, 30), image=SOC + 'sheet_inner.png', insets=(20, 20, 20, 20)),
        box(13, 'empty_area', (880, 470), align=(8, 0, 0, 0, 30), visible=False, children=[
            image(None, 'empty_picture', st.art(SOC + 'friends_empty.png', empty_picture(k.icon_people, k.ORANGE)),
                  pos=(440, 300)),
        ]),
    ], close, 14)
    st.layout('FriendLayer_1.json', box(None, 'friends', (W, H), relative=True, colour=DIM, touchEnabled=True,
                                        children=[panel]))


def empty_picture(icon, colour):
    p = k.Pen(160, 160)
    p.circle(80, 84, 74, k.rgba(k.SAND))
    p.circle(80, 80, 74, k.rgba(k.shade(colour, 1.5)))
    icon(p, 36, 36, 88, k.WHITE)
    return p.finish()


def messages(st, close):
    reload = st.pair(SOC + 'reload', k.round_pair(64, k.GREEN, k.icon_refresh))
    panel = sheet(st, 20, (930, 590), '消息', [
        box(21, 'header', (600, 44), align=(2, 0, 40)),
        box(22, 'list_area', (880, 470), align=(8, 0, 0, 0, 30), image=SOC + 'sheet_inner.png', insets=(20, 20, 20, 20)),
        box(23, 'empty_area', (880, 470), align=(8, 0, 0, 0, 30), visible=False, children=[
            image(None, 'empty_picture', st.art(SOC + 'messages_empty.png', empty_picture(k.icon_envelope, k.SKY)),
                  pos=(440, 300)),
        ]),
        button(24, 'reload', reload, (64, 64), align=(1, 20, 22)),
    ], close, 25)
    st.layout('MessageLayer_1.json', box(None, 'messages', (W, H), relative=True, colour=DIM, touchEnabled=True,
                                         children=[panel]))
    # the cell
    st.pair('userinterface/xiaoxi_huifang', k.push_pair(130, 58, k.ORANGE, radius=22, words='回访', size=24))
    st.pair('userinterface/xiaoxi_chakan', k.push_pair(130, 58, k.SKY, radius=22, words='查看', size=24))
    st.pair('userinterface/xiaoxi_gift_get', k.push_pair(130, 58, k.PINK, radius=22, words='领取', size=24))
    mask = k.Pen(100, 100)
    mask.rect(0, 0, 100, 100, k.WHITE)
    inner = k.Pen(100, 100)
    inner.circle(50, 50, 44, k.WHITE)
    m = mask.finish()
    hole = inner.finish().getchannel('A')
    from PIL import ImageChops
    m.putalpha(ImageChops.subtract(m.getchannel('A'), hole))
    ring = k.Pen(100, 100)
    ring.circle(50, 50, 46, None, outline=k.WOOD, width=4)
    m.alpha_composite(ring.finish())
    st.art('xiaoxi_portrait_overmask_android.png', m)
    new = k.Pen(40, 40)
    new.circle(20, 20, 16, k.CORAL)
    new.text(20, 20, '新', 18, k.WHITE)
    new_mark = st.art(SOC + 'message_new.png', new.finish())
    cell = box(None, 'message_cell', (864, 118), image=SOC + 'row_bg.png', insets=(20, 20, 20, 20), children=[
        box(30, 'avatar', (100, 100), pos=(16, 10)),
        image(31, 'new_mark', new_mark, pos=(112, 96)),
        box(32, 'description_clip', (520, 40), pos=(134, 52), clipping=True, children=[
            text(33, 'description', '来参观了你的小屋', 26, k.BROWN, pos=(0, 20), anchor=(0, 0.5), h=0),
        ]),
        text(34, 'time', '5分前', 18, k.SOFT_BROWN, pos=(134, 30), anchor=(0, 0.5), h=0),
        button(35, 'action', ('userinterface/xiaoxi_huifang_a.png', 'userinterface/xiaoxi_huifang_b.png',
                              'userinterface/xiaoxi_huifang_b.png'), (130, 58), pos=(770, 59)),
    ])
    st.layout('MessageCell_1.json', cell, (864, 118))


def board_art(st):
    p = k.Pen(160, 160)
    p.rrect(0, 6, 159, 159, 30, k.rgba(k.SHADOW, 60))
    p.rrect(0, 0, 159, 153, 30, (176, 118, 66))
    p.rrect(10, 10, 149, 143, 22, (236, 206, 158))
    for x, y in ((30, 30), (130, 30), (30, 124), (130, 124)):
        p.circle(x, y, 6, k.CORAL)
    return st.art(SOC + 'board_bg.png', p.finish())


def note_board(st, back, name, empty_tags, notes_tags, second_tag, second_label, second_icon, colour, empty_words):
    bg = board_art(st)
    second = st.pair(SOC + 'board_' + ('visit' if second_tag == 41 else 'write'),
                     k.push_pair(170, 64, colour, radius=24, words=second_label, size=26, icon=second_icon))
    e1, e2, e3 = empty_tags
    empty = st.art(SOC + 'board_empty.png', empty_picture(k.icon_note, k.PINK))
    leaf = st.art(SOC + 'board_leaf.png', leaf_picture())
    kids = [
        image(None, 'title', ribbon(st, '留言板'), align=(2, 0, -22)),
        text(42, 'total', '共0条留言', 22, k.BROWN, align=(1, 40, 34)),
        box(notes_tags[0], 'notes', (900, 380), align=(8, 0, 0, 0, 100), children=[
            box(43, 'strip', (900, 340), pos=(0, 20)),
        ]),
        image(e1, 'empty_picture', empty, align=(5, 0, 0, 0, 40), visible=False),
        box(e2, 'empty_text', (700, 60), align=(5, 0, 0, 0, -110), visible=False),
        image(e3, 'empty_leaf', leaf, align=(7, 30, 0, 0, 30), visible=False),
        button(second_tag, 'visit' if second_tag == 41 else 'write', second, (170, 64), align=(8, 0, 0, 0, 22)),
    ]
    if len(notes_tags) > 1:
        kids.append(image(notes_tags[1], 'notes_mark',
                          st.art(SOC + 'board_pins.png', pins_picture()), align=(3, 0, 34, 90)))
    panel = box(None, 'board', (940, 600), align=(5,), image=bg, insets=(40, 40, 80, 73), relative=True,
                touchEnabled=True, children=kids)
    root = box(None, 'note_scene', (W, H), relative=True, colour=DIM, touchEnabled=True, children=[
        panel,
        button(40, 'back', back, (88, 88), align=(1, 16, 16)),
    ])
    st.layout(name, root)


def leaf_picture():
    p = k.Pen(120, 90)
    p.ellipse(6, 20, 80, 70, k.LEAF)
    p.ellipse(40, 6, 114, 56, k.GREEN)
    p.line([(10, 60), (100, 20)], k.shade(k.LEAF, 0.7), 3)
    return p.finish()


def pins_picture():
    p = k.Pen(120, 40)
    for i, c in enumerate((k.CORAL, k.YELLOW, k.SKY)):
        p.circle(20 + 40 * i, 20, 12, c)
        p.circle(16 + 40 * i, 16, 4, k.rgba(k.WHITE, 160))
    return p.finish()


def note_cell(st):
    card = st.art(SOC + 'note_card.png', k.panel(80, 80, fill=k.PAPER, border=(236, 206, 158), radius=18,
                                                  border_width=4))
    frame = st.art(SOC + 'note_photo_bg.png', k.panel(60, 60, fill=(250, 236, 210), border=k.WOOD, radius=14,
                                                       border_width=3, shadow=False))
    p = k.Pen(40, 60)
    p.rrect(4, 0, 36, 56, 6, k.rgba(k.YELLOW, 200))
    tape = st.art(SOC + 'note_tape.png', p.finish())
    st.art('userinterface/default_avatar_girl.png', default_avatar(True))
    st.art('userinterface/default_avatar_boy.png', default_avatar(False))
    root = box(None, 'note_card', (480, 332), image=card, insets=(26, 26, 28, 22), children=[
        box(None, 'photo_frame', (196, 304), pos=(12, 18), image=frame, insets=(20, 20, 20, 20)),
        box(50, 'photo', (180, 288), pos=(20, 26)),
        image(None, 'tape', tape, pos=(110, 318)),
        text(51, 'name', '小美', 22, k.DEEP, pos=(226, 288), anchor=(0, 0.5), h=0),
        text(52, 'date', '昨天 09:05', 14, k.SOFT_BROWN, pos=(226, 262), anchor=(0, 0.5), h=0),
        text(53, 'text', '你家也好漂亮，回访一个～', 22, k.BROWN, pos=(226, 240), anchor=(0, 1), h=0,
             area=(236, 200)),
    ])
    st.layout('NoteCell_1.json', root, (480, 332))


def default_avatar(girl):
    p = k.Pen(180, 288)
    hair = (120, 70, 40) if girl else (80, 56, 36)
    cloth = k.PINK if girl else k.SKY
    p.ellipse(30, 160, 150, 300, cloth)
    p.rrect(74, 140, 106, 170, 10, (255, 224, 196))
    if girl:
        p.ellipse(34, 40, 146, 170, hair)
    p.circle(90, 100, 52, (255, 224, 196))
    p.ellipse(36, 40, 144, 96, hair)
    p.circle(72, 104, 5, k.DARK)
    p.circle(108, 104, 5, k.DARK)
    p.arc(78, 110, 102, 128, 20, 160, k.CORAL, 3)
    p.circle(62, 120, 8, k.rgba(k.PINK, 120))
    p.circle(118, 120, 8, k.rgba(k.PINK, 120))
    if girl:
        p.circle(136, 56, 14, k.CORAL)
    return p.finish()


# ---- gift boxes
def bonus_art(st):
    bg = k.background(W, H, (255, 226, 170), (246, 176, 120), dots=(255, 246, 220), seed=3)
    st.art(BONUS + 'bonus_bg.png', bg)
    st.art(BONUS + 'bonus_points_bg.png', k.panel(64, 64, fill=k.CREAM, border=k.ORANGE, radius=30, border_width=4,
                                                    shadow=False))
    st.art(BONUS + 'bonus_coin.png', coin(44))
    retry = st.pair(BONUS + 'bonus_retry', k.push_pair(200, 70, k.GREEN, radius=26, words='重试', size=28,
                                                         icon=k.icon_refresh))
    st.art(BONUS + 'bonus_retry_bg.png', k.panel(120, 120, radius=30))
    return retry


def coin(s):
    p = k.Pen(s, s)
    k.icon_coin(p, 0, 0, s)
    return p.finish()


def points_panel(tag, label_tag, align):
    return box(tag, 'points_panel', (186, 64), align=align, image=BONUS + 'bonus_points_bg.png',
               insets=(30, 30, 4, 4), children=[
                   image(None, 'coin', BONUS + 'bonus_coin.png', pos=(36, 32)),
                   text(label_tag, 'points', '0', 28, k.DEEP, pos=(66, 32), anchor=(0, 0.5), h=0),
               ])


def retry_panel(tag, button_tag, retry):
    return box(tag, 'retry_panel', (420, 220), align=(5,), image=BONUS + 'bonus_retry_bg.png', insets=PANEL_INSETS,
               relative=True, visible=False, touchEnabled=True, children=[
                   text(None, 'retry_text', '加载失败了，再试一次吧', 26, k.BROWN, align=(2, 0, 40)),
                   button(button_tag, 'retry', retry, (200, 70), align=(8, 0, 0, 0, 30)),
               ])


def present_scene(st, back, retry):
    top = box(106, 'top', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        button(101, 'back', back, (88, 88), align=(1, 16, 8)),
        image(None, 'title', ribbon(st, '礼盒'), align=(2, 0, 14)),
        points_panel(103, 109, (3, 0, 16, 20)),
        retry_panel(252, 255, retry),
    ])
    row = box(105, 'row_holder', (W, 540), align=(7,), sizePercent=[1, 540 / H], relative=True, children=[
        scroll(112, 'boxes', (W, 540), align=(7,), sizePercent=[1, 1]),
    ])
    root = box(None, 'present_scene', (W, H), relative=True, image=BONUS + 'bonus_bg.png', touchEnabled=True,
               children=[row, top])
    st.layout('PresentScene_1.json', root)


def present_box(st):
    card = st.art(BONUS + 'bonus_box_card.png', k.panel(324, 406, fill=k.PAPER, border=k.ORANGE, radius=30,
                                                          border_width=6))
    price = st.art(BONUS + 'bonus_price_bg.png', k.panel(60, 50, fill=k.ORANGE, border=k.WHITE, radius=24,
                                                           border_width=3, shadow=False))
    p = k.Pen(120, 48)
    p.poly([(0, 0), (120, 0), (106, 24), (120, 48), (0, 48)], k.CORAL)
    p.text(56, 24, '抽奖', 24, k.WHITE)
    flag = st.art(BONUS + 'bonus_box_flag.png', p.finish())
    root = box(None, 'box_card', (324, 406), image=card, children=[
        box(136, 'picture', (324, 406), pos=(0, 0)),
        image(141, 'flag', flag, pos=(60, 370), visible=False),
        box(137, 'price', (180, 50), pos=(72, 20), image=price, insets=(24, 20, 12, 10), visible=False, children=[
            image(None, 'coin', BONUS + 'bonus_coin.png', pos=(28, 25)),
            text(140, 'price_label', '100', 26, k.WHITE, pos=(104, 25)),
        ]),
    ])
    st.layout('PresentBoxUI_1.json', root, (324, 406))


def present_item(st):
    st.art(BONUS + 'bonus_detail_itemsbg.png', item_bg(118))
    p = k.Pen(40, 40)
    p.circle(20, 20, 18, k.LEAF)
    k.icon_tick(p, 6, 6, 28)
    owned = st.art(BONUS + 'bonus_owned.png', p.finish())
    frame = st.art(BONUS + 'bonus_item_frame.png', k.panel(118, 118, fill=k.PAPER, border=k.WOOD, radius=18,
                                                          border_width=3, shadow=False))
    root = box(None, 'prize_card', (118, 118), image=frame, children=[
        box(181, 'picture', (118, 118), pos=(0, 0)),
        image(182, 'owned', owned, pos=(96, 22), visible=False),
    ])
    st.layout('PresentItemLayer_1.json', root, (118, 118))


def item_bg(s):
    p = k.Pen(s, s)
    p.rrect(0, 0, s - 1, s - 1, 18, k.WOOD)
    p.rrect(3, 3, s - 4, s - 4, 15, k.PAPER)
    k.icon_gift(p, s * 0.3, s * 0.3, s * 0.4, k.SAND, ribbon=k.WOOD)
    return p.finish()


def present_detail(st, back, retry):
    buy = st.pair(BONUS + 'bonus_buy', k.push_pair(240, 80, k.ORANGE, radius=30))
    close = st.pair(BONUS + 'bonus_close', k.push_pair(180, 70, k.SAND, radius=26, words='关闭', size=28,
                                                         text_colour=k.BROWN))
    open_art = st.pair(BONUS + 'bonus_open', k.push_pair(180, 70, k.GREEN, radius=26, words='去摆放', size=28))
    okay = st.pair(BONUS + 'bonus_ok', k.push_pair(180, 70, k.ORANGE, radius=26, words='知道了', size=28))
    st.art(BONUS + 'bonus_content_bg.png', k.panel(120, 120, fill=k.PAPER, radius=30, border_width=6))
    st.art('userinterface/bonus_bglight.png', shine_rays(300))
    p = k.Pen(120, 72)
    p.rrect(0, 6, 119, 71, 30, k.rgba(k.SHADOW, 60))
    p.rrect(0, 0, 119, 64, 30, k.YELLOW, outline=k.WHITE, width=4)
    p.text(60, 32, '+10', 36, k.WHITE, stroke=3, stroke_colour=k.ORANGE)
    st.art('userinterface/bonus_10.png', p.finish())
    sad = k.Pen(140, 140)
    sad.circle(70, 70, 64, k.SAND)
    sad.circle(48, 60, 6, k.BROWN)
    sad.circle(92, 60, 6, k.BROWN)
    sad.arc(46, 86, 94, 120, 200, 340, k.BROWN, 5)
    sad_face = st.art(BONUS + 'bonus_lose.png', sad.finish())
    pop = st.art(BONUS + 'bonus_pop.png', sparkles(200))
    dialog_bg = 'userinterface/dialog/dialog_bg.png'
    content = box(169, 'content', (900, 470), align=(8, 0, 0, 0, 20), image=BONUS + 'bonus_content_bg.png',
                  insets=PANEL_INSETS, relative=True, children=[
                      text(171, 'name', '幸运礼盒', 32, k.DEEP, align=(1, 40, 30)),
                      text(170, 'description', '有机会获得彩虹地毯或星空画', 22, k.SOFT_BROWN, align=(1, 40, 76)),
                      scroll(177, 'prizes', (820, 268), align=(2, 0, 112)),
                      button(172, 'buy', buy, (240, 80), align=(8, 0, 0, 0, 14), children=[
                          image(None, 'coin', BONUS + 'bonus_coin.png', pos=(70, 44)),
                          text(175, 'price', '100', 30, k.WHITE, pos=(134, 44)),
                      ]),
                  ])
    main = box(160, 'main', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        button(166, 'back', back, (88, 88), align=(1, 16, 8)),
        image(None, 'title', ribbon(st, '礼盒详情'), align=(2, 0, 14)),
        points_panel(167, 168, (3, 0, 16, 20)),
        content,
        retry_panel(293, 296, retry),
    ])
    win = box(204, 'win', (W, H), align=(1,), sizePercent=[1, 1], relative=True, colour=DIM, visible=False,
              touchEnabled=True, children=[
                  box(None, 'win_box', (560, 520), align=(5,), image=dialog_bg, insets=PANEL_INSETS),
                  text(None, 'win_title', '恭喜你获得', 30, k.DEEP, align=(2, 0, 90)),
                  box(205, 'picture_group', (300, 300), align=(5, 0, 0, 0, 0), children=[
                      image(206, 'shine', 'userinterface/bonus_bglight.png', pos=(150, 150)),
                      box(208, 'picture_holder', (160, 160), pos=(70, 70), children=[
                          image(207, 'pop', pop, pos=(80, 80)),
                      ]),
                  ]),
                  text(209, 'prize_name', '彩虹地毯', 28, k.BROWN, align=(8, 0, 0, 0, 180)),
                  box(213, 'buttons', (420, 80), align=(8, 0, 0, 0, 80), relative=True, children=[
                      button(211, 'close', close, (180, 70), align=(4,)),
                      button(212, 'open', open_art, (180, 70), align=(6,)),
                  ]),
              ])
    lose = box(214, 'lose', (W, H), align=(1,), sizePercent=[1, 1], relative=True, colour=DIM, visible=False,
               touchEnabled=True, children=[
                   box(None, 'lose_box', (500, 400), align=(5,), image=dialog_bg, insets=PANEL_INSETS),
                   image(None, 'lose_face', sad_face, align=(5, 0, 0, 0, 50)),
                   text(None, 'lose_text', '这次没抽中，下次再来吧～', 26, k.BROWN, align=(5, 0, 70)),
                   button(218, 'close', okay, (180, 70), align=(8, 0, 0, 0, 150)),
               ])
    anim = box(220, 'animation', (W, H), align=(1,), sizePercent=[1, 1], relative=True, colour=DIM, visible=False,
               touchEnabled=True, children=[box(222, 'holder', (400, 400), align=(5,))])
    root = box(None, 'present_detail', (W, H), relative=True, image=BONUS + 'bonus_bg.png', touchEnabled=True,
               children=[main, win, lose, anim])
    st.layout('PresentDetailScene_1.json', root)


def shine_rays(s):
    import math
    p = k.Pen(s, s)
    c = s / 2
    for i in range(16):
        a0 = i * 2 * math.pi / 16
        a1 = a0 + math.pi / 16
        p.poly([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)), (c + c * math.cos(a1), c + c * math.sin(a1))],
               k.rgba(k.YELLOW, 110))
    for r, a in ((c * 0.5, 90), (c * 0.34, 140)):
        p.circle(c, c, r, k.rgba((255, 250, 220), a))
    return p.finish()


def sparkles(s):
    p = k.Pen(s, s)
    for x, y, r in ((0.2, 0.25, 0.12), (0.8, 0.2, 0.09), (0.85, 0.75, 0.13), (0.15, 0.8, 0.08), (0.5, 0.08, 0.07)):
        k.icon_star(p, s * (x - r), s * (y - r), s * 2 * r, k.YELLOW)
    return p.finish()


def write(st):
    close, back = common_art(st)
    friends(st, close)
    messages(st, close)
    note_board(st, back, 'NoteScene_2.json', (68, 67, 66), (23,), 41, '去串门', k.icon_knock, k.ORANGE,
               '大家都静悄悄飘过，没有留言...')
    note_board(st, back, 'NoteScene_1.json', (80, 79, 78), (6, 10), 44, '写留言', k.icon_pen, k.PINK,
               '今天出门运气这么好，沙发还空着')
    note_cell(st)
    retry = bonus_art(st)
    present_scene(st, back, retry)
    present_box(st)
    present_item(st)
    present_detail(st, back, retry)
