"""The account screens: login, the two share panels, check-in and guestbook note writing with the
success page and the mood cell, and the two settings panels."""

import ui_kit as k
from screen_kit import box, button, field, image, text

W, H = 1136, 640
UI = 'userinterface/'
LAUNCH = UI + 'launch/'
SHARE = UI + 'share/'
FEED = UI + 'feed/'
SET = UI + 'setting/'
KESSA = UI + 'kessa/'
PANEL_INSETS = (44, 44, 32, 24)
BACK = (UI + 'back_a.png', UI + 'back_b.png')


def login(st):
    bg = k.background(W, H, (190, 228, 246), (236, 246, 226), dots=k.WHITE, seed=9)
    hills = k.Pen(W, 220, ss=2)
    hills.ellipse(-200, 60, 700, 420, (170, 206, 90))
    hills.ellipse(400, 90, 1400, 460, (150, 192, 70))
    bg.alpha_composite(hills.finish(), (0, H - 220))
    scenery = k.Pen(W, H, ss=2)
    for cx, cy, r in ((150, 120, 40), (200, 100, 50), (250, 125, 36), (900, 90, 34), (946, 72, 44), (990, 96, 30)):
        scenery.circle(cx, cy, r, k.rgba(k.WHITE, 230))
    for x in (90, 1010):
        scenery.rect(x - 8, 470, x + 8, 540, k.TAN)
        scenery.circle(x, 440, 50, k.LEAF)
        scenery.circle(x - 26, 470, 34, k.shade(k.LEAF, 1.2))
    bg.alpha_composite(scenery.finish())
    bg.alpha_composite(st.pictures['userinterface/create/creat04_house.png'], (830, 330))
    st.art(LAUNCH + 'login_bg.png', bg)
    st.art(LAUNCH + 'login_input_default.png', k.panel(300, 60, fill=k.WHITE, border=k.SAND, radius=20, border_width=3,
                                                         shadow=False))
    st.art(LAUNCH + 'login_field.png', k.panel(440, 60, fill=k.WHITE, border=k.SAND, radius=20, border_width=3,
                                               shadow=False))
    play = st.pair(LAUNCH + 'login_play', k.push_pair(300, 90, k.ORANGE, radius=34, words='开始游戏', size=36,
                                                      icon=k.icon_play))
    visit = st.pair(LAUNCH + 'login_visit', k.push_pair(240, 72, k.SKY, radius=28, words='随便逛逛', size=28,
                                                        icon=k.icon_eye))
    enter = st.pair(LAUNCH + 'login_enter', k.push_pair(240, 76, k.GREEN, radius=28, words='登录', size=30))
    close = (UI + 'common/close_a.png', UI + 'common/close_b.png')
    panel = box(4, 'login_panel', (560, 380), align=(5,), image=UI + 'dialog/dialog_bg.png', insets=PANEL_INSETS,
                relative=True, visible=False, touchEnabled=True, children=[
                    image(None, 'title', st.art(LAUNCH + 'login_title.png', k.title_art('登录', 30, ribbon=k.ORANGE)),
                          align=(2, 0, -18)),
                    field(5, 'account', '请输入Mivo号码', (440, 60), align=(2, 0, 66), picture=LAUNCH + 'login_field.png',
                          max_length=20),
                    field(6, 'password', '请输入Mivo密码', (440, 60), align=(2, 0, 146), password=True,
                          picture=LAUNCH + 'login_field.png', max_length=32),
                    button(7, 'login', enter, (240, 76), align=(8, 0, 0, 0, 40)),
                    button(8, 'close', close, (64, 64), align=(3, 0, -14, -14)),
                ])
    root = box(None, 'login', (W, H), relative=True, image=LAUNCH + 'login_bg.png', touchEnabled=True, children=[
        box(9, 'logo', (520, 260), align=(2, 0, 40)),
        button(2, 'play', play, (300, 90), align=(8, 0, 0, 0, 130)),
        button(3, 'visit', visit, (240, 72), align=(8, 0, 0, 0, 40)),
        panel,
    ])
    st.layout('LoginUI_1.json', root)


