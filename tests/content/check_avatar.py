#!/usr/bin/python3
"""Checks the avatar content the way the game reads it: the two armature views, their bones,
motions and frame events, "expression.json", the clothing and face records with their files,
the suits, the built-in defaults, the tap markers and the note bubble. Every rule is restated
here from the formats, independent of the generator's code."""

import argparse
import io
import json
import os
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image

CONTENT = None
VERSION_CODE = 100

MOTIONS = ['stand', 'walk', 'sit01', 'sleep_01', 'jumpwash', 'flower', 'clean', 'jianjiande', 'mengda', 'tired',
           'suprise', 'laugh', 'cry', 'pose_stand']
POSE_COPIES = {'pose_suprise': 'suprise', 'pose_tired': 'tired', 'pose_laugh': 'laugh',
               'pose_mengmengda': 'mengda', 'pose_cry': 'cry', 'sleep': 'sleep_01'}
MOODS = ['smile', 'surprise', 'tired', 'laugh', 'xiangmu', 'cry']
FRONT_LOOKUPS = ['bone_head', 'brow', 'eyes', 'nose', 'mouth', 'hair_0', 'hair_hat', 'hair_2', 'hair_1', 'hat_0',
                 'hat_1', 'chest', 'pelvis', 'l_foot', 'bone_body']
BACK_LOOKUPS = ['bhair_0', 'bhair_1', 'bhat', 'bone_bbody']
FRONT_WEARABLE = ['hair_0', 'hair_1', 'hair_2', 'hair_hat', 'hat_0', 'hat_1', 'glass', 'chest', 'l_arm', 'r_arm',
                  'pelvis', 'l_leg', 'r_leg', 'l_foot', 'r_foot']
BACK_WEARABLE = ['bhair_0', 'bhair_1', 'bhat', 'bchest', 'bl_arm', 'br_arm', 'bpelvis', 'bl_leg', 'br_leg',
                 'bl_foot', 'br_foot']
FACE_BONES = {'brow', 'eyes', 'nose', 'mouth'}
FACE_CATEGORIES = {111101: 'face', 111103: 'eyes', 111104: 'nose', 111105: 'mouth', 111106: 'brow'}
FACE_DEFAULTS = {300010002: 'face', 300030000: 'eyes', 300060008: 'brow', 300040000: 'nose', 300050000: 'mouth'}
DEFAULTS = {1000: 'shoes', 1001: 'hair', 2001: 'hair', 1002: 'top', 2002: 'top', 1003: 'bottom', 2003: 'bottom'}
RECORD_KEYS = ('id', 'category_id', 'description', 'package_url', 'icon_url')


def path(rel):
    return os.path.join(CONTENT, rel)


def load(rel):
    with open(path(rel), encoding='utf-8') as f:
        return json.load(f)


def twin(name):
    stem, ext = os.path.splitext(name)
    return (stem if ext else name) + '.wo'


def structural(name):
    return name in ('animation_0', 'animation_1') or name.startswith('bone_')


def clothing_bone(name):
    return not structural(name) and name not in FACE_BONES


def sex_code(id):
    v = abs(id)
    while v > 99:
        v //= 10
    return v % 10 if v % 10 in (1, 2) else 0


def plist_frames(text):
    root = ET.fromstring(text)
    top = root.find('dict')
    items = list(top)
    for i, el in enumerate(items):
        if el.tag == 'key' and el.text == 'frames':
            frames = items[i + 1]
            return [k.text for k in frames if k.tag == 'key']
    return []


def plist_rects(text):
    """{frame name: (x, y, w, h)} of an atlas index."""
    items = list(ET.fromstring(text).find('dict'))
    for i, el in enumerate(items):
        if el.tag == 'key' and el.text == 'frames':
            frames = list(items[i + 1])
            out = {}
            for k, d in zip(frames[0::2], frames[1::2]):
                fields = list(d)
                values = {a.text: float(b.text) for a, b in zip(fields[0::2], fields[1::2])}
                out[k.text] = tuple(int(values[n]) for n in ('x', 'y', 'w', 'h'))
            return out
    return {}


class Package:
    """An item's files: a packaged folder "<id>/" or a served zip (flat)."""

    def __init__(self, id, served):
        self.id = id
        self.zip = None
        if served:
            with open(path('served/packages/%d.zip' % id), 'rb') as f:
                self.zip = zipfile.ZipFile(io.BytesIO(f.read()))

    def has(self, name):
        if self.zip:
            return name in self.zip.namelist()
        return os.path.isfile(path('%d/%s' % (self.id, name)))

    def read(self, name):
        if self.zip:
            return self.zip.read(name)
        with open(path('%d/%s' % (self.id, name)), 'rb') as f:
            return f.read()


class AvatarContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.front = load('KidFront.ExportJson')
        cls.back = load('KidBack.ExportJson')
        cls.views = {'front': cls.front, 'back': cls.back}
        cls.bones = {v: {b['name']: b for b in doc['bones']} for v, doc in cls.views.items()}
        cls.expression = load('expression.json')
        material, served = load('material.json'), load('served/lists/material.json')
        cls.cloth = [(e, False) for e in material['cloth']] + [(e, True) for e in served['cloth']]
        cls.face = [(e, False) for e in material['face']] + [(e, True) for e in served['face']]
        cls.cloth_by_id = {e['id']: e for e, _ in cls.cloth}
        cats = load('category.json')
        cls.cloth_categories = {c['id']: c for c in cats['cloth']}
        cls.face_categories = {c['id']: c for c in cats['face']}

    def test_files_of_the_armatures_markers_and_bubble(self):
        for stem in ('KidFront', 'KidBack', 'PointClick', 'MarkClick'):
            for name in (stem + '0.png', stem + '0.plist', stem + '.ExportJson'):
                self.assertTrue(os.path.isfile(path(name)), name)
            doc = load(stem + '.ExportJson')
            self.assertEqual(doc['format'], 'lumicot-armature')
            self.assertEqual(doc['atlases'], [{'index': stem + '0.plist', 'image': stem + '0.png'}])
        for stem in ('PointClick', 'MarkClick'):
            first = load(stem + '.ExportJson')['movements'][0]
            self.assertFalse(first['loop'], stem)
            self.assertLessEqual(first['duration'], 16, stem)
        with Image.open(path('shadow.png')) as im:
            self.assertEqual(im.size, (64, 24))
        with Image.open(path('userinterface/kessa/bg_bubble.png')) as im:
            w, h = im.size
            self.assertGreaterEqual(w, 147)
            self.assertGreaterEqual(h, 90)
            # the text area is plain
            rgba = im.convert('RGBA')
            colours = {rgba.getpixel((x, y)) for x in range(20, 140, 8) for y in range(10, 80, 8)}
            self.assertEqual(len(colours), 1)
        self.assertTrue(os.path.isfile(path(twin('expression.json'))))

    def test_bones_the_code_looks_up_and_unique_names(self):
        for name in FRONT_LOOKUPS + FRONT_WEARABLE:
            self.assertIn(name, self.bones['front'], name)
        for name in BACK_LOOKUPS + BACK_WEARABLE:
            self.assertIn(name, self.bones['back'], name)
        self.assertNotIn('bone_head', self.bones['back'])
        shared = set(self.bones['front']) & set(self.bones['back'])
        self.assertLessEqual(shared, {'animation_0', 'animation_1'}, shared)
        for name in self.bones['back']:
            if clothing_bone(name):
                self.assertTrue(name.startswith('b'), name)

    def test_clothing_and_face_bones_carry_nothing_of_their_own(self):
        for view, doc in self.views.items():
            for b in doc['bones']:
                if not structural(b['name']):
                    self.assertFalse(b.get('displays'), '%s %s' % (view, b['name']))
            for m in doc['movements']:
                for t in m['bones']:
                    if structural(t['bone']):
                        continue
                    for k in t['frames']:
                        self.assertNotIn('display', k, '%s %s %s' % (view, m['name'], t['bone']))

    def test_motions_and_their_events(self):
        expressions = self.expression['expression'].split(',')
        for view, doc in self.views.items():
            movements = {m['name']: m for m in doc['movements']}
            for name in MOTIONS + list(POSE_COPIES):
                self.assertIn(name, movements, '%s %s' % (view, name))
            for copy, source in POSE_COPIES.items():
                self.assertEqual(movements[copy]['bones'], movements[source]['bones'], copy)
            for name, m in movements.items():
                self.assertEqual(m['loop'], name != 'jianjiande', name)
                for t in m['bones']:
                    for k in t['frames']:
                        if 'event' not in k:
                            continue
                        if t['bone'] == 'bone_head':
                            self.assertIn(k['event'], expressions, name)
                        elif t['bone'] in ('bone_body', 'bone_bbody'):
                            self.assertTrue(k['event'] == 'takeOff' or k['event'] in movements, name)
                        else:
                            self.fail('%s %s: event on %s' % (view, name, t['bone']))
            body = 'bone_body' if view == 'front' else 'bone_bbody'

            def events(motion, bone):
                return [(k['frame'], k['event']) for t in movements[motion]['bones'] if t['bone'] == bone
                        for k in t['frames'] if 'event' in k]
            self.assertIn((0, 'takeOff'), events('jumpwash', body), view)
            self.assertIn((movements['jianjiande']['duration'], 'stand'), events('jianjiande', body), view)
            self.assertEqual(events('stand', 'bone_head'), [])
            if view == 'front':
                want = {'walk': 'normal', 'pose_stand': 'smile', 'suprise': 'surprise', 'tired': 'tired',
                        'laugh': 'laugh', 'mengda': 'xiangmu', 'cry': 'cry', 'sit01': 'smile', 'flower': 'smile',
                        'jianjiande': 'smile', 'jumpwash': 'laugh', 'sleep_01': 'sleep', 'sleep': 'sleep',
                        'clean': 'normal'}
                for motion, mood in want.items():
                    self.assertIn((0, mood), events(motion, 'bone_head'), motion)

    def test_expression_file(self):
        e = self.expression
        self.assertEqual(e['faceBone'], 'bone_head')
        self.assertIn('bone_head', e['face'])
        self.assertEqual(set(e['featureBone'].split(',')), FACE_BONES)
        names = e['expression'].split(',')
        for name in ['normal'] + MOODS + ['sleep']:
            self.assertIn(name, names)
        for name in names:
            self.assertEqual(set(e[name]), FACE_BONES, name)

    def check_item(self, id, package, where):
        self.assertTrue(package.has('%d.json' % id), where)
        self.assertTrue(package.has(twin('%d.json' % id)), where)
        doc = json.loads(package.read('%d.json' % id))
        frames = plist_frames(package.read('%d_p.plist' % id))
        Image.open(io.BytesIO(package.read('%d_p.png' % id))).verify()
        for f in frames:
            self.assertTrue(f.startswith(str(id)), '%s frame %s' % (where, f))
        keys = doc['keys'].split(',')
        self.assertTrue(keys, where)
        for bone in keys:
            self.assertTrue(bone in self.bones['front'] or bone in self.bones['back'], '%s %s' % (where, bone))
            self.assertTrue(clothing_bone(bone), '%s %s' % (where, bone))
            self.assertIn(doc[bone]['name'], frames, '%s %s' % (where, bone))
        return keys

    def test_clothing_records_and_packages(self):
        for e, served in self.cloth:
            where = 'cloth %d' % e['id']
            for key in RECORD_KEYS:
                self.assertIn(key, e, where)
            self.assertGreater(e['id'], 99999, where)
            self.assertIn(e['category_id'], self.cloth_categories, where)
            if served:
                self.assertTrue(os.path.isfile(path('served/thumbs/%d.png' % e['id'])), where)
            else:
                self.assertTrue(os.path.isfile(path('%d/dp.png' % e['id'])), where)
            package = Package(e['id'], served)
            if e['category_id'] == 107:
                members = json.loads(package.read('%d.json' % e['id']))['parts']
                self.assertTrue(members, where)
                for m in members:
                    self.assertIn(m, self.cloth_by_id, where)
                    self.assertEqual(sex_code(m), sex_code(e['id']), '%s member %d' % (where, m))
                continue
            keys = self.check_item(e['id'], package, where)
            if e['category_id'] == 101:
                for bone in ('hair_0', 'hair_hat', 'bhair_0', 'bhair_1'):
                    self.assertIn(bone, keys, where)
            if e['category_id'] != 109:
                self.assertTrue(any(k in self.bones['back'] for k in keys), '%s names no back bone' % where)
            if 'l_foot' in keys:
                self.assertIn('r_foot', keys, where)

    def test_every_slot_offers_each_gender_two_choices(self):
        slots = {101, 102, 103, 105, 106, 109}
        for gender in (1, 2):
            for slot in slots:
                n = sum(1 for e, _ in self.cloth if e['category_id'] == slot and sex_code(e['id']) in (0, gender))
                self.assertGreaterEqual(n, 2, 'gender %d slot %d' % (gender, slot))
        self.assertGreaterEqual(sum(1 for e, _ in self.cloth if e['recommendation'] > 0), 10)
        self.assertEqual(sum(1 for e, _ in self.cloth if e['mask'] == 2), 2)
        self.assertEqual(sum(1 for e, _ in self.cloth if e['min_app_version'] > VERSION_CODE), 2)
        self.assertEqual(sum(1 for e, _ in self.cloth if e['category_id'] == 107), 6)
        self.assertGreaterEqual(sum(1 for e, served in self.cloth if served), 8)

    def test_categories(self):
        for cats in (self.cloth_categories, self.face_categories):
            for c in cats.values():
                self.assertEqual(set(c), {'id', 'parent_id', 'priority', 'description', 'version',
                                          'min_app_version'})
                self.assertEqual(c['parent_id'], 0)
        self.assertEqual(set(self.face_categories), set(FACE_CATEGORIES))
        ordered = sorted(self.cloth_categories.values(), key=lambda c: c['priority'])
        self.assertEqual({ordered[0]['id'], ordered[1]['id']}, {107, 108})

    def test_face_parts(self):
        ids = {e['id']: e for e, _ in self.face}
        for id, part in FACE_DEFAULTS.items():
            self.assertIn(id, ids)
            self.assertEqual(ids[id]['description'], part)
        for e, served in self.face:
            where = 'face %d' % e['id']
            for key in RECORD_KEYS:
                self.assertIn(key, e, where)
            part = FACE_CATEGORIES[e['category_id']]
            self.assertEqual(e['description'], part, where)
            package = Package(e['id'], served)
            if part == 'face':
                images = set(self.expression['face'].values())
            else:
                images = {self.expression[n][part] for n in self.expression['expression'].split(',')}
            for image in images:
                self.assertTrue(package.has(image), '%s %s' % (where, image))
            if served:
                self.assertTrue(package.has('%d.json' % e['id']), where)
            else:
                self.assertTrue(os.path.isfile(path('%d/dp.png' % e['id'])), where)
        for part in FACE_CATEGORIES.values():
            self.assertGreaterEqual(sum(1 for e, _ in self.face if e['description'] == part), 5, part)

    def hair_drop(self, id, package, bone):
        """How far below the head's centre the opaque pixels of a hair's picture for `bone` reach
        (design points, y up), or None when the hair has no such picture."""
        doc = json.loads(package.read('%d.json' % id))
        if bone not in doc:
            return None
        fx, fy, fw, fh = plist_rects(package.read('%d_p.plist' % id))[doc[bone]['name']]
        atlas = Image.open(io.BytesIO(package.read('%d_p.png' % id))).convert('RGBA')
        box = atlas.crop((fx, fy, fx + fw, fy + fh)).getchannel('A').point(lambda a: 255 if a > 32 else 0).getbbox()
        self.assertIsNotNone(box, '%d %s is empty' % (id, bone))
        ax, ay = doc[bone]['anchor']
        top = doc[bone]['y'] + (1 - ay) * fh
        return top - box[3]

    def test_only_long_hair_falls_past_the_eyes_under_a_hat(self):
        # Long hair is the kind whose lock behind the head hangs below the chin; the rest is
        # short, and under a hat a short hair may show no more than sideburns.
        eyes = self.bones['front']['eyes']['y']
        head = self.bones['front']['bone_head']['displays'][0]['name']
        chin = -plist_rects(open(path('KidFront0.plist'), encoding='utf-8').read())[head][3] / 2
        hairs = [(e['id'], Package(e['id'], served)) for e, served in self.cloth if e['category_id'] == 101]
        hairs += [(id, Package(id, False)) for id, kind in DEFAULTS.items() if kind == 'hair']
        kinds = set()
        for id, package in hairs:
            lock = self.hair_drop(id, package, 'hair_2')
            long_hair = lock is not None and lock < chin
            kinds.add(long_hair)
            under_hat = self.hair_drop(id, package, 'hair_hat')
            if long_hair:
                self.assertLess(under_hat, eyes, 'long hair %d stops above the eyes under a hat' % id)
            else:
                self.assertGreater(under_hat, eyes, 'short hair %d hangs past the eyes under a hat' % id)
        self.assertEqual(kinds, {True, False})

    def test_defaults(self):
        for id in DEFAULTS:
            keys = self.check_item(id, Package(id, False), 'default %d' % id)
            want = {'shoes': {'l_foot', 'r_foot'}, 'hair': {'hair_0', 'hair_hat', 'hair_2', 'bhair_0', 'bhair_1'},
                    'top': {'chest', 'bchest'}, 'bottom': {'pelvis', 'bpelvis'}}[DEFAULTS[id]]
            self.assertLessEqual(want, set(keys), id)
            self.assertNotIn(id, self.cloth_by_id)


def main():
    global CONTENT, VERSION_CODE
    ap = argparse.ArgumentParser()
    ap.add_argument('--content', required=True)
    ap.add_argument('--version-code', type=int, default=100)
    args, rest = ap.parse_known_args()
    CONTENT = os.path.abspath(args.content)
    VERSION_CODE = args.version_code
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == '__main__':
    main()
