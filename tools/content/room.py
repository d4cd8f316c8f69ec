"""The room map "RoomScene.tmx", its tile pictures, the room's marker and background pictures,
the placement rules the room applies to a list of placed items, and a preview renderer."""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

import iso
from iso import SS, Frame, hexc, shade, mix
from model import WallModel
import coverings

# Map: W x H tiles of 80 x 40. The floor zone starts at (F, F): the walls unfold beyond the
# floor's x-minimum (left wall) and y-minimum (right wall) edges, and wall items only line up
# with the wall pictures when both origins are equal.
TW, TH = 80, 40
F = 9
FLOOR = 14
WALL = coverings.WALL_HEIGHT
MAP_W = MAP_H = F + FLOOR
FLOOR_ZONE = (F, F, FLOOR, FLOOR)                # mat rectangles (x, y, w, h)
LEFT_ZONE = (F - WALL, F, WALL, FLOOR)
RIGHT_ZONE = (F, F - WALL, FLOOR, WALL)
PLAYER_TILE = (12, 22)
OWNER_TILE = (16, 16)
VOID = 100000000
FLAT_BIT = 0x40000000


# ---- projection (map node space, y up) --------------------------------------------------
def tile_to_screen(x, y):
    A = (MAP_W + MAP_H) / 2 * TH
    return (x - y) * TW / 2 + MAP_H * TW / 2, A - (x + y) * TH / 2


def screen_bound(x, y, z, xw, yl, zh):
    pts = [tile_to_screen(x - z + dx, y - z + dy) for dx in (0, xw) for dy in (0, yl)]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys) + zh * TH


# ---- placement --------------------------------------------------------------------------
def footprint(rec, rotation):
    xw, yl, zh = rec['size']
    if rotation in (4, 5):
        return yl, xw, zh
    return xw, yl, zh


def wall_zone(x, y, rotation):
    if x <= y and rotation == 2:
        return 'left'
    if x >= y and rotation == 4:
        return 'right'
    return None


def mat_rect(zone, x, y, xw, yl, zh):
    if zone == 'floor':
        return (x, y, xw, yl)
    if zone == 'left':
        u, v = y - x, x
        wu, wv, ww, wh = u, v - zh, yl, zh
        return (wv, wu + F, wh, ww)
    u, v = x - y, y
    wu, wv, ww, wh = u, v - zh, xw, zh
    return (wu + F, wv, ww, wh)


def inside(r, zone_rect):
    x, y, w, h = r
    zx, zy, zw, zh = zone_rect
    return zx <= x and zy <= y and x + w <= zx + zw and y + h <= zy + zh


class PlacementError(Exception):
    pass