def share_art(st):
    st.art(UI + 'xiaoxi_background.png', k.background(W, H, (255, 236, 214), (250, 210, 180), dots=k.WHITE, seed=4))
    frame = k.Pen(640, 481)
    frame.rrect(0, 0, 639, 480, 26, None, outline=k.WHITE, width=12)
    frame.rrect(6, 6, 633, 474, 22, None, outline=k.WOOD, width=3)
    st.art(UI + 'sharehouse_kessapic_overlay.png', frame.finish())
    frame = k.Pen(360, 480)
    frame.rrect(0, 0, 359, 479, 26, None, outline=k.WHITE, width=12)
    frame.rrect(6, 6, 353, 473, 22, None, outline=k.WOOD, width=3)
    st.art(UI + 'qiandao_fabu_kessapicture_overlay.png', frame.finish())
    for g, top, bottom in (('girl', (255, 226, 232), (250, 190, 204)), ('boy', (214, 236, 250), (170, 210, 240))):
        st.art(UI + 'qiandao_fabu_kessapicture_bg_%s.png' % g, k.background(360, 480, top, bottom, dots=k.WHITE))
    st.art(UI + 'qiandao_fabu_bg.png', k.background(400, 480, (255, 244, 214), (236, 214, 160), dots=k.WHITE, seed=6))
    for side in ('left', 'right'):
        p = k.Pen(140, 140)
        for x, y, s in ((10, 40, 60), (70, 10, 40), (80, 80, 50)) if side == 'left' else ((70, 40, 60), (30, 10, 40),
                                                                                        (10, 80, 50)):
            k.icon_star(p, x, y, s, k.YELLOW)
        st.art(UI + 'qiandao_fabu_succeed_star_%s.png' % side, p.finish())
    st.pair(SHARE + 'share_send', k.push_pair(320, 82, k.ORANGE, radius=30))
    p = k.Pen(640, 481)
    p.rrect(0, 0, 639, 480, 26, (236, 226, 206))
    k.icon_camera(p, 260, 180, 120, k.WHITE)
    st.art(SHARE + 'share_room_placeholder.png', p.finish())
    p = k.Pen(360, 480)
    p.rrect(0, 0, 359, 479, 26, (236, 226, 206))
    k.icon_camera(p, 120, 180, 120, k.WHITE)
    st.art(SHARE + 'share_role_placeholder.png', p.finish())


def share_room(st):
    send = (SHARE + 'share_send_a.png', SHARE + 'share_send_b.png')
    panel = box(None, 'share_panel', (760, 600), align=(5,), image=UI + 'dialog/dialog_bg.png', insets=PANEL_INSETS,
                relative=True, touchEnabled=True, children=[
                    image(44, 'preview', SHARE + 'share_room_placeholder.png', align=(2, 0, 26), scale=[0.8, 0.8]),
                    image(None, 'overlay', UI + 'sharehouse_kessapic_overlay.png', align=(2, 0, 26), scale=[0.8, 0.8]),
                    box(8, 'text_panel', (700, 60), align=(8, 0, 0, 0, 112)),
                    button(7, 'send', send, (320, 82), align=(8, 0, 0, 0, 24)),
                ])
    root = box(None, 'share_room', (W, H), relative=True, colour=[20, 10, 0, 160], touchEnabled=True, children=[
        panel,
        button(5, 'back', BACK, (88, 88), align=(1, 16, 16)),
    ])
    st.layout('ShareScene_1.json', root)


def share_role(st):
    send = (SHARE + 'share_send_a.png', SHARE + 'share_send_b.png')
    group = box(40, 'content', (760, 620), align=(5,), relative=True, children=[
        image(None, 'star_left', UI + 'qiandao_fabu_succeed_star_left.png', align=(1, 40, 60)),
        image(None, 'star_right', UI + 'qiandao_fabu_succeed_star_right.png', align=(3, 0, 60, 40)),
        image(42, 'preview', SHARE + 'share_role_placeholder.png', align=(2, 0, 10), scale=[0.8, 0.8]),
        image(None, 'overlay', UI + 'qiandao_fabu_kessapicture_overlay.png', align=(2, 0, 10), scale=[0.8, 0.8]),
        box(37, 'text_panel', (600, 70), align=(8, 0, 0, 0, 112)),
        button(36, 'send', send, (320, 82), align=(8, 0, 0, 0, 20)),
    ])
    root = box(None, 'share_role', (W, H), relative=True, image=UI + 'xiaoxi_background.png', touchEnabled=True,
               children=[group, button(34, 'back', BACK, (88, 88), align=(1, 16, 16))])
    st.layout('ShareScene_2.json', root)


MOODS = [('smile', k.YELLOW, 'smile'), ('er', (255, 190, 120), 'flat'), ('tired', (200, 200, 230), 'tired'),
         ('happy', (255, 170, 150), 'laugh'), ('yami', (250, 200, 110), 'tongue'), ('cry', (170, 210, 250), 'cry')]


