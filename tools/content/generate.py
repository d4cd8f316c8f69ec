#!/usr/bin/python3
"""Writes the whole packaged content into content/ (or --out DIR): catalogue tables, every
decoration with its pictures, outlines and icon, the coverings, the suits, the starter room,
the room map with its pictures, and the served packages of the development server.

Run with Debian's /usr/bin/python3 (it has Pillow). The output depends on nothing but this
code: pictures carry no time stamp, zip entries carry a fixed one, JSON is written in a
fixed order."""

import argparse
import io
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from PIL import Image  # noqa: E402

import cipher  # noqa: E402
from item_packages import with_twins, zip_bytes  # noqa: E402
import iso  # noqa: E402
import furniture  # noqa: E402
import coverings  # noqa: E402
import room  # noqa: E402
import rooms  # noqa: E402
import screens  # noqa: E402
import animated_pictures  # noqa: E402
import avatar  # noqa: E402
import served_suit  # noqa: E402
import square_table  # noqa: E402,F401  (registers its decoration)
import suit_records as suits  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
LIST_VERSION = 1          # packaged and initial local lists
SERVED_VERSION = 2        # the fresh lists of the development server
ITEM_VERSION = 1
ICON_SIZE = 120
SUIT_ICON = (300, 220)

# (rotation, model view, mirrored). Floor furniture shows its usable side toward the lower right
# at 0 degrees, the lower left at 90, the upper left at 180 and the upper right at 270, as wall
# items do and as the avatar's facing at furniture needs: rotation r shows the model's view
# r - 90, and the record's footprint is the model's turned a quarter (xw and yl swapped).
ROTATIONS = {'R4': [(0, 270, False), (90, 0, False), (180, 90, False), (270, 180, False)],
             'R2': [(0, 0, True), (90, 0, False)],
             'R1': [(0, 270, False)],
             'WALL': [(0, 0, False), (90, 90, False)]}

# Decoration categories: a two-level tree. 10 and 11 sort first; entries carry leaf ids.
CATEGORIES = [
    # id, parent, priority, description
    (11, 0, 0, '推荐'),
    (10, 0, 1, '套装'),
    (20, 0, 10, '家具'),
    (21, 20, 1, '床'),
    (22, 20, 2, '沙发椅子'),
    (23, 20, 3, '桌子'),
    (24, 20, 4, '柜子书架'),
    (25, 20, 5, '卫浴'),
    (30, 0, 20, '灯具'),
    (40, 0, 30, '植物'),
    (50, 0, 40, '摆件'),
    (60, 0, 50, '地毯'),
    (70, 0, 60, '墙饰'),
    (71, 70, 1, '挂画'),
    (72, 70, 2, '钟表'),
    (73, 70, 3, '窗户'),
    (74, 70, 4, '搁板'),
    (80, 0, 70, '装修'),
    (81, 80, 1, '地板'),
    (82, 80, 2, '墙纸'),
]
SERVED_CATEGORIES = [(90, 0, 80, '节日')]


class Output:
    def __init__(self, root):
        self.root = root
        self.count = 0

    def path(self, rel):
        p = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def png(self, rel, img):
        with open(self.path(rel), 'wb') as f:
            f.write(png_bytes(img))
        self.count += 1

    def json(self, rel, obj):
        self.text(rel, json_text(obj))

    def text(self, rel, text):
        with open(self.path(rel), 'w', encoding='utf-8', newline='\n') as f:
            f.write(text)
        self.count += 1

    def binary(self, rel, data):
        with open(self.path(rel), 'wb') as f:
            f.write(data)
        self.count += 1


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, 'PNG', optimize=True)
    return buf.getvalue()


def json_text(obj):
    return json.dumps(obj, ensure_ascii=False, indent=1) + '\n'


def f2(v):
    return float(round(v, 2))


