"""Helpers the screen generators share: writing pictures once, building widgets in design points
(y up), writing layout files, and checking every layout against the tag tables of
docs/formats/screens.md, which screen code and generator both follow."""

import io
import os
import re

import ui_formats

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SCREENS_DOC = os.path.join(REPO, 'docs', 'formats', 'screens.md')
DESIGN = (1136, 640)


class Studio:
    """Where screen generators put their files: pictures (each written once), layouts, tables."""

    def __init__(self, out):
        self.out = out
        self.pictures = {}
        self.layouts = {}

    def art(self, rel, picture):
        if rel in self.pictures:
            if self.pictures[rel] is not picture and self.pictures[rel].tobytes() != picture.tobytes():
                raise SystemExit('%s drawn twice, differently' % rel)
            return rel
        self.pictures[rel] = picture
        if rel.endswith('.jpg'):
            buf = io.BytesIO()
            picture.convert('RGB').save(buf, 'JPEG', quality=90)
            self.out.binary(rel, buf.getvalue())
        else:
            # plain zlib compression: the optimizing pass costs seconds over hundreds of pictures
            buf = io.BytesIO()
            picture.save(buf, 'PNG')
            self.out.binary(rel, buf.getvalue())
        return rel

    def pair(self, stem, pictures, a='_a.png', b='_b.png'):
        """Writes a normal/pressed pair under stem + a / stem + b; returns both names."""
        return self.art(stem + a, pictures[0]), self.art(stem + b, pictures[1])

    def layout(self, name, root, design=DESIGN):
        self.layouts[name] = root
        self.out.json(name, ui_formats.layout(root, design))

    def sheet(self, folder, stem, pictures):
        """A sprite sheet <folder>/<stem>.png + .plist; returns the two names."""
        directory = os.path.dirname(self.out.path(os.path.join(folder, stem + '.png')))
        ui_formats.pack_sheet(directory, stem, pictures)
        self.out.count += 2
        prefix = folder + '/' if folder else ''
        return prefix + stem + '.plist', prefix + stem + '.png'

    def armature(self, folder, name, bones, movements, atlases, frame_rate=24):
        rel = (folder + '/' if folder else '') + name + '.ExportJson'
        ui_formats.write_json(self.out.path(rel), ui_formats.armature(name, bones, movements, atlases, frame_rate))
        self.out.count += 1
        return rel


# ---- widgets ----------------------------------------------------------------------------------
def _place(w, pos, align, anchor):
    if align is not None:
        code = align[0]
        margin = list(align[1:]) + [0] * (4 - len(align[1:]))
        w['align'] = {'code': code, 'margin': margin} if any(margin) else {'code': code}
    if pos is not None:
        w['position'] = list(pos)
    if anchor is not None:
        w['anchor'] = list(anchor)
    return w


def box(tag=None, name=None, size=None, pos=None, align=None, anchor=None, image=None, insets=None,
        children=None, relative=False, colour=None, **kw):
    """A Layout. `align` = (code, left, top, right, bottom) inside a relative parent."""
    w = ui_formats.widget('Layout', tag=tag, name=name, **({'size': list(size)} if size else {}))
    if relative:
        w['layoutType'] = 'relative'
    if image:
        w['image'] = image
    if insets:
        w['capInsets'] = list(insets)
    if colour:
        w['backgroundColor'] = list(colour)
    w.update(kw)
    _place(w, pos, align, anchor)
    if children:
        w['children'] = [c for c in children if c]
    return w


def button(tag, name, images, size=None, pos=None, align=None, anchor=None, title=None, zoom=True, insets=None, **kw):
    w = ui_formats.widget('Button', tag=tag, name=name)
    if size:
        w['size'] = list(size)
    w['image'] = images[0]
    w['pressedImage'] = images[1]
    if len(images) > 2:
        w['disabledImage'] = images[2]
    if insets:
        w['capInsets'] = list(insets)
    if not zoom:
        w['pressedZoom'] = False
    if title:
        w['title'] = title
    w.update(kw)
    return _place(w, pos, align, anchor)


