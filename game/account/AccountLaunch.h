// Joins the version checks to start-up and to the return to the foreground.
#pragma once

// The launch hook refreshes the version and announcement information through SystemInfo.
void installAccountLaunchHooks();
