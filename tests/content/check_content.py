#!/usr/bin/python3
"""Checks the packaged and served content the way the game reads it: lists, decoration
records with their pictures and outlines, coverings, suits, the starter room and the room map.
Independent of the generator's code: every rule is restated here from the file formats."""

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
EPS = 1e-6


def load(rel):
    with open(os.path.join(CONTENT, rel), encoding='utf-8') as f:
        return json.load(f)


def exists(rel):
    return os.path.isfile(os.path.join(CONTENT, rel))


def png_size(data_or_path):
    if isinstance(data_or_path, bytes):
        with Image.open(io.BytesIO(data_or_path)) as im:
            return im.size
    with Image.open(os.path.join(CONTENT, data_or_path)) as im:
        return im.size


CATEGORY_KEYS = {'id': int, 'parent_id': int, 'priority': int, 'description': str, 'version': int,
                 'min_app_version': int}


def twin(name):
    stem, ext = os.path.splitext(name)
    return (stem if ext else name) + '.wo'


def footprint(size, rotation):
    xw, yl = size['xw'], size['yl']
    return (xw, yl) if rotation in (0, 180, 2, 3) else (yl, xw)


def bound(a, b, zh):
    return int(round((a + b) / 2 * 80)), int(round((a + b) / 2 * 40 + zh * 40))


