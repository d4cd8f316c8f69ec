"""The screens' armatures other than the avatar's: the two loading animations, the first-use
guides' tapping hands, the gift draw, the closet's shine, the task bubble and reward, and the
login logo that draws itself. Frame names carry their armature's name, because sprite frames
share one cache."""

import math

import ui_kit as k

# ---- building blocks


def bone(name, x=0, y=0, frame=None, parent=None, z=None, display=None, rotation=0, scale=None, kind='frame',
         anchor=None):
    b = {'name': name, 'x': x, 'y': y}
    if rotation:
        b['rotation'] = rotation
    if scale:
        b['scaleX'], b['scaleY'] = scale
    if parent:
        b['parent'] = parent
    if z is not None:
        b['z'] = z
    if frame:
        d = {'kind': kind, 'name': frame}
        if anchor:
            d['anchor'] = list(anchor)
        b['displays'] = [d]
    if display is not None:
        b['display'] = display
    return b


def key(frame, tween='easeInOut', **values):
    kf = {'frame': frame}
    for name, v in values.items():
        kf[{'sx': 'scaleX', 'sy': 'scaleY', 'rot': 'rotation'}.get(name, name)] = v
    if tween != 'linear':
        kf['tween'] = tween
    return kf


def movement(name, duration, tracks, loop=True, blend=0):
    return {'name': name, 'duration': duration, 'loop': loop, 'blend': blend,
            'bones': [{'bone': b, 'frames': f} for b, f in tracks.items()]}


def pulse(duration, lo=0.9, hi=1.1):
    h = duration // 2
    return [key(0, sx=lo, sy=lo), key(h, sx=hi, sy=hi), key(duration, sx=lo, sy=lo)]


def bob(duration, dy=8, phase=0):
    h = duration // 2
    a = [key(0, y=0), key(h, y=dy), key(duration, y=0)]
    if phase:
        a = [key(0, y=dy * phase), key(int(h * (1 - phase)), y=dy), key(int(h * (2 - phase)), y=0),
             key(duration, y=dy * phase)]
    return a


# ---- pictures


def pic(w, h, draw):
    p = k.Pen(w, h)
    draw(p)
    return p.finish()


def house_pic(p):
    p.poly([(70, 6), (134, 62), (6, 62)], k.CORAL)
    p.rrect(20, 56, 120, 130, 8, k.CREAM)
    p.rrect(58, 84, 82, 130, 6, k.WOOD)
    p.rrect(30, 70, 50, 90, 4, k.SKY)
    p.rrect(90, 70, 110, 90, 4, k.SKY)
    p.rect(96, 16, 110, 44, k.TAN)


def puff_pic(p):
    p.circle(20, 22, 14, k.rgba(k.WHITE, 230))
    p.circle(32, 18, 10, k.rgba(k.WHITE, 230))


def dot_pic(colour):
    return lambda p: (p.circle(12, 12, 10, k.WHITE), p.circle(12, 12, 8, colour))


def heart_pic(p):
    k.icon_heart(p, 2, 2, 36, k.CORAL)


def plane_pic(p):
    p.poly([(4, 30), (96, 6), (40, 44)], k.WHITE)
    p.poly([(40, 44), (96, 6), (52, 60)], (226, 232, 240))
    p.poly([(40, 44), (52, 60), (46, 48)], (200, 208, 220))


def cloud_pic(p):
    for cx, cy, r in ((34, 44, 24), (62, 32, 30), (92, 46, 22)):
        p.circle(cx, cy, r, k.rgba(k.WHITE, 235))
    p.rect(34, 44, 92, 68, k.rgba(k.WHITE, 235))


def hand_pic(p):
    """A pointing hand, finger up, in a white glove with a brown outline."""
    out = k.BROWN
    p.rrect(30, 4, 50, 60, 10, out)
    p.rrect(14, 40, 70, 96, 18, out)
    p.rrect(33, 7, 47, 58, 7, k.WHITE)
    p.rrect(17, 43, 67, 93, 15, k.WHITE)
    for x in (48, 58):
        p.line([(x, 50), (x, 62)], k.rgba(out, 150), 2)
    p.rrect(18, 90, 66, 108, 6, k.ORANGE)


