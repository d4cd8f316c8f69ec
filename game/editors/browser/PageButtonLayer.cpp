// Item card: built from its layout file, picture states, the online picture's answers.
#include "game/editors/browser/PageButtonLayer.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/GameFont.h"
#include "game/app/PushButton.h"

#include <cmath>

namespace {

// Builds a card from a layout file whose widgets are found by these tag numbers, then adds the
// picture view, spinner, label and tap button in code. Picture changes, by path or by download
// answer, set how the picture area is aligned and then run the layout again, since the alignment
// is only a parameter until then. While a download is pending the card holds a reference to
// itself, which the answer gives up. The numbers must match the layout file, or initWithSize
// fails.
enum Tag { kBackground = 4, kMarkFrame = 5, kMark = 6, kMarkTick = 7, kPicture = 8, kDescription = 9, kBadge = 10 };

constexpr float kTopMargin = 10;
const engine::Color4B kDescColour{92, 58, 28, 255};

engine::ui::ImageView* imageAt(engine::ui::Widget* root, int tag)
{
    return dynamic_cast<engine::ui::ImageView*>(engine::ui::Widget::seekWidgetByTag(root, tag));
}

} // namespace

const engine::Size PageButtonLayer::kDefaultSize{142, 164};

PageButtonLayer* PageButtonLayer::create() { return create(kDefaultSize); }

PageButtonLayer* PageButtonLayer::create(const engine::Size& size)
{
    engine::RefPtr<PageButtonLayer> card = engine::createAutoreleased<PageButtonLayer>();
    // A failed layout yields null here, so callers have to check the card before using it.
    if (!card || !card->initWithSize(size)) return nullptr;
    return card.get();
}

PageButtonLayer::~PageButtonLayer()
{
    // The picture view is reference counted and may outlive the card, so it must not keep a
    // pointer to a destroyed delegate.
    if (imageView_) imageView_->delegate = nullptr;
}

bool PageButtonLayer::initWithSize(const engine::Size& size)
{
    setContentSize(size);
    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, size);
    if (!root_) {
        engine::log("PageButtonLayer: %s cannot be loaded", kLayoutFile);
        return false;
    }
    root_->setPosition(0, 0);
    addChild(root_);
    mark_ = engine::ui::Widget::seekWidgetByTag(root_, kMark);
    imageLayer_ = dynamic_cast<engine::ui::Layout*>(engine::ui::Widget::seekWidgetByTag(root_, kPicture));
    descLayer_ = dynamic_cast<engine::ui::Layout*>(engine::ui::Widget::seekWidgetByTag(root_, kDescription));
    badge_ = engine::ui::Widget::seekWidgetByTag(root_, kBadge);
    // The other methods use these four pointers without a check, so a layout lacking one of them
    // must not become a card.
    if (!mark_ || !imageLayer_ || !descLayer_ || !badge_) {
        engine::log("PageButtonLayer: %s lacks one of the tags 6, 8, 9, 10", kLayoutFile);
        return false;
    }
    mark_->setVisible(false);
    badge_->setVisible(false);

    // A 142 x 164 card gets a picture area of 112 x 115, as 164 * 0.7 = 114.8 is rounded up.
    const engine::Size pictureSize(size.width - 30, std::ceil(size.height * 0.7f));
    imageLayer_->setContentSize(pictureSize);
    imageView_ = OnlineImageView::create();
    imageView_->setContentSize(pictureSize);
    imageView_->setAnchorPoint({0.5f, 0.5f});
    imageView_->setPosition(pictureSize.width / 2, pictureSize.height / 2);
    imageView_->setTouchEnabled(false);
    imageView_->delegate = this;
    imageView_->setPlacehold(placeholder_);
    imageLayer_->addChild(imageView_);
    indicator_ = ActivityIndicator::create();
    indicator_->setHidenWhenStop(true);
    indicator_->setPosition(pictureSize.width / 2, pictureSize.height / 2);
    // Order 1 puts the spinner above the picture, which was added at the default order.
    imageLayer_->addChild(indicator_, 1);

    // A 142 x 164 card gets 132 x 33 here, as 164 * 0.2 = 32.8 is rounded up.
    const engine::Size descSize(size.width - 10, std::ceil(size.height * 0.2f));
    descLayer_->setContentSize(descSize);
    label_ = engine::Label::createWithTTF("", kGameFontFile, 16);
    // If the game font gives no label, a default one takes its place, so label_ can be used from
    // here on.
    if (!label_) label_ = engine::Label::create();
    label_->setTextColor(kDescColour);
    label_->setAlignment(engine::TextHAlignment::CENTER);
    label_->setAnchorPoint({0.5f, 1});
    label_->setMaxLineWidth(descSize.width - 10);
    // With the anchor at the top centre, the text hangs down from the middle of the area: from
    // (66, 17) in a 132 x 33 one.
    label_->setPosition(std::ceil(descSize.width / 2), std::ceil(descSize.height / 2));
    label_->setVisible(false);
    descLayer_->addChild(label_);

    // The card background is a picture, not a button: the card adds its own clear one.
    if (auto* background = dynamic_cast<PushButton*>(engine::ui::Widget::seekWidgetByTag(root_, kBackground))) {
        button_ = background;
    } else {
        button_ = PushButton::create();
        button_->setAnchorPoint({0, 0});
        button_->setContentSize(size);
        button_->setPosition(0, 0);
        // Order 10 keeps the clear button above the layout, so that it gets the taps first.
        addChild(button_, 10);
    }
    button_->setTouchEnabled(true);
    // Touches go on to what lies beneath, so a drag that starts on a card can still turn the page.
    button_->setSwallowTouches(false);
    // Comes last because it needs the picture view and its area: it shows the placeholder, centres
    // the area and runs the first layout.
    setImage("");
    return true;
}

