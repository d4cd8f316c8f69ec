// The user card of the home room: picture, name, points; and the points pop-up.
#pragma once

#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace engine::ui {
// Declares two widgets built from layout files: a card that is filled through setters and reports
// clicks on its picture and points bar, and a pop-up that reports one click. Both are made with
// create, which returns null when the layout cannot be loaded. After the texts or the guest state
// change, the owner calls setNeedsLayout to bring the sizes up to date.
class Button;
class Text;
} // namespace engine::ui
class OnlineImageView;

class UserLayer : public engine::ui::Layout {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayoutFile = "UserLayer_1.json";
    // Also the smallest width: setNeedsLayout only ever adds to it.
    static constexpr float kWidth = 324;
    static constexpr float kHeight = 120;

    static UserLayer* create();
    void setName(const std::string& text);
    void setGold(const std::string& text);
    void setUserHeadIcon(const std::string& address);
    void setUserIconTouchEnabled(bool enabled);
    // Holds one callback; a second call replaces the first, and an empty one turns the click into
    // nothing.
    void addUserIconTouchEvent(Callback callback) { iconCallback_ = std::move(callback); }
    void addGoldIconTouchEvent(Callback callback) { goldCallback_ = std::move(callback); }
    // Hides the points bar for a guest, and makes setNeedsLayout leave the points out of the
    // card's width.
    void setGuestState(bool guest);
    bool isGuest() const { return guest_; }
    // Sizes the name bar, the points bar and the card to their texts.
    void setNeedsLayout();
    void displayPresentShineAnimation();
    void stopPresentShineAnimation();

    engine::ui::Widget* getNameBar() const { return nameBar_; }
    engine::ui::Widget* getGoldBar() const { return goldBar_; }
    // Null when the layout has no text widget under the expected tag.
    engine::ui::Text* getNameText() const { return name_; }
    engine::ui::Text* getGoldText() const { return gold_; }
    engine::ui::Widget* getShine() const { return shine_; }
    engine::ui::Button* getIconButton() const { return icon_; }

private:
    bool initCard();

    // Not owned through these pointers: the root is a child of the card and the others are found
    // beneath it.
    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* info_ = nullptr;
    engine::ui::Widget* nameBar_ = nullptr;
    engine::ui::Text* name_ = nullptr;
    engine::ui::Widget* goldBar_ = nullptr;
    engine::ui::Text* gold_ = nullptr;
    engine::ui::Widget* shine_ = nullptr;
    engine::ui::Button* icon_ = nullptr;
    // Stays null when the layout has no icon button to put it on.
    OnlineImageView* head_ = nullptr;
    bool guest_ = false;
    Callback iconCallback_, goldCallback_;
};

class UserLayerPop : public engine::ui::Layout {
public:
    static constexpr const char* kLayoutFile = "UserLayerPop_1.json";
    static UserLayerPop* create();
    void addPresentTouchEvent(std::function<void()> callback) { present_ = std::move(callback); }

private:
    bool initPop();
    std::function<void()> present_;
};
