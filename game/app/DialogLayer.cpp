// The modal dialog built from its layout file.
#include "game/app/DialogLayer.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameFont.h"

namespace {

// Builds a modal dialog from a layout file and shows it through the director's notification node.
// createDialog finds the panel, text area and buttons by tag, and wires each shown button to a
// callback stored in the dialog. Those callbacks are looked up at click time, so they can be set
// or replaced after creation. show wraps the dialog in a holder scene, dismiss undoes that, and
// onExit fires the leave callback.
const engine::Color3B kTextColor{112, 77, 40};
constexpr float kTextSize = 28;
constexpr float kSingleButtonMargin = 40;

engine::ui::Button* asButton(engine::ui::Widget* widget)
{
    return dynamic_cast<engine::ui::Button*>(widget);
}

} // namespace

DialogLayer* DialogLayer::createDialog(bool showCancel, bool showDone)
{
    auto* dialog = new DialogLayer();
    // Only a fully built dialog goes to the autorelease pool; a half-built one is deleted
    // directly, along with whatever it already holds.
    if (dialog->init() && dialog->initDialog(showCancel, showDone)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool DialogLayer::initDialog(bool showCancel, bool showDone)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true); // modal: the scene behind gets no touches
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor({10, 5, 0});
    setBackGroundColorOpacity(204);

    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, size);
    if (!root) {
        engine::log("DialogLayer: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root);
    engine::ui::Widget* panel = dynamic_cast<engine::ui::Widget*>(root->getChildByTag(kPanelTag));
    // The panel is first looked for among the root's direct children, then anywhere below it.
    // Without a panel the dialog fails, while a missing text area or button is tolerated.
    if (!panel) panel = root->seekWidgetByTag(kPanelTag);
    if (!panel) {
        engine::log("DialogLayer: %s has no panel", kLayoutFile);
        return false;
    }
    engine::ui::Widget* area = panel->seekWidgetByTag(kContentTag);
    cancel_ = asButton(panel->seekWidgetByTag(kCancelTag));
    done_ = asButton(panel->seekWidgetByTag(kDoneTag));

    if (area) {
        const engine::Size areaSize = area->getContentSize();
        // The text wraps at the area's width; a height of 0 lets it grow by as many lines as it
        // needs.
        content_ = engine::Label::createWithTTF("尚未保存，确定退出吗", kGameFontFile, kTextSize,
                                                {areaSize.width, 0}, engine::TextHAlignment::CENTER);
        if (content_) {
            content_->setTextColor({kTextColor.r, kTextColor.g, kTextColor.b, 255});
            content_->setAnchorPoint({0.5f, 0.5f});
            content_->setPosition(areaSize.width / 2, areaSize.height / 2);
            area->addChild(content_);
        }
    }

    auto setUp = [this](engine::ui::Button* button, bool shown, const char* title, Callback DialogLayer::*callback) {
        if (!button) return;
        button->setVisible(shown);
        // A button that is not wanted stays in the layout, so it must refuse touches as well as be
        // invisible.
        button->setTouchEnabled(shown);
        if (!shown) return;
        button->setTitleFontName(kGameFontFile);
        button->setTitleFontSize(kTextSize);
        button->setTitleColor(kTextColor);
        button->setTitleText(title);
        button->setPressedActionEnabled(true);
        button->addClickEventListener([this, callback](engine::Ref*) {
            // Copied: the callback usually dismisses, which may release this dialog.
            Callback run = this->*callback;
            if (run) run();
        });
    };
    setUp(cancel_, showCancel, "取消", &DialogLayer::closeCallback_);
    setUp(done_, showDone, "确定", &DialogLayer::operateCallback_);
    // Dropped only after setUp has hidden the button. From here on a null pointer means the dialog
    // does not offer it, and the text setters skip it.
    if (!showCancel) cancel_ = nullptr;
    if (!showDone) done_ = nullptr;

    // Set only when exactly one button is shown; with both or neither, the file's placement
    // stands.
    engine::ui::Button* single = showCancel != showDone ? (showCancel ? cancel_ : done_) : nullptr;
    if (single) {
        // Placed both ways: by position in an absolute panel, by alignment in a relative one
        // (whose layout pass would otherwise put the button back where the file aligns it).
        const engine::Size button = single->getContentSize();
        // Centred across the panel with its lower edge 40 above the bottom: a button 60 high with
        // anchor y 0.5 gets y = 40 + 30 = 70.
        single->setPosition(panel->getContentSize().width / 2,
                            kSingleButtonMargin + button.height * single->getAnchorPoint().y);
        if (single->getLayoutParameter().isAligned()) {
            engine::ui::Margin margin;
            margin.bottom = kSingleButtonMargin;
            single->setLayoutParameter({engine::ui::Align::BottomCenter, margin});
        }
        // Applies the new alignment now, so the button does not wait at its old place for a later
        // layout pass.
        if (auto* layout = dynamic_cast<engine::ui::Layout*>(panel)) layout->doLayout();
    }
    return true;
}

void DialogLayer::setContentText(const std::string& text)
{
    if (content_) content_->setString(text);
}

void DialogLayer::setCancelButtonText(const std::string& text)
{
    if (cancel_) cancel_->setTitleText(text);
}

void DialogLayer::setDoneButtonText(const std::string& text)
{
    if (done_) done_->setTitleText(text);
}

void DialogLayer::show()
{
    engine::Scene* holder = engine::Scene::create();
    holder->addChild(this);
    engine::Director::getInstance()->setNotificationNode(holder);
}

void DialogLayer::dismiss()
{
    retain(); // removing it from its holder may drop the last other reference
    engine::Director* director = engine::Director::getInstance();
    // Its own holder scene is its parent for as long as that scene lives.
    const bool holdsThis = getParent() && director->getNotificationNode() == getParent();
    removeFromParent();
    if (holdsThis) director->setNotificationNode(nullptr);
    release();
}

void DialogLayer::setOpacity(uint8_t opacity)
{
    Layout::setOpacity(opacity);
    // The backdrop has an opacity of its own, 204 from initDialog, so it is set here to fade along
    // with the rest.
    setBackGroundColorOpacity(opacity);
}

void DialogLayer::onExit()
{
    Layout::onExit();
    // Moved into a local and cleared before the call, so it cannot run a second time and stays
    // valid even if it releases the dialog.
    Callback leave = std::move(leaveCallback_);
    leaveCallback_ = nullptr;
    if (leave) leave();
}
