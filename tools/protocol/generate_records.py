#!/usr/bin/python3
"""Turns the message schema into C++ records with readFrom, writeTo, resetDefault and the
pack/unpack functions, plus a list of every record for tests and tools.

    generate_records.py --schema KessaHouse.schema --out DIR            the records
    generate_records.py --schema KessaHouse.schema --test-fill FILE     a test value filler

The same schema always gives byte-identical files.
"""

import argparse
import os
import re
import sys

SCALARS = {
    "int8": "int8_t",
    "int16": "int16_t",
    "int32": "int32_t",
    "int64": "int64_t",
    "uint16": "uint16_t",
    "uint32": "uint32_t",
    "bool": "bool",
    "string": "std::string",
    "bytes": "std::vector<int8_t>",
}
# Types that a list element or map key may not be: they would read back as raw bytes.
NOT_ELEMENTS = {"int8", "bool", "bytes"}
NAMESPACE = "KessaHouse"


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, tag, type_name, name, required, comment, where):
        self.where = where
        self.tag = tag
        self.type_name = type_name
        self.name = name
        self.required = required
        self.comment = comment


class Record:
    def __init__(self, name, command, comment, line):
        self.name = name
        self.command = command
        self.comment = comment
        self.line = line
        self.fields = []


def split_comment(line):
    text, _, comment = line.partition("#")
    return text.strip(), comment.strip()


def split_type_args(text):
    """Splits 'K,V' at the top-level comma."""
    depth = 0
    for i, ch in enumerate(text):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "," and depth == 0:
            return [text[:i].strip(), text[i + 1:].strip()]
    return [text.strip()]


def parse(path):
    records = []
    current = None
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            text, comment = split_comment(raw.rstrip("\n"))
            if not text:
                continue
            where = "%s:%d" % (os.path.basename(path), number)
            if current is None:
                m = re.fullmatch(r"record\s+(\w+)(?:\s*=\s*(\d+))?", text)
                if not m:
                    raise SchemaError("%s: expected 'record NAME [= COMMAND]'" % where)
                command = int(m.group(2)) if m.group(2) else None
                current = Record(m.group(1), command, comment, where)
                continue
            if text == "end":
                records.append(current)
                current = None
                continue
            m = re.fullmatch(r"(\d+)\s+(\S+)\s+(\w+)\s+(req|opt)", text)
            if not m:
                raise SchemaError("%s: expected 'TAG TYPE NAME req|opt'" % where)
            tag = int(m.group(1))
            if tag > 255:
                raise SchemaError("%s: tag %d above 255" % (where, tag))
            if current.fields and tag <= current.fields[-1].tag:
                raise SchemaError("%s: tags must increase" % where)
            if any(f.name == m.group(3) for f in current.fields):
                raise SchemaError("%s: field %s twice" % (where, m.group(3)))
            current.fields.append(Field(tag, m.group(2), m.group(3), m.group(4) == "req", comment, where))
    if current is not None:
        raise SchemaError("%s: record %s has no 'end'" % (path, current.name))
    return records


def check(records):
    known = set()
    commands = {}
    for record in records:
        if record.name in known:
            raise SchemaError("%s: record %s defined twice" % (record.line, record.name))
        if record.command is not None:
            if record.command in commands:
                raise SchemaError("%s: command %d also used by %s"
                                  % (record.line, record.command, commands[record.command]))
            commands[record.command] = record.name
        for field in record.fields:
            cpp_type(field.type_name, known, field.where)
        known.add(record.name)


def cpp_type(type_name, known, where, element=False):
    if element and type_name in NOT_ELEMENTS:
        raise SchemaError("%s: %s cannot be a list element or map key" % (where, type_name))
    if type_name in SCALARS:
        return SCALARS[type_name]
    m = re.fullmatch(r"list<(.+)>", type_name)
    if m:
        return "std::vector<%s>" % cpp_type(m.group(1), known, where, element=True)
    m = re.fullmatch(r"map<(.+)>", type_name)
    if m:
        args = split_type_args(m.group(1))
        if len(args) != 2:
            raise SchemaError("%s: map needs a key and a value type" % where)
        key = cpp_type(args[0], known, where, element=True)
        if args[0] not in SCALARS:
            raise SchemaError("%s: map key %s is not a scalar" % (where, args[0]))
        return "std::map<%s, %s>" % (key, cpp_type(args[1], known, where))
    if type_name in known:
        return type_name
    raise SchemaError("%s: unknown type %s (records must be defined before use)" % (where, type_name))