def place_room(items, records):
    """Places room items ({"id", "rotation", "position"}) the way the room scene loads them:
    flat items, then tall ones, then raised ones; raises PlacementError on the first item
    outside its zone, overlapping another, or without a support that takes it."""
    base = [[VOID] * MAP_W for _ in range(MAP_H)]
    flat = [[0] * MAP_W for _ in range(MAP_H)]
    for zr in (FLOOR_ZONE, LEFT_ZONE, RIGHT_ZONE):
        for r in range(zr[1], zr[1] + zr[3]):
            for c in range(zr[0], zr[0] + zr[2]):
                base[r][c] = 0
    placed = {}
    entries = []
    for it in items:
        rec = records[it['id']]
        if rec['type_id'] in (2, 3):
            continue
        entries.append((it, rec))
    flat_items = [e for e in entries if e[1]['size'][2] <= 0]
    tall = [e for e in entries if e[1]['size'][2] > 0 and e[0]['position']['z'] <= 0]
    raised = [e for e in entries if e[1]['size'][2] > 0 and e[0]['position']['z'] > 0]
    tag = 0
    for it, rec in flat_items + tall + raised:
        tag += 1
        x, y = it['position']['x'], it['position']['y']
        z = it['position']['z'] / 100.0
        rot = it['rotation']
        xw, yl, zh = footprint(rec, rot)
        what = '%d at (%d, %d, %.2f) rotation %d' % (it['id'], x, y, z, rot)
        if rot not in (2, 3, 4, 5):
            raise PlacementError(what + ': bad rotation')
        if rec['type_id'] == 1:
            zone = wall_zone(x, y, rot)
            if zone is None or z != 0:
                raise PlacementError(what + ': not on a wall')
        else:
            zone = 'floor'
        if z > 0:
            sup_tag = base[y][x] if 0 <= x < MAP_W and 0 <= y < MAP_H else VOID
            sup = placed.get(sup_tag)
            if sup is None:
                raise PlacementError(what + ': nothing under it')
            s_it, s_rec, s_fp, s_grid = sup
            sx, sy = s_it['position']['x'], s_it['position']['y']
            if not s_rec.get('place_on_top') or s_it['position']['z'] > 0:
                raise PlacementError(what + ': support takes nothing on top')
            if abs(z - s_fp[2]) > 1e-6:
                raise PlacementError(what + ': not at the support height %.2f' % s_fp[2])
            for r in range(y, y + yl):
                for c in range(x, x + xw):
                    if not (sx <= c < sx + s_fp[0] and sy <= r < sy + s_fp[1]):
                        raise PlacementError(what + ': hangs over its support')
                    if s_grid[(c, r)] != 0:
                        raise PlacementError(what + ': support cell taken')
                    s_grid[(c, r)] = tag
            placed[tag] = (it, rec, (xw, yl, zh), None)
            continue
        r = mat_rect(zone, x, y, xw, yl, zh)
        zr = {'floor': FLOOR_ZONE, 'left': LEFT_ZONE, 'right': RIGHT_ZONE}[zone]
        if zone == 'floor' and (xw <= 0 or yl <= 0):
            raise PlacementError(what + ': no footprint')
        if not inside(r, zr):
            raise PlacementError(what + ': outside the %s zone %s (mat %s)' % (zone, zr, r))
        grid = flat if zh <= 0 else base
        for rr in range(int(r[1]), int(r[1] + r[3])):
            for cc in range(int(r[0]), int(r[0] + r[2])):
                if grid[rr][cc] != 0:
                    raise PlacementError(what + ': overlaps another item')
                grid[rr][cc] = tag
        sgrid = None
        if rec.get('place_on_top'):
            sgrid = {(c, rr): 0 for c in range(x, x + xw) for rr in range(y, y + yl)}
        placed[tag] = (it, rec, (xw, yl, zh), sgrid)
    return base, flat


def free_floor(base, tile):
    x, y = tile
    return base[y][x] == 0


# ---- room map pictures --------------------------------------------------------------------
def diamond(color, outline=None, w=80, h=40, inset=0.0, width=1.2):
    img = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    i = inset * SS
    pts = [(w * SS / 2, i), (w * SS - i * 2, h * SS / 2), (w * SS / 2, h * SS - i), (i * 2, h * SS / 2)]
    if color:
        d.polygon(pts, fill=color)
    if outline:
        d.line(pts + [pts[0]], fill=outline, width=max(1, int(width * SS)), joint='curve')
    return iso.reduce(img)


