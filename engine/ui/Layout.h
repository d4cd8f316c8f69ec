// Container widget: background colour or picture, clipping, absolute or relative layout.
#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, RELATIVE };
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type type);
    Type getLayoutType() const { return type_; }

    // The background colour has its own opacity, apart from the layout's.
    void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color) { backgroundColor_ = color; }
    const Color3B& getBackGroundColor() const { return backgroundColor_; }
    void setBackGroundColorOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
    uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }

    // A picture stretched over the layout (nine-sliced when scale9 is on); "" removes it.
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled) { scale9_ = enabled; }
    bool isBackGroundImageScale9Enabled() const { return scale9_; }
    void setBackGroundImageCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getBackGroundImageCapInsets() const { return capInsets_; }
    Size getBackGroundImageTextureSize() const { return background_.size(); }

    // Places the children again at the next draw (or now, with doLayout).
    void requestDoLayout() { layoutDirty_ = true; }
    virtual void doLayout();

    void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }
    void addChild(Node* child, int localZOrder) override { addChild(child, localZOrder, child ? child->getTag() : -1); }
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    void onSizeChanged() override;

private:
    Type type_ = Type::ABSOLUTE;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B backgroundColor_ = Color3B::WHITE;
    uint8_t backgroundOpacity_ = 255;
    Picture background_;
    bool scale9_ = false;
    Rect capInsets_;
    bool layoutDirty_ = true;
};

} // namespace engine::ui
