"""The avatar content: the child figure's two armature views ("KidFront", "KidBack") with their
motions, the clothing items and suits, the face parts with "expression.json", the built-in
default items, the tap markers ("PointClick", "MarkClick") and the note bubble (the shadow
under the feet comes with the room pictures), and
the face and cloth sections of the catalogue lists.

Space is the armature's: design points, y up, the feet at the origin, about 380 points from
the soles to the top of the hair. The front view is turned toward the lower left of the screen,
the back view toward the upper right; mirroring gives the other two directions."""

import colorsys
import io
import json
import math
import os
from xml.sax.saxutils import escape

from PIL import Image, ImageDraw

import cipher
from item_packages import with_twins, zip_bytes

SS = 2                       # pictures are drawn at twice their size and reduced
SKIN = (255, 219, 186, 255)
SKIN_DARK = (236, 190, 155, 255)
VEST = (245, 245, 240, 255)
SHORTS = (175, 205, 225, 255)
OUTLINE = (95, 70, 60, 255)
LIST_VERSION = 1
SERVED_VERSION = 2
ITEM_VERSION = 1
VERSION_TOO_NEW = 200        # above the build's version code

# ---- pictures ---------------------------------------------------------------------------------


class Pic:
    """A picture drawn at SS times its size; .image() gives it reduced."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def box(self, x0, y0, x1, y1):
        """Design rectangle (y down inside the picture) in supersampled pixels."""
        return [round(x0 * SS), round(y0 * SS), round(x1 * SS) - 1, round(y1 * SS) - 1]

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=2):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=width * SS)

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=2, radius=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * SS, fill=fill,
                                 outline=outline, width=width * SS)

    def poly(self, points, fill, outline=None):
        self.d.polygon([(x * SS, y * SS) for x, y in points], fill=fill, outline=outline)

    def line(self, points, fill, width=2):
        self.d.line([(x * SS, y * SS) for x, y in points], fill=fill, width=width * SS, joint='curve')

    def image(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def patterned(pic, colour, pattern, accent):
    """Lays `pattern` in `accent` over the opaque pixels of `pic` (drawn in `colour`)."""
    mask = pic.im.getchannel('A')
    layer = Image.new('RGBA', pic.im.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    w, h = pic.im.size
    step = 14 * SS
    if pattern == 'stripes':
        for y in range(0, h, step):
            d.rectangle([0, y, w, y + step // 3], fill=accent)
    elif pattern == 'vstripes':
        for x in range(0, w, step):
            d.rectangle([x, 0, x + step // 3, h], fill=accent)
    elif pattern == 'dots':
        for y in range(step // 2, h, step):
            for x in range((y // step % 2) * step // 2, w, step):
                d.ellipse([x - 3 * SS, y - 3 * SS, x + 3 * SS, y + 3 * SS], fill=accent)
    elif pattern == 'checks':
        for y in range(0, h, step):
            for x in range(0, w, step):
                if (x // step + y // step) % 2 == 0:
                    d.rectangle([x, y, x + step // 2, y + step // 2], fill=accent)
    elif pattern == 'zigzag':
        for y in range(step // 2, h, step):
            pts = [(x, y + (step // 4 if (x // (step // 2)) % 2 else -step // 4)) for x in range(0, w + step, step // 2)]
            d.line(pts, fill=accent, width=3 * SS)
    elif pattern == 'band':
        d.rectangle([0, h // 2 - step // 2, w, h // 2 + step // 3], fill=accent)
    alpha = Image.new('L', pic.im.size, 0)
    alpha.paste(layer.getchannel('A'), (0, 0), mask)
    layer.putalpha(Image.composite(layer.getchannel('A'), Image.new('L', pic.im.size, 0), mask))
    pic.im.alpha_composite(layer)


def colour_of(index):
    h = (index * 0.6180339887) % 1.0
    r, g, b = colorsys.hsv_to_rgb(h, 0.62, 0.86)
    return (int(r * 255), int(g * 255), int(b * 255), 255)


def lighter(c, k=0.55):
    return tuple(int(v + (255 - v) * k) for v in c[:3]) + (255,)


def darker(c, k=0.7):
    return tuple(int(v * k) for v in c[:3]) + (255,)


# ---- the figure -------------------------------------------------------------------------------
# Absolute rest positions (design points, y up, feet at 0). Children are stored relative to
# their parent in the export.
HIP = (0, 88)
HEAD = (0, 268)              # head centre: face skins are centred on their bone
HEAD_D = 156
SHOULDER_X = 56
SHOULDER_Y = 188
ARM_LEN = 92
LEG_X = 21
LEG_LEN = 86

FRONT_FEATURES = {'brow': (-12, 30), 'eyes': (-12, 10), 'nose': (-20, -10), 'mouth': (-14, -34)}


def bone(name, parent, x, y, z, displays=None, display=None, rotation=0):
    b = {'name': name}
    if parent:
        b['parent'] = parent
    b['x'], b['y'] = x, y
    if rotation:
        b['rotation'] = rotation
    b['z'] = z
    if displays:
        b['displays'] = displays
        if display is not None:
            b['display'] = display
    return b


def disp(frame, x=0, y=0, anchor=(0.5, 0.5)):
    return {'name': frame, 'x': x, 'y': y, 'anchor': [anchor[0], anchor[1]]}


def torso_skin(back):
    p = Pic(104, 124)
    # shorts below, vest above: the figure reads as a child in swimwear when undressed
    p.rect(8, 84, 96, 122, SHORTS, OUTLINE, radius=10)
    p.rect(4, 6, 100, 96, VEST, OUTLINE, radius=26)
    if not back:
        p.line([(40, 10), (52, 24), (64, 10)], OUTLINE, 2)
    return p.image()


def head_skin(back, shape=0, tint=SKIN):
    p = Pic(HEAD_D + 24, HEAD_D + 8)
    cx, cy, r = (HEAD_D + 24) / 2, (HEAD_D + 8) / 2, HEAD_D / 2
    ear = 18
    p.ellipse(cx - r - 8, cy - ear, cx - r + 20, cy + ear, tint, OUTLINE)
    p.ellipse(cx + r - 20, cy - ear, cx + r + 8, cy + ear, tint, OUTLINE)
    if shape == 0:
        p.ellipse(cx - r, cy - r, cx + r, cy + r, tint, OUTLINE)
    elif shape == 1:      # wider jaw
        p.rect(cx - r, cy - r + 4, cx + r, cy + r, tint, OUTLINE, radius=64)
    elif shape == 2:      # pointed chin
        p.ellipse(cx - r, cy - r, cx + r, cy + r - 10, tint, OUTLINE)
        p.poly([(cx - r * 0.6, cy + r * 0.5), (cx + r * 0.6, cy + r * 0.5), (cx, cy + r)], tint)
    elif shape == 3:      # round and full
        p.ellipse(cx - r - 4, cy - r + 2, cx + r + 4, cy + r, tint, OUTLINE)
    elif shape == 4:      # egg
        p.ellipse(cx - r + 6, cy - r - 2, cx + r - 6, cy + r, tint, OUTLINE)
    else:                 # square-ish
        p.rect(cx - r, cy - r, cx + r, cy + r, tint, OUTLINE, radius=48)
    if not back and shape in (1, 3, 5):
        p.ellipse(cx - r + 14, cy + 14, cx - r + 40, cy + 34, (255, 170, 170, 200))
        p.ellipse(cx + r - 50, cy + 14, cx + r - 24, cy + 34, (255, 170, 170, 200))
    return p.image()


def arm_skin():
    p = Pic(30, ARM_LEN + 16)
    p.rect(4, 0, 26, ARM_LEN, SKIN, OUTLINE, radius=11)
    p.ellipse(0, ARM_LEN - 14, 30, ARM_LEN + 16, SKIN, OUTLINE)      # hand
    return p.image()


def leg_skin(foot_dir):
    p = Pic(52, LEG_LEN + 4)
    p.rect(12, 0, 40, LEG_LEN - 4, SKIN, OUTLINE, radius=10)
    # the bare foot points the way the figure faces
    fx = 4 if foot_dir < 0 else 14
    p.ellipse(fx, LEG_LEN - 20, fx + 34, LEG_LEN + 2, SKIN, OUTLINE)
    return p.image()


def watering_can():
    p = Pic(64, 44)
    p.rect(22, 10, 56, 42, (80, 170, 120, 255), OUTLINE, radius=6)
    p.poly([(24, 22), (2, 6), (6, 2), (28, 16)], (80, 170, 120, 255), OUTLINE)
    p.line([(30, 10), (40, 0), (50, 10)], OUTLINE, 3)
    return p.image()


def broom():
    p = Pic(40, 110)
    p.rect(17, 0, 23, 80, (170, 120, 70, 255), OUTLINE, width=1)
    p.poly([(6, 108), (34, 108), (26, 78), (14, 78)], (230, 200, 90, 255), OUTLINE)
    return p.image()


def transparent(w, h):
    return Image.new('RGBA', (w, h), (0, 0, 0, 0))


def figure_pictures(view):
    back = view == 'back'
    pre = 'KidBack_' if back else 'KidFront_'
    pics = {
        pre + 'torso.png': torso_skin(back),
        pre + 'head.png': head_skin(back, 0, SKIN),
        pre + 'arm.png': arm_skin(),
        pre + 'leg.png': leg_skin(1 if back else -1),
        pre + 'can.png': watering_can(),
        pre + 'broom.png': broom(),
    }
    if back:
        pics[pre + 'pad.png'] = transparent(8, 8)
    return pics


def figure_bones(view):
    """The bone list of one view. Structural bones ("bone_*", "animation_*") carry the skin and
    the props; the rest are clothing and face bones, which carry nothing of their own."""
    back = view == 'back'
    pre = 'KidBack_' if back else 'KidFront_'
    b = 'b' if back else ''
    body = 'bone_bbody' if back else 'bone_body'
    head = 'bone_bhead' if back else 'bone_head'
    hx, hy = HEAD[0] - HIP[0], HEAD[1] - HIP[1]
    bones = [
        bone('animation_0', None, 0, 0, 0),
        bone('animation_1', None, 0, 0, 1),
        bone(body, None, HIP[0], HIP[1], 10, [disp(pre + 'torso.png', 0, -8, (0.5, 0))]),
        bone(b + 'pelvis', body, 0, 0, 12),
        bone(b + 'chest', body, 0, 0, 13),
    ]
    if back:
        # the back view's feet stand at 0.6 of its rest box: an invisible pad widens the box
        # to the left (x from −1.5 a to a for a figure spanning ±a)
        bones[0]['displays'] = [disp(pre + 'pad.png', -1.5 * (SHOULDER_X + 15), 200, (0, 0.5))]
    for side, sx in (('l', -1), ('r', 1)):
        arm_skin_bone = 'bone_%s%sarm' % (b, side)
        bones.append(bone(arm_skin_bone, body, sx * SHOULDER_X, SHOULDER_Y - HIP[1], 20,
                          [disp(pre + 'arm.png', 0, 0, (0.5, 1))]))
        bones.append(bone('%s%s_arm' % (b, side), arm_skin_bone, 0, 0, 21))
        leg_skin_bone = 'bone_%s%sleg' % (b, side)
        bones.append(bone(leg_skin_bone, body, sx * LEG_X, -2, 4, [disp(pre + 'leg.png', 0, 0, (0.5, 1))]))
        bones.append(bone('%s%s_leg' % (b, side), leg_skin_bone, 0, 0, 5))
        bones.append(bone('%s%s_foot' % (b, side), leg_skin_bone, 0, -LEG_LEN, 6))
    # the prop is held in the screen-right hand; it shows only while a motion keys it
    bones.append(bone('bone_%sprop' % b, 'bone_%srarm' % b, 0, -ARM_LEN + 4, 22,
                      [disp(pre + 'can.png', -18, 4), disp(pre + 'broom.png', -6, -30)], display=-1))
    bones.append(bone(head, body, hx, hy, 30, [disp(pre + 'head.png')]))
    if back:
        bones += [bone('bhair_0', head, 0, 0, 34), bone('bhair_1', head, 0, 0, 34),
                  bone('bhat', head, 0, 0, 36)]
    else:
        bones.insert(2, bone('hair_2', 'bone_head', 0, 0, 2))
        for name, (x, y) in FRONT_FEATURES.items():
            bones.append(bone(name, head, x, y, 31))
        bones += [bone('glass', head, 0, 0, 32), bone('hair_0', head, 0, 0, 34),
                  bone('hair_hat', head, 0, 0, 34), bone('hair_1', head, 0, 0, 35),
                  bone('hat_0', head, 0, 0, 36), bone('hat_1', head, 0, 0, 37)]
    # a parent always comes before its children
    order = {x['name']: i for i, x in enumerate(bones)}
    depths = {x['name']: depth(x, bones) for x in bones}
    return sorted(bones, key=lambda x: (depths[x['name']], order[x['name']]))


def depth(b, bones):
    by_name = {x['name']: x for x in bones}
    n = 0
    while 'parent' in b:
        b = by_name[b['parent']]
        n += 1
    return n


# ---- motions ----------------------------------------------------------------------------------
def kf(frame, **values):
    k = {'frame': frame}
    k.update(values)
    return k


def track(bone_name, *frames):
    return {'bone': bone_name, 'frames': list(frames)}


def wave(bone_name, duration, key, amplitude, base=0.0, cycles=1, steps=4, phase=0.0, extra=None):
    """A smooth back-and-forth of one value over the whole movement."""
    frames = []
    n = steps * cycles
    for i in range(n + 1):
        f = round(duration * i / n)
        v = base + amplitude * math.sin(2 * math.pi * (i / steps) + phase)
        k = kf(f, **{key: round(v, 2)})
        if extra:
            for ek, ev in extra.items():
                k[ek] = ev
        k['tween'] = 'easeInOut'
        frames.append(k)
    return track(bone_name, *frames)


def pose(bone_name, duration, **values):
    return track(bone_name, kf(0, **values), kf(duration, **values))


def merge_tracks(tracks):
    """One track per bone: key frames of several wished tracks on a bone are merged by frame."""
    by_bone = {}
    for t in tracks:
        frames = by_bone.setdefault(t['bone'], {})
        for k in t['frames']:
            slot = frames.setdefault(k['frame'], {'frame': k['frame']})
            for key, value in k.items():
                if key in ('x', 'y', 'rotation') and key in slot:
                    slot[key] = round(slot[key] + value, 2)
                else:
                    slot[key] = value
    out = []
    for name, frames in by_bone.items():
        out.append({'bone': name, 'frames': [frames[f] for f in sorted(frames)]})
    # Events of one frame are fired in track order, and a body event that chains to another
    # motion ends the rest: the head's track goes first, the body's last.
    rank = {'bone_head': 0, 'bone_body': 2, 'bone_bbody': 2}
    return sorted(out, key=lambda t: rank.get(t['bone'], 1))


def motions(view):
    back = view == 'back'
    b = 'b' if back else ''
    body = 'bone_bbody' if back else 'bone_body'
    head = None if back else 'bone_head'
    headb = 'bone_bhead' if back else 'bone_head'
    la, ra = 'bone_%slarm' % b, 'bone_%srarm' % b
    ll, rl = 'bone_%slleg' % b, 'bone_%srleg' % b
    prop = 'bone_%sprop' % b
    # The front view faces the lower left: a "forward" leg swings toward −x. The back view
    # faces the upper right: forward is +x there. Rotations are clockwise.
    fwd = 1 if not back else -1
    m = {}

    def mv(name, duration, tracks, loop=True, blend=4, head_event=None, body_events=()):
        tracks = list(tracks)
        if head_event and head:
            tracks.append(track(head, kf(0, event=head_event)))
        for frame, event in body_events:
            tracks.append(track(body, kf(frame, event=event)))
        m[name] = {'name': name, 'duration': duration, 'loop': loop, 'blend': blend,
                   'bones': merge_tracks(tracks)}

    mv('stand', 48, [wave(body, 48, 'y', 2.0, steps=4), wave(headb, 48, 'rotation', 1.5, steps=4, phase=1.0),
                     wave(la, 48, 'rotation', 3, steps=4), wave(ra, 48, 'rotation', -3, steps=4)])
    # Two steps in 8 frames at 24 per second: at role scale 0.32 each step covers about 37
    # points, the walk's 220 points per second.
    mv('walk', 8, [wave(ll, 8, 'rotation', 38 * fwd, steps=4), wave(rl, 8, 'rotation', -38 * fwd, steps=4),
                   wave(la, 8, 'rotation', -28 * fwd, steps=4), wave(ra, 8, 'rotation', 28 * fwd, steps=4),
                   wave(body, 8, 'y', 3.0, cycles=2, steps=2, phase=math.pi / 2),
                   wave(headb, 8, 'rotation', 2.0, steps=4)],
       blend=2, head_event='normal')
    # seated: the seat surface (the bottom of the shorts) at the origin, thighs forward
    sit = [pose(body, 24, y=-HIP[1] + 6), pose(ll, 24, rotation=80 * fwd), pose(rl, 24, rotation=72 * fwd),
           pose(la, 24, rotation=-20 * fwd), pose(ra, 24, rotation=-14 * fwd),
           wave(headb, 48, 'rotation', 2.0, steps=4)]
    mv('sit01', 48, sit, head_event='smile')
    # lying along the screen's rising diagonal (slope 1/2), the pelvis at the origin; the front
    # view's head toward the upper right, the back view's toward the lower left
    angle = math.degrees(math.atan2(2, 1))
    lie = angle if not back else angle - 180
    sleep = [pose(body, 48, y=-HIP[1], rotation=round(lie, 2)), pose(la, 48, rotation=-8), pose(ra, 48, rotation=8),
             wave(body, 48, 'scaleY', 0.0, steps=4)]
    sleep[-1] = track(body, kf(0, y=-HIP[1], rotation=round(lie, 2), scaleX=1.0, tween='easeInOut'),
                      kf(24, y=-HIP[1] + 2, rotation=round(lie, 2), scaleX=1.03, tween='easeInOut'),
                      kf(48, y=-HIP[1], rotation=round(lie, 2), scaleX=1.0))
    sleep = sleep[1:]
    mv('sleep_01', 48, sleep, head_event='sleep')
    mv('sleep', 48, sleep, head_event='sleep')
    # in the tub: the tub's bottom at the origin, legs hidden by its front rim, arms splashing
    wash = [pose(body, 24, y=-HIP[1] + 40), pose(ll, 24, rotation=70 * fwd), pose(rl, 24, rotation=60 * fwd),
            wave(la, 24, 'rotation', 25, base=130, steps=4, cycles=2), wave(ra, 24, 'rotation', -25, base=-130, steps=4, cycles=2, phase=1.0)]
    mv('jumpwash', 24, wash, head_event='laugh', body_events=[(0, 'takeOff')])
    # watering: the can in the hand, arm forward and tilting
    flower = [track(prop, kf(0, display=0, tween='none')), wave(ra, 36, 'rotation', 12, base=-60 * fwd, steps=4),
              pose(la, 36, rotation=8), wave(body, 36, 'y', 1.5, steps=4)]
    mv('flower', 36, flower, head_event='smile')
    clean = [track(prop, kf(0, display=1, tween='none')), wave(ra, 24, 'rotation', 30, base=-20 * fwd, steps=4),
             wave(la, 24, 'rotation', -20, base=-30 * fwd, steps=4), wave(body, 24, 'x', 4, steps=4)]
    mv('clean', 24, clean, head_event='normal')
    hop = [track(body, kf(0, tween='easeOut'), kf(6, y=-8, tween='easeOut'), kf(12, y=46, tween='easeIn'),
                 kf(18, y=0, tween='easeOut'), kf(22, y=-4), kf(26, y=0)),
           track(la, kf(0), kf(8, rotation=150), kf(18, rotation=150), kf(26)),
           track(ra, kf(0), kf(8, rotation=-150), kf(18, rotation=-150), kf(26)),
           track(ll, kf(0), kf(12, rotation=-20), kf(18), kf(26)),
           track(rl, kf(0), kf(12, rotation=20), kf(18), kf(26))]
    hop_events = [(26, 'stand')]
    if head:
        hop.append(track(head, kf(26, event='normal')))
    mv('jianjiande', 26, hop, loop=False, blend=2, head_event='smile', body_events=hop_events)
    cheeks = [pose(la, 36, rotation=196), pose(ra, 36, rotation=-196), pose(la.replace('arm', 'arm'), 36),
              wave(headb, 36, 'rotation', 4, base=10, steps=4), wave(body, 36, 'rotation', 2, steps=4)]
    mv('mengda', 36, cheeks[:2] + cheeks[3:], head_event='xiangmu')
    tired = [track(body, kf(0, tween='easeInOut'), kf(18, y=-6, rotation=4, tween='easeInOut'), kf(36)),
             track(headb, kf(0, tween='easeInOut'), kf(18, rotation=16, y=-4, tween='easeInOut'), kf(36)),
             track(la, kf(0, rotation=188, tween='easeInOut'), kf(18, rotation=200, tween='easeInOut'), kf(36, rotation=188)),
             pose(ra, 36, rotation=6)]
    mv('tired', 36, tired, head_event='tired')
    surprise = [track(body, kf(0, tween='easeOut'), kf(6, x=14 * fwd, y=18, tween='easeIn'), kf(12, x=14 * fwd, y=0),
                      kf(36, x=14 * fwd, y=0)),
                track(la, kf(0), kf(6, rotation=160), kf(36, rotation=160)),
                track(ra, kf(0), kf(6, rotation=-160), kf(36, rotation=-160))]
    mv('suprise', 36, surprise, head_event='surprise')
    laugh = [wave(body, 16, 'y', 6, steps=2, cycles=2), wave(headb, 16, 'rotation', 5, steps=4),
             pose(la, 16, rotation=20), pose(ra, 16, rotation=-20)]
    mv('laugh', 16, laugh, head_event='laugh')
    cry = [wave(la, 24, 'rotation', 8, base=200, steps=4), wave(ra, 24, 'rotation', -8, base=-200, steps=4, phase=math.pi),
           wave(body, 24, 'y', 2, steps=2, cycles=2), pose(headb, 24, rotation=6)]
    mv('cry', 24, cry, head_event='cry')
    hello = [track(ra, kf(0, tween='easeInOut'), kf(6, rotation=-150, tween='easeInOut'), kf(12, rotation=-125, tween='easeInOut'),
                   kf(18, rotation=-150, tween='easeInOut'), kf(24, rotation=-125, tween='easeInOut'), kf(30, rotation=-150),
                   kf(36, rotation=-150)),
             wave(body, 36, 'y', 1.5, steps=4)]
    mv('pose_stand', 36, hello, head_event='smile')
    for copy, source in (('pose_suprise', 'suprise'), ('pose_tired', 'tired'), ('pose_laugh', 'laugh'),
                         ('pose_mengmengda', 'mengda'), ('pose_cry', 'cry')):
        m[copy] = dict(json.loads(json.dumps(m[source])), name=copy)
    order = ['stand', 'walk', 'sit01', 'sleep_01', 'jumpwash', 'flower', 'clean', 'jianjiande', 'mengda', 'tired',
             'suprise', 'laugh', 'cry', 'pose_stand', 'pose_suprise', 'pose_tired', 'pose_laugh',
             'pose_mengmengda', 'pose_cry', 'sleep']
    return [m[n] for n in order]


MOTIONS = ['stand', 'walk', 'sit01', 'sleep_01', 'jumpwash', 'flower', 'clean', 'jianjiande', 'mengda', 'tired',
           'suprise', 'laugh', 'cry', 'pose_stand', 'pose_suprise', 'pose_tired', 'pose_laugh',
           'pose_mengmengda', 'pose_cry', 'sleep']


# ---- sheets -----------------------------------------------------------------------------------
def _number(value):
    if isinstance(value, int) or float(value).is_integer():
        return '<integer>%d</integer>' % int(value)
    return '<real>%g</real>' % value


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, 'PNG', optimize=True)
    return buf.getvalue()


def sheet(stem, pictures, padding=1):
    """Packs named pictures on shelves: (png bytes, plist text, {name: (x, y, w, h)})."""
    width = max(64, max(p.width for p in pictures.values()) + 2 * padding)
    width = max(width, 256) if len(pictures) > 4 else width
    x = y = padding
    shelf_height = 0
    rects = {}
    for name, picture in pictures.items():
        if x + picture.width + padding > width:
            x = padding
            y += shelf_height + padding
            shelf_height = 0
        rects[name] = (x, y, picture.width, picture.height)
        x += picture.width + padding
        shelf_height = max(shelf_height, picture.height)
    height = y + shelf_height + padding
    atlas = Image.new('RGBA', (width, height), (0, 0, 0, 0))
    for name, picture in pictures.items():
        atlas.paste(picture, rects[name][:2])
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', '<dict>',
             '  <key>texture</key><string>%s.png</string>' % escape(stem),
             '  <key>width</key>%s' % _number(width), '  <key>height</key>%s' % _number(height),
             '  <key>frames</key>', '  <dict>']
    for name, (fx, fy, fw, fh) in rects.items():
        lines.append('    <key>%s</key>' % escape(name))
        lines.append('    <dict><key>x</key>%s<key>y</key>%s<key>w</key>%s<key>h</key>%s</dict>'
                     % (_number(fx), _number(fy), _number(fw), _number(fh)))
    lines += ['  </dict>', '</dict>', '</plist>', '']
    return png_bytes(atlas), '\n'.join(lines), rects, atlas


def json_text(obj):
    return json.dumps(obj, ensure_ascii=False, indent=1) + '\n'


def armature_doc(name, bones, movements):
    return {'format': 'lumicot-armature', 'version': 1, 'name': name, 'frameRate': 24,
            'atlases': [{'index': name + '0.plist', 'image': name + '0.png'}],
            'bones': bones, 'movements': movements}


# ---- clothing ---------------------------------------------------------------------------------
# Where each wearable bone's picture sits, relative to the bone (design points, y up).
def hair_pictures(style, colour, accent, long_hair):
    """Front: hair_0 (no hat), hair_hat (under a hat), hair_1 (fringe), hair_2 (long, behind);
    back: bhair_0, bhair_1. Pictures are centred on the head bone."""
    W = HEAD_D + 40
    out = {}
    # hair_0: a cap over the top half of the head, with a fringe toward the face
    p = Pic(W, 130)
    cx = W / 2
    p.ellipse(cx - HEAD_D / 2 - 8, 4, cx + HEAD_D / 2 + 8, 4 + HEAD_D + 10, colour, darker(colour))
    # cut away the face: a skin-coloured window would hide the features, so erase instead
    p.d.ellipse(p.box(cx - HEAD_D / 2 + 16 - 12, 62 + style * 3, cx + HEAD_D / 2 - 16 - 12, 62 + style * 3 + HEAD_D),
                fill=(0, 0, 0, 0))
    if style % 3 == 1:     # spikes
        for i in range(5):
            x = cx - 60 + i * 30
            p.poly([(x - 14, 30), (x, 0), (x + 14, 30)], colour, darker(colour))
    elif style % 3 == 2:   # a side parting
        p.line([(cx - 30, 14), (cx - 6, 60)], darker(colour), 3)
    patterned(p, colour, 'band' if style % 2 else None, accent)
    out['hair_0'] = (p.image(), 0, HEAD_D / 2 - 130 / 2 + 20)
    # hair_hat: what shows below a hat, flattened at the sides. Long hair falls past the ears;
    # short hair only peeks out as sideburns that stop above the eyes, hugging the head. The
    # picture keeps one size for every style so its placement never moves.
    p = Pic(W, 70)
    if long_hair:
        p.rect(6, 4, 40, 68, colour, darker(colour), radius=14)
        p.rect(W - 40, 4, W - 6, 68, colour, darker(colour), radius=14)
    else:
        p.rect(12, 4, 36, 42, colour, darker(colour), radius=10)
        p.rect(W - 36, 4, W - 12, 42, colour, darker(colour), radius=10)
    out['hair_hat'] = (p.image(), 0, 20)
    # hair_1: a fringe of scallops hanging over the forehead, toward the face's side
    p = Pic(104, 34)
    p.rect(0, 0, 104, 14, colour)
    for i in range(4):
        p.ellipse(2 + i * 25, 2, 28 + i * 25, 32, colour)
    p.line([(4, 28), (28, 20), (52, 28), (78, 20), (100, 28)], darker(colour), 2)
    out['hair_1'] = (p.image(), -16, 40)
    if long_hair:
        p = Pic(W, 190)
        p.rect(4, 0, W - 4, 186, colour, darker(colour), radius=40)
        patterned(p, colour, 'stripes' if style % 2 else None, accent)
        out['hair_2'] = (p.image(), 0, -30)
    # back: the whole back of the head
    p = Pic(W, HEAD_D + 30 + (60 if long_hair else 0))
    p.ellipse(6, 4, W - 6, HEAD_D + 24, colour, darker(colour))
    if long_hair:
        p.rect(14, HEAD_D / 2, W - 14, HEAD_D + 84, colour, darker(colour), radius=30)
    patterned(p, colour, 'band' if style % 2 else None, accent)
    h = HEAD_D + 30 + (60 if long_hair else 0)
    out['bhair_0'] = (p.image(), 0, HEAD_D / 2 + 14 - h / 2)
    p = Pic(W, 80 + (60 if long_hair else 0))
    p.rect(8, 0, W - 8, 76 + (60 if long_hair else 0), colour, darker(colour), radius=26)
    out['bhair_1'] = (p.image(), 0, -10 - (30 if long_hair else 0))
    return out


def top_pictures(colour, pattern, accent, long_sleeves, back_too=True):
    out = {}
    for pre in ([''] + (['b'] if back_too else [])):
        p = Pic(112, 92)
        p.rect(2, 2, 110, 90, colour, darker(colour), radius=24)
        if pre == '':
            p.poly([(42, 2), (56, 20), (70, 2)], SKIN)
        patterned(p, colour, pattern, accent)
        # chest: from the hip bone, the lower edge just over the shorts' waist
        out[pre + 'chest'] = (p.image(), 0, 62)
        for side in ('l', 'r'):
            length = ARM_LEN - 18 if long_sleeves else 40
            s = Pic(34, length)
            s.rect(1, 0, 33, length, colour, darker(colour), radius=10)
            patterned(s, colour, pattern, accent)
            out['%s%s_arm' % (pre, side)] = (s.image(), 0, -length / 2 + 2)
    return out


def bottom_pictures(kind, colour, pattern, accent):
    out = {}
    for pre in ('', 'b'):
        if kind == 'skirt':
            p = Pic(140, 62)
            p.poly([(30, 2), (110, 2), (138, 60), (2, 60)], colour, darker(colour))
            patterned(p, colour, pattern, accent)
            out[pre + 'pelvis'] = (p.image(), 0, -14)
        else:
            p = Pic(108, 46)
            p.rect(2, 2, 106, 44, colour, darker(colour), radius=8)
            patterned(p, colour, pattern, accent)
            out[pre + 'pelvis'] = (p.image(), 0, 6)
            if kind == 'trousers':
                for side in ('l', 'r'):
                    s = Pic(38, LEG_LEN - 14)
                    s.rect(1, 0, 37, LEG_LEN - 14, colour, darker(colour), radius=8)
                    patterned(s, colour, pattern, accent)
                    out['%s%s_leg' % (pre, side)] = (s.image(), 0, -(LEG_LEN - 14) / 2)
            else:  # shorts: to the knees
                for side in ('l', 'r'):
                    s = Pic(38, 30)
                    s.rect(1, 0, 37, 30, colour, darker(colour), radius=6)
                    patterned(s, colour, pattern, accent)
                    out['%s%s_leg' % (pre, side)] = (s.image(), 0, -15)
    return out


def dress_pictures(colour, pattern, accent):
    out = {}
    for pre in ('', 'b'):
        p = Pic(112, 96)
        p.rect(2, 2, 110, 94, colour, darker(colour), radius=24)
        patterned(p, colour, pattern, accent)
        out[pre + 'chest'] = (p.image(), 0, 60)
        s = Pic(150, 78)
        s.poly([(26, 2), (124, 2), (148, 76), (2, 76)], colour, darker(colour))
        patterned(s, colour, pattern, accent)
        out[pre + 'pelvis'] = (s.image(), 0, -22)
        for side in ('l', 'r'):
            a = Pic(36, 30)
            a.ellipse(1, 0, 35, 30, colour, darker(colour))
            out['%s%s_arm' % (pre, side)] = (a.image(), 0, -12)
    return out


def shoe_pictures(colour, pattern, accent, boots):
    out = {}
    for pre, toe in (('', -1), ('b', 1)):
        for side in ('l', 'r'):
            h = 34 if boots else 22
            p = Pic(50, h)
            x0 = 2 if toe < 0 else 10
            p.rect(x0, 0, x0 + 38, h - 2, colour, darker(colour), radius=9)
            patterned(p, colour, pattern, accent)
            out['%s%s_foot' % (pre, side)] = (p.image(), (-4 if toe < 0 else 4), h / 2 - 4)
    return out


def hat_pictures(kind, colour, pattern, accent):
    out = {}
    W = HEAD_D + 30
    if kind == 'cap':
        p = Pic(W, 84)
        p.ellipse(12, 4, W - 12, 160, colour, darker(colour))
        p.d.rectangle(p.box(0, 76, W, 84), fill=(0, 0, 0, 0))
        patterned(p, colour, pattern, accent)
        out['hat_0'] = (p.image(), 0, 50)
        b = Pic(110, 20)
        b.rect(0, 2, 110, 18, darker(colour), radius=8)
        out['hat_1'] = (b.image(), -50, 18)
    elif kind == 'beanie':
        p = Pic(W, 96)
        p.ellipse(10, 8, W - 10, 180, colour, darker(colour))
        p.d.rectangle(p.box(0, 80, W, 96), fill=(0, 0, 0, 0))
        p.rect(8, 66, W - 8, 86, lighter(colour), darker(colour), radius=8)
        p.ellipse(W / 2 - 14, 0, W / 2 + 14, 24, accent)
        patterned(p, colour, pattern, accent)
        out['hat_0'] = (p.image(), 0, 58)
    else:  # a brimmed hat
        p = Pic(W - 40, 70)
        p.rect(4, 4, W - 44, 70, colour, darker(colour), radius=20)
        patterned(p, colour, pattern, accent)
        out['hat_0'] = (p.image(), 0, 76)
        b = Pic(W + 40, 26)
        b.ellipse(0, 0, W + 40, 26, darker(colour, 0.85), darker(colour))
        out['hat_1'] = (b.image(), 0, 44)
    p = Pic(W, 110)
    p.ellipse(8, 8, W - 8, 200, colour, darker(colour))
    p.d.rectangle(p.box(0, 100, W, 110), fill=(0, 0, 0, 0))
    patterned(p, colour, pattern, accent)
    out['bhat'] = (p.image(), 0, 56)
    return out


def glass_pictures(kind, colour):
    p = Pic(110, 36)
    if kind == 'round':
        p.ellipse(4, 4, 48, 32, (220, 240, 255, 120), colour, 3)
        p.ellipse(60, 4, 104, 32, (220, 240, 255, 120), colour, 3)
    elif kind == 'shades':
        p.rect(4, 6, 50, 32, colour, darker(colour), radius=8)
        p.rect(58, 6, 104, 32, colour, darker(colour), radius=8)
    elif kind == 'star':
        for cx in (26, 82):
            pts = []
            for i in range(10):
                r = 16 if i % 2 == 0 else 7
                a = math.pi / 2 + i * math.pi / 5
                pts.append((cx + r * math.cos(a), 18 - r * math.sin(a)))
            p.poly(pts, colour, darker(colour))
    elif kind == 'blush':
        p.ellipse(2, 14, 34, 34, colour)
        p.ellipse(76, 14, 108, 34, colour)
    elif kind == 'mask':
        p.rect(2, 2, 108, 34, colour, darker(colour), radius=14)
        p.ellipse(16, 10, 44, 28, (0, 0, 0, 0))
        p.ellipse(66, 10, 94, 28, (0, 0, 0, 0))
    else:
        p.rect(4, 8, 104, 30, colour, darker(colour), radius=4)
    p.line([(50, 16), (58, 16)], colour, 3)
    return {'glass': (p.image(), FRONT_FEATURES['eyes'][0], FRONT_FEATURES['eyes'][1])}


# ---- the catalogue of clothes -----------------------------------------------------------------
# (id, slot, name, kind, pattern, recommendation, mask, min_app, served)
# IDs: "2", gender digit (1 female, 2 male, 3 both), slot (2 digits), serial (5 digits).
SLOTS = {1: ('hair', 101), 2: ('top', 102), 3: ('bottom', 103), 4: ('dress', 104), 5: ('shoes', 105),
         6: ('hat', 106), 8: ('accessory', 109)}
CLOTH_CATEGORIES = [
    # id, parent, priority, description
    (108, 0, 0, '推荐'),
    (107, 0, 1, '套装'),
    (101, 0, 10, '发型'),
    (102, 0, 11, '上衣'),
    (103, 0, 12, '下装'),
    (104, 0, 13, '连衣裙'),
    (105, 0, 14, '鞋子'),
    (106, 0, 15, '帽子'),
    (109, 0, 16, '饰品'),
]
FACE_CATEGORIES = [
    (111101, 0, 0, '脸型'),
    (111103, 0, 1, '眼睛'),
    (111104, 0, 2, '鼻子'),
    (111105, 0, 3, '嘴巴'),
    (111106, 0, 4, '眉毛'),
]

PATTERNS = ['stripes', 'dots', 'checks', 'zigzag', 'vstripes', 'band']

CLOTHES = [
    # hair
    (210100001, 1, '甜美短发', 'short', None, 3, 0, 0, False),
    (210100002, 1, '飘逸长发', 'long', None, 0, 0, 0, False),
    (210100003, 1, '俏皮丸子头', 'long', None, 0, 0, 0, False),
    (210100004, 1, '波浪长发', 'long', None, 5, 0, 0, True),
    (210100005, 1, '公主卷发', 'long', None, 0, 2, 0, False),
    (220100001, 1, '清爽短发', 'short', None, 2, 0, 0, False),
    (220100002, 1, '刺猬头', 'short', None, 0, 0, 0, False),
    (220100003, 1, '三七分', 'short', None, 0, 0, 0, False),
    (220100004, 1, '蓬松卷毛', 'short', None, 0, 0, 0, True),
    (230100001, 1, '学院风短发', 'short', None, 0, 0, 0, False),
    (230100002, 1, '彩虹发', 'long', None, 0, 0, VERSION_TOO_NEW, False),
    (230100003, 1, '马尾辫', 'long', None, 7, 0, 0, False),
    # tops
    (210200001, 2, '粉色条纹衫', 'long', 'stripes', 4, 0, 0, False),
    (210200002, 2, '波点短袖', 'short', 'dots', 0, 0, 0, False),
    (210200003, 2, '格子衬衫', 'long', 'checks', 0, 0, 0, False),
    (210200004, 2, '小熊卫衣', 'long', 'band', 0, 0, 0, True),
    (220200001, 2, '蓝色T恤', 'short', 'band', 1, 0, 0, False),
    (220200002, 2, '足球衫', 'short', 'vstripes', 0, 0, 0, False),
    (220200003, 2, '格子外套', 'long', 'checks', 0, 0, 0, False),
    (220200004, 2, '闪电卫衣', 'long', 'zigzag', 0, 0, 0, True),
    (230200001, 2, '海军衫', 'short', 'stripes', 6, 0, 0, False),
    (230200002, 2, '毛衣', 'long', 'zigzag', 0, 0, 0, False),
    (230200003, 2, '星星卫衣', 'long', 'dots', 0, 2, 0, False),
    (230200004, 2, '未来战衣', 'long', 'vstripes', 0, 0, VERSION_TOO_NEW, False),
    # bottoms
    (210300001, 3, '百褶裙', 'skirt', 'stripes', 0, 0, 0, False),
    (210300002, 3, '牛仔短裙', 'skirt', 'dots', 8, 0, 0, False),
    (210300003, 3, '花朵短裤', 'shorts', 'dots', 0, 0, 0, False),
    (220300001, 3, '工装长裤', 'trousers', 'band', 0, 0, 0, False),
    (220300002, 3, '运动短裤', 'shorts', 'vstripes', 9, 0, 0, False),
    (220300003, 3, '格子长裤', 'trousers', 'checks', 0, 0, 0, True),
    (230300001, 3, '牛仔长裤', 'trousers', 'zigzag', 0, 0, 0, False),
    (230300002, 3, '条纹短裤', 'shorts', 'stripes', 0, 0, 0, False),
    (230300003, 3, '背带裤', 'trousers', 'dots', 0, 0, 0, False),
    (230300004, 3, '灯笼裤', 'trousers', 'vstripes', 0, 0, 0, True),
    # dresses (female)
    (210400001, 4, '公主裙', 'dress', 'dots', 10, 0, 0, False),
    (210400002, 4, '碎花连衣裙', 'dress', 'checks', 0, 0, 0, False),
    (210400003, 4, '水手裙', 'dress', 'stripes', 0, 0, 0, False),
    (210400004, 4, '星空礼服', 'dress', 'zigzag', 0, 0, 0, True),
    (210400005, 4, '樱花和服', 'dress', 'band', 0, 0, 0, False),
    # shoes
    (210500001, 5, '红色皮鞋', 'shoes', None, 0, 0, 0, False),
    (210500002, 5, '粉色靴子', 'boots', 'dots', 0, 0, 0, False),
    (220500001, 5, '运动鞋', 'shoes', 'band', 11, 0, 0, False),
    (220500002, 5, '登山靴', 'boots', 'checks', 0, 0, 0, False),
    (230500001, 5, '帆布鞋', 'shoes', 'stripes', 0, 0, 0, False),
    (230500002, 5, '雨靴', 'boots', None, 0, 0, 0, False),
    (230500003, 5, '拖鞋', 'shoes', 'dots', 0, 0, 0, True),
    (230500004, 5, '溜冰鞋', 'boots', 'zigzag', 0, 0, 0, False),
    # hats
    (210600001, 6, '草帽', 'brim', 'band', 0, 0, 0, False),
    (210600002, 6, '毛线帽', 'beanie', 'stripes', 12, 0, 0, False),
    (220600001, 6, '棒球帽', 'cap', None, 0, 0, 0, False),
    (220600002, 6, '渔夫帽', 'brim', 'checks', 0, 0, 0, False),
    (230600001, 6, '鸭舌帽', 'cap', 'dots', 0, 0, 0, False),
    (230600002, 6, '圣诞帽', 'beanie', 'band', 0, 0, 0, True),
    (230600003, 6, '绅士礼帽', 'brim', None, 0, 0, 0, False),
    # accessories (front only)
    (210800001, 8, '爱心腮红', 'blush', None, 0, 0, 0, False),
    (210800002, 8, '星星眼镜', 'star', None, 0, 0, 0, False),
    (220800001, 8, '墨镜', 'shades', None, 0, 0, 0, False),
    (220800002, 8, '方框眼镜', 'square', None, 0, 0, 0, False),
    (230800001, 8, '圆框眼镜', 'round', None, 0, 0, 0, False),
    (230800002, 8, '假面', 'mask', None, 0, 0, 0, False),
]

SUITS = [
    # id, name, members in put-on order, served
    (210700001, '春日少女', [210100002, 210400001, 210500002, 210600002], False),
    (210700002, '校园风', [210100001, 210200001, 210300001, 210500001], False),
    (210700003, '星光舞会', [210100004, 210400004, 210800002, 210500002], True),
    (220700001, '运动少年', [220100001, 220200002, 220300002, 220500001, 220600001], False),
    (220700002, '户外探险', [220100003, 220200003, 220300001, 220500002, 220600002], False),
    (220700003, '酷酷街头', [220100002, 220200001, 220300001, 220500001, 220800001], False),
]

DEFAULTS = {
    # id: (slot kind, colour)
    1000: ('shoes', (92, 58, 44, 255)),
    1001: ('hair', (158, 96, 52, 255)),
    2001: ('hair', (52, 38, 30, 255)),
    1002: ('top', (244, 204, 214, 255)),
    2002: ('top', (198, 222, 242, 255)),
    1003: ('bottom', (118, 128, 204, 255)),
    2003: ('bottom', (92, 100, 122, 255)),
}


def sex_code(id):
    v = abs(id)
    while v > 99:
        v //= 10
    d = v % 10
    return d if d in (1, 2) else 0


def item_colour(index):
    return colour_of(index + 3)


def item_pictures(id, slot, kind, pattern, colour, accent):
    if slot == 1:
        return hair_pictures(id % 7, colour, accent, kind == 'long')
    if slot == 2:
        return top_pictures(colour, pattern, accent, kind == 'long')
    if slot == 3:
        return bottom_pictures(kind, colour, pattern, accent)
    if slot == 4:
        return dress_pictures(colour, pattern, accent)
    if slot == 5:
        return shoe_pictures(colour, pattern, accent, kind == 'boots')
    if slot == 6:
        return hat_pictures(kind, colour, pattern, accent)
    return glass_pictures(kind, colour)


def item_files(id, pictures):
    """The atlas and display file of an item: {"<id>_p.png", "<id>_p.plist", "<id>.json"}."""
    frames = {}
    placement = {}
    for bone_name in pictures:
        img, x, y = pictures[bone_name]
        frame = '%d_%s.png' % (id, bone_name)
        frames[frame] = img
        placement[bone_name] = (frame, x, y)
    png, plist, _, atlas = sheet('%d_p' % id, frames)
    doc = {'keys': ','.join(pictures)}
    for bone_name, (frame, x, y) in placement.items():
        doc[bone_name] = {'name': frame, 'x': round(x, 2), 'y': round(y, 2), 'anchor': [0.5, 0.5]}
    return {'%d_p.png' % id: png, '%d_p.plist' % id: plist.encode(), '%d.json' % id: json_text(doc).encode()}, frames


def default_pictures(id):
    kind, colour = DEFAULTS[id]
    accent = lighter(colour)
    if kind == 'shoes':
        return shoe_pictures(colour, None, accent, False)
    if kind == 'hair':
        pics = hair_pictures(0 if id == 2001 else 2, colour, accent, False)
        # the default hair gives "hair_0", "hair_hat", "hair_2" (a short tuft at the back)
        p = Pic(HEAD_D + 20, 60)
        p.rect(4, 0, HEAD_D + 16, 56, colour, darker(colour), radius=20)
        pics['hair_2'] = (p.image(), 0, -30)
        del pics['hair_1']
        return pics
    if kind == 'top':
        return top_pictures(colour, None, accent, False)
    return bottom_pictures('shorts' if id == 2003 else 'skirt', colour, None, accent)


# ---- faces ------------------------------------------------------------------------------------
EXPRESSIONS = ['normal', 'smile', 'surprise', 'tired', 'laugh', 'xiangmu', 'cry', 'sleep']
FEATURES = ['brow', 'eyes', 'nose', 'mouth']
FACE_PARTS = {'face': (111101, 1), 'eyes': (111103, 3), 'nose': (111104, 4), 'mouth': (111105, 5),
              'brow': (111106, 6)}
FACE_DEFAULTS = {'face': 300010002, 'eyes': 300030000, 'brow': 300060008, 'nose': 300040000, 'mouth': 300050000}
FACE_NAMES = {'face': '脸型', 'eyes': '眼睛', 'nose': '鼻子', 'mouth': '嘴巴', 'brow': '眉毛'}
EYE_COLOURS = [(40, 30, 30, 255), (60, 90, 160, 255), (70, 120, 60, 255), (120, 70, 40, 255),
               (90, 50, 120, 255), (30, 30, 60, 255)]


def face_ids():
    """Six per part: the default, two for both, and per gender ("3", gender, "00", part, serial)."""
    out = []
    for part, (cat, digit) in FACE_PARTS.items():
        ids = [FACE_DEFAULTS[part]]
        for gender, n in ((0, 2), (1, 2), (2, 2)):
            for k in range(n):
                candidate = int('3%d00%d%04d' % (gender, digit, 11 + k))
                if candidate not in ids and len(ids) < 6:
                    ids.append(candidate)
        for index, id in enumerate(ids):
            out.append((part, cat, id, index))
    return out


def feature_picture(part, expression, style):
    if part == 'eyes':
        c = EYE_COLOURS[style % len(EYE_COLOURS)]
        p = Pic(84, 34)
        for cx in (20, 62):
            if expression in ('sleep', 'laugh', 'smile') and not (expression == 'smile' and style % 2):
                p.line([(cx - 11, 18), (cx, 10 if expression != 'sleep' else 24), (cx + 11, 18)], c, 3)
            elif expression == 'tired':
                p.ellipse(cx - 9, 12, cx + 9, 28, c)
                p.rect(cx - 11, 8, cx + 11, 18, SKIN)
                p.line([(cx - 11, 18), (cx + 11, 18)], OUTLINE, 2)
            elif expression == 'xiangmu':
                p.ellipse(cx - 12, 4, cx + 12, 30, c)
                p.ellipse(cx - 5, 8, cx + 3, 16, (255, 255, 255, 255))
                p.ellipse(cx + 2, 18, cx + 6, 22, (255, 255, 255, 255))
            else:
                r = 11 if expression == 'surprise' else 9 + style % 3
                p.ellipse(cx - r, 17 - r, cx + r, 17 + r, c)
                p.ellipse(cx - 4, 11, cx + 1, 16, (255, 255, 255, 255))
            if expression == 'cry':
                p.ellipse(cx - 3, 26, cx + 3, 34, (110, 180, 255, 255))
        return p.image()
    if part == 'brow':
        p = Pic(84, 18)
        c = darker((140, 100, 70, 255), 0.6 + 0.06 * style)
        for cx, sgn in ((20, -1), (62, 1)):
            tilt = {'surprise': -4, 'tired': 4, 'cry': 5, 'xiangmu': 3}.get(expression, 0) * sgn
            thick = 3 + style % 3
            p.line([(cx - 12, 10 - tilt), (cx + 12, 10 + tilt)], c, thick)
        return p.image()
    if part == 'nose':
        p = Pic(20, 16)
        shape = style % 3
        if shape == 0:
            p.ellipse(4, 4, 16, 14, SKIN_DARK)
        elif shape == 1:
            p.line([(10, 2), (6, 12), (12, 12)], OUTLINE, 2)
        else:
            p.ellipse(2, 6, 18, 14, (250, 170, 150, 255))
        return p.image()
    # mouth
    p = Pic(48, 30)
    red = (200 - 10 * style, 70, 80, 255)
    if expression in ('smile', 'xiangmu'):
        p.line([(8, 10), (24, 20), (40, 10)], red, 3)
    elif expression == 'laugh':
        p.d.chord(p.box(8, 2, 40, 28), 0, 180, fill=red)
    elif expression == 'surprise':
        p.ellipse(16, 6, 32, 26, red)
    elif expression == 'tired':
        p.ellipse(14, 4, 34, 28, red)
    elif expression == 'cry':
        p.line([(10, 22), (24, 12), (38, 22)], red, 3)
    elif expression == 'sleep':
        p.line([(18, 16), (30, 16)], red, 2)
    else:
        p.line([(14, 15), (24, 18 + style % 2 * 2), (34, 15)], red, 3)
    return p.image()


def expression_doc():
    doc = {'faceBone': 'bone_head', 'face': {'bone_head': 'head.png'}, 'featureBone': ','.join(FEATURES),
           'expression': ','.join(EXPRESSIONS)}
    for e in EXPRESSIONS:
        doc[e] = {'brow': 'brow_%s.png' % e, 'eyes': 'eyes_%s.png' % e, 'nose': 'nose.png',
                  'mouth': 'mouth_%s.png' % e}
    return doc


def face_files(part, style):
    """The images an item of `part` holds, by file name."""
    if part == 'face':
        return {'head.png': head_skin(False, style, SKIN)}
    files = {}
    for e in EXPRESSIONS:
        name = expression_doc()[e][part]
        if name not in files:
            files[name] = feature_picture(part, e, style)
    return files


# ---- markers, bubble, shadow -------------------------------------------------------------------
def marker_armatures():
    out = {}
    # PointClick: a ring spreading on the floor, about a tile wide
    ring = Pic(120, 60)
    ring.ellipse(4, 4, 116, 56, None, (255, 240, 120, 255), 4)
    ring.ellipse(26, 15, 94, 45, None, (255, 255, 255, 200), 3)
    pics = {'PointClick_ring.png': ring.image()}
    bones = [bone('ring', None, 0, 0, 0, [disp('PointClick_ring.png', 0, 30)])]
    mov = [{'name': 'click', 'duration': 12, 'loop': False, 'blend': 0, 'bones': [
        track('ring', kf(0, scaleX=0.3, scaleY=0.3, tween='easeOut'), kf(12, scaleX=1.0, scaleY=1.0))]}]
    out['PointClick'] = (pics, bones, mov)
    arrow = Pic(40, 48)
    arrow.poly([(6, 4), (34, 4), (34, 22), (40, 22), (20, 46), (0, 22), (6, 22)], (255, 120, 80, 255), OUTLINE)
    pics = {'MarkClick_arrow.png': arrow.image()}
    bones = [bone('arrow', None, 0, 0, 0, [disp('MarkClick_arrow.png', 0, 24)])]
    mov = [{'name': 'mark', 'duration': 12, 'loop': False, 'blend': 0, 'bones': [
        track('arrow', kf(0, y=20, tween='easeIn'), kf(5, y=0, tween='easeOut'), kf(8, y=8, tween='easeIn'),
              kf(12, y=0))]}]
    out['MarkClick'] = (pics, bones, mov)
    return out


def bubble():
    p = Pic(160, 104)
    p.rect(2, 2, 158, 92, (255, 255, 255, 255), (150, 120, 90, 255), radius=18)
    p.poly([(68, 90), (92, 90), (80, 103)], (255, 255, 255, 255), (150, 120, 90, 255))
    p.rect(70, 86, 90, 92, (255, 255, 255, 255))
    return p.image()


# ---- icons and contact sheets ------------------------------------------------------------------
def compose(bones, displays, frames, pose=None, scale=1.0):
    """Draws a view at rest (or at `pose`: {bone: (dx, dy, drot)}) with `displays` {bone: display
    record} over the skin. Returns a picture with the origin at its bottom centre + margin."""
    by_name = {b['name']: b for b in bones}
    W, H = 420, 480
    ox, oy = W / 2, H - 40
    canvas = Image.new('RGBA', (W, H), (0, 0, 0, 0))

    def world(name):
        chain = []
        b = by_name[name]
        while True:
            chain.append(b)
            if 'parent' not in b:
                break
            b = by_name[b['parent']]
        # compose from the root: translate, rotate (clockwise)
        m = (1, 0, 0, 1, 0, 0)
        for b in reversed(chain):
            dx, dy, dr = (pose or {}).get(b['name'], (0, 0, 0))
            tx, ty = b.get('x', 0) + dx, b.get('y', 0) + dy
            r = -math.radians(b.get('rotation', 0) + dr)
            c, s = math.cos(r), math.sin(r)
            a, bb, cc, d, e, f = m
            e, f = a * tx + cc * ty + e, bb * tx + d * ty + f
            a, bb, cc, d = a * c + cc * s, bb * c + d * s, -a * s + cc * c, -bb * s + d * c
            m = (a, bb, cc, d, e, f)
        return m

    shown = []
    for b in bones:
        rec = displays.get(b['name'])
        if rec is None and b.get('displays') and b.get('display', 0) >= 0:
            rec = b['displays'][b.get('display', 0)]
        if rec is None:
            continue
        shown.append((b['z'], b['name'], rec))
    for _, name, rec in sorted(shown, key=lambda t: t[0]):
        img = frames.get(rec['name'])
        if img is None:
            continue
        a, bb, cc, d, e, f = world(name)
        px = a * rec.get('x', 0) + cc * rec.get('y', 0) + e
        py = bb * rec.get('x', 0) + d * rec.get('y', 0) + f
        angle = math.degrees(math.atan2(bb, a))
        anchor = rec.get('anchor', [0.5, 0.5])
        piece = img
        # rotate about the anchor: put the anchor at the centre of a padded picture first
        ax, ay = anchor[0] * img.width, (1 - anchor[1]) * img.height
        pad = int(math.hypot(img.width, img.height)) + 2
        holder = Image.new('RGBA', (2 * pad, 2 * pad), (0, 0, 0, 0))
        holder.alpha_composite(piece, (int(round(pad - ax)), int(round(pad - ay))))
        if abs(angle) > 0.01:
            holder = holder.rotate(angle, resample=Image.BICUBIC)
        canvas.alpha_composite(holder, (int(round(ox + px - pad)), int(round(oy - py - pad))))
    if scale != 1.0:
        canvas = canvas.resize((int(W * scale), int(H * scale)), Image.LANCZOS)
    return canvas


def pose_at(movement, frame):
    """The offsets of each bone at `frame` (linear between key frames)."""
    out = {}
    for t in movement['bones']:
        frames = t['frames']
        prev = frames[0]
        nxt = frames[-1]
        for k in frames:
            if k['frame'] <= frame:
                prev = k
            if k['frame'] >= frame:
                nxt = k
                break
        span = nxt['frame'] - prev['frame']
        w = 0 if span == 0 else (frame - prev['frame']) / span
        vals = [prev.get(key, 0) + (nxt.get(key, 0) - prev.get(key, 0)) * w for key in ('x', 'y', 'rotation')]
        out[t['bone']] = tuple(vals)
    return out


def icon_of(picture, size):
    bbox = picture.getbbox() or (0, 0, 1, 1)
    crop = picture.crop(bbox)
    w, h = size
    scale = min((w - 8) / crop.width, (h - 8) / crop.height)
    cw, ch = max(1, int(crop.width * scale)), max(1, int(crop.height * scale))
    small = crop.convert('RGBa').resize((cw, ch), Image.LANCZOS).convert('RGBA')
    icon = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    icon.alpha_composite(small, ((w - cw) // 2, (h - ch) // 2))
    return icon


def entry(id, cat, name, rec=0, mask=0, min_app=0, priority=0, served=False, isdisplay=1):
    e = {'id': id, 'category_id': cat, 'description': name, 'version': ITEM_VERSION, 'min_app_version': min_app,
         'priority': priority, 'recommendation': rec, 'mask': mask, 'isdisplay': isdisplay}
    if served:
        e['icon_url'] = 'thumbs/%d.png' % id
        e['package_url'] = 'packages/%d.zip' % id
    else:
        e['icon_url'] = ''
        e['package_url'] = ''
    return e


# ---- the whole run ----------------------------------------------------------------------------
def generate(out, served_dir, preview_dir=None):
    """Writes every avatar file through `out` (the generator's Output) and fills the face and
    cloth sections of the lists it has already written."""
    key = cipher.content_key()
    views = {}
    for view, name in (('front', 'KidFront'), ('back', 'KidBack')):
        pics = figure_pictures(view)
        png, plist, _, _ = sheet(name + '0', pics)
        bones = figure_bones(view)
        movs = motions(view)
        out.binary(name + '0.png', png)
        out.text(name + '0.plist', plist)
        out.text(name + '.ExportJson', json_text(armature_doc(name, bones, movs)))
        views[view] = (bones, movs, pics)
    for name, (pics, bones, movs) in marker_armatures().items():
        png, plist, _, _ = sheet(name + '0', pics)
        out.binary(name + '0.png', png)
        out.text(name + '0.plist', plist)
        out.text(name + '.ExportJson', json_text(armature_doc(name, bones, movs)))
    out.png('userinterface/kessa/bg_bubble.png', bubble())
    expr = json_text(expression_doc()).encode()
    out.binary('expression.json', expr)
    out.binary(cipher.twin_name('expression.json'), cipher.encipher(expr, key))

    all_frames = {}
    for view in views.values():
        all_frames.update(view[2])
    for part in FEATURES:
        all_frames['preview_%s.png' % part] = feature_picture(part, 'normal', 0)
    front_bones, back_bones = views['front'][0], views['back'][0]

    # defaults
    for id in sorted(DEFAULTS):
        files, frames = item_files(id, default_pictures(id))
        all_frames.update(frames)
        for name, data in sorted(with_twins(files, key).items()):
            out.binary('%d/%s' % (id, name), data)

    # clothing
    cloth_packaged, cloth_served = [], []
    outfits = {}
    for index, (id, slot, name, kind, pattern, rec, mask, min_app, served) in enumerate(CLOTHES):
        colour = item_colour(index)
        accent = lighter(colour)
        files, frames = item_files(id, item_pictures(id, slot, kind, pattern, colour, accent))
        all_frames.update(frames)
        outfits[id] = json.loads(files['%d.json' % id])
        cat = SLOTS[slot][1]
        e = entry(id, cat, name, rec, mask, min_app, priority=len(CLOTHES) - index, served=served)
        icon = icon_of(dressed(front_bones, all_frames, outfits, [id], focus=slot), (120, 120))
        if served:
            out.binary('%s/packages/%d.zip' % (served_dir, id), zip_bytes(sorted(with_twins(files, key).items())))
            out.png('%s/thumbs/%d.png' % (served_dir, id), icon)
            cloth_served.append(e)
        else:
            for fname, data in sorted(with_twins(files, key).items()):
                out.binary('%d/%s' % (id, fname), data)
            out.png('%d/dp.png' % id, icon)
            cloth_packaged.append(e)
    for index, (id, name, members, served) in enumerate(SUITS):
        doc = json_text({'parts': members}).encode()
        files = {'%d.json' % id: doc}
        gender = sex_code(id)
        icon = icon_of(dressed(front_bones, all_frames, outfits, members, gender=gender), (170, 290))
        e = entry(id, 107, name, priority=len(SUITS) - index, served=served)
        if served:
            out.binary('%s/packages/%d.zip' % (served_dir, id), zip_bytes(sorted(with_twins(files, key).items())))
            out.png('%s/thumbs/%d.png' % (served_dir, id), icon)
            cloth_served.append(e)
        else:
            for fname, data in sorted(with_twins(files, key).items()):
                out.binary('%d/%s' % (id, fname), data)
            out.png('%d/dp.png' % id, icon)
            cloth_packaged.append(e)

    # faces
    face_packaged, face_served = [], []
    served_faces = {int('3%d00%d%04d' % (1, 3, 11)), int('3%d00%d%04d' % (2, 5, 11)), int('3%d00%d%04d' % (0, 1, 12))}
    for part, cat, id, style in face_ids():
        images = face_files(part, style)
        e = entry(id, cat, part, priority=10 - style, served=id in served_faces)
        head = head_skin(False, style) if part == 'face' else None
        icon = icon_of(head if head is not None else list(images.values())[0], (120, 120))
        if id in served_faces:
            files = {n: png_bytes(img) for n, img in images.items()}
            files['%d.json' % id] = json_text(e).encode()
            out.binary('%s/packages/%d.zip' % (served_dir, id), zip_bytes(sorted(with_twins(files, key).items())))
            out.png('%s/thumbs/%d.png' % (served_dir, id), icon)
            face_served.append(e)
        else:
            for n, img in sorted(images.items()):
                out.png('%d/%s' % (id, n), img)
            out.png('%d/dp.png' % id, icon)
            face_packaged.append(e)

    fill_lists(out, served_dir, cloth_packaged, cloth_served, face_packaged, face_served)
    if preview_dir:
        contact_sheets(preview_dir, views, all_frames, outfits)


def dressed(bones, frames, outfits, ids, focus=None, gender=1, pose=None, view='front'):
    displays = {}
    for id in ids:
        doc = outfits.get(id)
        if not doc:
            continue
        for bone_name in doc['keys'].split(','):
            displays[bone_name] = doc[bone_name]
    names = {b['name'] for b in bones}
    if focus is None:
        for part in FEATURES:
            displays[part] = {'name': 'preview_%s.png' % part, 'x': 0, 'y': 0}
    displays = {k: v for k, v in displays.items() if k in names}
    hat = any(k in displays for k in ('hat_0', 'hat_1', 'bhat'))
    for k in ('hair_0', 'bhair_0') if hat else ('hair_hat', 'bhair_1'):
        displays.pop(k, None)
    if focus is None:
        return compose(bones, displays, frames, pose)
    # an icon shows the item alone
    return compose([b for b in bones], {k: v for k, v in displays.items()}, {k: v for k, v in frames.items()
                                                                             if k.split('_')[0].isdigit()}, pose)


def fill_lists(out, served_dir, cloth_packaged, cloth_served, face_packaged, face_served):
    def cat_obj(c, version):
        return {'id': c[0], 'parent_id': c[1], 'priority': c[2], 'description': c[3], 'version': version,
                'min_app_version': 0}

    def update(rel, changes):
        path = os.path.join(out.root, rel)
        with open(path, encoding='utf-8') as f:
            doc = json.load(f)
        doc.update(changes)
        out.json(rel, doc)

    update('category.json', {'face': [cat_obj(c, LIST_VERSION) for c in FACE_CATEGORIES],
                             'cloth': [cat_obj(c, LIST_VERSION) for c in CLOTH_CATEGORIES]})
    update('material.json', {'cloth': sorted(cloth_packaged, key=lambda e: e['id']),
                             'face': sorted(face_packaged, key=lambda e: e['id'])})
    update('%s/lists/material.json' % served_dir, {'cloth': sorted(cloth_served, key=lambda e: e['id']),
                                                   'face': sorted(face_served, key=lambda e: e['id'])})


def contact_sheets(preview_dir, views, frames, outfits):
    os.makedirs(preview_dir, exist_ok=True)
    outfit_a = [210100002, 210400001, 210500002, 210600002]
    for view, (bones, movs, _) in views.items():
        frames_per = 4
        cell = (210, 240)
        sheet_img = Image.new('RGBA', (cell[0] * frames_per, cell[1] * len(movs)), (235, 240, 230, 255))
        for row, mov in enumerate(movs):
            for col in range(frames_per):
                f = round(mov['duration'] * col / frames_per)
                pic = dressed(bones, frames, outfits, outfit_a, pose=pose_at(mov, f))
                pic = pic.resize((cell[0], int(pic.height * cell[0] / pic.width)), Image.LANCZOS)
                sheet_img.alpha_composite(pic.crop((0, 0, cell[0], cell[1])), (col * cell[0], row * cell[1]))
            ImageDraw.Draw(sheet_img).text((4, row * cell[1] + 4), mov['name'], fill=(0, 0, 0, 255))
        sheet_img.save(os.path.join(preview_dir, 'avatar_%s_motions.png' % view))
    ids = [c[0] for c in CLOTHES]
    cols = 10
    cell = (140, 160)
    img = Image.new('RGBA', (cols * cell[0], cell[1] * ((len(ids) + cols - 1) // cols)), (235, 240, 230, 255))
    for i, id in enumerate(ids):
        pic = dressed(views['front'][0], frames, outfits, [id])
        pic = pic.resize((cell[0], int(pic.height * cell[0] / pic.width)), Image.LANCZOS)
        img.alpha_composite(pic.crop((0, 0, cell[0], cell[1])), ((i % cols) * cell[0], (i // cols) * cell[1]))
    img.save(os.path.join(preview_dir, 'avatar_clothes.png'))
    img = Image.new('RGBA', (len(SUITS) * 210, 480), (235, 240, 230, 255))
    for i, (id, name, members, served) in enumerate(SUITS):
        pic = dressed(views['front'][0], frames, outfits, members)
        img.alpha_composite(pic.resize((210, 240), Image.LANCZOS), (i * 210, 0))
        pic = dressed(views['back'][0], frames, outfits, members)
        img.alpha_composite(pic.resize((210, 240), Image.LANCZOS), (i * 210, 240))
    img.save(os.path.join(preview_dir, 'avatar_suits.png'))