def mood_icon(colour, mood):
    s = 80
    p = k.Pen(s, s)
    p.circle(40, 42, 36, k.shade(colour, 0.8))
    p.circle(40, 40, 36, colour)
    eye = k.DARK
    if mood == 'tired':
        p.line([(22, 34), (34, 36)], eye, 3)
        p.line([(46, 36), (58, 34)], eye, 3)
    elif mood == 'laugh':
        p.arc(22, 28, 36, 42, 200, 340, eye, 3)
        p.arc(44, 28, 58, 42, 200, 340, eye, 3)
    elif mood == 'cry':
        p.arc(22, 30, 36, 42, 200, 340, eye, 3)
        p.arc(44, 30, 58, 42, 200, 340, eye, 3)
        p.ellipse(22, 42, 30, 56, (90, 160, 240))
        p.ellipse(50, 42, 58, 56, (90, 160, 240))
    else:
        p.circle(30, 34, 4, eye)
        p.circle(50, 34, 4, eye)
    if mood in ('smile', 'laugh', 'tongue'):
        p.arc(26, 38, 54, 60, 20, 160, eye, 3)
    elif mood == 'flat':
        p.line([(30, 54), (50, 54)], eye, 3)
    elif mood == 'tired':
        p.ellipse(34, 48, 46, 58, eye)
    else:
        p.arc(28, 50, 52, 66, 200, 340, eye, 3)
    if mood == 'tongue':
        p.ellipse(42, 50, 54, 62, k.CORAL)
    if mood in ('smile', 'laugh', 'tongue'):
        p.circle(20, 48, 6, k.rgba(k.PINK, 140))
        p.circle(60, 48, 6, k.rgba(k.PINK, 140))
    return p.finish()


def feed_art(st):
    for name, colour, mood in MOODS:
        st.art(KESSA + 'face_icon_%s.png' % name, mood_icon(colour, mood))
    st.art(FEED + 'feed_cell_bg.png', k.panel(94, 122, fill=k.WHITE, border=k.SAND, radius=16, border_width=3))
    p = k.Pen(94, 122)
    p.rrect(1, 1, 92, 120, 16, None, outline=k.ORANGE, width=4)
    st.art(FEED + 'feed_cell_chosen.png', p.finish())
    p = k.Pen(30, 30)
    p.circle(15, 15, 13, k.ORANGE)
    k.icon_tick(p, 5, 5, 20)
    st.art(FEED + 'feed_cell_tick.png', p.finish())
    st.pair(FEED + 'feed_send', k.push_pair(300, 76, k.ORANGE, radius=28))
    st.art(FEED + 'feed_preview_bg.png', k.panel(80, 80, fill=(255, 240, 214), border=k.SAND, radius=24, border_width=3,
                                                  shadow=False))
    st.art(FEED + 'feed_input.png', k.panel(560, 70, fill=k.WHITE, border=k.SAND, radius=22, border_width=3,
                                             shadow=False))
    st.art(FEED + 'feed_moods_bg.png', k.panel(60, 60, fill=(255, 246, 228), border=k.SAND, radius=20, border_width=3,
                                                shadow=False))


def feed_cell(st):
    root = box(None, 'mood_cell', (94, 122), image=FEED + 'feed_cell_bg.png', insets=(20, 20, 20, 20), children=[
        image(4, 'highlight', FEED + 'feed_cell_chosen.png', pos=(47, 61), visible=False),
        image(2, 'icon', KESSA + 'face_icon_smile.png', pos=(47, 72)),
        text(3, 'label', '默认', 18, k.BROWN, pos=(47, 20)),
        image(5, 'tick', FEED + 'feed_cell_tick.png', pos=(80, 108), visible=False),
    ])
    st.layout('FeedCell_1.json', root, (94, 122))


def feed_scene(st, name, check_in):
    send = (FEED + 'feed_send_a.png', FEED + 'feed_send_b.png')
    title = '每日签到' if check_in else '写留言'
    title_art = st.art(FEED + ('feed_title_checkin.png' if check_in else 'feed_title_note.png'),
                       k.title_art(title, 32, ribbon=k.ORANGE))
    kids = [
        image(None, 'title', title_art, align=(2, 0, -22)),
        box(6, 'preview', (300, 430), align=(7, 30, 0, 0, 40), image=FEED + 'feed_preview_bg.png', insets=(30, 30, 20, 20)),
        field(4, 'text', '今天心情怎么样？', (560, 70), align=(3, 0, 50, 40), picture=FEED + 'feed_input.png',
              font_size=26, max_length=60),
        box(7, 'mood_title', (560, 40), align=(3, 0, 140, 40)),
        box(5, 'moods', (580, 140), align=(3, 0, 186, 30), image=FEED + 'feed_moods_bg.png', insets=(20, 20, 20, 20)),
        button(3, 'send', send, (300, 76), align=(9, 0, 0, 170, 40)),
    ]
    if check_in:
        kids.append(box(8, 'hint', (560, 30), align=(9, 0, 0, 40, 126)))
    panel = box(10, 'panel', (1000, 560), align=(5, 0, 30, 0, 0), image=UI + 'dialog/dialog_bg.png',
                insets=PANEL_INSETS, relative=True, touchEnabled=True, children=kids)
    root = box(None, 'feed', (W, H), relative=True, colour=[20, 10, 0, 160], touchEnabled=True, children=[
        panel, button(2, 'back', BACK, (88, 88), align=(1, 16, 16)),
    ])
    st.layout(name, root)