def wall_marker(left, color, outline):
    """A 40 x 60 cell of wall: vertical edges 40 high, falling 20 towards the front."""
    img = Image.new('RGBA', (40 * SS, 60 * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if left:
        pts = [(0, 20), (0, 60), (40, 40), (40, 0)]
    else:
        pts = [(0, 0), (0, 40), (40, 60), (40, 20)]
    pts = [(x * SS, y * SS) for x, y in pts]
    d.polygon(pts, fill=color)
    d.line(pts + [pts[0]], fill=outline, width=int(1.5 * SS), joint='curve')
    return iso.reduce(img)


def half_tile(picture, right_half):
    """An 80-wide map tile holding a 40-wide wall picture in one half: map tiles are drawn
    from the bottom-left of their cell, the wall of the left side starts half a tile in."""
    img = Image.new('RGBA', (80, picture.height), (0, 0, 0, 0))
    img.alpha_composite(picture, (40 if right_half else 0, 0))
    return img


def wall_grid_picture(left):
    m = WallModel(1, WALL, shadow=False)
    c = (255, 255, 255, 200)
    for j in range(WALL + 1):
        m.line(0, j, 1, j, c, 1.2)
    m.line(0, 0, 0, WALL, c, 1.2)
    m.line(1, 0, 1, WALL, c, 1.2)
    frame, images, _, _ = m.render(0 if left else 90)
    return iso.reduce(images[0])


def floor_down():
    """The edge of the floor slab along the two front sides of the floor, 7 points thick."""
    w = FLOOR * TW
    top = FLOOR * TH / 2
    h = int(top + 7 + 3)
    img = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def P(x, y_up):
        return x * SS, (h - y_up) * SS
    mid = w / 2
    lit = hexc('#A8744A')
    dark = hexc('#7E5434')
    # the floor's front edges run from (0, top + 7) down to (mid, 7) and up to (w, top + 7)
    d.polygon([P(0, top + 7), P(mid, 7), P(mid, 0), P(0, top)], fill=lit)
    d.polygon([P(mid, 7), P(w, top + 7), P(w, top), P(mid, 0)], fill=dark)
    d.line([P(0, top + 7), P(mid, 7), P(w, top + 7)], fill=hexc('#E2C095'), width=int(1.2 * SS))
    d.line([P(0, top), P(mid, 0), P(w, top)], fill=hexc('#5A3A22'), width=int(1.2 * SS))
    return iso.reduce(img)


def garden():
    w, h = 1000, 500
    img = Image.new('RGBA', (w, h), (0, 0, 0, 255))
    d = ImageDraw.Draw(img)
    sky_top, sky_low = hexc('#8CCBEB'), hexc('#DDF1F8')
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(sky_top, sky_low, min(1, y / (h * 0.6))))
    rnd = random.Random(21)
    for cx, cy, s in ((140, 70, 1.0), (520, 50, 0.8), (830, 95, 1.2)):
        for k in range(5):
            r = 28 * s * (0.7 + 0.3 * math.sin(k * 1.7))
            x = cx + (k - 2) * 26 * s
            d.ellipse([x - r, cy - r * 0.7, x + r, cy + r * 0.7], fill=(255, 255, 255, 230))
    # hills
    for base_y, amp, col, ph in ((290, 40, hexc('#A9D48E'), 0.0), (330, 30, hexc('#8CC56B'), 1.3)):
        pts = [(x, base_y - amp * math.sin(x / 160 + ph) - amp * 0.4 * math.sin(x / 57 + ph)) for x in range(0, w + 10, 10)]
        d.polygon(pts + [(w, h), (0, h)], fill=col)
    d.rectangle([0, 360, w, h], fill=hexc('#7DBB5C'))
    # trees along the hills
    for i in range(14):
        x = 30 + i * 72 + rnd.randint(-12, 12)
        y = 330 + rnd.randint(-12, 10)
        r = rnd.randint(22, 34)
        d.rectangle([x - 4, y, x + 4, y + 30], fill=hexc('#7A5236'))
        for k, col in enumerate((hexc('#3E7D44'), hexc('#5FA35A'), hexc('#8CC56B'))):
            rr = r * (1 - 0.25 * k)
            d.ellipse([x - rr - 4 * k, y - rr - 6 * k, x + rr - 4 * k, y + rr - 6 * k], fill=col)
    # fence and flowers in the front
    for x in range(0, w, 24):
        d.rectangle([x + 4, 400, x + 16, 450], fill=hexc('#FBF6EA'))
        d.polygon([(x + 4, 400), (x + 10, 392), (x + 16, 400)], fill=hexc('#FBF6EA'))
    d.rectangle([0, 412, w, 418], fill=hexc('#E9E0CC'))
    d.rectangle([0, 435, w, 441], fill=hexc('#E9E0CC'))
    d.rectangle([0, 450, w, h], fill=hexc('#6AAE4C'))
    for _ in range(90):
        x, y = rnd.randint(0, w), rnd.randint(455, h - 4)
        c = [hexc('#F29C8E'), hexc('#F4D35E'), hexc('#FFFFFF'), hexc('#A898D0')][rnd.randint(0, 3)]
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=c)
    return img.filter(ImageFilter.GaussianBlur(0.6))


def avatar_shadow():
    w, h = 64, 24
    img = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([6 * SS, 4 * SS, (w - 6) * SS, (h - 4) * SS], fill=(30, 25, 20, 90))
    img = img.filter(ImageFilter.GaussianBlur(2.5 * SS))
    return iso.reduce(img)