# ---- decorations ----------------------------------------------------------------------------
def outline_json(name, frame, hulls):
    w = frame.w
    polygons = []
    for h in hulls:
        # the reader takes the points in reverse order, so they are stored clockwise
        polygons.append([{'x': round(x / w, 4), 'y': round(y / w, 4)} for x, y in reversed(h)])
    return {'rigidBodies': [{'name': name, 'imageSize': {'width': frame.w, 'height': frame.h},
                             'origin': {'x': 0.0, 'y': 0.0}, 'polygons': polygons, 'circles': []}],
            'dynamicObjects': []}


def base_keys(rec):
    return {'id': rec['id'], 'category_id': rec['category_id'], 'description': rec['description'],
            'version': ITEM_VERSION, 'min_app_version': rec['min_app_version'], 'priority': rec['priority'],
            'recommendation': rec['recommendation'], 'mask': rec['mask'], 'isdisplay': 1}


def list_entry(rec):
    e = base_keys(rec)
    if not rec['packaged']:
        e['icon_url'] = 'thumbs/%d.png' % rec['id']
        e['package_url'] = 'packages/%d.zip' % rec['id']
    return e


def build_furniture(design):
    """Renders one item: returns (record, files {bare name: bytes}, composite pictures by rotation)."""
    m = design['build']()
    xw, yl, zh = design['size']
    if design['rots'] != 'WALL':
        xw, yl = yl, xw
    rec = {'id': design['id'], 'category_id': design['cat'], 'description': design['name'],
           'min_app_version': design['min_app'], 'priority': design['priority'],
           'recommendation': design['rec'], 'mask': design['mask'], 'packaged': design['packaged'],
           'type_id': design['type_id'], 'size': (xw, yl, zh), 'place_on_top': design['top']}
    files = {}
    composites = {}
    quads = []
    rendered = {}
    attached = design['activity'] in (1, 3, 4)
    for rot, src, flip in ROTATIONS[design['rots']]:
        if src not in rendered:
            frame, images, hulls, seat = m.render(src)
            layers = []
            comp = Image.new('RGBA', images[0].size, (0, 0, 0, 0))
            # a rotation in which nothing stands in front of the avatar has a single layer
            while len(images) > 1 and not hulls[-1] and images[-1].getbbox() is None:
                images, hulls = images[:-1], hulls[:-1]
            for index, img in enumerate(images):
                comp.alpha_composite(img)
                small = iso.reduce(img)
                assert small.size == (frame.w, frame.h)
                stem = '%d_%d_%d' % (design['id'], src, index)
                files[stem + '.png'] = png_bytes(small)
                if not hulls[index]:
                    raise SystemExit('%d: layer %d of rotation %d has no outline' % (design['id'], index, src))
                files[stem + '.json'] = json_text(outline_json(stem + '.png', frame, hulls[index])).encode()
                layers.append(stem)
            rendered[src] = (frame, layers, seat, comp, iso.reduce(comp))
        frame, layers, seat = rendered[src][:3]
        composites[rot] = (rendered[src][4], flip)
        q = {'rotation': rot, 'flip_x': 1 if flip else 0}
        if attached:
            if seat is None:
                raise SystemExit('%d: activity without a seat' % design['id'])
            sx = frame.w - seat[0] if flip else seat[0]
            q['activity_layer'] = 0
            q['activity_position'] = {'x': f2(sx), 'y': f2(seat[1])}
        q['layers'] = [{'index': i, 'url': stem + '.png', 'offset_x': 0.0, 'offset_y': 0.0,
                        'physics_body': stem + '.json'} for i, stem in enumerate(layers)]
        quads.append(q)
    first = rendered[ROTATIONS[design['rots']][0][1]]
    frame0 = first[0]
    conf = base_keys(rec)
    conf['type_id'] = design['type_id']
    conf['size'] = {'xw': xw, 'yl': yl, 'zh': float(zh)}
    if design['top']:
        conf['top_z'] = float(zh)
        conf['place_on_top'] = 1
    conf['quads'] = quads
    if design['activity'] is not None:
        conf['activity_id'] = design['activity']
    if design['bubble'] is not None:
        conf['bubble_id'] = design['bubble']
        conf['bubble_layer'] = 0
        conf['bubble_position'] = {'x': f2(frame0.w * 0.5), 'y': f2(frame0.h * 0.8 + 50)}
    conf['is_special'] = 0
    conf['status'] = 0
    rec['layers'] = len(first[1])
    return rec, conf, files, composites