def feed_success(st):
    go = st.pair(FEED + 'feed_go', k.push_pair(320, 82, k.ORANGE, radius=30))
    root = box(None, 'feed_success', (W, H), relative=True, image=UI + 'xiaoxi_background.png', touchEnabled=True,
               children=[
                   box(2, 'panel', (1084, 522), align=(8, 0, 0, 0, 20), image=UI + 'dialog/dialog_bg.png',
                       insets=PANEL_INSETS, relative=True, children=[
                           box(4, 'title_anchor', (600, 60), align=(2, 0, 30)),
                           image(None, 'star_left', UI + 'qiandao_fabu_succeed_star_left.png', align=(1, 40, 30)),
                           image(None, 'star_right', UI + 'qiandao_fabu_succeed_star_right.png', align=(3, 0, 30, 40)),
                           box(5, 'picture', (260, 300), align=(5, 0, 0, 0, 0)),
                           button(3, 'go', go, (320, 82), align=(8, 0, 0, 0, 24)),
                       ]),
                   button(6, 'back', BACK, (88, 88), align=(1, 16, 16)),
               ])
    st.layout('FeedScene_2.json', root)


def setting_art(st):
    st.art(SET + 'setting_stand_bg.png', k.panel(80, 80, fill=(255, 232, 236), border=k.PINK, radius=24, border_width=4,
                                                  shadow=True))
    st.art(SET + 'setting_title.png', k.title_art('设置', 36, ribbon=k.ORANGE))
    st.art(SET + 'setting_advise_title.png', k.title_art('意见反馈', 32, ribbon=k.ORANGE))
    st.art(SET + 'setting_advise_textbg.png', k.panel(60, 60, fill=k.WHITE, border=k.SAND, radius=20, border_width=3,
                                                       shadow=False))
    st.pair(SET + 'setting_huanzhuang_girl', k.push_pair(200, 66, k.PINK, radius=26, words='换装', size=26,
                                                         icon=k.icon_hanger))
    st.pair(SET + 'setting_logoff', k.push_pair(200, 66, k.CORAL, radius=26, words='注销', size=28))
    st.pair(SET + 'setting_advise', k.push_pair(200, 66, k.SKY, radius=26, words='意见反馈', size=28))
    st.pair(SET + 'setting_updatecheck', k.push_pair(200, 66, k.GREEN, radius=26, words='检查更新', size=28))
    for on in (True, False):
        pics = []
        for pressed in (False, True):
            p = k.Pen(160, 64)
            top = 3 if pressed else 0
            colour = k.GREEN if on else (196, 184, 172)
            p.rrect(1, 5, 158, 63, 29, k.shade(colour, 0.65))
            p.rrect(1, top, 158, 58 + top, 29, k.shade(colour, 0.9 if pressed else 1))
            knob = 130 if on else 30
            p.circle(knob, 29 + top, 23, k.WHITE)
            p.circle(knob, 29 + top, 19, k.CREAM)
            p.text(60 if on else 100, 29 + top, '开' if on else '关', 28, k.WHITE, stroke=2,
                   stroke_colour=k.shade(colour, 0.55))
            pics.append(p.finish())
        st.pair(SET + ('setting_on' if on else 'setting_off'), pics)


