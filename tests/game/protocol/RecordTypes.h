// The schema's record lists as GoogleTest type lists, named after the records.
#pragma once

#include "game/protocol/messages/KessaHouseRecordList.h"

#include <gtest/gtest.h>

#include <string>

template <typename List>
struct AsTestTypes;

template <typename... Records>
struct AsTestTypes<KessaHouse::RecordList<Records...>> {
    using type = ::testing::Types<Records...>;
};

struct RecordName {
    template <typename T>
    static std::string GetName(int)
    {
        return T::kName;
    }
};
