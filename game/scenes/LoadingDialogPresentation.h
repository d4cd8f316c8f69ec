// How the loading screens bring their retry dialog in and take it away again.
#pragma once

#include <functional>

namespace engine {
class LayerColor;
class Node;
} // namespace engine
class DialogLayer;

inline constexpr int kLoadingDialogZOrder = 1000;

// Adds a black full-window backdrop to `parent` (z-order 1000, clear at first) holding `dialog`,
// and runs their entrance: the dialog drops in from above the window turned by 15 degrees and
// swings upright, while the backdrop darkens to half. Returns the backdrop.
engine::LayerColor* presentLoadingDialog(engine::Node* parent, DialogLayer* dialog);

// The way out by retry: the dialog falls out of the window turning, the backdrop clears; then
// the backdrop, with the dialog, is removed and `then` runs.
void leaveLoadingDialog(engine::LayerColor* backdrop, DialogLayer* dialog, std::function<void()> then);

// The retry way out for a screen holding its backdrop and dialog (nothing when either is gone):
// unhooks the dialog's buttons so a second tap cannot leave twice, forgets both, then leaves as
// leaveLoadingDialog does.
void retryFromLoadingDialog(engine::LayerColor*& backdrop, DialogLayer*& dialog, std::function<void()> then);
