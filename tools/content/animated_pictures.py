"""Animated pictures the development server hands out: GIF bytes under ".png" names.

Some demo players wear an animated avatar picture and one guestbook note carries an animated
photo, so the game's GIF playback shows somewhere. Note cards only fetch addresses ending in
".png", hence the names. Every frame is drawn here, so the files come out the same each run.
"""

import io
import math

from PIL import Image, ImageDraw

# (file name, skin, hair, background, pigtails) of the avatar pictures.
AVATARS = [
    ('avatar_boy.png', (255, 224, 189), (92, 58, 33), (255, 214, 153), False),
    ('avatar_girl.png', (255, 218, 196), (150, 72, 40), (255, 190, 200), True),
]
AVATAR_SIZE = 100
NOTE_SIZE = 120
FRAMES = 8


def _gif_bytes(frames, duration):
    buf = io.BytesIO()
    frames[0].save(buf, format='GIF', save_all=True, append_images=frames[1:], duration=duration,
                   loop=0, disposal=1, optimize=False)
    return buf.getvalue()


def _avatar_frame(index, skin, hair, background, pigtails):
    img = Image.new('RGB', (AVATAR_SIZE, AVATAR_SIZE), background)
    d = ImageDraw.Draw(img)
    bob = round(3 * math.sin(2 * math.pi * index / FRAMES))
    cx, cy = AVATAR_SIZE // 2, AVATAR_SIZE // 2 + 6 + bob
    if pigtails:
        for side in (-1, 1):
            px = cx + side * 38
            d.ellipse((px - 12, cy - 14, px + 12, cy + 12), fill=hair)
            d.ellipse((px - side * 10 - 4, cy - 18, px - side * 10 + 4, cy - 10), fill=(240, 90, 120))
    d.ellipse((cx - 34, cy - 40, cx + 34, cy + 8), fill=hair)           # hair behind
    d.ellipse((cx - 30, cy - 32, cx + 30, cy + 28), fill=skin)          # face
    d.pieslice((cx - 32, cy - 42, cx + 32, cy + 10), 180, 360, fill=hair)  # fringe
    blink = index in (5, 6)
    for ex in (cx - 12, cx + 12):
        if blink:
            d.line((ex - 5, cy + 2, ex + 5, cy + 2), fill=(60, 40, 30), width=3)
        else:
            d.ellipse((ex - 5, cy - 4, ex + 5, cy + 8), fill=(60, 40, 30))
            d.ellipse((ex - 2, cy - 2, ex + 1, cy + 1), fill=(255, 255, 255))
    d.ellipse((cx - 22, cy + 10, cx - 14, cy + 16), fill=(255, 160, 160))  # cheeks
    d.ellipse((cx + 14, cy + 10, cx + 22, cy + 16), fill=(255, 160, 160))
    d.arc((cx - 9, cy + 8, cx + 9, cy + 20), 20, 160, fill=(160, 60, 50), width=3)
    return img


def _note_frame(index):
    img = Image.new('RGB', (NOTE_SIZE, NOTE_SIZE), (255, 246, 228))
    d = ImageDraw.Draw(img)
    beat = 1.0 + 0.12 * max(0.0, math.sin(2 * math.pi * index / FRAMES))
    cx, cy, r = NOTE_SIZE / 2, NOTE_SIZE / 2 + 4, 22 * beat
    d.ellipse((cx - 2 * r, cy - 1.6 * r, cx, cy + 0.3 * r), fill=(235, 80, 100))
    d.ellipse((cx, cy - 1.6 * r, cx + 2 * r, cy + 0.3 * r), fill=(235, 80, 100))
    d.polygon([(cx - 1.95 * r, cy - 0.45 * r), (cx + 1.95 * r, cy - 0.45 * r), (cx, cy + 1.7 * r)],
              fill=(235, 80, 100))
    # A sparkle that walks round the heart.
    angle = 2 * math.pi * index / FRAMES
    sx, sy = cx + 44 * math.cos(angle), cy - 6 + 40 * math.sin(angle)
    d.polygon([(sx, sy - 7), (sx + 2, sy - 2), (sx + 7, sy), (sx + 2, sy + 2), (sx, sy + 7),
               (sx - 2, sy + 2), (sx - 7, sy), (sx - 2, sy - 2)], fill=(255, 200, 60))
    return img


def write(out):
    """Writes served/animated/: two avatar pictures and one note photo."""
    for name, skin, hair, background, pigtails in AVATARS:
        frames = [_avatar_frame(i, skin, hair, background, pigtails) for i in range(FRAMES)]
        out.binary('served/animated/' + name, _gif_bytes(frames, 120))
    out.binary('served/animated/note_heart.png', _gif_bytes([_note_frame(i) for i in range(FRAMES)], 90))
