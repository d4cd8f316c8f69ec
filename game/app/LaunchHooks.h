// The start-up steps that belong to other subsystems, reached through named hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

// Start-up and logout call into the catalogue, the login screen, the version checks and the
// character manager. Each of those installs its function here when it joins the game, so the
// shell depends on none of them; until then the defaults below stand in.
struct LaunchHooks {
    // The host's packaged resource folders, in host order (default: the host's answer).
    std::function<std::vector<std::string>()> resourceDirectories;
    // Readies the resource table before the first scene exists (default: nothing).
    std::function<void()> initResourceTable;
    // The first scene and the scene logout returns to (default: the start screen).
    std::function<engine::Scene*()> createLoginScene;
    // The scene the game starts with (default: a new login scene).
    std::function<engine::Scene*()> createFirstScene;
    // True when `scene` is the login scene (default: the start screen is).
    std::function<bool(engine::Scene*)> isLoginScene;
    // Refreshes the version and announcement information (default: nothing).
    std::function<void()> updateAppVersionInfo;
    // Forgets the player's own user ID (default: nothing).
    std::function<void()> resetOwnUserId;
    // The host-side logout (default: the account's logout, which ends with the host's).
    std::function<void()> hostLogout;
};

// The process-wide hooks, filled with the defaults on first use.
LaunchHooks& launchHooks();
// Puts every hook back to its default (tests).
void resetLaunchHooks();