// The mark's visibility is itself the selected state; no separate flag has to be kept in step.
void PageButtonLayer::setSelected(bool selected) { mark_->setVisible(selected); }
bool PageButtonLayer::isSelected() const { return mark_->isVisible(); }

void PageButtonLayer::setIsMale(bool male)
{
    // Frame and tick are looked up beneath the mark; one that is absent or not an image is passed
    // over.
    if (auto* frame = imageAt(mark_, kMarkFrame))
        frame->loadTexture(male ? "userinterface/closet/myclothe_board_card_boy_chosen.png"
                                : "userinterface/closet/myclothe_board_card_chosen.png");
    if (auto* tick = imageAt(mark_, kMarkTick))
        tick->loadTexture(male ? "userinterface/closet/myclothe_board_boy_chosen.png"
                               : "userinterface/closet/myclothe_board_chosen.png");
}

void PageButtonLayer::setDesc(const std::string& text)
{
    label_->setVisible(!text.empty());
    label_->setString(text);
}

void PageButtonLayer::setImage(const std::string& path)
{
    if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) {
        imageView_->loadTexture(path);
        alignImageLayerTop();
    } else {
        imageView_->loadTexture(placeholder_);
        // Undoes any scale left on the view, so that the placeholder appears at its own size.
        imageView_->setScale(1);
        centreImageLayer();
    }
    layOutAgain();
}

void PageButtonLayer::setImageURL(const std::string& url, const std::string& localPath)
{
    // Set before the request, so that an answer arriving during the call already finds it. The
    // reference keeps the card alive even if its page drops it meanwhile.
    waiting_ = this;
    imageView_->setImageURL(url, localPath);
    // Shown at once from the cache, or nothing to fetch: no answer will come.
    if (!imageView_->isWaiting()) waiting_.reset();
}

void PageButtonLayer::setPlaceholdImage(const std::string& path)
{
    placeholder_ = path;
    imageView_->setPlacehold(path);
}

void PageButtonLayer::setLabelTag(int flags)
{
    // Only this bit counts: flags 3 shows the badge, flags 1 hides it.
    if (flags & kRewardFlag) {
        if (auto* badge = dynamic_cast<engine::ui::ImageView*>(badge_)) badge->loadTexture(kGiftBadge);
        badge_->setVisible(true);
    } else {
        badge_->setVisible(false);
    }
}

void PageButtonLayer::setImageLayerSize(const engine::Size& size)
{
    imageLayer_->setContentSize(size);
    imageView_->setContentSize(size);
    // The view and spinner have fixed positions inside the area, so both must be centred again for
    // the new size.
    imageView_->setPosition(size.width / 2, size.height / 2);
    indicator_->setPosition(size.width / 2, size.height / 2);
    layOutAgain();
}

void PageButtonLayer::setImageLayerPosition(const engine::Vec2& point)
{
    // Clears the alignment first, or the next layout pass would move the area away from the point.
    // A later setImage sets an alignment again, so call this after it.
    imageLayer_->setLayoutParameter(engine::ui::LayoutParameter());
    imageLayer_->setPosition(point);
}

void PageButtonLayer::startAnimating() { indicator_->startAnimating(); }
void PageButtonLayer::stopAnimating() { indicator_->stopAnimating(); }

void PageButtonLayer::reset()
{
    setSelected(false);
    setImage("");
    setDesc("");
    setLabelTag(0);
}

void PageButtonLayer::OnlineImageViewDidFailToDownloadImage(OnlineImageView*, const std::string&)
{
    // Moves the self-reference into a local: waiting_ is empty at once, yet the card lives until
    // the method returns, even if this was the last reference.
    engine::RefPtr<PageButtonLayer> keep = std::move(waiting_);
    setImage(kLoadFailed);
}

void PageButtonLayer::OnlineImageViewDidFinishDownloadingImage(OnlineImageView*, const std::string&,
                                                               const std::string&)
{
    // Held to the end of the method for the same reason as in the failure answer.
    engine::RefPtr<PageButtonLayer> keep = std::move(waiting_);
    alignImageLayerTop();
    layOutAgain();
}

void PageButtonLayer::alignImageLayerTop()
{
    imageLayer_->setLayoutParameter(engine::ui::LayoutParameter(engine::ui::Align::TopCenter, {0, kTopMargin, 0, 0}));
}

void PageButtonLayer::centreImageLayer()
{
    imageLayer_->setLayoutParameter(engine::ui::LayoutParameter(engine::ui::Align::Center, {}));
}

void PageButtonLayer::layOutAgain()
{
    // The root is kept as a plain widget; only a Layout can arrange its children.
    if (auto* root = dynamic_cast<engine::ui::Layout*>(root_)) root->doLayout();
}
