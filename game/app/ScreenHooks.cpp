// Default screen hooks: nothing to open yet, and one log line naming the missing screen.
#include "game/app/ScreenHooks.h"

#include "engine/base/Log.h"

namespace {

// Fills the process-wide table of screen factories with placeholders that log one line and return
// null. screenHooks() builds the table on first use, and resetScreenHooks() assigns over it, so
// references to the table stay valid. Callers must be ready for a null result.
template <typename Result, typename... Args>
std::function<Result*(Args...)> missing(const char* screen)
{
    // Only the pointer is captured, so the name must outlive the hook; the string literals passed
    // below do.
    return [screen](Args...) -> Result* {
        engine::log("ScreenHooks: %s is not part of this game yet", screen);
        return nullptr;
    };
}

ScreenHooks defaultHooks()
{
    ScreenHooks hooks;
    // The first template argument is the result type without its pointer, the rest are the
    // parameters.
    hooks.createRoleCreation = missing<engine::Scene, int64_t, int64_t>("role creation");
    hooks.createCloset = missing<engine::Scene>("the closet");
    hooks.createDecorationEditor = missing<engine::Scene, bool>("the decoration editor");
    hooks.createCheckIn = missing<engine::Node, std::function<void()>>("check-in");
    hooks.createSettings = missing<engine::Node, std::function<void()>>("settings");
    hooks.createRoomSharePanel = missing<engine::Node, engine::Node*>("the room share panel");
    hooks.createNoteWriting = missing<engine::Node, std::function<void()>>("note writing");
    hooks.createRoleSharePanel = missing<engine::Node, Character*>("the outfit share panel");
    hooks.openUpdatePage = [] { engine::log("ScreenHooks: no update page to open"); };
    return hooks;
}

} // namespace

ScreenHooks& screenHooks()
{
    static ScreenHooks hooks = defaultHooks();
    return hooks;
}

void resetScreenHooks()
{
    screenHooks() = defaultHooks();
}