def build_covering(id, name, cat, type_id, size, pictures, flips, rec_value, priority, packaged):
    """pictures: [(rotation, PIL picture, flip)] of the first (only) layer per quad."""
    rec = {'id': id, 'category_id': cat, 'description': name, 'min_app_version': 0, 'priority': priority,
           'recommendation': rec_value, 'mask': 0, 'packaged': packaged, 'type_id': type_id,
           'size': size, 'place_on_top': False, 'layers': 1}
    files = {}
    quads = []
    composites = {}
    names = {}
    for rot, pic, flip in pictures:
        stem = '%d_%d_0' % (id, rot if not flip else 0)
        if stem + '.png' not in files:
            files[stem + '.png'] = png_bytes(pic)
        names[rot] = stem
        composites[rot] = (pic, flip)
        quads.append({'rotation': rot, 'flip_x': 1 if flip else 0,
                      'layers': [{'index': 0, 'url': stem + '.png', 'offset_x': 0.0, 'offset_y': 0.0}]})
    conf = base_keys(rec)
    conf['type_id'] = type_id
    conf['size'] = {'xw': size[0], 'yl': size[1], 'zh': float(size[2])}
    conf['quads'] = quads
    conf['is_special'] = 0
    conf['status'] = 0
    return rec, conf, files, composites


def packaged_config(conf, id):
    """Packaged records name their files relative to a search path: "<id>/<file>"."""
    c = json.loads(json.dumps(conf))
    for q in c.get('quads', []):
        for layer in q['layers']:
            layer['url'] = '%d/%s' % (id, layer['url'])
            if 'physics_body' in layer:
                layer['physics_body'] = '%d/%s' % (id, layer['physics_body'])
    return c


