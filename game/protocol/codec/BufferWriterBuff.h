// A byte sink over a fixed buffer the caller owns: requests are built on the stack.
#pragma once

#include "game/protocol/codec/PaxException.h"

#include <cstdint>
#include <cstring>

namespace zolt {

class BufferWriterBuff {
public:
    BufferWriterBuff() = default;
    BufferWriterBuff(char* buffer, uint32_t capacity) { setBuffer(buffer, capacity); }

    void setBuffer(char* buffer, uint32_t capacity)
    {
        _buffer = buffer;
        _capacity = buffer ? capacity : 0;
        _length = 0;
    }

    // Throws PaxNotEnoughBuff and keeps what was written when the bytes do not fit.
    void writeBuf(const void* src, uint32_t n)
    {
        if (n > _capacity - _length)
            throwNotEnoughBuff();
        if (n)
            std::memcpy(_buffer + _length, src, n);
        _length += n;
    }

    // Where up to 16 bytes can go straight in, or nullptr when fewer remain; commitSmall then
    // counts the bytes actually written.
    char* reserveSmall() { return _capacity - _length >= 16 ? _buffer + _length : nullptr; }
    void commitSmall(uint32_t n) { _length += n; }

    const char* getBuffer() const { return _buffer; }
    uint32_t getLength() const { return _length; }
    uint32_t getCapacity() const { return _capacity; }
    void reset() { _length = 0; }

private:
    char* _buffer = nullptr;
    uint32_t _length = 0;
    uint32_t _capacity = 0;
};

} // namespace zolt
