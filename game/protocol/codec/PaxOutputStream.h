// The encoder of the tagged encoding, a class template over its byte sink.
#pragma once

#include "game/protocol/codec/BufferWriter.h"
#include "game/protocol/codec/BufferWriterBuff.h"
#include "game/protocol/codec/PaxByteOrder.h"
#include "game/protocol/codec/PaxException.h"
#include "game/protocol/codec/PaxHead.h"
#include "game/protocol/codec/PaxInputStream.h"
#include "game/protocol/codec/PaxStructBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zolt {

// Writes each value in the fewest bytes that hold it; every field is written, defaults too.
template <typename Writer = BufferWriterBuff>
class PaxOutputStream {
public:
    PaxOutputStream() = default;
    explicit PaxOutputStream(Writer writer) : _writer(std::move(writer)) {}

    Writer& getWriter() { return _writer; }
    const Writer& getWriter() const { return _writer; }

    void writeHead(uint8_t type, uint8_t tag) { zolt::writeHead(_writer, type, tag); }

    void write(bool value, uint8_t tag) { write(static_cast<int8_t>(value ? 1 : 0), tag); }

    void write(int8_t value, uint8_t tag)
    {
        if (value == 0) {
            writeHead(PaxType::ZeroTag, tag);
            return;
        }
        char field[3];
        uint32_t n = encodeHead(field, PaxType::Char, tag);
        field[n++] = static_cast<char>(value);
        _writer.writeBuf(field, n);
    }

    void write(uint8_t value, uint8_t tag) { write(static_cast<int8_t>(value), tag); }

    void write(int16_t value, uint8_t tag)
    {
        if (value >= -128 && value <= 127) {
            write(static_cast<int8_t>(value), tag);
            return;
        }
        char field[4];
        const uint32_t n = encodeHead(field, PaxType::Short, tag);
        storeBigEndian16(field + n, static_cast<uint16_t>(value));
        _writer.writeBuf(field, n + 2);
    }

    void write(uint16_t value, uint8_t tag) { write(static_cast<int32_t>(value), tag); }

    void write(int32_t value, uint8_t tag)
    {
        if (value >= -32768 && value <= 32767) {
            write(static_cast<int16_t>(value), tag);
            return;
        }
        char field[6];
        const uint32_t n = encodeHead(field, PaxType::Int32, tag);
        storeBigEndian32(field + n, static_cast<uint32_t>(value));
        _writer.writeBuf(field, n + 4);
    }

    void write(uint32_t value, uint8_t tag)
    {
        if (value < 0x80000000u)
            write(static_cast<int32_t>(value), tag);
        else
            writeInt64(value, tag);
    }

    void write(int64_t value, uint8_t tag)
    {
        if (value >= INT32_MIN && value <= INT32_MAX)
            write(static_cast<int32_t>(value), tag);
        else
            writeInt64(static_cast<uint64_t>(value), tag);
    }

    void write(std::string_view value, uint8_t tag)
    {
        char field[6];
        uint32_t n;
        if (value.size() < 256) {
            n = encodeHead(field, PaxType::String1, tag);
            field[n++] = static_cast<char>(value.size());
        } else if (value.size() > kPaxMaxStringSize) {
            throw PaxDecodeInvalidValue(paxSizeMessage("invalid string size, tag: %d, size: %u", tag,
                                                       static_cast<unsigned>(value.size())));
        } else {
            n = encodeHead(field, PaxType::String4, tag);
            storeBigEndian32(field + n, static_cast<uint32_t>(value.size()));
            n += 4;
        }
        _writer.writeBuf(field, n);
        _writer.writeBuf(value.data(), static_cast<uint32_t>(value.size()));
    }
    void write(const std::string& value, uint8_t tag) { write(std::string_view(value), tag); }
    // Without this a literal would convert to bool.
    void write(const char* value, uint8_t tag) { write(std::string_view(value), tag); }

    // A byte list goes out as raw bytes.
    void write(const std::vector<int8_t>& value, uint8_t tag)
    {
        writeHead(PaxType::SimpleList, tag);
        writeHead(PaxType::Char, 0);
        write(static_cast<int32_t>(value.size()), 0);
        _writer.writeBuf(value.data(), static_cast<uint32_t>(value.size()));
    }

    template <typename T>
    void write(const std::vector<T>& value, uint8_t tag)
    {
        writeHead(PaxType::List, tag);
        write(static_cast<int32_t>(value.size()), 0);
        for (const auto& element : value)
            write(element, 0);
    }

    template <typename K, typename V>
    void write(const std::map<K, V>& value, uint8_t tag)
    {
        writeHead(PaxType::Map, tag);
        write(static_cast<int32_t>(value.size()), 0);
        for (const auto& [key, mapped] : value) {
            write(key, 0);
            writeMapped(mapped, 1);
        }
    }

    template <PaxStruct T>
    void write(const T& value, uint8_t tag)
    {
        writeHead(PaxType::StructBegin, tag);
        value.writeTo(*this);
        writeHead(PaxType::StructEnd, 0);
    }

private:
    void writeInt64(uint64_t value, uint8_t tag)
    {
        char field[10];
        const uint32_t n = encodeHead(field, PaxType::Int64, tag);
        storeBigEndian64(field + n, value);
        _writer.writeBuf(field, n + 8);
    }

    // The growable writer puts a byte list that is a map value out element by element; readers
    // take both forms.
    template <typename V>
    void writeMapped(const V& mapped, uint8_t tag)
    {
        if constexpr (std::is_same_v<Writer, BufferWriter> && std::is_same_v<V, std::vector<int8_t>>) {
            writeHead(PaxType::List, tag);
            write(static_cast<int32_t>(mapped.size()), 0);
            for (int8_t byte : mapped)
                write(static_cast<int32_t>(byte), 0);
        } else {
            write(mapped, tag);
        }
    }

    Writer _writer;
};

} // namespace zolt
