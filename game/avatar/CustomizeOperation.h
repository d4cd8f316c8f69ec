// The change records that dressing operations return.
#pragma once

#include <vector>

namespace CustomizeOperation {

// One item put on or taken off by a dressing operation.
struct ClothChangeEntity {
    static constexpr int kPutOn = 1;
    static constexpr int kTakenOff = 2;
    int itemId = 0;
    int operation = 0;
    bool operator==(const ClothChangeEntity&) const = default;
};

using ChangeList = std::vector<ClothChangeEntity>;

} // namespace CustomizeOperation