# ---- TMX ----------------------------------------------------------------------------------
def tmx(tilesets, layers, zones):
    """tilesets: [(name, image file, width, height)], first gid = index + 1;
    layers: [(name, W*H gids)]; zones: [(name, x, y, width, height, zHeight or None)] in
    the file's pixel units (both axes in tile heights, y top-down as the editor stores it)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.2" tiledversion="1.2.0" orientation="isometric" renderorder="right-down" '
           'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" '
           'nextobjectid="%d">' % (MAP_W, MAP_H, TW, TH, len(layers) + 2, len(zones) + 1)]
    for i, (name, image, w, h) in enumerate(tilesets):
        out.append(' <tileset firstgid="%d" name="%s" tilewidth="%d" tileheight="%d" tilecount="1" columns="1">'
                   % (i + 1, name, w, h))
        out.append('  <image source="%s" width="%d" height="%d"/>' % (image, w, h))
        out.append(' </tileset>')
    for i, (name, gids) in enumerate(layers):
        out.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (i + 1, name, MAP_W, MAP_H))
        out.append('  <data encoding="csv">')
        rows = []
        for r in range(MAP_H):
            rows.append(','.join(str(g) for g in gids[r * MAP_W:(r + 1) * MAP_W]))
        out.append(',\n'.join(rows))
        out.append('  </data>')
        out.append(' </layer>')
    out.append(' <objectgroup id="%d" name="mapZone">' % (len(layers) + 1))
    for i, (name, x, y, w, h, zh) in enumerate(zones):
        if zh is None:
            out.append('  <object id="%d" name="%s" x="%d" y="%d" width="%d" height="%d"/>' % (i + 1, name, x, y, w, h))
        else:
            out.append('  <object id="%d" name="%s" x="%d" y="%d" width="%d" height="%d">' % (i + 1, name, x, y, w, h))
            out.append('   <properties>')
            out.append('    <property name="zHeight" type="float" value="%g"/>' % zh)
            out.append('   </properties>')
            out.append('  </object>')
    out.append(' </objectgroup>')
    out.append('</map>')
    return '\n'.join(out) + '\n'


def room_map(files):
    """Writes the map's tile pictures through files(name, image) and returns the TMX text."""
    floor_pic = coverings.floor_planks(hexc('#D3A36C'), hexc('#A87544'))
    left_pic, right_pic = coverings.wall_pictures(1, coverings.wall_cream)
    pictures = [
        ('floor', 'RoomScene_floor.png', floor_pic),
        ('roomEntity', 'RoomScene_slab.png', diamond(hexc('#8E5F3B'), None, inset=0)),
        ('floorGrid', 'RoomScene_floorGrid.png', diamond(None, (255, 255, 255, 170), inset=1.0, width=1.4)),
        ('wallLeft', 'RoomScene_wallLeft.png', half_tile(left_pic, True)),
        ('wallRight', 'RoomScene_wallRight.png', half_tile(right_pic, False)),
        ('wallGridLeft', 'RoomScene_wallGridLeft.png', half_tile(wall_grid_picture(True), True)),
        ('wallGridRight', 'RoomScene_wallGridRight.png', half_tile(wall_grid_picture(False), False)),
    ]
    tilesets = []
    gid = {}
    for i, (name, fname, pic) in enumerate(pictures):
        files(fname, pic)
        tilesets.append((name, fname, pic.width, pic.height))
        gid[name] = i + 1

    def empty():
        return [0] * (MAP_W * MAP_H)

    floor_cells = [(c, r) for r in range(F, F + FLOOR) for c in range(F, F + FLOOR)]
    layers = {}
    for name in ('roomEntity', 'floor', 'floorGrid'):
        g = empty()
        for c, r in floor_cells:
            g[r * MAP_W + c] = gid[name]
        layers[name] = g
    for name in ('wallLeft', 'wallGridLeft'):
        g = empty()
        for r in range(F, F + FLOOR):
            g[r * MAP_W + F - 1] = gid[name]
        layers[name] = g
    for name in ('wallRight', 'wallGridRight'):
        g = empty()
        for c in range(F, F + FLOOR):
            g[(F - 1) * MAP_W + c] = gid[name]
        layers[name] = g
    order = ['roomEntity', 'floor', 'wallLeft', 'wallRight', 'floorGrid', 'wallGridLeft', 'wallGridRight']
    zones = [
        ('MapZoneFloor', FLOOR_ZONE[0] * TH, FLOOR_ZONE[1] * TH, FLOOR_ZONE[2] * TH, FLOOR_ZONE[3] * TH, None),
        ('MapZoneWallLeft', LEFT_ZONE[0] * TH, LEFT_ZONE[1] * TH, LEFT_ZONE[2] * TH, LEFT_ZONE[3] * TH, WALL),
        ('MapZoneWallRight', RIGHT_ZONE[0] * TH, RIGHT_ZONE[1] * TH, RIGHT_ZONE[2] * TH, RIGHT_ZONE[3] * TH, WALL),
    ]
    return tmx(tilesets, [(n, layers[n]) for n in order], zones)


