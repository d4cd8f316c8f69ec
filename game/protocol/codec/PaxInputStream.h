// The decoder of the tagged encoding, a class template over its byte source.
#pragma once

#include "game/protocol/codec/BufferReader.h"
#include "game/protocol/codec/PaxByteOrder.h"
#include "game/protocol/codec/PaxException.h"
#include "game/protocol/codec/PaxHead.h"
#include "game/protocol/codec/PaxStructBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zolt {

// Longest string either side accepts.
constexpr uint32_t kPaxMaxStringSize = 104857600;
// No record nests this deep; a body of nested heads beyond it is hostile, and is refused
// before it can exhaust the stack.
constexpr uint32_t kPaxMaxDepth = 64;

// Reads fields by tag from bytes it does not own. Fields must be read in increasing tag order;
// an absent optional field leaves its target untouched.
template <typename Reader = BufferReader>
class PaxInputStream {
public:
    PaxInputStream() = default;
    PaxInputStream(const char* data, uint32_t length) : _reader(data, length) {}

    void setBuffer(const char* data, uint32_t length)
    {
        _reader.setBuffer(data, length);
        _depth = 0;
    }
    Reader& getReader() { return _reader; }
    const Reader& getReader() const { return _reader; }

    uint32_t peekHead(uint8_t& type, uint8_t& tag) const { return zolt::peekHead(_reader, type, tag); }
    uint32_t readHead(uint8_t& type, uint8_t& tag) { return zolt::readHead(_reader, type, tag); }

    // Moves forward to the field with this tag and leaves the cursor on its head. Stops at
    // the first larger tag or at the record's end; a truncated buffer reads as "not found".
    bool skipToTag(uint8_t tag)
    {
        uint8_t type;
        uint32_t headLength;
        return scanTo(tag, type, headLength);
    }

    void skipField()
    {
        uint8_t type, tag;
        readHead(type, tag);
        skipField(type);
    }

    void skipField(uint8_t type)
    {
        switch (type) {
        case PaxType::Char:
            _reader.skip(1);
            break;
        case PaxType::Short:
            _reader.skip(2);
            break;
        case PaxType::Int32:
        case PaxType::Float:
            _reader.skip(4);
            break;
        case PaxType::Int64:
        case PaxType::Double:
            _reader.skip(8);
            break;
        case PaxType::String1:
            _reader.skip(static_cast<unsigned char>(*_reader.consume(1)));
            break;
        case PaxType::String4:
            _reader.skip(loadBigEndian32(_reader.consume(4)));
            break;
        case PaxType::Map: {
            DepthGuard guard(*this);
            int32_t count = 0;
            read(count, 0, true);
            for (int64_t i = 0; i < 2 * int64_t{count}; ++i)
                skipField();
            break;
        }
        case PaxType::List: {
            DepthGuard guard(*this);
            int32_t count = 0;
            read(count, 0, true);
            for (int32_t i = 0; i < count; ++i)
                skipField();
            break;
        }
        case PaxType::StructBegin:
            skipToStructEnd();
            break;
        case PaxType::StructEnd:
        case PaxType::ZeroTag:
            break;
        case PaxType::SimpleList: {
            uint8_t innerType, innerTag;
            readHead(innerType, innerTag);
            if (innerType != PaxType::Char)
                paxThrow<PaxDecodeMismatch>("skipField with invalid type, type value: %d, %d.",
                                                   PaxType::SimpleList, innerType);
            uint32_t count = 0;
            read(count, 0, true);
            _reader.skip(count);
            break;
        }
        default:
            paxThrow<PaxDecodeMismatch>("skipField with invalid type, type value:%d.", type);
        }
    }

    // Consumes the rest of the current record and its closing head.
    void skipToStructEnd()
    {
        DepthGuard guard(*this);
        skipRestOfStruct();
    }

    [[gnu::always_inline]] void read(bool& value, uint8_t tag, bool required)
    {
        int8_t byte = value ? 1 : 0;
        read(byte, tag, required);
        value = byte != 0;
    }

