// The editors joining the game: the screen hooks that reach them.
#pragma once

// Installs ScreenHooks::createDecorationEditor.
void installEditorScreenHooks();
