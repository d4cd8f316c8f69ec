// A widget showing one picture, stretched or nine-sliced over its size.
#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Until a size is set the view takes the size of its picture; once a size is set (or
// nine-slicing is on) the picture is stretched over it. Not touch enabled by default.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool init() override;
    virtual bool init(const std::string& file, TextureResType type);

    virtual void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureFile() const { return file_; }
    bool hasTexture() const { return picture_.valid(); }

    void setContentSize(const Size& size) override;
    void setSize(const Size& size) override;
    // true: the size follows the picture.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    Size getVirtualRendererSize() const { return picture_.size(); }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Picture picture_;

private:
    std::string file_;
    bool ignoreSize_ = true;
    bool scale9_ = false;
    Rect capInsets_;
};

} // namespace engine::ui
