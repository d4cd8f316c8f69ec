// A byte source that also carries a caller-supplied scratch area for the decoder's use.
#pragma once

#include "game/protocol/codec/BufferReader.h"

namespace zolt {

// The scratch area is set by the unpack functions when a caller passes one; no decoding step
// consults it, so it only travels with the reader.
class MapBufferReader : public BufferReader {
public:
    using BufferReader::BufferReader;

    void setScratch(char* area, uint32_t size)
    {
        _scratch = area;
        _scratchSize = area ? size : 0;
        _scratchUsed = 0;
    }

    char* getScratch() const { return _scratch; }
    uint32_t getScratchSize() const { return _scratchSize; }
    uint32_t getScratchUsed() const { return _scratchUsed; }

private:
    char* _scratch = nullptr;
    uint32_t _scratchSize = 0;
    uint32_t _scratchUsed = 0;
};

} // namespace zolt
