// The default items by gender and slot.
#include "game/avatar/DefaultDress.h"

namespace DefaultDress {

// Supplies the built-in items for empty slots and the bone names used to judge what is worn.
// createMaterial() reads no record: it marks the item internal and sets its paths directly from
// the id.
ClothingMaterial* createMaterial(int id)
{
    ClothingMaterial* material = ClothingMaterial::create();
    material->setId(id);
    material->setInternal(true);
    material->setPackagePath(std::to_string(id) + "/");
    return material;
}

// Any gender other than 1 gets the male item.
int hairFor(int gender) { return gender == 1 ? 1001 : 2001; }
int topFor(int gender) { return gender == 1 ? 1002 : 2002; }
int bottomFor(int gender) { return gender == 1 ? 1003 : 2003; }

const std::vector<Slot>& slots()
{
    // These ids repeat those of hairFor(), topFor() and bottomFor(), so change both together.
    static const std::vector<Slot> table = {
        {{"hair_0", "hair_hat", "hair_2"}, 1001, 2001},
        {{"chest"}, 1002, 2002},
        {{"pelvis"}, 1003, 2003},
        {{"l_foot"}, kShoes, kShoes},
    };
    return table;
}

const std::vector<std::string>& hairBones()
{
    static const std::vector<std::string> bones = {"hair_0", "hair_1", "hair_hat", "bhair_0", "bhair_1"};
    return bones;
}

const std::vector<std::string>& hatBones()
{
    static const std::vector<std::string> bones = {"hat_0", "hat_1", "bhat"};
    return bones;
}

} // namespace DefaultDress