def ring_pic(colour):
    return lambda p: (p.circle(60, 60, 56, None, outline=k.rgba(colour, 230), width=7),
                      p.circle(60, 60, 44, None, outline=k.rgba(k.WHITE, 200), width=3))


def star_pic(colour):
    return lambda p: k.icon_star(p, 2, 0, 40, colour)


def sparkle_pic(p):
    p.poly([(20, 0), (24, 16), (40, 20), (24, 24), (20, 40), (16, 24), (0, 20), (16, 16)], k.rgba(k.WHITE, 240))
    p.circle(20, 20, 5, k.YELLOW)


def gift_body(p):
    p.rrect(8, 40, 152, 150, 10, k.PINK)
    p.rect(70, 40, 90, 150, k.YELLOW)
    p.rrect(8, 40, 152, 56, 6, k.rgba(k.shade(k.PINK, 0.8), 120))


def gift_lid(p):
    p.rrect(0, 30, 170, 62, 10, k.shade(k.PINK, 1.15))
    p.rect(75, 30, 95, 62, k.YELLOW)
    p.ellipse(40, 0, 86, 36, None, outline=k.YELLOW, width=9)
    p.ellipse(84, 0, 130, 36, None, outline=k.YELLOW, width=9)


def bubble_pic(p):
    p.circle(55, 55, 50, k.rgba(k.SHADOW, 60))
    p.circle(55, 52, 50, k.WHITE)
    p.circle(55, 52, 45, (255, 250, 236))
    p.poly([(44, 96), (66, 96), (55, 114)], k.WHITE)
    p.ellipse(24, 18, 62, 40, k.rgba(k.WHITE, 200))


def question_pic(p):
    p.text(30, 30, '?', 44, k.ORANGE, stroke=3, stroke_colour=k.WHITE)


def letter_pic(ch, colour):
    def draw(p):
        p.text(30, 36, ch, 58, colour, stroke=5, stroke_colour=k.WHITE)
    return draw


class Studio:
    """Writes one armature: its sheet(s) and its export, in `folder`."""

    def __init__(self, st):
        self.st = st

    def write(self, folder, name, sheets, bones, movements, frame_rate=24):
        """sheets: list of {frame name: picture}, one per atlas; atlases are <name>0, <name>1, …"""
        atlases = []
        for i, pictures in enumerate(sheets):
            stem = '%s%d' % (name, i)
            self.st.sheet(folder, stem, pictures)
            atlases.append((stem + '.plist', stem + '.png'))
        return self.st.armature(folder, name, bones, movements, atlases, frame_rate)


# ---- the armatures


def room_loading(a):
    n = 'RoomLoading'
    sheets = [
        {n + '_house.png': pic(140, 136, house_pic), n + '_puff.png': pic(46, 38, puff_pic)},
        {n + '_dot1.png': pic(24, 24, dot_pic(k.YELLOW)), n + '_dot2.png': pic(24, 24, dot_pic(k.ORANGE)),
         n + '_dot3.png': pic(24, 24, dot_pic(k.CORAL)), n + '_heart.png': pic(40, 40, heart_pic)},
    ]
    bones = [
        bone('house', 0, 80, n + '_house.png', z=1),
        bone('puff1', 34, 70, n + '_puff.png', parent='house', z=0),
        bone('puff2', 34, 70, n + '_puff.png', parent='house', z=0),
        bone('heart', 0, 10, n + '_heart.png', parent='house', z=2),
        bone('dot1', -40, 0, n + '_dot1.png', z=3),
        bone('dot2', 0, 0, n + '_dot2.png', z=3),
        bone('dot3', 40, 0, n + '_dot3.png', z=3),
    ]
    d = 36
    tracks = {
        'house': [key(0, sx=1.0, sy=1.0), key(6, sx=1.06, sy=0.94), key(14, y=10, sx=0.97, sy=1.04),
                  key(24, sx=1.0, sy=1.0), key(d, sx=1.0, sy=1.0)],
        'puff1': [key(0, sx=0.4, sy=0.4, tween='linear'), key(d, x=12, y=60, sx=1.4, sy=1.4)],
        'puff2': [key(0, x=6, y=30, sx=0.9, sy=0.9, tween='linear'), key(18, x=14, y=60, sx=1.4, sy=1.4, tween='none'),
                  key(19, sx=0.4, sy=0.4, tween='linear'), key(d, x=6, y=30, sx=0.9, sy=0.9)],
        'heart': pulse(d, 0.85, 1.15),
    }
    for i, b in enumerate(('dot1', 'dot2', 'dot3')):
        s = i * 6
        tracks[b] = [key(0), key(s + 1), key(s + 7, y=18, tween='easeOut'), key(s + 13, tween='easeIn'), key(d)]
    a.write('RoomLoading', n, sheets, bones, [movement('loading', d, tracks)])


