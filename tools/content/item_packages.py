"""Packaging of downloadable items: deterministic zips and the ".wo" twins of their JSON files."""

import io
import zipfile

import cipher

# One fixed time for every zip entry, so a package comes out the same on every run.
ZIP_TIME = (2020, 1, 1, 0, 0, 0)


def zip_bytes(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for name, data in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            z.writestr(info, data, compresslevel=9)
    return buf.getvalue()


def with_twins(files, key):
    """The files of one decoration plus the ".wo" twin of each JSON file (its record and its
    outlines, all read through the content reader). The plain files stay: the catalogue finds a
    packaged record by its plain name, and the twin is looked up next to it."""
    out = dict(files)
    for name, data in files.items():
        if name.endswith('.json'):
            out[cipher.twin_name(name)] = cipher.encipher(data, key)
    return out
