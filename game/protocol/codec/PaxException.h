// The one family of exceptions the tagged encoding raises, and their bounded message texts.
#pragma once

#include <stdexcept>
#include <string>

namespace zolt {

class PaxException : public std::runtime_error {
public:
    explicit PaxException(const std::string& message) : std::runtime_error(message) {}
};

// Reading past the end of the buffer.
class PaxDecodeException : public PaxException {
public:
    using PaxException::PaxException;
};

// A wire type the requested value cannot be read from, or an invalid type while skipping.
class PaxDecodeMismatch : public PaxDecodeException {
public:
    using PaxDecodeException::PaxDecodeException;
};

// A string, list or map length out of bounds, or nesting deeper than any record goes.
class PaxDecodeInvalidValue : public PaxDecodeException {
public:
    using PaxDecodeException::PaxDecodeException;
};

class PaxDecodeRequireNotExist : public PaxDecodeException {
public:
    using PaxDecodeException::PaxDecodeException;
};

// A fixed-capacity writer overflowing.
class PaxNotEnoughBuff : public PaxException {
public:
    using PaxException::PaxException;
};

// Messages are formatted into bounded text: 63 characters, 127 for the size and map messages.
std::string paxMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string paxSizeMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Raising out of line keeps the decoder's hot paths small enough to inline.
template <typename E, typename... Args>
[[noreturn, gnu::cold, gnu::noinline]] void paxThrow(const char* format, Args... args)
{
    throw E(paxMessage(format, args...));
}

template <typename E, typename... Args>
[[noreturn, gnu::cold, gnu::noinline]] void paxThrowSize(const char* format, Args... args)
{
    throw E(paxSizeMessage(format, args...));
}

// Out of line so that the readers' hot paths stay small.
[[noreturn]] void throwBufferOverflow(unsigned length);
[[noreturn]] void throwNotEnoughBuff();

} // namespace zolt
