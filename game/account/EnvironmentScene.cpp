// The developer panel's switches, each a bool in the settings store (default true).
#include "game/account/EnvironmentScene.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameFont.h"
#include "game/app/SettingsKeys.h"

#include <cstring>

// Builds a panel from a layout file and lets its buttons flip three stored switches. create runs
// init and then initPanel, which loads the layout, connects the buttons and shows the stored
// values. A click goes through flip, which reads the switch with getEnv, stores the opposite and
// changes the button's pictures. The caller receives an autoreleased panel, or null when either
// step fails.
EnvironmentScene* EnvironmentScene::create()
{
    auto* panel = new EnvironmentScene();
    if (panel->init() && panel->initPanel()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool EnvironmentScene::getEnv(const std::string& key)
{
    // Any other key reports true without a look at the store. The three known keys also read true
    // until a value has been stored.
    if (key != kAnnounchrement && key != kFohrceupdrated && key != kNexoService) return true;
    return engine::UserDefault::getInstance()->getBoolForKey(key.c_str(), true);
}

engine::ui::Button* EnvironmentScene::getButton(int tag) const
{
    // Null when the layout is not loaded, the tag is absent or the widget is not a button. The
    // callers accept that, so a layout lacking one of the buttons still opens.
    return dynamic_cast<engine::ui::Button*>(root_ ? root_->seekWidgetByTag(tag) : nullptr);
}

bool EnvironmentScene::initPanel()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    setTouchEnabled(true);
    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!root_) {
        engine::log("EnvironmentScene: %s could not be loaded", kLayoutFile);
        // Makes create delete the half-built panel and return null.
        return false;
    }
    addChild(root_);
    if (engine::ui::Widget* panel = root_->seekWidgetByTag(kPanelTag)) panel->setVisible(true);
    const std::pair<int, void (EnvironmentScene::*)()> buttons[] = {
        {kCloseTag, &EnvironmentScene::close_button_clicked},
        {kAnnouncementTag, &EnvironmentScene::announcement_clicked},
        {kForceUpdateTag, &EnvironmentScene::forceUpdate_clicked},
        {kNetworkTag, &EnvironmentScene::nexo_clicked}};
    for (const auto& [tag, handler] : buttons) {
        engine::ui::Button* button = getButton(tag);
        if (!button) continue;
        button->setPressedActionEnabled(true);
        // The handler is copied into the lambda because the click comes long after the loop
        // variable is gone. The captured this requires the panel to outlive any click on its
        // buttons.
        button->addTouchEventListener([this, handler = handler](engine::Ref*, TouchEventType type) {
            // A button reports ENDED only when the release is inside it and the press was not
            // cancelled, so sliding off changes nothing.
            if (type == TouchEventType::ENDED) (this->*handler)();
        });
    }
    changeButtonTexture(getButton(kAnnouncementTag), getEnv(kAnnounchrement));
    changeButtonTexture(getButton(kForceUpdateTag), getEnv(kFohrceupdrated));
    changeButtonTexture(getButton(kNetworkTag), getEnv(kNexoService));
    if (engine::ui::Widget* area = root_->seekWidgetByTag(kBuildCodeTag)) {
        const engine::Size size = area->getContentSize();
        if (engine::Label* code = engine::Label::createWithTTF(kBuildCode, kGameFontFile, 20, {size.width, 0},
                                                               engine::TextHAlignment::CENTER)) {
            code->setTextColor({159, 89, 28, 255});
            code->setAnchorPoint({0.5f, 0.5f});
            // Half the area's size together with the centred anchor puts the label in the middle:
            // (100, 30) in an area of 200 by 60.
            code->setPosition(size.width / 2, size.height / 2);
            area->addChild(code);
        }
    }
    return true;
}

void EnvironmentScene::changeButtonTexture(engine::ui::Button* button, bool on)
{
    if (!button) return;
    if (on) button->loadTextures("userinterface/setting/setting_on_a.png", "userinterface/setting/setting_on_b.png", "");
    else button->loadTextures("userinterface/setting/setting_off_a.png", "userinterface/setting/setting_off_b.png", "");
}

void EnvironmentScene::flip(const char* key, int tag)
{
    // On the first click of a switch never stored, getEnv gives true, so false is saved and the
    // off pictures appear.
    const bool on = !getEnv(key);
    engine::UserDefault::getInstance()->setBoolForKey(key, on);
    changeButtonTexture(getButton(tag), on);
}

void EnvironmentScene::announcement_clicked()
{
    flip(kAnnounchrement, kAnnouncementTag);
}

void EnvironmentScene::forceUpdate_clicked()
{
    flip(kFohrceupdrated, kForceUpdateTag);
}

void EnvironmentScene::nexo_clicked()
{
    flip(kNexoService, kNetworkTag);
}

void EnvironmentScene::close_button_clicked()
{
    // This can drop the last reference to the panel, so no member may be used after it.
    removeFromParent();
}
