// The dialog's points for run scripts: "@dialog:done" and "@dialog:cancel".
#pragma once

// The buttons of the topmost dialog: the notification node first, then the running scene.
void registerDialogScriptPoints();
