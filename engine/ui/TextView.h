// A multi-line text input drawn over the game: the desktop face of the host's text view.
#pragma once

#include "engine/ui/TextField.h"

namespace engine::ui {

// The text wraps inside the view's rectangle from its top-left corner; return inserts a
// line break. A disabled view takes no touches and lets go of the keyboard. The frame can be
// given in window pixels (top-left origin), as the host helper receives it.
class TextView : public TextField {
public:
    static TextView* create();
    bool init() override;

    void setBackgroundColor(const Color4B& color) { background_ = color; }
    const Color4B& getBackgroundColor() const { return background_; }
    void setEnabled(bool enabled) override;
    // Window pixels, y down; mapped through the installed GL view (1:1 without one).
    void setFrameInPixels(int x, int y, int width, int height);

    void returnPressed() override { insertText("\n"); }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    bool endsEditing(const std::string&) const override { return false; }
    void onSizeChanged() override;

private:
    Color4B background_ = Color4B(0, 0, 0, 0);
};

} // namespace engine::ui
