// A byte sink that owns a heap buffer and grows it: it cannot overflow.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace zolt {

class BufferWriter {
public:
    BufferWriter() = default;
    BufferWriter(BufferWriter&&) noexcept = default;
    BufferWriter& operator=(BufferWriter&&) noexcept = default;

    void writeBuf(const void* src, uint32_t n)
    {
        if (n > _capacity - _length)
            grow(n);
        if (n)
            std::memcpy(_buffer.get() + _length, src, n);
        _length += n;
    }

    // Where up to 16 bytes can go straight in, or nullptr when fewer remain; commitSmall then
    // counts the bytes actually written.
    char* reserveSmall() { return _capacity - _length >= 16 ? _buffer.get() + _length : nullptr; }
    void commitSmall(uint32_t n) { _length += n; }

    const char* getBuffer() const { return _buffer.get(); }
    uint32_t getLength() const { return _length; }
    uint32_t getCapacity() const { return _capacity; }
    void reset() { _length = 0; }

private:
    // Twice what is needed, at least 128 bytes.
    void grow(uint32_t n)
    {
        uint64_t wanted = 2 * (uint64_t{_length} + n);
        if (wanted < 128)
            wanted = 128;
        auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
        if (_length)
            std::memcpy(bigger.get(), _buffer.get(), _length);
        _buffer = std::move(bigger);
        _capacity = static_cast<uint32_t>(wanted);
    }

    std::unique_ptr<char[]> _buffer;
    uint32_t _length = 0;
    uint32_t _capacity = 0;
};

} // namespace zolt
