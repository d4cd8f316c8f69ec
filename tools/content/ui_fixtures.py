#!/usr/bin/python3
"""Writes the engine's UI test fixtures into tests/fixtures/ui/ (deterministic, re-runnable)."""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_formats import armature, layout, pack_sheet, widget, write_json  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "tests", "fixtures", "ui")

RED, GREEN, BLUE, YELLOW = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)
GREY, WHITE, MAGENTA, CYAN = (128, 128, 128, 255), (255, 255, 255, 255), (255, 0, 255, 255), (0, 255, 255, 255)


def solid(size, colour):
    return Image.new("RGBA", size, colour)


def nine_slice_picture():
    """30 × 30: 10-pixel corners red (top-left), green (top-right), blue (bottom-left) and
    yellow (bottom-right), grey edges, a white centre; cap insets (10, 10, 10, 10)."""
    picture = solid((30, 30), GREY)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 9, 9), fill=RED)
    draw.rectangle((20, 0, 29, 9), fill=GREEN)
    draw.rectangle((0, 20, 9, 29), fill=BLUE)
    draw.rectangle((20, 20, 29, 29), fill=YELLOW)
    draw.rectangle((10, 10, 19, 19), fill=WHITE)
    return picture


def digit_atlas():
    """Ten 8 × 12 glyphs '0'..'9'; glyph n is filled with grey level 20·n + 50, alpha 255."""
    picture = solid((80, 12), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    for n in range(10):
        level = 20 * n + 50
        draw.rectangle((8 * n, 0, 8 * n + 7, 11), fill=(level, level, level, 255))
    return picture


def write_pictures():
    solid((4, 4), WHITE).save(os.path.join(OUT, "white.png"))
    nine_slice_picture().save(os.path.join(OUT, "nine.png"))
    solid((40, 20), BLUE).save(os.path.join(OUT, "button_normal.png"))
    solid((40, 20), GREEN).save(os.path.join(OUT, "button_pressed.png"))
    solid((40, 20), GREY).save(os.path.join(OUT, "button_disabled.png"))
    solid((20, 10), MAGENTA).save(os.path.join(OUT, "bar.png"))
    solid((16, 16), CYAN).save(os.path.join(OUT, "skin.png"))
    digit_atlas().save(os.path.join(OUT, "digits.png"))
    pack_sheet(OUT, "sheet", {
        "red.png": solid((16, 16), RED),
        "green.png": solid((16, 16), GREEN),
        "blue.png": solid((16, 16), BLUE),
        "yellow.png": solid((16, 16), YELLOW),
    })


def write_armature():
    # Two atlases for one export: the body parts, and the arm with the alternative head.
    pack_sheet(OUT, "demo0", {"body.png": solid((40, 20), GREY), "head.png": solid((16, 16), RED)})
    pack_sheet(OUT, "demo1", {"arm.png": solid((30, 6), BLUE), "head_alt.png": solid((16, 16), YELLOW)})
    bones = [
        {"name": "body", "x": 0, "y": 10, "z": 0,
         "displays": [{"kind": "frame", "name": "body.png"}]},
        {"name": "head", "parent": "body", "x": 0, "y": 18, "z": 2,
         "displays": [{"kind": "frame", "name": "head.png"}, {"kind": "frame", "name": "head_alt.png"}]},
        {"name": "arm", "parent": "body", "x": 20, "y": 0, "z": 1,
         "displays": [{"kind": "frame", "name": "arm.png", "x": 15, "anchor": [0.5, 0.5]}]},
    ]
    movements = [
        {"name": "idle", "duration": 10, "loop": True, "blend": 0, "bones": [
            {"bone": "arm", "frames": [{"frame": 0, "rotation": 0}, {"frame": 10, "rotation": 90}]},
            {"bone": "head", "frames": [{"frame": 0, "display": 0}, {"frame": 5, "event": "blink"}]},
        ]},
        {"name": "wave", "duration": 6, "loop": False, "blend": 2, "bones": [
            {"bone": "arm", "frames": [{"frame": 0, "x": 0}, {"frame": 6, "x": 30, "event": "end"}]},
            {"bone": "head", "frames": [{"frame": 0, "display": 0, "tween": "none"},
                                        {"frame": 3, "display": 1, "event": "swap", "tween": "none"}]},
        ]},
    ]
    write_json(os.path.join(OUT, "demo.ExportJson"), armature(
        "demo", bones, movements, [("demo0.plist", "demo0.png"), ("demo1.plist", "demo1.png")], frame_rate=10))
    # A display record standing alone, as clothing items keep them.
    write_json(os.path.join(OUT, "display_record.json"),
               {"kind": "image", "name": "skin.png", "x": 2, "y": -1, "anchor": [0.5, 0]})


def write_layout():
    """A 400 × 300 relative root holding one widget of every kind."""
    root = widget("Layout", tag=1, name="root", size=[400, 300], layoutType="relative",
                  backgroundColor=[10, 5, 0, 204], touchEnabled=False, sizePercent=[1, 1], children=[
        widget("Layout", tag=2, name="panel", size=[100, 40], align={"code": 1, "margin": [8, 6, 0, 0]},
               image="nine.png", capInsets=[10, 10, 10, 10], clipping=True, children=[
                   widget("Text", tag=21, name="label", position=[50, 20], text="hello", fontSize=14,
                          textColor=[255, 255, 255], hAlign=1)]),
        widget("Button", tag=3, name="ok", size=[40, 20], align={"code": 4, "margin": [12, 0, 0, 0]},
               image="button_normal.png", pressedImage="button_pressed.png", disabledImage="button_disabled.png",
               title={"text": "OK", "fontSize": 12, "textColor": [255, 255, 255]}),
        widget("ImageView", tag=4, name="icon", position=[200, 150], image={"frame": "red.png"}),
        widget("Text", tag=5, name="caption", align={"code": 2, "margin": [0, 4, 0, 0]}, text="标题",
               fontSize=16, textColor=[112, 77, 40, 255]),
        widget("TextField", tag=6, name="account", position=[200, 100], size=[160, 24], placeholder="请输入Mivo号码",
               fontSize=16, maxLength=10),
        widget("TextField", tag=11, name="password", position=[200, 70], size=[160, 24], placeholder="请输入Mivo密码",
               fontSize=16, password=True),
        widget("ScrollView", tag=7, name="list", align={"code": 6, "margin": [0, 0, 10, 0]}, size=[80, 100],
               direction="vertical", innerSize=[80, 300], children=[
                   widget("ImageView", tag=71, position=[40, 280], image="white.png")]),
        widget("PageView", tag=8, name="pages", position=[120, 160], size=[100, 60], children=[
            widget("Layout", tag=81, size=[100, 60]), widget("Layout", tag=82, size=[100, 60])]),
        widget("LoadingBar", tag=9, name="progress", position=[200, 40], image="bar.png", capInsets=[2, 2, 16, 6],
               size=[100, 10], percent=50),
        widget("ImageView", tag=10, name="frame", size=[60, 50], align={"code": 8, "margin": [0, 0, 0, 5]},
               image="nine.png", capInsets=[10, 10, 10, 10]),
    ])
    write_json(os.path.join(OUT, "all_widgets.json"), layout(root, (400, 300)))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_pictures()
    write_armature()
    write_layout()


if __name__ == "__main__":
    main()
