// Text drawn from a picture of equally sized glyph cells (a digit atlas).
#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

// Cells run left to right, then top to bottom, from `startChar` on. Characters without a
// cell take their width and draw nothing. The content size is (count × width, height).
class AtlasLabel : public Node {
public:
    static AtlasLabel* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              char startChar);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Picture atlas_;
    std::string text_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

} // namespace engine::ui
