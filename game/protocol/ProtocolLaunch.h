// Joins the protocol to start-up and logout.
#pragma once

// Logout forgets the own user ID kept for request frames.
void installProtocolLaunchHooks();
