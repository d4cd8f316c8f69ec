// Storage of the own user ID; read and written on the main thread only.
#include "game/protocol/OwnUserId.h"

namespace OwnUserId {

namespace {
int64_t ownUid = 0;
}

int64_t get()
{
    return ownUid;
}

void set(int64_t uid)
{
    ownUid = uid;
}

} // namespace OwnUserId
