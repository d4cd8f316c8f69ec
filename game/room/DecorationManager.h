// The process-wide owner of the player's room content and the decoration look-up.
#pragma once

class DecorationItem;

class DecorationManager {
public:
    static DecorationManager* getInstance();

    // The catalogue's decoration of that id, or null.
    DecorationItem* getShopItemByID(int id) const;

private:
    DecorationManager() = default;
};