def reset_statement(field, known):
    if field.type_name in SCALARS and field.type_name not in ("string", "bytes"):
        return "%s = %s;" % (field.name, "false" if field.type_name == "bool" else "0")
    if field.type_name in known:
        return "%s.resetDefault();" % field.name
    return "%s.clear();" % field.name


def initializer(field):
    if field.type_name == "bool":
        return " = false"
    if field.type_name in SCALARS and field.type_name not in ("string", "bytes"):
        return " = 0"
    return ""


def header_banner(what):
    return ("// %s\n"
            "// Generated from game/protocol/messages/KessaHouse.schema by tools/protocol/generate_records.py:\n"
            "// edit the schema, not this file.\n" % what)


def emit_records(records):
    known = set()
    out = [header_banner("The game's message records."),
           "#pragma once\n",
           '#include "game/protocol/codec/PaxInputStream.h"',
           '#include "game/protocol/codec/PaxOutputStream.h"',
           '#include "game/protocol/codec/PaxStructBase.h"',
           "",
           "#include <cstdint>",
           "#include <map>",
           "#include <string>",
           "#include <vector>",
           "",
           "namespace %s {" % NAMESPACE,
           ""]
    for record in records:
        if record.comment:
            out.append("// %s" % record.comment[0].upper() + record.comment[1:] + ".")
        out.append("struct %s : zolt::PaxStructBase {" % record.name)
        out.append('    static constexpr const char* kName = "%s";' % record.name)
        if record.command is not None:
            out.append("    static constexpr int32_t kCommand = %d;" % record.command)
        if record.fields:
            out.append("")
        width = max([len(cpp_type(f.type_name, known, record.line)) for f in record.fields] + [0])
        decls = ["    %-*s %s%s;" % (width, cpp_type(f.type_name, known, record.line), f.name, initializer(f))
                 for f in record.fields]
        column = max([len(d) for d in decls] + [0])
        for decl, field in zip(decls, record.fields):
            notes = ["tag %d" % field.tag] + ([] if field.required else ["optional"])
            if field.comment:
                notes.append(field.comment)
            out.append("%-*s // %s" % (column, decl, ", ".join(notes)))
        out.append("")
        out.append("    void resetDefault()")
        out.append("    {")
        for field in record.fields:
            out.append("        %s" % reset_statement(field, known))
        out.append("    }")
        out.append("")
        out.append("    template <typename Reader>")
        out.append("    void readFrom(zolt::PaxInputStream<Reader>& is)")
        out.append("    {")
        out.append("        resetDefault();")
        for field in record.fields:
            out.append("        is.read(%s, %d, %s);" % (field.name, field.tag,
                                                       "true" if field.required else "false"))
        out.append("    }")
        out.append("")
        out.append("    template <typename Writer>")
        out.append("    void writeTo(zolt::PaxOutputStream<Writer>& os) const")
        out.append("    {")
        for field in record.fields:
            out.append("        os.write(%s, %d);" % (field.name, field.tag))
        out.append("    }")
        out.append("")
        out.append("    bool operator==(const %s&) const = default;" % record.name)
        out.append("};")
        out.append("")
        known.add(record.name)
    out.append("} // namespace %s" % NAMESPACE)
    return "\n".join(out) + "\n"


def emit_pack_header(records):
    out = [header_banner("Pack and unpack functions of every message record."),
           "#pragma once\n",
           '#include "game/protocol/codec/PaxPdu.h"',
           '#include "game/protocol/messages/KessaHouseRecords.h"',
           "",
           "#include <cstdint>",
           "",
           "namespace %s {" % NAMESPACE,
           "",
           "// Without a header these encode or decode the bare body; with one, the framed message.",
           "// They return the codes of zolt::PaxPduResult and never throw.",
           ""]
    for record in records:
        n = record.name
        out.append("int32_t pack(const %s& record, char* out, uint32_t& len," % n)
        out.append("             const zolt::pdu_protocol_header* header = nullptr);")
        out.append("int32_t unpack(const char* in, uint32_t& len, %s& record," % n)
        out.append("               zolt::pdu_protocol_header* header = nullptr);")
        out.append("int32_t unpack(const char* in, uint32_t& len, %s& record," % n)
        out.append("               zolt::pdu_protocol_header* header, char* scratch, uint32_t scratchSize);")
        out.append("")
    out.append("} // namespace %s" % NAMESPACE)
    return "\n".join(out) + "\n"


