"""The decoration suit the development server offers for download: a record with its own package
and thumbnail whose room needs four served packages (one of them for two items), so the suit
preview fetches packages one by one against the server. Its other items are packaged."""

import os

from PIL import Image

import room
import rooms
import suit_records
from rooms import it

SUIT = dict(id=100100005, name='圣诞派对', priority=5, floor=100120002, wall=100110001, items=[
    it(100230006, 2, 13, 13),            # served: the low table, 2 x 2
    it(100500001, 2, 14, 14, 50),        # the vase on it, at the table's height
    it(100900001, 2, 9, 9),              # served: the tree in the corner
    it(100900002, 2, 17, 9),             # served: two snowmen, one package
    it(100900002, 4, 19, 9),
    it(100900003, 2, 10, 9),             # served: the gifts under the tree
    it(100900003, 4, 9, 10),
    it(100600001, 2, 11, 16),            # a round rug
    it(100220003, 2, 11, 16),            # an armchair on it
    it(100300001, 2, 15, 9),
    it(100730001, 2, 7, 12),             # window on the left wall
    it(100720001, 4, 14, 6),             # clock on the right wall
])
ICON = (300, 220)


def icon_of(picture):
    """The room picture cropped to what stands in it, scaled into the suit card's icon."""
    crop = picture.crop((room.F * 40 - 40, 0, picture.width - room.F * 40 + 40, picture.height))
    crop = crop.crop(crop.getbbox())
    scale = min(ICON[0] / crop.width, ICON[1] / crop.height)
    w, h = int(crop.width * scale), int(crop.height * scale)
    icon = Image.new('RGBA', ICON, (0, 0, 0, 0))
    icon.alpha_composite(crop.convert('RGBa').resize((w, h), Image.LANCZOS).convert('RGBA'),
                         ((ICON[0] - w) // 2, (ICON[1] - h) // 2))
    return icon


def add(records, configs, all_files, picture, base_keys, out, served, preview_dir=None):
    """Adds the suit's record and configuration (zipped into its package with the served
    entries) and writes its thumbnail among the served thumbnails."""
    s = SUIT
    items = rooms.with_coverings(s['items'], s['floor'], s['wall'])
    packages = {i['id'] for i in items if not records[i['id']]['packaged']}
    if len(packages) < 4:
        raise SystemExit('suit %d needs four served packages, has %d' % (s['id'], len(packages)))
    _, img = suit_records.add(s, items, False, records, configs, all_files, base_keys, picture)
    out.png('%s/thumbs/%d.png' % (served, s['id']), icon_of(img))
    if preview_dir:
        os.makedirs(preview_dir, exist_ok=True)
        img.save(os.path.join(preview_dir, 'suit_%d.png' % s['id']))
