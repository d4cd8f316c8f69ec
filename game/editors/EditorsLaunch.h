// The editors joining the game: the screen hooks that reach them.
#pragma once

// Installs the screen hooks that reach this folder: the decoration editor, role creation and
// the closet; and the editor's script points.
void installEditorScreenHooks();

// The editor's points for run scripts: "@card:N" (card N of the shown list, on the page on
// view), "@tab:ID" (a category tab) and "@ring:delete|confirm|rotate|move" (the ring's buttons).
void registerEditorScriptPoints();
