// Joins the version checks, the login scene and visitor mode to start-up.
#pragma once

// The launch hook refreshes the version and announcement information through SystemInfo; the
// login scene becomes the first scene and the one logout returns to. With `visitor` the game
// starts as if the visit button had been pressed.
void installAccountLaunchHooks(bool visitor = false);
