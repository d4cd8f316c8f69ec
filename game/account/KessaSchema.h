// Opens the social network's own application and tells whether that worked.
#pragma once

#include "engine/base/Ref.h"

class KessaSchema : public engine::Ref {
public:
    static KessaSchema* create();
    // Posts "EVENT_JUMP_KESSA" with "SUCCESS" when the host opened it, else "FAILURE".
    void jumpKessa();
};