def room_pictures(files):
    files('floorOrigin.png', diamond((90, 160, 230, 120), (60, 120, 200, 230), inset=1.0))
    files('floorCurrent.png', diamond((110, 205, 120, 140), (60, 160, 80, 230), inset=1.0))
    files('floorWrong.png', diamond((235, 85, 80, 150), (190, 40, 40, 230), inset=1.0))
    for side, left in (('wallLeft', True), ('wallRight', False)):
        files(side + 'Origin.png', wall_marker(left, (90, 160, 230, 120), (60, 120, 200, 230)))
        files(side + 'Current.png', wall_marker(left, (110, 205, 120, 140), (60, 160, 80, 230)))
        files(side + 'Wrong.png', wall_marker(left, (235, 85, 80, 150), (190, 40, 40, 230)))
    files('floorDown@2x.png', floor_down())
    files('garden.png', garden())
    files('shadow.png', avatar_shadow())


# ---- preview ------------------------------------------------------------------------------
def render_room(items, records, pictures, floor_id, wall_id):
    """The room as the scene would show it, for suit icons and for looking at the content.
    pictures(id, rotation) -> composite picture (PIL) or None; records by id."""
    A = (MAP_W + MAP_H) / 2 * TH
    img = Image.new('RGBA', (int((MAP_W + MAP_H) / 2 * TW), int(A)), (0, 0, 0, 0))

    def put(pic, x, y, z, xw, yl, zh):
        bx, by, bw, bh = screen_bound(x, y, z, xw, yl, zh)
        img.alpha_composite(pic, (int(round(bx)), int(round(A - by - pic.height))))
    # walls
    wrec = records[wall_id]
    k = int(wrec['size'][1] or wrec['size'][0])
    left = pictures(wall_id, 0)
    right = pictures(wall_id, 90)
    for r in range(F, F + FLOOR, k):
        put(left, F, r, 0, 0, k, WALL)
    for c in range(F, F + FLOOR, k):
        put(right, c, F, 0, k, 0, WALL)
    frec = records[floor_id]
    fx, fy = int(frec['size'][0]), int(frec['size'][1])
    fp = pictures(floor_id, 0)
    for r in range(F, F + FLOOR, fy):
        for c in range(F, F + FLOOR, fx):
            put(fp, c, r, 0, fx, fy, 0)
    drawn = []
    for it in items:
        rec = records[it['id']]
        if rec['type_id'] in (2, 3):
            continue
        xw, yl, zh = footprint(rec, it['rotation'])
        x, y, z = it['position']['x'], it['position']['y'], it['position']['z'] / 100.0
        if rec['type_id'] == 1:
            key = (0, x + y)
        elif z > 0:
            key = (3, x + xw / 2 + y + yl / 2)
        elif zh <= 0:
            key = (1, x + y)
        else:
            key = (2, x + xw / 2 + y + yl / 2 + z * 0.9)
        drawn.append((key, it, rec, (x, y, z, xw, yl, zh)))
    drawn.sort(key=lambda d: d[0])
    for key, it, rec, box in drawn:
        rot = {2: 0, 3: 180, 4: 90, 5: 270}[it['rotation']]
        pic = pictures(it['id'], rot)
        if pic is not None:
            put(pic, *box)
    return img
