// The one account object.
#include "game/app/UserAccount.h"

UserAccount* UserAccount::getInstance()
{
    static UserAccount instance;
    return &instance;
}
