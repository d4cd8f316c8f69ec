// Bounded formatting of the codec's exception messages.
#include "game/protocol/codec/PaxException.h"

#include <cstdarg>
#include <cstdio>

namespace zolt {

namespace {

// Formats message texts in a fixed stack buffer and throws the codec's exceptions. vsnprintf cuts
// a long text at N - 1 characters and still ends it with a zero, so the conversion to a string
// stays in bounds.
template <std::size_t N>
std::string formatBounded(const char* format, va_list args)
{
    char text[N];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

} // namespace

std::string paxMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatBounded<64>(format, args);
    va_end(args);
    return text;
}

std::string paxSizeMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatBounded<128>(format, args);
    va_end(args);
    return text;
}

void throwBufferOverflow(unsigned length)
{
    throw PaxDecodeException(paxMessage("buffer overflow when peekBuf, over %u.", length));
}

void throwNotEnoughBuff()
{
    // A type apart from the decode errors: encodeGrowingRequest catches it to try again with a
    // larger buffer.
    throw PaxNotEnoughBuff("not enough buffer");
}

} // namespace zolt
