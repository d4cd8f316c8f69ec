// A byte source over bytes the caller owns: decoding reads them in place, never copying them.
#pragma once

#include "game/protocol/codec/PaxException.h"

#include <cstdint>
#include <cstring>

namespace zolt {

class BufferReader {
public:
    BufferReader() = default;
    BufferReader(const char* data, uint32_t length) { setBuffer(data, length); }

    void setBuffer(const char* data, uint32_t length)
    {
        _data = data;
        _length = data ? length : 0;
        _cursor = 0;
    }

    const char* getBuffer() const { return _data; }
    uint32_t getLength() const { return _length; }
    uint32_t getCursor() const { return _cursor; }
    uint32_t remaining() const { return _length - _cursor; }

    // Bounds are tested as differences from the cursor, which never passes the length, so no
    // sum can overflow.
    void peekBuf(void* dst, uint32_t n, uint32_t offset = 0) const
    {
        if (offset > remaining() || n > remaining() - offset)
            throwBufferOverflow(_length);
        if (n)
            std::memcpy(dst, _data + _cursor + offset, n);
    }

    void readBuf(void* dst, uint32_t n)
    {
        peekBuf(dst, n, 0);
        _cursor += n;
    }

    // The next n bytes where they lie, the cursor moved past them.
    [[gnu::always_inline]] const char* consume(uint32_t n)
    {
        if (n > remaining())
            throwBufferOverflow(_length);
        const char* at = _data + _cursor;
        _cursor += n;
        return at;
    }

    [[gnu::always_inline]] void skip(uint32_t n) { consume(n); }

private:
    const char* _data = nullptr;
    uint32_t _length = 0;
    uint32_t _cursor = 0;
};

} // namespace zolt