def xianguang_loading(a):
    n = 'XianGuangLoading'
    sheets = [{n + '_plane.png': pic(100, 64, plane_pic), n + '_cloud.png': pic(120, 72, cloud_pic),
               n + '_dot.png': pic(24, 24, dot_pic(k.SKY))}]
    bones = [bone('cloud_back', -70, 40, n + '_cloud.png', z=0), bone('cloud_front', 80, 10, n + '_cloud.png', z=2),
             bone('plane', 0, 60, n + '_plane.png', z=1)] + \
            [bone('dot%d' % i, -40 + 40 * i, -30, n + '_dot.png', z=3) for i in range(3)]
    d = 48
    tracks = {
        'plane': [key(0, x=-30, y=-6, rot=8), key(12, x=0, y=8, rot=-6), key(24, x=30, y=-4, rot=6),
                  key(36, x=0, y=10, rot=-8), key(d, x=-30, y=-6, rot=8)],
        'cloud_back': [key(0, x=0), key(24, x=-20), key(d, x=0)],
        'cloud_front': [key(0, x=0), key(24, x=24), key(d, x=0)],
    }
    for i in range(3):
        s = i * 8
        tracks['dot%d' % i] = [key(0), key(s + 1), key(s + 8, y=14, tween='easeOut'), key(s + 16, tween='easeIn'),
                               key(d)]
    a.write('XianGuangLoading', n, sheets, bones, [movement('loading', d, tracks)])


def guide(a, n, colour):
    """A ring that pulses over the button and a hand that comes in and taps it twice."""
    sheets = [{n + '_hand.png': pic(84, 112, hand_pic), n + '_ring.png': pic(120, 120, ring_pic(colour)),
               n + '_spark.png': pic(40, 40, sparkle_pic)}]
    bones = [bone('ring', 0, 0, n + '_ring.png', z=0),
             bone('spark', 46, 46, n + '_spark.png', z=1),
             bone('hand', 34, -62, n + '_hand.png', z=2, rotation=-20)]
    d = 40
    tracks = {
        'ring': [key(0, sx=0.8, sy=0.8), key(10, sx=1.05, sy=1.05), key(20, sx=0.85, sy=0.85), key(30, sx=1.05, sy=1.05),
                 key(d, sx=0.8, sy=0.8)],
        'hand': [key(0, x=18, y=-18), key(8, tween='easeIn'), key(12, y=-6, sx=0.94, sy=0.94, tween='easeOut'),
                 key(16), key(20, y=-6, sx=0.94, sy=0.94), key(26), key(d, x=18, y=-18)],
        'spark': [key(0, sx=0.2, sy=0.2), key(12, sx=1.2, sy=1.2, rot=90), key(22, sx=0.2, sy=0.2, rot=180),
                  key(d, sx=0.2, sy=0.2, rot=180)],
    }
    a.write('Animation/' + n, n, sheets, bones, [movement('guide', d, tracks)])


