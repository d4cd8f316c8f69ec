// Jumping to the social network's application.
#include "game/account/KessaSchema.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "host/HostServices.h"

// Asks the host to open another application and reports the outcome as an event instead of a
// return value. Objects from create() are autoreleased, so a caller that keeps one needs its own
// reference.
KessaSchema* KessaSchema::create()
{
    auto* schema = new KessaSchema();
    schema->autorelease();
    return schema;
}

void KessaSchema::jumpKessa()
{
    host::HostServices* services = host::services();
    // Missing host services count as a failure, so an event is posted either way.
    const bool opened = services && services->openKessa();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(EVENT_JUMP_KESSA,
                                    const_cast<char*>(opened ? STATUS_SUCCESS : STATUS_FAILURE));
}
