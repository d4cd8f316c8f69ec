// Joins the version checks, the login scene and visitor mode to start-up.
#pragma once

#include <string>
#include <vector>

// The launch hook refreshes the version and announcement information through SystemInfo; the
// login scene becomes the first scene and the one logout returns to. With `visitor` the game
// starts as if the visit button had been pressed.
void installAccountLaunchHooks(bool visitor = false);
// True when the command line asks for visitor mode ("--visitor").
bool hasVisitorFlag(const std::vector<std::string>& arguments);
