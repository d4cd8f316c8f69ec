// The base of every message record.
#pragma once

#include <type_traits>

namespace zolt {

// Records derive from this so that the streams can tell a nested record from a value. Each has
// readFrom(stream), writeTo(stream) and resetDefault().
struct PaxStructBase {
    bool operator==(const PaxStructBase&) const = default;
};

template <typename T>
concept PaxStruct = std::is_base_of_v<PaxStructBase, T>;

} // namespace zolt
