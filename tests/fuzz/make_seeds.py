#!/usr/bin/env python3
"""Writes the seed corpora of the reader fuzz targets into tests/fixtures/fuzz/ from the real
content, the format documents' examples and the reader fixtures. Deterministic; re-run it after
the content changes. Inputs the fuzzer found (crash-*, named after what they hold) are kept."""
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "fixtures" / "fuzz"
CONTENT = ROOT / "content"
FIXTURES = ROOT / "tests" / "fixtures"

# Content fuzzer selectors, in the order of its Kind enumeration.
CATEGORY_LIST, MATERIAL_LIST, DECORATION_RECORD, CLOTHING_RECORD, FRESH_MATERIAL_LIST, TWIN = range(6)


def doc_example(name):
    text = (ROOT / "docs" / "formats" / name).read_text(encoding="utf-8")
    match = re.search(r"\n## Example.*?```[^\n]*\n(.*?)\n```", text, re.S)
    return match.group(1).encode("utf-8")


def write(target, name, data):
    directory = OUT / target
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_bytes(data)


def clear_seeds(target):
    directory = OUT / target
    if directory.is_dir():
        for path in directory.iterdir():
            if path.name.startswith("seed-"):
                path.unlink()


def decoration_records():
    """One record of each decoration type and quad shape the catalogue holds, smallest first."""
    chosen = {}
    for path in sorted(CONTENT.glob("1*/1*.json")):
        if path.stem != path.parent.name:
            continue
        record = json.loads(path.read_text(encoding="utf-8"))
        shape = (record.get("type_id"), len(record.get("quads", [])), "activity_id" in record, "bubble_id" in record)
        if shape not in chosen or path.stat().st_size < chosen[shape].stat().st_size:
            chosen[shape] = path
    return sorted(chosen.values())


def main():
    for target in ("tmx", "layout", "spritesheet", "armature", "content", "settings"):
        clear_seeds(target)

    write("tmx", "seed-RoomScene.tmx", (CONTENT / "RoomScene.tmx").read_bytes())
    write("tmx", "seed-room-fixture.tmx", (FIXTURES / "tmx" / "room.tmx").read_bytes())

    write("layout", "seed-doc-example.json", doc_example("layout.md"))
    write("layout", "seed-all-widgets.json", (FIXTURES / "ui" / "all_widgets.json").read_bytes())
    for path in sorted(CONTENT.rglob("*.json")):
        if b'"lumicot-layout"' in path.read_bytes()[:200]:
            write("layout", "seed-" + path.name, path.read_bytes())

    write("spritesheet", "seed-doc-example.plist", doc_example("spritesheet.md"))
    for path in sorted((FIXTURES / "ui").glob("*.plist")) + sorted(CONTENT.rglob("*.plist")):
        write("spritesheet", "seed-" + path.name, path.read_bytes())

    write("armature", "seed-doc-example.ExportJson", doc_example("armature.md"))
    write("armature", "seed-display-record.json", (FIXTURES / "ui" / "display_record.json").read_bytes())
    for path in sorted((FIXTURES / "ui").glob("*.ExportJson")) + sorted(CONTENT.rglob("*.ExportJson")):
        write("armature", "seed-" + path.name, path.read_bytes())

    write("content", "seed-category.json", bytes([CATEGORY_LIST]) + (CONTENT / "category.json").read_bytes())
    write("content", "seed-served-category.json",
          bytes([CATEGORY_LIST]) + (CONTENT / "served" / "lists" / "category.json").read_bytes())
    write("content", "seed-material-local.json",
          bytes([MATERIAL_LIST]) + (CONTENT / "served" / "lists" / "material.json").read_bytes())
    write("content", "seed-fresh-material.json",
          bytes([FRESH_MATERIAL_LIST]) + (CONTENT / "served" / "lists" / "material.json").read_bytes())
    for path in decoration_records():
        data = path.read_bytes()
        write("content", "seed-decoration-" + path.name, bytes([DECORATION_RECORD]) + data)
    first = decoration_records()[0]
    write("content", "seed-twin-" + first.name, bytes([TWIN]) + first.read_bytes())
    # The catalogue has no clothes yet: a list entry of the form the lists carry them in.
    cloth = {"id": 200110001, "category_id": 110, "description": "T恤", "version": 1, "min_app_version": 0,
             "priority": 1, "recommendation": 0, "mask": 0, "isdisplay": 1,
             "icon_url": "thumbs/200110001.png", "package_url": "packages/200110001.zip"}
    write("content", "seed-clothing.json", bytes([CLOTHING_RECORD]) + json.dumps(cloth, ensure_ascii=False).encode())

    # The settings file as the store writes it.
    settings = {"AUDIO_BACKGROUND_ENABLED": True, "AUDIO_ENABLED_CONFIG": False,
                "SYSTEM_INFO_ANN_KEY": 1766534400.5, "kWebHost": "http://127.0.0.1:8700",
                "role_store_key": "100500001,100600002,", "n": -42}
    write("settings", "seed-settings.json", json.dumps(settings, indent=4, ensure_ascii=False).encode())
    write("settings", "seed-empty-object.json", b"{}")


if __name__ == "__main__":
    main()