def bonus_gift(a):
    n = 'BonusGiftAnimation'
    sheets = [{n + '_body.png': pic(160, 150, gift_body), n + '_lid.png': pic(170, 64, gift_lid),
               n + '_star.png': pic(44, 44, star_pic(k.YELLOW)), n + '_spark.png': pic(40, 40, sparkle_pic),
               n + '_light.png': pic(220, 220, lambda p: [p.circle(110, 110, 104, k.rgba(k.YELLOW, 80)),
                                                           p.circle(110, 110, 70, k.rgba(k.WHITE, 120))])}]
    bones = [bone('light', 0, 110, n + '_light.png', z=0, display=-1),
             bone('body', 0, 0, n + '_body.png', z=1, anchor=(0.5, 0)),
             bone('lid', 0, 150, n + '_lid.png', parent='body', z=2)]
    stars = []
    for i in range(6):
        ang = math.pi / 2 + (i - 2.5) * 0.5
        stars.append(('star%d' % i, 150 * math.cos(ang), 150 * math.sin(ang) + 60))
        bones.append(bone('star%d' % i, 0, 140, n + ('_star.png' if i % 2 == 0 else '_spark.png'), z=3, display=-1))
    tracks = {
        'body': [key(0), key(4, rot=-8), key(8, rot=8), key(12, rot=-8), key(16, rot=8), key(20, sx=1.1, sy=0.9),
                 key(24, sx=0.95, sy=1.08), key(30), key(60)],
        'lid': [key(0), key(20), key(30, x=40, y=140, rot=30, tween='easeOut'), key(42, x=80, y=60, rot=60,
                                                                                      tween='easeIn'),
                key(60, x=120, y=-200, rot=120)],
        'light': [key(0, display=-1, tween='none'), key(24, display=0, sx=0.2, sy=0.2), key(36, sx=1.2, sy=1.2),
                  key(60, sx=1.0, sy=1.0, rot=60)],
    }
    for name, x, y in stars:
        tracks[name] = [key(0, display=-1, tween='none'), key(24, display=0, sx=0.2, sy=0.2, tween='easeOut'),
                        key(40, x=x, y=y, sx=1.2, sy=1.2, rot=180), key(56, x=x * 1.1, y=y * 1.1, sx=0.4, sy=0.4,
                                                                        rot=300, tween='none'),
                        key(60, display=-1)]
    a.write('Animation/BonusGiftAnimation', n, sheets, bones, [movement('draw', 60, tracks, loop=False)])


def cloth_single(a):
    n = 'ClothSingleAnimation'
    sheets = [{n + '_spark.png': pic(40, 40, sparkle_pic), n + '_star.png': pic(44, 44, star_pic(k.PINK))}]
    spots = [(-90, 120), (80, 160), (-60, -40), (100, 20), (0, 220), (-110, 40)]
    bones = [bone('s%d' % i, x, y, n + ('_spark.png' if i % 2 else '_star.png'), z=i, display=-1)
             for i, (x, y) in enumerate(spots)]
    tracks = {}
    for i in range(len(spots)):
        s = 1 + i * 3
        tracks['s%d' % i] = [key(0, display=-1, tween='none'), key(s, display=0, sx=0.1, sy=0.1),
                             key(s + 8, sx=1.3, sy=1.3, rot=90, tween='easeOut'),
                             key(s + 16, sx=0.1, sy=0.1, rot=180, tween='none'), key(s + 17, display=-1),
                             key(34)]
    a.write('Animation/ClothSingleAnimation', n, sheets, bones, [movement('shine', 34, tracks, loop=False)])


def task_bubble(a):
    n = 'TaskBubble'
    sheets = [{n + '_bubble.png': pic(110, 116, bubble_pic), n + '_question.png': pic(60, 60, question_pic)}]
    bones = [bone('bubble', 0, 60, n + '_bubble.png', z=0),
             # the code shows the task's picture here; the question mark stands in until it does
             bone('taskShow', 0, 4, n + '_question.png', parent='bubble', z=1)]
    d = 40
    tracks = {'bubble': [key(0, y=0, sx=1.0, sy=1.0), key(10, y=8, sx=1.03, sy=0.97), key(20, y=12),
                         key(30, y=6, sx=0.98, sy=1.02), key(d, y=0, sx=1.0, sy=1.0)]}
    a.write('', n, sheets, bones, [movement('float', d, tracks)])


