"""The game's sounds, synthesised: clicks, chimes, whooshes, footsteps, and the avatar's voice
lines as short wordless child-like syllables (higher for girls, lower for boys). Each is made as
16-bit mono samples and encoded with Debian's lame at one fixed setting, which gives the same
bytes on every run."""

import array
import math
import os
import random
import subprocess
import tempfile
import wave

RATE = 22050
LAME = ['lame', '--quiet', '-m', 'm', '--cbr', '-b', '64', '--noreplaygain']
TAU = 2 * math.pi


class Track:
    def __init__(self, seconds):
        self.s = [0.0] * int(seconds * RATE)

    def add(self, start, samples, gain=1.0):
        i0 = int(start * RATE)
        for i, v in enumerate(samples):
            if i0 + i < len(self.s):
                self.s[i0 + i] += v * gain

    def pcm(self):
        peak = max(1e-6, max(abs(v) for v in self.s))
        scale = 0.8 * 32767 / peak
        fade = int(0.004 * RATE)
        out = array.array('h', (int(v * scale) for v in self.s))
        for i in range(min(fade, len(out))):
            out[-1 - i] = int(out[-1 - i] * i / fade)
        return out.tobytes()


def env(n, attack=0.005, decay=None):
    """An attack then an exponential fall over n samples."""
    a = max(1, int(attack * RATE))
    d = decay or n / RATE / 4
    return [min(1.0, i / a) * math.exp(-max(0, i - a) / (d * RATE)) for i in range(n)]


def tone(freq, seconds, end=None, shape='sine', attack=0.005, decay=None, vibrato=0.0):
    n = int(seconds * RATE)
    e = env(n, attack, decay)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / n
        f = freq if end is None else freq * (end / freq) ** t
        if vibrato:
            f *= 1 + vibrato * math.sin(TAU * 6 * i / RATE)
        ph += TAU * f / RATE
        if shape == 'sine':
            v = math.sin(ph)
        elif shape == 'bell':
            v = math.sin(ph) + 0.4 * math.sin(2.76 * ph) + 0.2 * math.sin(5.4 * ph)
        else:  # soft square
            v = math.tanh(3 * math.sin(ph))
        out.append(v * e[i])
    return out


