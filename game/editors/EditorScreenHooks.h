// Installs the screens of this folder that lower screens open: role creation and the closet.
#pragma once

void installEditorScreenHooks();