def icon_from(comp_ss, size):
    """Scales a composite picture into a square icon, centred."""
    comp = comp_ss
    bbox = comp.getbbox() or (0, 0, 1, 1)
    comp = comp.crop(bbox)
    scale = min((size - 10) / comp.width, (size - 10) / comp.height, 2.0)
    w, h = max(1, int(round(comp.width * scale))), max(1, int(round(comp.height * scale)))
    small = comp.convert('RGBa').resize((w, h), Image.LANCZOS).convert('RGBA')
    icon = Image.new('RGBA', (size, size), (0, 0, 0, 0))
    icon.alpha_composite(small, ((size - w) // 2, (size - h) // 2))
    return icon


def wall_corner(id, picture, rec, length=3):
    """A wall covering's icon: a room corner, a few tiles of both walls."""
    k = rec['size'][1]
    left, right = picture(id, 0), picture(id, 90)
    placed = []
    for i in range(max(1, length // k)):
        placed.append((left, room.screen_bound(0, i * k, 0, 0, k, coverings.WALL_HEIGHT)))
        placed.append((right, room.screen_bound(i * k, 0, 0, k, 0, coverings.WALL_HEIGHT)))
    x0 = min(b[0] for _, b in placed)
    top = max(b[1] + p.height for p, b in placed)
    y0 = min(b[1] for _, b in placed)
    x1 = max(b[0] + p.width for p, b in placed)
    canvas = Image.new('RGBA', (int(x1 - x0), int(top - y0)), (0, 0, 0, 0))
    for p, b in placed:
        canvas.alpha_composite(p, (int(round(b[0] - x0)), int(round(top - b[1] - p.height))))
    return canvas


# ---- main --------------------------------------------------------------------------------------
# Files the build places into content/ (the font copied in at build time) survive regeneration.
KEPT_SUFFIXES = ('.ttf', '.ttc')


def clear(out_dir):
    for d, dirs, files in os.walk(out_dir, topdown=False):
        for f in files:
            if not f.lower().endswith(KEPT_SUFFIXES):
                os.remove(os.path.join(d, f))
        if d != out_dir and not os.listdir(d):
            os.rmdir(d)


def generate(out_dir, preview_dir=None):
    if os.path.isdir(out_dir):
        if os.listdir(out_dir) and not os.path.exists(os.path.join(out_dir, 'README.md')):
            raise SystemExit('%s holds files that are not generated content; not touching it' % out_dir)
        clear(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    out = Output(out_dir)
    served = 'served'

    records = {}
    configs = {}
    all_files = {}
    composites = {}

    for design in furniture.ITEMS:
        rec, conf, files, comps = build_furniture(design)
        if rec['id'] in records:
            raise SystemExit('duplicate id %d' % rec['id'])
        records[rec['id']] = rec
        configs[rec['id']] = conf
        all_files[rec['id']] = files
        composites[rec['id']] = comps

    for id, name, (xw, yl), painter, rec_value, priority, packaged in coverings.FLOORS:
        pic = painter()
        rec, conf, files, comps = build_covering(id, name, 81, 2, (xw, yl, 0), [(0, pic, False)], None,
                                                 rec_value, priority, packaged)
        records[id], configs[id], all_files[id], composites[id] = rec, conf, files, comps
    for id, name, k, painter, same_both, rec_value, priority, packaged in coverings.WALLS:
        pics = coverings.wall_pictures(k, painter, same_both)
        quads = [(0, pics[0], False), (90, pics[0], True) if same_both else (90, pics[1], False)]
        rec, conf, files, comps = build_covering(id, name, 82, 3, (0, k, coverings.WALL_HEIGHT), quads, None,
                                                 rec_value, priority, packaged)
        records[id], configs[id], all_files[id], composites[id] = rec, conf, files, comps

    def picture(id, rot):
        comps = composites[id]
        if rot not in comps:
            rot = (rot + 180) % 360
        if rot not in comps:
            return None
        img, flip = comps[rot]
        if flip:
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
        return img

    # ---- suits and the starter room
    suit_records = []
    for s in rooms.SUITS:
        items = rooms.with_coverings(s['items'], s['floor'], s['wall'])
        for i in items:
            if not records[i['id']]['packaged']:
                raise SystemExit('suit %d uses %d, which is not packaged' % (s['id'], i['id']))
        suit_records.append(suits.add(s, items, True, records, configs, all_files, base_keys, picture))
    served_suit.add(records, configs, all_files, picture, base_keys, out, served, preview_dir)

    starter = rooms.with_coverings(rooms.STARTER, rooms.STARTER_FLOOR, rooms.STARTER_WALL)
    base, _ = room.place_room(starter, records)
    for tile in (room.PLAYER_TILE, room.OWNER_TILE):
        if not room.free_floor(base, tile):
            raise SystemExit('starter room covers tile %s' % (tile,))
    out.json('visit_room.json', {'female': {'furniture': starter}})

    # ---- per-entry files
    key = cipher.content_key()
    for id in sorted(records):
        rec = records[id]
        conf = configs[id]
        if rec['packaged']:
            files = {'%d.json' % id: json_text(packaged_config(conf, id)).encode()}
            files.update(all_files[id])
            for name, data in sorted(with_twins(files, key).items()):
                out.binary('%d/%s' % (id, name), data)
        else:
            files = {'%d.json' % id: json_text(conf).encode()}
            files.update(all_files[id])
            entries = sorted(with_twins(files, key).items())
            out.binary('%s/packages/%d.zip' % (served, id), zip_bytes(entries))
    for rec, img in suit_records:
        crop = img.crop((room.F * 40 - 40, 0, img.width - room.F * 40 + 40, img.height))
        bbox = crop.getbbox()
        crop = crop.crop(bbox)
        scale = min(SUIT_ICON[0] / crop.width, SUIT_ICON[1] / crop.height)
        w, h = int(crop.width * scale), int(crop.height * scale)
        icon = Image.new('RGBA', SUIT_ICON, (0, 0, 0, 0))
        icon.alpha_composite(crop.convert('RGBa').resize((w, h), Image.LANCZOS).convert('RGBA'),
                             ((SUIT_ICON[0] - w) // 2, (SUIT_ICON[1] - h) // 2))
        out.png('%d.png' % rec['id'], icon)
        if preview_dir:
            os.makedirs(preview_dir, exist_ok=True)
            img.save(os.path.join(preview_dir, 'suit_%d.png' % rec['id']))
    for id in sorted(records):
        rec = records[id]
        if rec['category_id'] == 10:
            continue
        if rec['type_id'] == 3:
            icon = icon_from(wall_corner(id, picture, rec), ICON_SIZE)
        else:
            # the model's front view, as the icons have always shown it
            view = composites[id][90] if 90 in composites[id] and rec['type_id'] == 0 else composites[id][0]
            icon = icon_from(view[0], ICON_SIZE)
        if rec['packaged']:
            out.png('%d.png' % id, icon)
        else:
            out.png('%s/thumbs/%d.png' % (served, id), icon)

    # ---- lists
    def cat_obj(c):
        return {'id': c[0], 'parent_id': c[1], 'priority': c[2], 'description': c[3],
                'version': LIST_VERSION, 'min_app_version': 0}
    out.json('category.json', {'version': LIST_VERSION, 'decoration': [cat_obj(c) for c in CATEGORIES],
                               'face': [], 'cloth': []})
    out.json('category_local.json', {'version': LIST_VERSION, 'decoration': [], 'face': [], 'cloth': []})
    packaged = [list_entry(records[i]) for i in sorted(records) if records[i]['packaged']]
    downloadable = [list_entry(records[i]) for i in sorted(records) if not records[i]['packaged']]
    out.json('material.json', {'version': LIST_VERSION, 'decoration': packaged, 'cloth': [], 'face': []})
    out.json('material_local.json', {'version': LIST_VERSION, 'decoration': [], 'cloth': [], 'face': []})
    served_cats = [dict(cat_obj(c), version=SERVED_VERSION) for c in SERVED_CATEGORIES]
    out.json('%s/lists/category.json' % served, {'version': SERVED_VERSION, 'decoration': served_cats,
                                                  'face': [], 'cloth': []})
    out.json('%s/lists/material.json' % served, {'version': SERVED_VERSION, 'decoration': downloadable,
                                                  'cloth': [], 'face': []})
    out.json('%s/manifest.json' % served, {
        'category': {'version': SERVED_VERSION, 'list': 'lists/category.json', 'zip_entry': 'category.json'},
        'material': {'version': SERVED_VERSION, 'list': 'lists/material.json', 'zip_entry': 'material.json'},
        'address_keys': ['icon_url', 'package_url'],
    })

    # ---- room map and room pictures
    out.text('RoomScene.tmx', room.room_map(out.png))
    room.room_pictures(out.png)
    if preview_dir:
        img = room.render_room(starter, records, picture, rooms.STARTER_FLOOR, rooms.STARTER_WALL)
        bg = Image.new('RGBA', img.size, (200, 225, 190, 255))
        bg.alpha_composite(img)
        bg.save(os.path.join(preview_dir, 'starter_room.png'))

    screens.write(out)
    animated_pictures.write(out)
    avatar.generate(out, served, preview_dir)

    with open(os.path.join(HERE, 'content_readme.md'), encoding='utf-8') as f:
        out.text('README.md', f.read())
    return out.count


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', default=os.path.join(REPO, 'content'), help='output directory (default: content/)')
    ap.add_argument('--preview', default=None, help='also write room previews into this directory')
    args = ap.parse_args()
    n = generate(os.path.abspath(args.out), args.preview)
    print('wrote %d files into %s' % (n, args.out))


if __name__ == '__main__':
    main()
