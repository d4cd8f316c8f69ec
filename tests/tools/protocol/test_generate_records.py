"""The record generator: same schema, same files; schema mistakes are refused with their line."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("LUMICOT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
GENERATOR = os.path.join(ROOT, "tools", "protocol", "generate_records.py")
SCHEMA = os.path.join(ROOT, "game", "protocol", "messages", "KessaHouse.schema")


def generate(schema_path, out_dir):
    return subprocess.run([sys.executable, GENERATOR, "--schema", schema_path, "--out", out_dir],
                          capture_output=True, text=True)


def read_all(directory):
    files = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), encoding="utf-8") as generated:
            files[name] = generated.read()
    return files


class GeneratorTest(unittest.TestCase):
    def test_same_schema_gives_the_same_files(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            self.assertEqual(generate(SCHEMA, first).returncode, 0)
            self.assertEqual(generate(SCHEMA, second).returncode, 0)
            files = read_all(first)
            self.assertEqual(sorted(files), ["KessaHousePack.cpp", "KessaHousePack.h",
                                             "KessaHouseRecordList.h", "KessaHouseRecords.h"])
            self.assertEqual(files, read_all(second))
            records = files["KessaHouseRecords.h"]
            self.assertIn("struct S2C_LoadRole : zolt::PaxStructBase {", records)
            self.assertIn("static constexpr int32_t kCommand = 2101;", records)
            self.assertIn("is.read(role, 1, false);", records)
            self.assertIn("is.read(result, 0, true);", records)

    def check_refused(self, schema_text, message):
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "bad.schema")
            with open(path, "w", encoding="utf-8") as schema:
                schema.write(schema_text)
            result = generate(path, os.path.join(out, "gen"))
            self.assertEqual(result.returncode, 1)
            self.assertIn(message, result.stderr)
            self.assertFalse(os.path.exists(os.path.join(out, "gen")))

    def test_schema_mistakes_are_refused(self):
        cases = [
            ("record A\n  1 int8 a req\n  0 int8 b req\nend\n", "bad.schema:3: tags must increase"),
            ("record A\n  0 float a req\nend\n", "bad.schema:2: unknown type float"),
            ("record A\n  0 B b req\nend\nrecord B\nend\n", "unknown type B (records must be defined before use)"),
            ("record A = 5\nend\nrecord B = 5\nend\n", "command 5 also used by A"),
            ("record A\n  0 list<bool> a req\nend\n", "bool cannot be a list element or map key"),
            ("record A\n  0 int8 a\nend\n", "bad.schema:2: expected 'TAG TYPE NAME req|opt'"),
            ("record A\n  0 int8 a req\n", "record A has no 'end'"),
            ("record A\n  0 int8 a req\n  1 int8 a opt\nend\n", "field a twice"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.check_refused(text, message)


if __name__ == "__main__":
    unittest.main()