    [[gnu::always_inline]] void read(int8_t& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type, true))
            return;
        if (type == PaxType::ZeroTag)
            value = 0;
        else if (type == PaxType::Char)
            value = static_cast<int8_t>(*_reader.consume(1));
        else
            paxThrow<PaxDecodeMismatch>("read 'Char' type mismatch, tag: %d, get type: %d.", tag, type);
    }

    [[gnu::always_inline]] void read(uint8_t& value, uint8_t tag, bool required)
    {
        int8_t byte = static_cast<int8_t>(value);
        read(byte, tag, required);
        value = static_cast<uint8_t>(byte);
    }

    [[gnu::always_inline]] void read(int16_t& value, uint8_t tag, bool required) { readInteger(value, tag, required, PaxType::Short, "Short"); }

    [[gnu::always_inline]] void read(uint16_t& value, uint8_t tag, bool required)
    {
        int32_t wide = value;
        read(wide, tag, required);
        value = static_cast<uint16_t>(wide);
    }

    [[gnu::always_inline]] void read(int32_t& value, uint8_t tag, bool required) { readInteger(value, tag, required, PaxType::Int32, "Int32"); }

    [[gnu::always_inline]] void read(uint32_t& value, uint8_t tag, bool required)
    {
        int64_t wide = value;
        read(wide, tag, required);
        value = static_cast<uint32_t>(wide);
    }

    [[gnu::always_inline]] void read(int64_t& value, uint8_t tag, bool required) { readInteger(value, tag, required, PaxType::Int64, "Int64"); }

    void read(std::string& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        uint32_t length;
        if (type == PaxType::String1) {
            length = static_cast<unsigned char>(*_reader.consume(1));
        } else if (type == PaxType::String4) {
            length = loadBigEndian32(_reader.consume(4));
            if (length > kPaxMaxStringSize)
                paxThrowSize<PaxDecodeInvalidValue>("invalid string size, tag: %d, size: %d", tag,
                                                           static_cast<int>(length));
        } else {
            paxThrow<PaxDecodeMismatch>("read 'string' type mismatch, tag: %d, get type: %d.", tag, type);
        }
        // consume() checks the length against what remains before the string is sized.
        const char* bytes = _reader.consume(length);
        value.assign(bytes, length);
    }

    // A byte list: raw bytes as a SimpleList, or one 8-bit field per element as a List.
    void read(std::vector<int8_t>& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        if (type == PaxType::SimpleList) {
            uint8_t innerType, innerTag;
            readHead(innerType, innerTag);
            if (innerType != PaxType::Char)
                paxThrow<PaxDecodeMismatch>("type mismatch, tag: %d, type: %d, %d", tag, type, innerType);
            uint32_t count = 0;
            read(count, 0, true);
            if (count > _reader.getLength())
                paxThrowSize<PaxDecodeInvalidValue>("invalid size, tag: %d, type: %d, %d, size: %d", tag, type,
                                                           innerType, static_cast<int>(count));
            const char* bytes = _reader.consume(count);
            value.assign(bytes, bytes + count);
        } else if (type == PaxType::List) {
            readListElements(value, tag, type);
        } else {
            paxThrow<PaxDecodeMismatch>("type mismatch, tag: %d, type: %d", tag, type);
        }
    }

    // Any other vector comes as a List; raw bytes (a SimpleList) do not fit its elements.
    template <typename T>
    void read(std::vector<T>& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        if (type != PaxType::List)
            paxThrow<PaxDecodeMismatch>("read 'vector' type mismatch, tag: %d, get type: %d.", tag, type);
        readListElements(value, tag, type);
    }

    // Of duplicate keys the first one wins.
    template <typename K, typename V>
    void read(std::map<K, V>& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        if (type != PaxType::Map)
            paxThrow<PaxDecodeMismatch>("read 'map' type mismatch, tag: %d, get type: %d.", tag, type);
        DepthGuard guard(*this);
        uint32_t count = 0;
        read(count, 0, true);
        // Every entry takes at least two bytes, so a count above what remains is a lie.
        if (count > _reader.getLength() || count > _reader.remaining())
            paxThrowSize<PaxDecodeInvalidValue>("invalid map, tag: %d, size: %d", tag, static_cast<int>(count));
        value.clear();
        for (uint32_t i = 0; i < count; ++i) {
            K key{};
            V mapped{};
            read(key, 0, true);
            read(mapped, 1, true);
            value.emplace(std::move(key), std::move(mapped));
        }
    }

    // A nested record; fields it does not know are skipped up to its end.
    template <PaxStruct T>
    void read(T& value, uint8_t tag, bool required)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        if (type != PaxType::StructBegin)
            paxThrow<PaxDecodeMismatch>("read 'struct' type mismatch, tag: %d, get type: %d.", tag, type);
        DepthGuard guard(*this);
        value.readFrom(*this);
        skipRestOfStruct();
    }