def task_reward(a):
    n = 'TaskReward'
    sheets = [{n + '_spark.png': pic(40, 40, sparkle_pic)}]
    bones = [bone('shine', 0, 80, 'userinterface/bonus_bglight.png', z=0, kind='image'),
             bone('reward', 0, 80, 'userinterface/bonus_10.png', z=2, kind='image'),
             bone('spark1', -60, 120, n + '_spark.png', z=1, display=-1),
             bone('spark2', 70, 60, n + '_spark.png', z=1, display=-1)]
    d = 48
    tracks = {
        'shine': [key(0, sx=0.1, sy=0.1), key(12, sx=0.8, sy=0.8, rot=45), key(36, sx=0.9, sy=0.9, rot=135),
                  key(d, sx=0.1, sy=0.1, rot=180)],
        'reward': [key(0, sx=0.1, sy=0.1, tween='easeOut'), key(10, y=20, sx=1.2, sy=1.2), key(16, y=24, sx=1.0,
                                                                                               sy=1.0),
                   key(36, y=40), key(d, y=80, sx=0.8, sy=0.8)],
        'spark1': [key(0, display=-1, tween='none'), key(8, display=0, sx=0.2, sy=0.2), key(20, sx=1.2, sy=1.2, rot=90),
                   key(32, sx=0.2, sy=0.2, rot=180, tween='none'), key(33, display=-1), key(d)],
        'spark2': [key(0, display=-1, tween='none'), key(14, display=0, sx=0.2, sy=0.2), key(26, sx=1.2, sy=1.2,
                                                                                            rot=90),
                   key(38, sx=0.2, sy=0.2, rot=180, tween='none'), key(39, display=-1), key(d)],
    }
    a.write('', n, sheets, bones, [movement('reward', d, tracks, loop=False)])


def login_logo(a):
    """The game's name drawn letter by letter, each popping in, then a gentle bounce."""
    n = 'LoginLogoAnimation'
    word = 'Lumicot'
    colours = [k.ORANGE, k.CORAL, k.PINK, k.SKY, k.GREEN, k.YELLOW, k.ORANGE]
    pictures = {}
    for i, (ch, c) in enumerate(zip(word, colours)):
        pictures['%s_%d.png' % (n, i)] = pic(60, 72, letter_pic(ch, c))
    pictures[n + '_house.png'] = pic(140, 136, house_pic)
    pictures[n + '_sub.png'] = k.title_art('我的温馨小屋', 26, ribbon=k.ORANGE)
    bones = [bone('house', 0, 150, n + '_house.png', z=0, display=-1),
             bone('sub', 0, -60, n + '_sub.png', z=1, display=-1)]
    xs = [-171 + 57 * i for i in range(len(word))]
    for i, x in enumerate(xs):
        bones.append(bone('letter%d' % i, x, 20, '%s_%d.png' % (n, i), z=2 + i, display=-1))
    d = 60
    draw = {'house': [key(0, display=-1, tween='none'), key(2, display=0, sx=0.1, sy=0.1, y=-40, tween='easeOut'),
                      key(12, sx=1.1, sy=1.1), key(18, sx=1.0, sy=1.0), key(d)],
            'sub': [key(0, display=-1, tween='none'), key(44, display=0, sx=0.2, sy=1.0, tween='easeOut'),
                    key(52, sx=1.0, sy=1.0), key(d)]}
    idle = {'house': bob(48, 6), 'sub': [key(0), key(48)]}
    for i in range(len(word)):
        s = 10 + i * 4
        draw['letter%d' % i] = [key(0, display=-1, tween='none'), key(s, display=0, sx=0.1, sy=0.1, y=40),
                                key(s + 6, sx=1.25, sy=1.25, y=-6, tween='easeOut'), key(s + 10, sx=1.0, sy=1.0),
                                key(d)]
        idle['letter%d' % i] = [key(0, y=0), key(6 + i * 3, y=0), key(12 + i * 3, y=10), key(18 + i * 3, y=0),
                                key(48, y=0)]
    # the idle movement shows everything from its first frame
    for b in idle:
        idle[b][0]['display'] = 0
    a.write('Animation/LoginLogoAnimation', n, [pictures], bones,
            [movement('draw', d, draw, loop=False), movement('idle', 48, idle)])


GUIDES = [('IndexRoomBoyAnimation1', k.ORANGE), ('IndexRoomDecoAnimation', k.GREEN),
          ('IndexRoomClosetMale', k.SKY), ('IndexRoomClosetFemale', k.PINK), ('IndexRoomRandom', k.CORAL),
          ('IndexRoomCheckIn', k.GREEN), ('IndexDecoAddAnimation', k.ORANGE)]


def write(st):
    a = Studio(st)
    room_loading(a)
    xianguang_loading(a)
    for name, colour in GUIDES:
        guide(a, name, colour)
    bonus_gift(a)
    cloth_single(a)
    task_bubble(a)
    task_reward(a)
    login_logo(a)