def settings(st):
    close = (UI + 'common/close_a.png', UI + 'common/close_b.png')
    submit = st.pair(SET + 'setting_submit', k.push_pair(220, 76, k.YELLOW, radius=28))
    main = box(92, 'main', (W, H), align=(1,), sizePercent=[1, 1], relative=True, children=[
        button(81, 'back', BACK, (88, 88), align=(1, 16, 16)),
        image(None, 'title', SET + 'setting_title.png', align=(2, 0, 16)),
        box(83, 'group', (960, 500), align=(8, 0, 0, 0, 30), relative=True, children=[
            box(86, 'avatar_and_options', (960, 500), align=(5,), relative=True, children=[
                box(84, 'stand', (380, 480), align=(4, 30, 0, 0, 0), image=SET + 'setting_stand_bg.png',
                    insets=(30, 30, 20, 20), relative=True, children=[
                        button(85, 'change_face', (SET + 'setting_huanzhuang_girl_a.png',
                                                   SET + 'setting_huanzhuang_girl_b.png'), (200, 66),
                               align=(8, 0, 0, 0, 20)),
                    ]),
                # The labels sit at the list's left edge, so the list is inset inside its panel and
                # the buttons leave room for the longest label ("更新版本(v1.0.0)").
                box(None, 'options_panel', (480, 480), align=(6, 0, 0, 40), image=UI + 'dialog/dialog_bg.png',
                    insets=PANEL_INSETS, relative=True, children=[
                        box(87, 'options', (424, 440), align=(5,), relative=True, children=[
                            button(89, 'sound', (SET + 'setting_on_a.png', SET + 'setting_on_b.png'), (160, 64),
                                   align=(3, 0, 20, 0)),
                            button(90, 'feedback', (SET + 'setting_advise_a.png', SET + 'setting_advise_b.png'),
                                   (200, 66), align=(3, 0, 106, 0)),
                            button(91, 'version', (SET + 'setting_updatecheck_a.png',
                                                   SET + 'setting_updatecheck_b.png'), (200, 66), align=(3, 0, 192, 0)),
                            button(88, 'logout', (SET + 'setting_logoff_a.png', SET + 'setting_logoff_b.png'),
                                   (200, 66), align=(3, 0, 278, 0)),
                        ]),
                    ]),
            ]),
        ]),
    ])
    form = box(93, 'feedback', (W, H), align=(1,), sizePercent=[1, 1], relative=True, colour=[20, 10, 0, 160],
               visible=False, touchEnabled=True, children=[
                   box(98, 'feedback_box', (700, 440), align=(5,), image=UI + 'dialog/dialog_bg.png',
                       insets=PANEL_INSETS, relative=True, children=[
                           image(None, 'title', SET + 'setting_advise_title.png', align=(2, 0, -20)),
                           box(100, 'text_area', (600, 240), align=(2, 0, 50), image=SET + 'setting_advise_textbg.png',
                               insets=(20, 20, 20, 20)),
                           button(101, 'submit', submit, (220, 76), align=(8, 0, 0, 0, 30),
                                  title={'text': '提交', 'fontSize': 34, 'textColor': [112, 35, 1]}),
                           button(95, 'close', close, (64, 64), align=(3, 0, -14, -14)),
                       ]),
               ])
    root = box(None, 'settings', (W, H), relative=True, image=UI + 'xiaoxi_background.png', touchEnabled=True,
               children=[main, form])
    st.layout('SettingUI_1.json', root)

    dev = box(92, 'developer', (640, 480), align=(5,), image=UI + 'dialog/dialog_bg.png', insets=PANEL_INSETS,
              relative=True, touchEnabled=True, children=[
                  image(None, 'title', st.art(SET + 'setting_dev_title.png', k.title_art('开发者选项', 30,
                                                                                    ribbon=k.ORANGE)),
                        align=(2, 0, -20)),
                  button(81, 'close', close, (64, 64), align=(3, 0, -14, -14)),
                  text(None, 'notice_label', '公告', 26, k.BROWN, align=(1, 50, 74)),
                  button(1, 'notice', (SET + 'setting_on_a.png', SET + 'setting_on_b.png'), (160, 64),
                         align=(3, 0, 60, 60)),
                  text(None, 'update_label', '强制更新', 26, k.BROWN, align=(1, 50, 164)),
                  button(2, 'forced_update', (SET + 'setting_off_a.png', SET + 'setting_off_b.png'), (160, 64),
                         align=(3, 0, 150, 60)),
                  text(None, 'network_label', '网络服务', 26, k.BROWN, align=(1, 50, 254)),
                  button(4, 'network', (SET + 'setting_on_a.png', SET + 'setting_on_b.png'), (160, 64),
                         align=(3, 0, 240, 60)),
                  box(11, 'build_code', (560, 50), align=(8, 0, 0, 0, 30)),
              ])
    st.layout('SettingUI_2.json', box(None, 'developer_root', (W, H), relative=True, colour=[20, 10, 0, 160],
                                      touchEnabled=True, children=[dev]))


def write(st):
    login(st)
    share_art(st)
    share_room(st)
    share_role(st)
    feed_art(st)
    feed_cell(st)
    feed_scene(st, 'FeedScene_1.json', True)
    feed_scene(st, 'FeedScene_3.json', False)
    feed_success(st)
    setting_art(st)
    settings(st)
