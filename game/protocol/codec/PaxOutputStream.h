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

    // Every field starts with such a head, one byte below tag 15 and two from there on. Containers
    // send it alone, because their content follows as fields of its own.
    [[gnu::always_inline]] void writeHead(uint8_t type, uint8_t tag)
    {
        char local[kFieldSize];
        char* out = slot(local);
        commit(out, local, encodeHead(out, type, tag));
    }

    [[gnu::always_inline]] void write(bool value, uint8_t tag) { write(static_cast<int8_t>(value ? 1 : 0), tag); }

    [[gnu::always_inline]] void write(int8_t value, uint8_t tag)
    {
        // Zero has no payload: under tag 2 it is the single byte 0x2C. Wider integers that hold
        // zero narrow down to this overload and end the same way.
        if (value == 0) {
            writeHead(PaxType::ZeroTag, tag);
            return;
        }
        char local[kFieldSize];
        char* out = slot(local);
        uint32_t n = encodeHead(out, PaxType::Char, tag);
        out[n++] = static_cast<char>(value);
        commit(out, local, n);
    }

    // Only the bit pattern matters here: 200 becomes -56 and travels as the byte 0xC8, which the
    // reader's uint8_t overload casts back to 200.
    [[gnu::always_inline]] void write(uint8_t value, uint8_t tag) { write(static_cast<int8_t>(value), tag); }

    [[gnu::always_inline]] void write(int16_t value, uint8_t tag)
    {
        // Each integer overload hands a value that fits to the next narrower one, so a small
        // int64_t falls through to Char or ZeroTag. 300 under tag 3 stops here and goes out as 31
        // 01 2C.
        if (value >= -128 && value <= 127) {
            write(static_cast<int8_t>(value), tag);
            return;
        }
        char local[kFieldSize];
        char* out = slot(local);
        const uint32_t n = encodeHead(out, PaxType::Short, tag);
        storeBigEndian16(out + n, static_cast<uint16_t>(value));
        commit(out, local, n + 2);
    }

    // Widening to int32_t keeps the value positive: 40000 does not fit a signed Short, so it goes
    // out as an Int32 with four payload bytes.
    [[gnu::always_inline]] void write(uint16_t value, uint8_t tag) { write(static_cast<int32_t>(value), tag); }

    [[gnu::always_inline]] void write(int32_t value, uint8_t tag)
    {
        if (value >= -32768 && value <= 32767) {
            write(static_cast<int16_t>(value), tag);
            return;
        }
        char local[kFieldSize];
        char* out = slot(local);
        const uint32_t n = encodeHead(out, PaxType::Int32, tag);
        storeBigEndian32(out + n, static_cast<uint32_t>(value));
        commit(out, local, n + 4);
    }

    [[gnu::always_inline]] void write(uint32_t value, uint8_t tag)
    {
        // From 0x80000000 up an Int32 would be sign-extended to a negative number by a 64-bit
        // read, so those values take the Int64 form, zero-extended.
        if (value < 0x80000000u)
            write(static_cast<int32_t>(value), tag);
        else
            writeInt64(value, tag);
    }

    [[gnu::always_inline]] void write(int64_t value, uint8_t tag)
    {
        if (value >= INT32_MIN && value <= INT32_MAX)
            write(static_cast<int32_t>(value), tag);
        else
            writeInt64(static_cast<uint64_t>(value), tag);
    }

    void write(std::string_view value, uint8_t tag)
    {
        // Checked before the first byte goes out, so a refused string leaves no half-written
        // field. The reader holds String4 to the same limit.
        if (value.size() > kPaxMaxStringSize)
            paxThrowSize<PaxDecodeInvalidValue>("invalid string size, tag: %d, size: %u", tag,
                                                static_cast<unsigned>(value.size()));
        char local[kFieldSize];
        char* out = slot(local);
        uint32_t n;
        // The short form has one length byte, so 255 is the longest it can hold; 256 switches to
        // String4 with the length 00 00 01 00. The reader takes the byte as unsigned.
        if (value.size() < 256) {
            n = encodeHead(out, PaxType::String1, tag);
            out[n++] = static_cast<char>(value.size());
        } else {
            n = encodeHead(out, PaxType::String4, tag);
            storeBigEndian32(out + n, static_cast<uint32_t>(value.size()));
            n += 4;
        }
        // The head and length must be committed before the text is appended, as both go through
        // the same writer and the order of calls is the order on the wire.
        commit(out, local, n);
        _writer.writeBuf(value.data(), static_cast<uint32_t>(value.size()));
    }
    void write(const std::string& value, uint8_t tag) { write(std::string_view(value), tag); }
    // Without this a literal would convert to bool.
    void write(const char* value, uint8_t tag) { write(std::string_view(value), tag); }

    // A byte list goes out as raw bytes.
    void write(const std::vector<int8_t>& value, uint8_t tag)
    {
        // Two heads come before the count: the list's own, then a Char head with tag 0 that names
        // the element type and that the reader insists on. The bytes {1, 2} under tag 5 become 5D
        // 00 00 02 01 02.
        writeHead(PaxType::SimpleList, tag);
        writeHead(PaxType::Char, 0);
        write(static_cast<int32_t>(value.size()), 0);
        _writer.writeBuf(value.data(), static_cast<uint32_t>(value.size()));
    }

    template <typename T>
    void write(const std::vector<T>& value, uint8_t tag)
    {
        // The count and the elements are all complete fields with tag 0, which is the tag the
        // reader asks for each time. A list {0, 5} of integers under tag 1 is 19 00 02 0C 00 05;
        // an empty one is 19 0C.
        writeHead(PaxType::List, tag);
        write(static_cast<int32_t>(value.size()), 0);
        for (const auto& element : value)
            write(element, 0);
    }

    template <typename K, typename V>
    void write(const std::map<K, V>& value, uint8_t tag)
    {
        // The count is the number of pairs, not of fields. In each pair the key has tag 0 and the
        // value tag 1, and the reader requires both. std::map iterates in key order, so equal maps
        // give equal bytes.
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
        // The fields' tags start afresh inside the record, and writeTo() must emit them in
        // increasing order because the reader stops at the first larger tag. The closing head is
        // the byte 0x0B, which also ends the reader's search for an absent field.
        writeHead(PaxType::StructBegin, tag);
        value.writeTo(*this);
        writeHead(PaxType::StructEnd, 0);
    }

