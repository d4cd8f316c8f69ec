// A push button: pictures for its normal, pressed and disabled looks, a title, pressed zoom.
#pragma once

#include "engine/label/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Until a size is set (or nine-slicing is on) the button takes the size of its normal
// picture. Without a pressed picture a press shows the normal one; without a disabled
// picture a disabled button shows the normal one. With the pressed action the button is
// drawn (children included) zoomed by 1 + zoom scale about its centre while pressed.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }

    void setPressedActionEnabled(bool enabled) { pressedAction_ = enabled; }
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& file);
    // The title label, made on first use.
    Label* getTitleRenderer();

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

    // Zoom factor drawn now (1 when not pressed or without the pressed action).
    float getDrawnZoom() const;

protected:
    void onSizeChanged() override;
    const Picture& currentPicture() const;

private:
    void adaptSize();

    Picture normal_, pressed_, disabled_;
    bool scale9_ = false;
    bool sizeSet_ = false;
    Rect capInsets_;
    bool pressedAction_ = false;
    float zoomScale_ = 0.1f;
    Label* title_ = nullptr;
};

} // namespace engine::ui
