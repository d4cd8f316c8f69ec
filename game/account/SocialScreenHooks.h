// The account screens that lower folders open: the check-in and the note-writing screen.
#pragma once

// Fills the check-in and note-writing entries of the screen hooks.
void installSocialScreenHooks();
