// Reading and copying decoration suits.
#include "game/room/DecorationSuit.h"

#include "game/catalogue/JsonFields.h"

DecorationSuit* DecorationSuit::create()
{
    return engine::createAutoreleased<DecorationSuit>();
}

bool DecorationSuit::readFrom(const rapidjson::Value& value, bool summary)
{
    // A suit stays usable by its items even when its catalogue keys are incomplete.
    bool baseRead = MaterialBase::readFrom(value, summary);
    if (summary) return baseRead;
    const rapidjson::Value* decorations = json::member(value, "decoration");
    if (!decorations || !decorations->IsArray() || decorations->Empty()) return false;
    items_.clear();
    for (const rapidjson::Value& element : decorations->GetArray()) {
        if (!element.IsObject()) continue;
        engine::RefPtr<RoomDecorationItem> item = new RoomDecorationItem();
        item->release(); // the RefPtr holds the only reference
        if (item->readFrom(element)) items_.push_back(item);
    }
    return true;
}

void DecorationSuit::copyTo(MaterialBase* other, bool baseOnly)
{
    MaterialBase::copyTo(other, baseOnly);
    auto* target = dynamic_cast<DecorationSuit*>(other);
    if (baseOnly || !target || target == this) return;
    target->items_ = items_;
}

MaterialBase* DecorationSuit::clone()
{
    auto* suit = new DecorationSuit();
    copyTo(suit, false);
    return suit;
}