def noise(seconds, seed, cutoff=0.2, attack=0.002, decay=None, sweep=None):
    """Filtered noise; `cutoff` is the one-pole filter's coefficient (small = dull)."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    e = env(n, attack, decay)
    out = []
    y = 0.0
    for i in range(n):
        c = cutoff if sweep is None else cutoff + (sweep - cutoff) * i / n
        y += c * (rnd.uniform(-1, 1) - y)
        out.append(y * e[i])
    return out


# ---- effects
def click():
    t = Track(0.09)
    t.add(0, tone(1100, 0.08, 650, decay=0.02))
    t.add(0, noise(0.02, 1, 0.6, decay=0.004), 0.3)
    return t


def chime(notes, step=0.09, length=0.5, shape='bell', gain=1.0):
    t = Track(step * (len(notes) - 1) + length)
    for i, f in enumerate(notes):
        t.add(i * step, tone(f, length, decay=length / 3, shape=shape), gain)
    return t


def steps():
    t = Track(0.6)
    for k, start in enumerate((0.02, 0.32)):
        t.add(start, noise(0.09, 10 + k, 0.08, decay=0.025))
        t.add(start, tone(120 - 10 * k, 0.08, 70, decay=0.02), 0.6)
    return t


def boing():
    t = Track(0.4)
    t.add(0, tone(180, 0.38, 720, shape='square', decay=0.12, vibrato=0.03), 0.6)
    return t


def knock():
    t = Track(0.5)
    for k, start in enumerate((0.02, 0.2)):
        t.add(start, tone(420, 0.09, 300, decay=0.02), 0.8)
        t.add(start, noise(0.05, 20 + k, 0.3, decay=0.01), 0.5)
    return t


def swoosh(seed, seconds=0.35, up=True):
    t = Track(seconds)
    t.add(0, noise(seconds, seed, 0.05 if up else 0.5, attack=seconds * 0.4, decay=seconds / 4,
                   sweep=0.5 if up else 0.05))
    return t


def hammer():
    t = Track(0.75)
    for k, start in enumerate((0.02, 0.26, 0.5)):
        t.add(start, tone(700 - 80 * k, 0.1, 500, decay=0.02), 0.7)
        t.add(start, noise(0.04, 30 + k, 0.5, decay=0.01), 0.6)
    return t


def kiss():
    t = Track(0.4)
    t.add(0, noise(0.05, 40, 0.6, decay=0.01), 0.7)
    t.add(0.04, tone(900, 0.3, 1400, decay=0.08, vibrato=0.02), 0.6)
    return t


def poof():
    t = Track(0.45)
    t.add(0, noise(0.4, 50, 0.4, decay=0.1, sweep=0.04))
    t.add(0, tone(600, 0.3, 200, decay=0.08), 0.4)
    return t


def tick():
    t = Track(0.06)
    t.add(0, tone(1800, 0.05, 1500, decay=0.01))
    return t


def mix(*tracks):
    t = Track(max(len(x.s) for x in tracks) / RATE)
    for x in tracks:
        t.add(0, x.s)
    return t


# ---- voices: each syllable a vowel's formants over harmonics of a moving pitch
VOWELS = {'a': (800, 1300), 'o': (500, 900), 'i': (330, 2300), 'e': (500, 1900), 'u': (350, 800), 'm': (250, 1100)}


def syllable(f0, f1, seconds, vowel, wobble=0.0):
    n = int(seconds * RATE)
    fa, fb = VOWELS[vowel]
    e = env(n, 0.02, seconds / 2.2)
    out = []
    ph = 0.0
    weights = []
    for i in range(n):
        t = i / n
        f = f0 * (f1 / f0) ** t * (1 + wobble * math.sin(TAU * 7 * i / RATE))
        ph += TAU * f / RATE
        if i % 64 == 0:
            # the formant weights follow the slowly moving pitch; every 64 samples is enough
            weights = [(h, math.exp(-((f * h - fa) / 260) ** 2) + 0.6 * math.exp(-((f * h - fb) / 360) ** 2) + 0.15 / h)
                       for h in range(1, 9)]
        out.append(sum(w * math.sin(h * ph) for h, w in weights) * e[i])
    return out


# (pitch contour per syllable as factors of the base pitch, vowel, length)
LINES = {
    'stand': [(1.0, 1.1, 'a', 0.16), (1.2, 1.0, 'i', 0.2)],
    'editor': [(1.0, 1.3, 'o', 0.18), (1.3, 1.5, 'e', 0.22)],
    'closet': [(1.2, 1.4, 'a', 0.14), (1.1, 1.3, 'i', 0.14), (1.4, 1.2, 'a', 0.24)],
    'mengda': [(1.0, 1.0, 'm', 0.18), (1.3, 1.5, 'a', 0.26)],
    'tired': [(1.1, 0.8, 'a', 0.45), (0.8, 0.7, 'o', 0.35)],
    'jianjiande': [(1.1, 1.2, 'i', 0.12), (1.2, 1.3, 'a', 0.12), (1.0, 1.4, 'e', 0.22)],
    'sit': [(1.3, 1.0, 'u', 0.12), (1.0, 0.9, 'a', 0.2)],
    'sleep': [(0.9, 0.85, 'm', 0.5), (0.85, 0.8, 'u', 0.5)],
    'surprise': [(1.0, 1.7, 'o', 0.35)],
    'cry': [(1.5, 1.1, 'e', 0.4, 0.04), (1.3, 0.9, 'u', 0.45, 0.05)],
    'laugh': [(1.4, 1.3, 'a', 0.1), (1.35, 1.25, 'a', 0.1), (1.3, 1.2, 'a', 0.1), (1.25, 1.1, 'a', 0.16)],
}


def voice(line, girl):
    base = 330 if girl else 250
    parts = LINES[line]
    gap = 0.04
    total = sum(p[3] for p in parts) + gap * len(parts) + 0.05
    t = Track(total)
    at = 0.01
    for p in parts:
        f0, f1, vowel, length = p[:4]
        wobble = p[4] if len(p) > 4 else 0.01
        t.add(at, syllable(base * f0, base * f1, length, vowel, wobble))
        at += length + gap
    return t


def effects():
    c5, e5, g5, c6, e6, g6 = 523, 659, 784, 1047, 1319, 1568
    return {
        'FX_click_st.mp3': click(),
        'FX_visit_random_st.mp3': chime([g5, c6, e6, g6], 0.08, 0.6),
        'effect_walk.mp3': steps(),
        'fx_av_jump.mp3': boing(),
        'ui12_message.mp3': chime([e6, c6], 0.12, 0.5),
        'ui14_mail.mp3': mail(),
        'ui13_signin.mp3': chime([c6, e6, g6], 0.1, 0.45),
        'ui15_friend.mp3': chime([g5, c6], 0.1, 0.35, shape='sine'),
        'ui16_knock.mp3': knock(),
        'ui17_makeup.mp3': chime([c6, 1175, e6, 1397, g6], 0.05, 0.35),
        'ui18_dressup.mp3': mix(swoosh(3, 0.3), chime([e6, g6, 2093], 0.06, 0.4, gain=0.6)),
        'ui19_build.mp3': hammer(),
        'ui11_setup.mp3': chime([g5, e6], 0.06, 0.3),
        'ui21_kiss.mp3': kiss(),
        'ui24_buy.mp3': chime([1976, 2637], 0.07, 0.4),
        'save_room.mp3': chime([c5, e5, g5, c6], 0.07, 0.7),
        'shine_star.mp3': chime([2093, 2637, 3136, 2637, 3136], 0.05, 0.3, gain=0.7),
        'FX_delete_st.mp3': poof(),
        'fx_cell.mp3': tick(),
        'ui13_signin_ok.mp3': chime([c5, e5, g5, c6, e6, g6], 0.07, 0.7),
    }


def mail():
    t = Track(0.7)
    t.add(0, swoosh(2, 0.3).s, 0.7)
    t.add(0.25, tone(1568, 0.4, decay=0.12, shape='bell'), 0.9)
    return t


# voice line numbers: (line, girl)
VOICES = {
    1: ('stand', False), 2: ('editor', False), 3: ('closet', False), 4: ('mengda', False), 5: ('tired', False),
    6: ('jianjiande', False), 7: ('sit', False), 8: ('sleep', False), 9: ('surprise', False), 10: ('cry', False),
    11: ('laugh', False),
    13: ('editor', True), 14: ('closet', True), 15: ('mengda', True), 16: ('tired', True), 17: ('jianjiande', True),
    18: ('sit', True), 19: ('sleep', True), 20: ('surprise', True), 21: ('cry', True), 22: ('laugh', True),
}


def encode(track, scratch):
    """lame reads the samples from a WAV file (its raw-input mode on a pipe is not reliable)."""
    source = os.path.join(scratch, 'sound.wav')
    with wave.open(source, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(track.pcm())
    return subprocess.run(LAME + [source, '-'], stdout=subprocess.PIPE, check=True).stdout


def write(out):
    tracks = effects()
    for n, (line, girl) in VOICES.items():
        tracks['real_%d.mp3' % n] = voice(line, girl)
    with tempfile.TemporaryDirectory() as scratch:
        for name in sorted(tracks):
            out.binary(name, encode(tracks[name], scratch))
    return sorted(tracks)
