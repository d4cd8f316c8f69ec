"""Writers of our layout, sprite-sheet and armature formats, shared by the content generators."""
import json
import os
from xml.sax.saxutils import escape

from PIL import Image


def write_json(path, document):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False, indent=1, sort_keys=False)
        f.write("\n")


def _number(value):
    if isinstance(value, int) or float(value).is_integer():
        return "<integer>%d</integer>" % int(value)
    return "<real>%g</real>" % value


def pack_sheet(directory, stem, pictures, padding=1):
    """Packs named PIL images into <stem>.png on shelves and writes its <stem>.plist index.

    Returns {frame name: (x, y, w, h)}; the packing depends only on the input order."""
    width = max(64, max(p.width for p in pictures.values()) + 2 * padding)
    x = y = shelf = padding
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
    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, picture in pictures.items():
        atlas.paste(picture, rects[name][:2])
    os.makedirs(directory, exist_ok=True)
    atlas.save(os.path.join(directory, stem + ".png"))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "  <key>texture</key><string>%s.png</string>" % escape(stem),
             "  <key>width</key>%s" % _number(width), "  <key>height</key>%s" % _number(height),
             "  <key>frames</key>", "  <dict>"]
    for name, (fx, fy, fw, fh) in rects.items():
        lines.append("    <key>%s</key>" % escape(name))
        lines.append("    <dict><key>x</key>%s<key>y</key>%s<key>w</key>%s<key>h</key>%s</dict>"
                     % (_number(fx), _number(fy), _number(fw), _number(fh)))
    lines += ["  </dict>", "</dict>", "</plist>", ""]
    with open(os.path.join(directory, stem + ".plist"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return rects


def layout(root, design_size=None):
    """A layout document around its root widget."""
    doc = {"format": "lumicot-layout", "version": 1}
    if design_size:
        doc["designSize"] = list(design_size)
    doc["root"] = root
    return doc


def widget(kind, tag=None, name=None, children=None, **properties):
    w = {"kind": kind}
    if name is not None:
        w["name"] = name
    if tag is not None:
        w["tag"] = tag
    w.update(properties)
    if children:
        w["children"] = children
    return w


def armature(name, bones, movements, atlases, frame_rate=24):
    return {"format": "lumicot-armature", "version": 1, "name": name, "frameRate": frame_rate,
            "atlases": [{"index": i, "image": p} for i, p in atlases],
            "bones": bones, "movements": movements}
