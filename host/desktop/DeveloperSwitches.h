// The developer panel's three switches as the desktop host acts on them. Each is read from the
// settings store at every call (default on), so a switch flipped in the panel counts at once.
#pragma once

namespace host {

// Off: the announcement check answers "no announcement" without asking the server.
bool announcementsOn();
// Off: the server's update codes 1 and 2 (a required update) are reported as 0.
bool forcedUpdatesOn();
// Off: the host says no network is up; the game's own checks then take their offline path.
// The transport is left alone, so the panel can always be reached to switch it back.
bool networkServiceOn();

// The update code the game is given for the server's `code`.
int reportedUpdateCode(int code);

} // namespace host
