// Room content state and the catalogue look-up the placed items use.
#include "game/room/DecorationManager.h"

#include "game/catalogue/ResTable.h"

DecorationManager* DecorationManager::getInstance()
{
    static DecorationManager* instance = new DecorationManager();
    return instance;
}

DecorationItem* DecorationManager::getShopItemByID(int id) const
{
    return ResTable::getInstance()->getDecorationItemById(id);
}