private:
    class DepthGuard {
    public:
        explicit DepthGuard(PaxInputStream& stream) : _stream(stream)
        {
            if (++_stream._depth > kPaxMaxDepth) {
                --_stream._depth;
                paxThrow<PaxDecodeInvalidValue>("struct nesting too deep, depth: %u.", kPaxMaxDepth);
            }
        }
        ~DepthGuard() { --_stream._depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        PaxInputStream& _stream;
    };

    // The scan of skipToTag, reading heads straight from the bytes: it runs once per field.
    [[gnu::always_inline]] inline bool scanTo(uint8_t wanted, uint8_t& type, uint32_t& headLength)
    {
        for (;;) {
            const uint32_t left = _reader.remaining();
            if (left == 0)
                return false;
            const auto* at = reinterpret_cast<const unsigned char*>(_reader.getBuffer()) + _reader.getCursor();
            type = at[0] & 0x0F;
            uint8_t tag = at[0] >> 4;
            headLength = 1;
            if (tag == 15) {
                if (left < 2)
                    return false;
                tag = at[1];
                headLength = 2;
            }
            if (type == PaxType::StructEnd || tag > wanted)
                return false;
            if (tag == wanted)
                return true;
            if (!skipUnknownField(headLength, type))
                return false;
        }
    }

    // A field below the wanted tag; a decode failure inside it ends the scan as "not found".
    [[gnu::noinline]] bool skipUnknownField(uint32_t headLength, uint8_t type)
    {
        try {
            _reader.skip(headLength);
            skipField(type);
            return true;
        } catch (const PaxDecodeException&) {
            return false;
        }
    }

    // Finds the field and moves past its head.
    [[gnu::always_inline]] inline bool takeField(uint8_t tag, bool required, uint8_t& type, bool fullStop = false)
    {
        uint32_t headLength;
        if (scanTo(tag, type, headLength)) {
            _reader.skip(headLength);
            return true;
        }
        if (required)
            paxThrow<PaxDecodeRequireNotExist>(fullStop ? "require field not exist, tag: %d."
                                                               : "require field not exist, tag: %d",
                                                      tag);
        return false;
    }

    void skipRestOfStruct()
    {
        // Usually the record's end is next.
        if (_reader.remaining() > 0 && static_cast<unsigned char>(_reader.getBuffer()[_reader.getCursor()]) == 0x0B) {
            _reader.skip(1);
            return;
        }
        for (;;) {
            uint8_t type, tag;
            readHead(type, tag);
            if (type == PaxType::StructEnd)
                return;
            skipField(type);
        }
    }

    // Integers are read sign-extended from any width up to the target's.
    template <typename T>
    [[gnu::always_inline]] inline void readInteger(T& value, uint8_t tag, bool required, uint8_t widest, const char* name)
    {
        uint8_t type;
        if (!takeField(tag, required, type))
            return;
        if (type > widest && type != PaxType::ZeroTag)
            paxThrow<PaxDecodeMismatch>("read '%s' type mismatch, tag: %d, get type: %d.", name, tag, type);
        switch (type) {
        case PaxType::ZeroTag:
            value = 0;
            break;
        case PaxType::Char:
            value = static_cast<int8_t>(*_reader.consume(1));
            break;
        case PaxType::Short:
            value = static_cast<int16_t>(loadBigEndian16(_reader.consume(2)));
            break;
        case PaxType::Int32:
            value = static_cast<T>(static_cast<int32_t>(loadBigEndian32(_reader.consume(4))));
            break;
        default:
            value = static_cast<T>(static_cast<int64_t>(loadBigEndian64(_reader.consume(8))));
            break;
        }
    }

    template <typename Vector>
    void readListElements(Vector& value, uint8_t tag, uint8_t type)
    {
        DepthGuard guard(*this);
        uint32_t count = 0;
        read(count, 0, true);
        // Every element takes at least one byte: a count above what remains is refused
        // before the vector is sized.
        if (count > _reader.getLength() || count > _reader.remaining())
            paxThrowSize<PaxDecodeInvalidValue>("invalid size, tag: %d, type: %d, size: %d", tag, type,
                                                       static_cast<int>(count));
        value.resize(count);
        for (auto& element : value)
            read(element, 0, true);
    }

    Reader _reader;
    uint32_t _depth = 0;
};

} // namespace zolt