private:
    // A head and its fixed payload fit in this many bytes.
    static constexpr uint32_t kFieldSize = 16;

    // A head and its fixed payload go straight into the writer's buffer when it offers room:
    // building them on the stack and copying them would stall on the copy. slot() gives the
    // place to write, commit() counts the bytes written there.
    [[gnu::always_inline]] char* slot(char (&local)[kFieldSize])
    {
        // A writer type without reserveSmall() still compiles and uses the local array. So does
        // one that returns null, which leaves it to writeBuf() to deal with the bytes.
        if constexpr (requires { _writer.reserveSmall(); }) {
            if (char* direct = _writer.reserveSmall())
                return direct;
        }
        return local;
    }

    [[gnu::always_inline]] void commit(const char* out, const char (&local)[kFieldSize], uint32_t n)
    {
        // Comparing out with local recovers which place slot() chose. Bytes already in the
        // writer's buffer only need counting, so nothing else may write between slot() and its
        // commit().
        if constexpr (requires { _writer.commitSmall(n); }) {
            if (out != local) {
                _writer.commitSmall(n);
                return;
            }
        }
        _writer.writeBuf(local, n);
    }

    // Does no narrowing of its own: callers come here only once the value is known not to fit an
    // Int32. The longest result is a two-byte head and eight payload bytes, within kFieldSize.
    [[gnu::always_inline]] void writeInt64(uint64_t value, uint8_t tag)
    {
        char local[kFieldSize];
        char* out = slot(local);
        const uint32_t n = encodeHead(out, PaxType::Int64, tag);
        storeBigEndian64(out + n, value);
        commit(out, local, n + 8);
    }

    // The growable writer puts a byte list that is a map value out element by element; readers
    // take both forms.
    template <typename V>
    void writeMapped(const V& mapped, uint8_t tag)
    {
        if constexpr (std::is_same_v<Writer, BufferWriter> && std::is_same_v<V, std::vector<int8_t>>) {
            writeHead(PaxType::List, tag);
            write(static_cast<int32_t>(mapped.size()), 0);
            // Widening to int32_t does not change the bytes, since the value narrows back to a
            // Char or ZeroTag field: {0, 7} gives the elements 0C and 00 07.
            for (int8_t byte : mapped)
                write(static_cast<int32_t>(byte), 0);
        } else {
            write(mapped, tag);
        }
    }

    Writer _writer;
};

} // namespace zolt
