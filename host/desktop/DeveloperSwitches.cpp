// The developer switches, read from the settings store.
#include "host/desktop/DeveloperSwitches.h"

#include "engine/platform/UserDefault.h"
#include "game/app/SettingsKeys.h"

namespace host {

// Looks up each switch by its settings key, where a missing key counts as on.
bool announcementsOn() { return engine::UserDefault::getInstance()->getBoolForKey(kAnnounchrement, true); }

bool forcedUpdatesOn() { return engine::UserDefault::getInstance()->getBoolForKey(kFohrceupdrated, true); }

bool networkServiceOn() { return engine::UserDefault::getInstance()->getBoolForKey(kNexoService, true); }

// With forced updates off, 2 becomes 0, while other codes such as -2 pass through unchanged.
int reportedUpdateCode(int code) { return (code == 1 || code == 2) && !forcedUpdatesOn() ? 0 : code; }

} // namespace host
