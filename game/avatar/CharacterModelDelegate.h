// What an observer of an avatar model is told when the outfit to show changes.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/avatar/FineryItem.h"

#include <map>

using FineryMap = std::map<int, engine::RefPtr<FineryItem>>;

class CharacterModelDelegate {
public:
    virtual ~CharacterModelDelegate() = default;
    // `items` is the outfit to show; with `fillDefaults` the built-in defaults fill the slots
    // it leaves empty.
    virtual void dressChanged(const FineryMap& items, bool fillDefaults) = 0;
};
