// The native face of the multi-line text input the host draws over the game (the feedback form).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <string>

class TextView : public engine::Ref {
public:
    static TextView* create();

    // Creates the host's view for the GL view's vertical scale and gives it `rect` (design
    // points) in whole screen pixels.
    void initLayer(const engine::Rect& rect);

    void setText(const std::string& text);
    std::string getText() const;
    // The same text: the submit cleans it with the shared rules.
    std::string getCleanText() const { return getText(); }
    bool isTextEmpty() const { return getText().empty(); }
    void setPlacehold(const std::string& text);
    std::string getPlacehold() const;
    void setFontSize(float size);
    void setTextColor(int r, int g, int b, int a);
    void setBackgroundColor(int r, int g, int b, int a);
    void setPlaceholdColor(int r, int g, int b, int a);
    void setVisible(bool visible);
    void setEnable(bool enabled);
    // The host's view keeps the frame it was given at creation; a host whose view follows the
    // keyboard moves it itself, so moving it here too would move it twice.
    void setFrame(const engine::Rect&) {}
    void setPosition(const engine::Vec2&) {}

private:
    TextView() = default;
};
