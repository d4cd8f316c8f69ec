"""The feedback widgets and the room loading layer: the dialog layout, the toast box and icons,
the spinner, the progress bar and its digits, and art several screens share (back button,
head placeholder)."""

import math

import ui_kit as k
from screen_kit import box, button, image

DIALOG_BG = 'userinterface/dialog/dialog_bg.png'
DIALOG_INSETS = (44, 44, 32, 24)


def shared_art(st):
    """Pictures several screens use: the round back button and the head placeholder."""
    st.pair('userinterface/back', k.round_pair(88, k.ORANGE, k.icon_back))
    p = k.Pen(100, 100)
    p.rect(0, 0, 100, 100, (250, 226, 196))
    p.circle(50, 116, 44, (150, 200, 230))
    p.circle(50, 48, 28, (255, 224, 196))
    p.ellipse(18, 14, 82, 50, (120, 78, 44))
    p.circle(40, 50, 3, k.DARK)
    p.circle(60, 50, 3, k.DARK)
    p.arc(42, 52, 58, 64, 20, 160, k.CORAL, 2.5)
    st.art('kessa_head.jpg', p.finish())
    st.art('userinterface/common/close_a.png', k.round_face(64, k.CORAL, k.icon_close))
    st.art('userinterface/common/close_b.png', k.round_face(64, k.CORAL, k.icon_close, True))


def dialog(st):
    st.art(DIALOG_BG, k.panel(120, 120, radius=30, border_width=6))
    light = k.push_pair(190, 76, k.SAND, radius=26)
    done = k.push_pair(190, 76, k.YELLOW, radius=26)
    cancel = st.pair('userinterface/dialog/dialog_cancel', light)
    ok = st.pair('userinterface/dialog/dialog_done', done)
    ribbon = st.art('userinterface/dialog/dialog_ribbon.png', k.title_art('提示', 30, ribbon=k.ORANGE))
    panel = box(4, 'dialog', (560, 330), align=(5,), image=DIALOG_BG, insets=DIALOG_INSETS, relative=True,
                touchEnabled=True, children=[
                    image(None, 'ribbon', ribbon, align=(2, 0, -18)),
                    box(7, 'content', (480, 150), align=(2, 0, 56), relative=True),
                    button(5, 'cancel', cancel, (190, 76), align=(7, 60, 0, 0, 40)),
                    button(6, 'done', ok, (190, 76), align=(9, 0, 0, 60, 40)),
                ])
    root = box(None, 'dialog_root', (1136, 640), relative=True, touchEnabled=True, children=[panel])
    st.layout('DialogUI_1.json', root)


def toast(st):
    p = k.Pen(137, 102)
    p.rrect(0, 0, 136, 101, 34, k.rgba(k.DARK, 215))
    p.rrect(4, 4, 132, 97, 30, None, outline=k.rgba((255, 236, 200), 60), width=2)
    st.art('userinterface/toast_darkbg.png', p.finish())
    p = k.Pen(60, 64)
    p.circle(30, 32, 28, k.LEAF)
    p.circle(30, 32, 24, k.GREEN)
    k.icon_tick(p, 12, 14, 36)
    st.art('userinterface/toast_icon_done.png', p.finish())
    p = k.Pen(60, 64)
    p.circle(30, 32, 28, k.shade(k.ORANGE, 0.8))
    p.circle(30, 32, 24, k.ORANGE)
    p.rrect(26, 14, 34, 38, 4, k.WHITE)
    p.circle(30, 46, 4.5, k.WHITE)
    st.art('userinterface/toast_icon_attention.png', p.finish())


def spinner(size=48, colour=k.ORANGE):
    p = k.Pen(size, size)
    for i in range(12):
        a = i * math.pi / 6
        r = size * 0.36
        x, y = size / 2 + r * math.sin(a), size / 2 - r * math.cos(a)
        p.circle(x, y, size * (0.05 + 0.004 * i), k.rgba(colour, 60 + 16 * i))
    return p.finish()


def loading_layer(st):
    st.art('userinterface/loadingsmall.png', spinner())
    # the track: a darker green groove; the bar: a sunny yellow with a light top
    p = k.Pen(32, 30)
    p.rrect(0, 0, 31, 29, 12, (255, 255, 255, 200))
    p.rrect(3, 3, 28, 26, 10, k.shade(k.GREEN, 0.7))
    st.art('LoadingBar/loadingbig_progress_bg.png', p.finish())
    p = k.Pen(24, 26)
    p.rrect(0, 0, 23, 25, 10, k.shade(k.YELLOW, 0.85))
    p.rrect(0, 0, 23, 21, 10, k.YELLOW)
    p.rrect(4, 3, 19, 9, 4, k.rgba(k.WHITE, 140))
    st.art('LoadingBar/loadingbig_progress.png', p.finish())
    p = k.Pen(240, 38)
    for n in range(10):
        p.text(24 * n + 12, 19, str(n), 32, k.WHITE, stroke=3, stroke_colour=k.shade(k.GREEN, 0.5))
    st.art('loadingbig_number.png', p.finish())
    p = k.Pen(30, 38)
    p.text(15, 19, '%', 28, k.WHITE, stroke=3, stroke_colour=k.shade(k.GREEN, 0.5))
    st.art('loadingbig_symbol.png', p.finish())


def write(st):
    shared_art(st)
    dialog(st)
    toast(st)
    loading_layer(st)