def image(tag, name, picture, pos=None, align=None, anchor=None, size=None, insets=None, **kw):
    w = ui_formats.widget('ImageView', tag=tag, name=name, image=picture)
    if size:
        w['size'] = list(size)
    if insets:
        w['capInsets'] = list(insets)
    w.update(kw)
    return _place(w, pos, align, anchor)


def text(tag, name, words, size, colour, pos=None, align=None, anchor=None, h=1, area=None, **kw):
    w = ui_formats.widget('Text', tag=tag, name=name, text=words, fontSize=size, textColor=list(colour), hAlign=h)
    if area:
        w['area'] = list(area)
    w.update(kw)
    return _place(w, pos, align, anchor)


def field(tag, name, placeholder, size, pos=None, align=None, font_size=24, password=False, colour=(112, 77, 40),
          picture=None, max_length=0, **kw):
    w = ui_formats.widget('TextField', tag=tag, name=name, size=list(size), placeholder=placeholder,
                          fontSize=font_size, textColor=list(colour), placeholderColor=[190, 160, 120])
    if password:
        w['password'] = True
    if picture:
        w['image'] = picture
    if max_length:
        w['maxLength'] = max_length
    w.update(kw)
    return _place(w, pos, align, None)


def scroll(tag, name, size, direction='horizontal', pos=None, align=None, inner=None, children=None, **kw):
    w = ui_formats.widget('ScrollView', tag=tag, name=name, size=list(size), direction=direction)
    if inner:
        w['innerSize'] = list(inner)
    w.update(kw)
    _place(w, pos, align, None)
    if children:
        w['children'] = children
    return w


def pages(tag, name, size, pos=None, align=None, count=1, **kw):
    w = ui_formats.widget('PageView', tag=tag, name=name, size=list(size))
    w.update(kw)
    _place(w, pos, align, None)
    w['children'] = [ui_formats.widget('Layout', size=list(size)) for _ in range(count)]
    return w


# ---- the tag tables ----------------------------------------------------------------------------
ROW = re.compile(r'^\|\s*([^|]*?)\s*\|\s*([^|]*?)\s*\|\s*([^|]*?)\s*\|\s*([^|]*?)\s*\|')


def read_tables(path=SCREENS_DOC):
    """{layout file: [(tag, kind, inside)]} from the headings "## <file>.json" and the rows of
    the table that follows each; inside is 'root', a tag, or None (anywhere)."""
    tables = {}
    current = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('## '):
                title = line[3:].strip().strip('"`')
                current = title if title.endswith('.json') else None
                if current:
                    tables[current] = []
                continue
            m = ROW.match(line)
            if current is None or not m or not m.group(1).isdigit():
                continue
            tag, kind, inside = m.group(1), m.group(2), m.group(3)
            tables[current].append((int(tag), kind, int(inside) if inside.isdigit() else
                                    ('root' if inside == 'root' else None)))
    return tables


def _walk(w, ancestors, found):
    found.append((w, ancestors))
    for c in w.get('children', []):
        _walk(c, ancestors + [w], found)


def check_layouts(layouts, tables):
    """Every table row is in its layout with the kind named and under the tagged ancestor named;
    every table has its layout and the other way round."""
    problems = []
    for name in sorted(set(tables) | set(layouts)):
        if name not in layouts:
            problems.append('%s: in screens.md but not generated' % name)
            continue
        if name not in tables:
            problems.append('%s: generated but has no table in screens.md' % name)
            continue
        found = []
        _walk(layouts[name], [], found)
        for tag, kind, inside in tables[name]:
            hits = [(w, a) for w, a in found if w.get('tag') == tag]
            if len(hits) != 1:
                problems.append('%s: %d widgets with tag %s' % (name, len(hits), tag))
                continue
            w, anc = hits[0]
            if w['kind'] != kind:
                problems.append('%s: tag %s is a %s, not a %s' % (name, tag, w['kind'], kind))
            if inside == 'root' and anc:
                if anc[-1] is not layouts[name]:
                    problems.append('%s: tag %s is not a child of the root' % (name, tag))
            elif isinstance(inside, int) and inside not in [a.get('tag') for a in anc]:
                problems.append('%s: tag %s is not inside %s' % (name, tag, inside))
    if problems:
        raise SystemExit('layouts disagree with docs/formats/screens.md:\n  ' + '\n  '.join(problems))
