// A node drawing a picture as a nine-slice: fixed corners, stretched edges and centre.
#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

// The content size is the stretched size (the picture's own size until one is set). The
// insets are the centre rectangle in picture pixels from its top-left; without insets the
// centre third of each side stretches.
class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
    bool init() override;
    bool initWithPicture(const Picture& picture, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    Size getOriginalSize() const { return picture_.size(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Picture picture_;
    Rect capInsets_;
};

} // namespace engine::ui