def emit_pack_source(records):
    out = [header_banner("Pack and unpack functions of every message record."),
           '#include "game/protocol/messages/KessaHousePack.h"',
           "",
           "namespace %s {" % NAMESPACE,
           ""]
    for record in records:
        n = record.name
        out.append("int32_t pack(const %s& record, char* out, uint32_t& len, const zolt::pdu_protocol_header* header)" % n)
        out.append("{")
        out.append("    return zolt::paxPack(record, out, len, header);")
        out.append("}")
        out.append("")
        out.append("int32_t unpack(const char* in, uint32_t& len, %s& record, zolt::pdu_protocol_header* header)" % n)
        out.append("{")
        out.append("    return zolt::paxUnpack(in, len, record, header);")
        out.append("}")
        out.append("")
        out.append("int32_t unpack(const char* in, uint32_t& len, %s& record, zolt::pdu_protocol_header* header," % n)
        out.append("               char* scratch, uint32_t scratchSize)")
        out.append("{")
        out.append("    return zolt::paxUnpack(in, len, record, header, scratch, scratchSize);")
        out.append("}")
        out.append("")
    out.append("} // namespace %s" % NAMESPACE)
    return "\n".join(out) + "\n"


def type_list(name, records, comment):
    out = ["// %s" % comment, "using %s = RecordList<" % name]
    for i, record in enumerate(records):
        out.append("    %s%s" % (record.name, "," if i + 1 < len(records) else ">;"))
    return out


def emit_record_list(records):
    replies = [r for r in records if r.name.startswith("S2C_")]
    commanded = [r for r in records if r.command is not None and r.command >= 2000]
    out = [header_banner("Type lists of the message records, for code that covers them all."),
           "#pragma once\n",
           '#include "game/protocol/messages/KessaHouseRecords.h"',
           "",
           "namespace %s {" % NAMESPACE,
           "",
           "template <typename... Records>",
           "struct RecordList {};",
           ""]
    out += type_list("AllRecords", records, "Every record of the schema.")
    out.append("")
    out += type_list("ReplyRecords", replies, "Every reply record.")
    out.append("")
    out += type_list("DispatchedReplies", commanded, "The replies that carry a reply command.")
    out.append("")
    out.append("} // namespace %s" % NAMESPACE)
    return "\n".join(out) + "\n"


def emit_test_fill(records):
    out = [header_banner("Test value filling of every record."),
           "#pragma once\n",
           '#include "game/protocol/messages/KessaHouseRecords.h"',
           '#include "tests/game/protocol/ValueSource.h"',
           "",
           "namespace %s {" % NAMESPACE,
           ""]
    for record in records:
        out.append("inline void fillRecord(%s& record, ValueSource& values)" % record.name)
        out.append("{")
        if not record.fields:
            out.append("    (void)record;")
            out.append("    (void)values;")
        for field in record.fields:
            out.append("    values.fill(record.%s);" % field.name)
        out.append("}")
        out.append("")
    out.append("} // namespace %s" % NAMESPACE)
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    """Keeps an unchanged file's time so that the build does not recompile its users."""
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as target:
        target.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--schema", required=True)
    parser.add_argument("--out", help="directory for the record files")
    parser.add_argument("--test-fill", help="file for the test value filler")
    args = parser.parse_args()
    try:
        records = parse(args.schema)
        check(records)
    except SchemaError as error:
        print("generate_records: %s" % error, file=sys.stderr)
        return 1
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        write_if_changed(os.path.join(args.out, "KessaHouseRecords.h"), emit_records(records))
        write_if_changed(os.path.join(args.out, "KessaHousePack.h"), emit_pack_header(records))
        write_if_changed(os.path.join(args.out, "KessaHousePack.cpp"), emit_pack_source(records))
        write_if_changed(os.path.join(args.out, "KessaHouseRecordList.h"), emit_record_list(records))
    if args.test_fill:
        os.makedirs(os.path.dirname(args.test_fill) or ".", exist_ok=True)
        write_if_changed(args.test_fill, emit_test_fill(records))
    return 0


if __name__ == "__main__":
    sys.exit(main())
