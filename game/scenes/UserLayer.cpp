// The user card and the points pop-up, from their layout files.
#include "game/scenes/UserLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "game/catalogue/OnlineImageView.h"

#include <algorithm>

namespace {

// Builds the user card and the points pop-up from their layout files and fills the card with the
// player's data. The widgets are found by tag, so these numbers have to match the layout files. A
// widget that is missing, or a text or icon of another type, stays null, and the methods test for
// that before use. Setting the name, the points or the guest state does not resize anything;
// setNeedsLayout has to follow.
constexpr int kIconTag = 90, kInfoTag = 81, kNameBarTag = 823, kNameTag = 82, kGoldBarTag = 84, kGoldTag = 88,
              kShineTag = 86, kPresentTag = 96;
// Marks the blink so that it can be stopped without ending other actions on the same widget.
constexpr int kShineActionTag = 0x5117;

} // namespace

UserLayer* UserLayer::create()
{
    auto* card = new UserLayer();
    if (card->init() && card->initCard()) {
        card->autorelease();
        return card;
    }
    // A card that failed to initialise was never autoreleased, so it is deleted directly.
    delete card;
    return nullptr;
}

bool UserLayer::initCard()
{
    setContentSize({kWidth, kHeight});
    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, {kWidth, kHeight});
    if (!root_) {
        engine::log("UserLayer: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root_);
    info_ = root_->seekWidgetByTag(kInfoTag);
    nameBar_ = root_->seekWidgetByTag(kNameBarTag);
    name_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kNameTag));
    goldBar_ = root_->seekWidgetByTag(kGoldBarTag);
    gold_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kGoldTag));
    shine_ = root_->seekWidgetByTag(kShineTag);
    icon_ = dynamic_cast<engine::ui::Button*>(root_->seekWidgetByTag(kIconTag));
    if (icon_) {
        head_ = OnlineImageView::create();
        if (head_) {
            head_->setPlacehold("kessa_head.jpg");
            head_->setContentSize({84, 84});
            head_->setAnchorPoint({0.5f, 0.5f});
            // With its anchor in the middle, the 84-point picture at (42, 42) covers 0 to 84 on
            // both axes of the button.
            head_->setPosition(42, 42);
            icon_->addChild(head_);
        }
        icon_->addClickEventListener([this](engine::Ref*) {
            // The callback is read at the click, so it may be set or replaced after the card is
            // built.
            if (iconCallback_) iconCallback_();
        });
    }
    if (goldBar_) {
        goldBar_->setTouchEnabled(true);
        goldBar_->addClickEventListener([this](engine::Ref*) {
            if (goldCallback_) goldCallback_();
        });
    }
    return true;
}

void UserLayer::setName(const std::string& text)
{
    if (name_) name_->setString(text);
}

void UserLayer::setGold(const std::string& text)
{
    if (gold_) gold_->setString(text);
}

void UserLayer::setUserHeadIcon(const std::string& address)
{
    // An empty address keeps the picture shown so far.
    if (head_ && !address.empty()) head_->setImageURL(address, false);
}

void UserLayer::setUserIconTouchEnabled(bool enabled)
{
    if (icon_) icon_->setTouchEnabled(enabled);
}

void UserLayer::setGuestState(bool guest)
{
    guest_ = guest;
    if (goldBar_) goldBar_->setVisible(!guest);
}

void UserLayer::setNeedsLayout()
{
    // The part of the name beyond 144 points. A 200-point name gives 56, a bar of 238 and a card
    // of 324 + 56 = 380; a 100-point name gives -44, a bar of 138 and a card still 324 wide.
    const float w1 = (name_ ? name_->getVirtualRendererSize().width : 0) - 144;
    if (nameBar_) nameBar_->setContentSize({w1 + 182, 30});
    float width = kWidth + std::max(0.0f, w1);
    if (!guest_) {
        const float w2 = (gold_ ? gold_->getVirtualRendererSize().width : 0) - 70;
        if (goldBar_) goldBar_->setContentSize({w2 + 196, 36});
        // The card grows by the larger excess, not by the sum: 56 for the name and 30 for the
        // points give 380.
        width = kWidth + std::max({0.0f, w1, w2});
    } else if (nameBar_) {
        nameBar_->setLayoutParameter({engine::ui::Align::CenterLeft, {122, 0, 0, 0}});
    }
    setContentSize({width, kHeight});
    if (root_) root_->setContentSize({width, kHeight});
    if (info_) info_->setContentSize({width, kHeight});
    for (engine::ui::Widget* layout : {root_, info_, nameBar_, goldBar_}) {
        // The cast gives null for a missing widget or one that is not a layout, and both are
        // skipped.
        if (auto* relative = dynamic_cast<engine::ui::Layout*>(layout)) relative->requestDoLayout();
    }
}

void UserLayer::displayPresentShineAnimation()
{
    if (!shine_) return;
    // Without this, a second call would run two blinks against each other on one opacity.
    shine_->stopActionByTag(kShineActionTag);
    // Two blinks take 4 * 0.26 = 1.04 s and the rest 3 s, so a round lasts 4.04 s.
    auto* blink = engine::RepeatForever::create(engine::Sequence::create(
        engine::FadeTo::create(0.26f, 0), engine::FadeTo::create(0.26f, 255), engine::FadeTo::create(0.26f, 0),
        engine::FadeTo::create(0.26f, 255), engine::DelayTime::create(3)));
    blink->setTag(kShineActionTag);
    shine_->runAction(blink);
}

void UserLayer::stopPresentShineAnimation()
{
    if (shine_) {
        shine_->stopActionByTag(kShineActionTag);
        // The blink may have been stopped while faded out, which would leave the widget invisible.
        shine_->setOpacity(255);
    }
}

UserLayerPop* UserLayerPop::create()
{
    auto* pop = new UserLayerPop();
    if (pop->init() && pop->initPop()) {
        pop->autorelease();
        return pop;
    }
    delete pop;
    return nullptr;
}

bool UserLayerPop::initPop()
{
    setContentSize({288, 272});
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, {288, 272});
    if (!root) {
        engine::log("UserLayerPop: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root);
    // A layout without this widget still gives a working pop-up, only without the click.
    if (auto* present = root->seekWidgetByTag(kPresentTag)) {
        present->addClickEventListener([this](engine::Ref*) {
            if (present_) present_();
        });
    }
    return true;
}