def convex_ccw(points):
    n = len(points)
    if n < 3:
        return False
    sign = 0
    for i in range(n):
        o, a, b = points[i], points[(i + 1) % n], points[(i + 2) % n]
        c = (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
        if abs(c) < 1e-9:
            continue
        s = 1 if c > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return sign != 0


class Source:
    """Where a record's files come from: the content root (packaged) or a package zip."""

    def __init__(self, zip_entries=None):
        self.zip = zip_entries

    def has(self, name):
        return name in self.zip if self.zip is not None else exists(name)

    def read(self, name):
        if self.zip is not None:
            return self.zip[name]
        with open(os.path.join(CONTENT, name), 'rb') as f:
            return f.read()


class Catalogue(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.category = load('category.json')
        cls.category_local = load('category_local.json')
        cls.material = load('material.json')
        cls.material_local = load('material_local.json')
        cls.served_category = load('served/lists/category.json')
        cls.served_material = load('served/lists/material.json')
        cls.manifest = load('served/manifest.json')
        cats = cls.category['decoration'] + cls.served_category['decoration']
        cls.cats = {c['id']: c for c in cats}
        cls.records = {}
        for e in cls.material['decoration']:
            cls.records[e['id']] = (e, Source(), True)
        for e in cls.served_material['decoration']:
            with zipfile.ZipFile(os.path.join(CONTENT, 'served', e['package_url'])) as z:
                entries = {i.filename: z.read(i) for i in z.infolist()}
            cls.records[e['id']] = (e, Source(entries), False)

    def config(self, id):
        e, src, packaged = self.records[id]
        name = '%d/%d.json' % (id, id) if packaged else '%d.json' % id
        self.assertTrue(src.has(name), 'configuration of %d' % id)
        return json.loads(src.read(name).decode('utf-8'))

    # ---- lists ------------------------------------------------------------------------
    def test_list_files_have_their_sections_and_versions(self):
        for name, doc, keys in (('category.json', self.category, ('decoration', 'face', 'cloth')),
                                ('category_local.json', self.category_local, ('decoration', 'face', 'cloth')),
                                ('material.json', self.material, ('decoration', 'cloth', 'face')),
                                ('material_local.json', self.material_local, ('decoration', 'cloth', 'face')),
                                ('served category', self.served_category, ('decoration', 'face', 'cloth')),
                                ('served material', self.served_material, ('decoration', 'cloth', 'face'))):
            self.assertIsInstance(doc.get('version'), int, name)
            for k in keys:
                self.assertIsInstance(doc.get(k), list, '%s "%s"' % (name, k))
        self.assertGreater(self.served_category['version'], self.category_local['version'])
        self.assertGreater(self.served_material['version'], self.material_local['version'])
        self.assertEqual(self.manifest['category']['version'], self.served_category['version'])
        self.assertEqual(self.manifest['material']['version'], self.served_material['version'])

    def test_plain_lists_have_no_enciphered_twins(self):
        for name in ('category', 'material', 'category_local', 'material_local', 'visit_room'):
            self.assertFalse(exists(name + '.wo'), name)

    def test_records_and_outlines_have_enciphered_twins(self):
        """Every file read through the content reader ships with its ".wo" twin (their
        contents are compared by the C++ loader test, with the game's own cipher)."""
        count = 0
        for id, (e, src, packaged) in sorted(self.records.items()):
            if not packaged:
                continue
            c = self.config(id)
            names = {'%d/%d.json' % (id, id)}
            for q in c.get('quads', []):
                for l in q['layers']:
                    if 'physics_body' in l:
                        names.add(l['physics_body'])
            for n in sorted(names):
                self.assertTrue(exists(twin(n)), 'twin of %s' % n)
                count += 1
        self.assertGreater(count, 100)

    def test_packaged_lists_carry_no_server_address(self):
        for name in ('category.json', 'material.json', 'category_local.json', 'material_local.json'):
            with open(os.path.join(CONTENT, name), encoding='utf-8') as f:
                text = f.read()
            self.assertNotIn('http', text, name)
        for e in self.material['decoration']:
            self.assertNotIn('package_url', e)

    def test_categories_form_a_two_level_tree(self):
        ids = [c['id'] for c in self.category['decoration'] + self.served_category['decoration']]
        self.assertEqual(len(ids), len(set(ids)), 'category ids are unique')
        for c in self.cats.values():
            for k, t in CATEGORY_KEYS.items():
                self.assertIsInstance(c.get(k), t, 'category %s key %s' % (c.get('id'), k))
            if c['parent_id'] != 0:
                self.assertIn(c['parent_id'], self.cats, 'parent of %d' % c['id'])
                self.assertEqual(self.cats[c['parent_id']]['parent_id'], 0, 'two levels only')
        top = sorted([c for c in self.category['decoration'] if c['parent_id'] == 0],
                     key=lambda c: (c['priority'], c['id']))
        self.assertEqual({top[0]['id'], top[1]['id']}, {10, 11}, 'suits and recommended sort first')
        self.assertTrue(any(c['parent_id'] != 0 for c in self.cats.values()))

    def test_entries_are_unique_and_in_leaf_categories(self):
        all_ids = [e['id'] for e in self.material['decoration'] + self.served_material['decoration']]
        self.assertEqual(len(all_ids), len(set(all_ids)))
        parents = {c['parent_id'] for c in self.cats.values()}
        used = set()
        for id, (e, _, packaged) in self.records.items():
            self.assertIn(e['category_id'], self.cats, 'category of %d' % id)
            if packaged:
                self.assertIn(e['category_id'], {c['id'] for c in self.category['decoration']},
                              'packaged entry %d in a packaged category' % id)
            self.assertNotIn(e['category_id'], parents, 'entry %d carries a leaf category' % id)
            self.assertNotEqual(e['category_id'], 11, 'recommended is a list, not a category')
            used.add(e['category_id'])
        self.assertGreaterEqual(len(used - {10}), 10, 'decorations over at least ten categories')

    def test_catalogue_shows_every_kind_of_entry(self):
        decos = [e for e, _, _ in self.records.values() if e['category_id'] != 10]
        self.assertGreaterEqual(len(decos), 75)
        self.assertGreaterEqual(sum(1 for e in decos if e.get('recommendation', 0) > 0), 12)
        self.assertGreaterEqual(sum(1 for e in decos if e.get('mask', 0) & 2), 2, 'reward entries')
        self.assertGreaterEqual(sum(1 for e in decos if e.get('min_app_version', 0) > VERSION_CODE), 2)
        suits = [packaged for e, _, packaged in self.records.values() if e['category_id'] == 10]
        self.assertEqual(suits.count(True), 4, 'packaged suits')
        self.assertGreaterEqual(suits.count(False), 1, 'a suit to download')
        served = len(self.served_material['decoration'])
        self.assertGreater(served, len(self.records) // 5, 'a good part of the catalogue is downloadable')

    # ---- decoration records ---------------------------------------------------------------
    def check_decoration(self, id, e, src, packaged):
        c = self.config(id)
        where = 'decoration %d' % id
        for k in ('id', 'category_id', 'description', 'version', 'min_app_version', 'priority',
                  'recommendation', 'mask', 'isdisplay'):
            self.assertEqual(c.get(k), e.get(k), '%s key %s agrees with its list entry' % (where, k))
        t = c['type_id']
        self.assertIn(t, (0, 1, 2, 3), where)
        size = c['size']
        self.assertIsInstance(size['xw'], int)
        self.assertIsInstance(size['yl'], int)
        self.assertIsInstance(size['zh'], float, '%s: zh is written as a float' % where)
        self.assertTrue(size['xw'] >= 0 and size['yl'] >= 0 and size['xw'] + size['yl'] > 0, where)
        if c.get('place_on_top'):
            self.assertTrue(size['xw'] > 0 and size['yl'] > 0, where)
            self.assertAlmostEqual(c['top_z'], size['zh'], msg=where)
        quads = c['quads']
        rotations = [q['rotation'] for q in quads]
        self.assertEqual(len(rotations), len(set(rotations)), where)
        self.assertTrue(set(rotations) <= {0, 90, 180, 270}, where)
        if t == 1:
            self.assertEqual(set(rotations), {0, 90}, '%s: wall items hang on both walls' % where)
            self.assertEqual(size['xw'], 0, where)
        if t == 2:
            self.assertIn(0, rotations)
            self.assertTrue(size['xw'] > 0 and size['yl'] > 0)
            self.assertEqual(size['zh'], 0.0)
        if t == 3:
            self.assertEqual(size['xw'], 0)
            self.assertEqual(set(rotations), {0, 90})
            self.assertEqual(size['zh'], self.wall_height(), '%s: full wall height' % where)
        attached = c.get('activity_id') in (1, 3, 4)
        for q in quads:
            self.assertIn(q['flip_x'], (0, 1))
            layers = q['layers']
            self.assertEqual([l['index'] for l in layers], list(range(len(layers))), where)
            a, b = footprint(size, q['rotation'])
            want = bound(a, b, size['zh'])
            sizes = []
            for l in layers:
                url = l['url']
                if packaged:
                    self.assertTrue(url.startswith('%d/' % id), '%s: packaged names are "<id>/<file>"' % where)
                else:
                    self.assertNotIn('/', url, '%s: package names are bare' % where)
                self.assertTrue(src.has(url), '%s: picture %s' % (where, url))
                sz = png_size(src.read(url))
                sizes.append(sz)
                if 'physics_body' in l:
                    self.check_outline(where, src, l['physics_body'], sz)
                elif t in (0, 1):
                    self.fail('%s: furniture layers have outlines' % where)
            self.assertEqual(sizes[0], want, '%s rotation %d: layer 0 is the box bound' % (where, q['rotation']))
            if attached:
                self.assertGreaterEqual(q['activity_layer'], 0)
                self.assertLess(q['activity_layer'], len(layers))
                p = q['activity_position']
                self.assertTrue(0 <= p['x'] <= sizes[0][0] and 0 <= p['y'] <= sizes[0][1], where)
        if c.get('activity_id') in (3, 4) or (attached and len(quads) == 4):
            # seen from the back the seat's back stands in front of the avatar, a blanket or a
            # tub's rim always does
            self.assertTrue(any(len(q['layers']) > 1 for q in quads), '%s: an avatar sits between layers' % where)
        if c.get('bubble_id'):
            self.assertGreaterEqual(c['bubble_layer'], 0)
            self.assertIn('bubble_position', c)
        if packaged:
            self.assertTrue(exists('%d.png' % id), '%s: icon at the root' % where)

    def check_outline(self, where, src, name, picture_size):
        self.assertTrue(src.has(name), '%s: outline %s' % (where, name))
        doc = json.loads(src.read(name).decode('utf-8'))
        body = doc['rigidBodies'][0]
        self.assertEqual((body['imageSize']['width'], body['imageSize']['height']), picture_size,
                         '%s: %s imageSize is the picture' % (where, name))
        w, h = picture_size
        self.assertTrue(body['polygons'], '%s: %s has polygons' % (where, name))
        for poly in body['polygons']:
            pts = [(p['x'] * w, p['y'] * w) for p in reversed(poly)]  # the reader reverses them
            for x, y in pts:
                self.assertTrue(-0.5 <= x <= w + 0.5 and -0.5 <= y <= h + 0.5,
                                '%s: %s point (%.1f, %.1f) inside %dx%d' % (where, name, x, y, w, h))
            self.assertTrue(convex_ccw(pts), '%s: %s polygons are convex' % (where, name))

    def wall_height(self):
        zones = RoomMap.zones_of(RoomMap.parse())
        return zones['MapZoneWallLeft'][5]

    def test_every_decoration_reads_with_its_files(self):
        for id, (e, src, packaged) in sorted(self.records.items()):
            if e['category_id'] == 10:
                continue
            with self.subTest(id=id):
                self.check_decoration(id, e, src, packaged)

    def test_downloadable_packages_are_flat_and_complete(self):
        for e in self.served_material['decoration']:
            id = e['id']
            self.assertTrue(e['icon_url'].endswith('.png'))
            self.assertTrue(e['package_url'].endswith('.zip'))
            self.assertTrue(exists('served/' + e['icon_url']), 'thumbnail of %d' % id)
            _, src, _ = self.records[id]
            names = set(src.zip)
            for n in names:
                self.assertNotIn('/', n, 'package %d entry %s' % (id, n))
            self.assertIn('%d.json' % id, names)
            c = self.config(id)
            wanted = {'%d.json' % id}
            for q in c.get('quads', []):
                for l in q['layers']:
                    wanted.add(l['url'])
                    if 'physics_body' in l:
                        wanted.add(l['physics_body'])
            wanted |= {twin(n) for n in wanted if n.endswith('.json')}
            self.assertEqual(names, wanted, 'package %d holds exactly its files and their twins' % id)

    def test_default_coverings_are_packaged(self):
        for id, t in ((100120000, 2), (100110000, 3)):
            e, src, packaged = self.records[id]
            self.assertTrue(packaged)
            c = self.config(id)
            self.assertEqual(c['type_id'], t)

    def test_coverings_build_layers_on_the_map(self):
        """The rotation the tileset builder picks exists for every zone, and the layer
        builder's zone and cell-size rules hold on the real map."""
        m = RoomMap.parse()
        W, H = int(m.get('width')), int(m.get('height'))
        fl = RoomMap.zones_of(m)['MapZoneFloor']
        zx, zy, zw, zh = fl[0], fl[1], fl[3], fl[4]
        self.assertTrue(zx >= 1 and zy >= 1 and zx + zw <= W and zy + zh <= H)
        for id, (e, src, packaged) in sorted(self.records.items()):
            if e['category_id'] == 10:
                continue
            c = self.config(id)
            if c['type_id'] not in (2, 3):
                continue
            xw, yl = c['size']['xw'], c['size']['yl']
            quads = {q['rotation']: q for q in c['quads']}
            if c['type_id'] == 2:
                picks = {'floor': 0 if xw > 0 and yl > 0 else None}
            else:
                picks = {'left': 0 if xw <= 0 else (90 if yl <= 0 else None),
                         'right': 0 if yl <= 0 else (90 if xw <= 0 else None)}
            for zone, rot in picks.items():
                self.assertIsNotNone(rot, '%d %s' % (id, zone))
                self.assertIn(rot, quads, '%d has the %s quad' % (id, zone))
                cell = (xw, yl) if rot in (0, 180) else (yl, xw)
                self.assertFalse(cell[0] == 0 and cell[1] == 0)
                if zone == 'floor':
                    self.assertEqual(zw % cell[0], 0, '%d tiles the floor evenly' % id)
                    self.assertEqual(zh % cell[1], 0, '%d tiles the floor evenly' % id)
                elif zone == 'left':
                    self.assertEqual(zh % max(cell[1], 1), 0)
                else:
                    self.assertEqual(zw % max(cell[0], 1), 0)

    # ---- rooms ------------------------------------------------------------------------------
    def test_suits_place_without_conflict(self):
        for id, (e, src, packaged) in sorted(self.records.items()):
            if e['category_id'] != 10:
                continue
            with self.subTest(suit=id):
                c = self.config(id)
                self.assertEqual(c['category_id'], 10)
                self.assertTrue(c['decoration'])
                self.assertNotIn('quads', c)
                self.check_room(c['decoration'], 'suit %d' % id, served_items=not packaged)
                if packaged:
                    self.assertTrue(exists('%d.png' % id), 'suit icon')
                    continue
                # A served suit makes the preview download: at least four packages of its own.
                self.assertTrue(exists('served/' + e['icon_url']), 'suit thumbnail')
                served = {i['id'] for i in c['decoration'] if not self.records[i['id']][2]}
                urls = {self.records[i][0]['package_url'] for i in served}
                self.assertGreaterEqual(len(urls), 4, 'suit %d: served packages' % id)
                self.assertEqual(len(urls), len(served))

    def test_starter_room_places_and_keeps_the_avatar_tiles_free(self):
        with open(os.path.join(CONTENT, 'visit_room.json'), encoding='utf-8') as f:
            doc = json.load(f)
        items = doc['female']['furniture']
        self.assertGreater(len(items), 5)
        base = self.check_room(items, 'starter room')
        for x, y in ((12, 22), (16, 16)):
            self.assertEqual(base[y][x], 0, 'tile (%d, %d) stays free floor' % (x, y))

    def check_room(self, items, where, served_items=False):
        """Places items as the room scene loads them (flat, tall, raised) on the map's zones;
        only a served suit may use served items."""
        m = RoomMap.parse()
        W, H = int(m.get('width')), int(m.get('height'))
        zones = RoomMap.zones_of(m)
        fl, lw, rw = zones['MapZoneFloor'], zones['MapZoneWallLeft'], zones['MapZoneWallRight']
        origin = (fl[0], fl[1])
        VOID = 100000000
        base = [[VOID] * W for _ in range(H)]
        flat = [[0] * W for _ in range(H)]
        for z in (fl, lw, rw):
            for r in range(z[1], z[1] + z[4]):
                for col in range(z[0], z[0] + z[3]):
                    base[r][col] = 0
        recs = {}
        for it in items:
            self.assertIn(it['id'], self.records, '%s: item %d exists' % (where, it['id']))
            self.assertTrue(served_items or self.records[it['id']][2], '%s: item %d is packaged' % (where, it['id']))
            self.assertIn(it['rotation'], (2, 3, 4, 5))
            self.assertIsInstance(it['position']['x'], int)
            self.assertIsInstance(it['position']['y'], int)
            self.assertIsInstance(it['position']['z'], float)
            recs[it['id']] = self.config(it['id'])
        objs = [i for i in items if recs[i['id']]['type_id'] in (0, 1)]
        self.assertTrue(any(recs[i['id']]['type_id'] == 2 for i in items), '%s has a floor' % where)
        self.assertTrue(any(recs[i['id']]['type_id'] == 3 for i in items), '%s has walls' % where)
        order = ([i for i in objs if recs[i['id']]['size']['zh'] <= 0]
                 + [i for i in objs if recs[i['id']]['size']['zh'] > 0 and i['position']['z'] <= 0]
                 + [i for i in objs if recs[i['id']]['size']['zh'] > 0 and i['position']['z'] > 0])
        supports = {}
        for tag, it in enumerate(order, start=1):
            c = recs[it['id']]
            x, y, z = it['position']['x'], it['position']['y'], it['position']['z'] / 100
            xw, yl = footprint(c['size'], it['rotation'])
            zh = c['size']['zh']
            what = '%s: %d at (%d, %d, %.2f)' % (where, it['id'], x, y, z)
            if z > 0:
                sup = supports.get(base[y][x])
                self.assertIsNotNone(sup, what + ' stands on something that takes items on top')
                (sx, sy, sxw, syl, szh, cells) = sup
                self.assertAlmostEqual(z, szh, msg=what + ' rests on the top')
                for r in range(y, y + yl):
                    for col in range(x, x + xw):
                        self.assertTrue(sx <= col < sx + sxw and sy <= r < sy + syl, what + ' fits its support')
                        self.assertNotIn((col, r), cells, what + ' does not overlap on its support')
                        cells.add((col, r))
                continue
            if c['type_id'] == 1:
                if x <= y and it['rotation'] == 2:
                    u, v, w = y - x, x, yl
                    rect = (v - zh, u + origin[1], zh, w)
                    zone = lw
                elif x >= y and it['rotation'] == 4:
                    u, v, w = x - y, y, xw
                    rect = (u + origin[0], v - zh, w, zh)
                    zone = rw
                else:
                    self.fail(what + ' is on no wall')
            else:
                self.assertTrue(xw > 0 and yl > 0)
                rect = (x, y, xw, yl)
                zone = fl
            self.assertTrue(zone[0] <= rect[0] and zone[1] <= rect[1] and rect[0] + rect[2] <= zone[0] + zone[3]
                            and rect[1] + rect[3] <= zone[1] + zone[4], what + ' lies inside its zone')
            grid = flat if zh <= 0 else base
            for r in range(int(rect[1]), int(rect[1] + rect[3])):
                for col in range(int(rect[0]), int(rect[0] + rect[2])):
                    self.assertEqual(grid[r][col], 0, what + ' overlaps nothing')
                    grid[r][col] = tag
            if c.get('place_on_top'):
                supports[tag] = (x, y, xw, yl, zh, set())
        return base


class RoomMap(unittest.TestCase):
    @staticmethod
    def parse():
        return ET.parse(os.path.join(CONTENT, 'RoomScene.tmx')).getroot()

    @staticmethod
    def zones_of(m):
        """Zone tile rectangles (x, y, z, xw, yl, zh) as the map reader hands the objects to
        the room: y measured from the bottom of the map, then divided by the tile height."""
        th = int(m.get('tileheight'))
        H = int(m.get('height'))
        out = {}
        for g in m.findall('objectgroup'):
            if g.get('name') != 'mapZone':
                continue
            for o in g.findall('object'):
                x, y = float(o.get('x')), float(o.get('y'))
                w, h = float(o.get('width')), float(o.get('height'))
                y_up = int(H * th - y - h)
                hh = int(h / th)
                zh = None
                for p in o.iter('property'):
                    if p.get('name') == 'zHeight':
                        zh = float(p.get('value'))
                out[o.get('name')] = (int(x / th), int(H - int(y_up / th) - hh), 0, int(w / th), hh, zh)
        return out

    def test_map_is_isometric_with_its_layers(self):
        m = self.parse()
        self.assertEqual(m.get('orientation'), 'isometric')
        self.assertEqual((int(m.get('tilewidth')), int(m.get('tileheight'))), (80, 40))
        W, H = int(m.get('width')), int(m.get('height'))
        self.assertLessEqual(W + H, 50, 'fits the 2000-point room view')
        gids = {}
        for t in m.findall('tileset'):
            first = int(t.get('firstgid'))
            img = t.find('image')
            self.assertTrue(exists(img.get('source')), img.get('source'))
            self.assertEqual(png_size(img.get('source')), (int(img.get('width')), int(img.get('height'))))
            gids[first] = img.get('source')
        layers = {l.get('name'): l for l in m.findall('layer')}
        for name in ('floor', 'wallLeft', 'wallRight', 'floorGrid', 'wallGridLeft', 'wallGridRight', 'roomEntity'):
            self.assertIn(name, layers)
            data = layers[name].find('data')
            self.assertEqual(data.get('encoding'), 'csv')
            cells = [int(v) for v in data.text.replace('\n', '').split(',')]
            self.assertEqual(len(cells), W * H, name)
            for g in cells:
                self.assertLess(g & 0x1FFFFFFF, 4096, 'map gids stay below the coverings')
                if g:
                    self.assertIn(g, gids, name)

    def test_zones_meet_the_room_layout(self):
        m = self.parse()
        W, H = int(m.get('width')), int(m.get('height'))
        z = self.zones_of(m)
        fl, lw, rw = z['MapZoneFloor'], z['MapZoneWallLeft'], z['MapZoneWallRight']
        for name, r in z.items():
            self.assertGreaterEqual(r[0], 1, name)
            self.assertGreaterEqual(r[1], 1, name)
            self.assertLessEqual(r[0] + r[3], W, name)
            self.assertLessEqual(r[1] + r[4], H, name)
        self.assertTrue(12 <= fl[3] <= 16 and 12 <= fl[4] <= 16, 'a floor of about 14 x 14')
        for x, y in ((12, 22), (16, 16)):
            self.assertTrue(fl[0] <= x < fl[0] + fl[3] and fl[1] <= y < fl[1] + fl[4], (x, y))
        self.assertEqual(fl[0], fl[1], 'wall items line up with the walls only when both origins agree')
        self.assertEqual(lw[0] + lw[3], fl[0], 'left wall in the columns below the floor')
        self.assertEqual((lw[1], lw[4]), (fl[1], fl[4]))
        self.assertEqual(rw[1] + rw[4], fl[1], 'right wall in the rows below the floor')
        self.assertEqual((rw[0], rw[3]), (fl[0], fl[3]))
        self.assertEqual(lw[5], lw[3])
        self.assertEqual(rw[5], rw[4])
        self.assertIsNone(fl[5])

    def test_default_layers_cover_the_zones_like_the_coverings(self):
        """The map's own floor and wall layers fill the cells a 1 x 1 covering would fill."""
        m = self.parse()
        W = int(m.get('width'))
        fl = self.zones_of(m)['MapZoneFloor']
        zx, zy, zw, zh = fl[0], fl[1], fl[3], fl[4]
        want = {
            'floor': {(c, r) for r in range(zy, zy + zh) for c in range(zx, zx + zw)},
            'wallLeft': {(zx - 1, r) for r in range(zy, zy + zh)},
            'wallRight': {(c, zy - 1) for c in range(zx, zx + zw)},
        }
        want['floorGrid'] = want['roomEntity'] = want['floor']
        want['wallGridLeft'] = want['wallLeft']
        want['wallGridRight'] = want['wallRight']
        for layer in m.findall('layer'):
            cells = [int(v) for v in layer.find('data').text.replace('\n', '').split(',')]
            got = {(i % W, i // W) for i, g in enumerate(cells) if g}
            self.assertEqual(got, want[layer.get('name')], layer.get('name'))

    def test_room_pictures(self):
        for name in ('floorOrigin.png', 'floorCurrent.png', 'floorWrong.png'):
            self.assertEqual(png_size(name), (80, 40))
        for side in ('wallLeft', 'wallRight'):
            for kind in ('Origin', 'Current', 'Wrong'):
                self.assertEqual(png_size(side + kind + '.png'), (40, 60))
        for name in ('garden.png', 'floorDown@2x.png', 'shadow.png'):
            self.assertTrue(exists(name), name)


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
