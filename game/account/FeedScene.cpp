// The check-in and note-writing screen: moods, sending, the success page, the replies.
#include "game/account/FeedScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "game/account/FeedCell.h"
#include "game/account/KessaSchema.h"
#include "game/account/KessaUploadSessionCpp.h"
#include "game/account/SnapshotSize.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/AudioEngine.h"
#include "game/app/EventNames.h"
#include "game/app/GameFont.h"
#include "game/app/Toast.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"

namespace {

// Runs one screen that posts either a check-in or a note, depending on kind_. A chosen mood fills
// the placeholder and poses the preview. Sending then goes through callbacks: sendButtonClicked()
// has a picture saved, onSnapshot() fixes the text and uploads, and the reply handlers finish. A
// check-in ends on the success page, while a note needs a second request to the game server and
// then closes the screen. sending_ spans the whole chain, so each way out has to clear it and stop
// the indicator.
constexpr int kBackTag = 2;
constexpr int kPanelTag = 10;
constexpr int kSendTag = 3;
constexpr int kTextTag = 4;
constexpr int kMoodsTag = 5;
constexpr int kPreviewTag = 6;
constexpr int kMoodTitleTag = 7;
constexpr int kHintTag = 8;
// The success page.
constexpr int kSuccessPanelTag = 2;
constexpr int kGoTag = 3;
constexpr int kSuccessTitleTag = 4;
constexpr int kPictureTag = 5;
constexpr int kSuccessBackTag = 6;

const engine::Color3B kButtonText{112, 35, 1};
const engine::Color4B kTitleText{164, 121, 77, 255};

// Toasts hang on the running scene rather than on this layout, because onNoteAdded() shows one and
// then removes the layout.
engine::Node* toastParent() { return engine::Director::getInstance()->getRunningScene(); }

// Returns null when the anchor is missing or the label cannot be made, so callers may pass the
// result of a tag search unchecked. In an anchor of 200 by 60 the middle of the label lands at
// (100, 30).
engine::Label* centredLabel(engine::ui::Widget* anchor, const char* text, float size)
{
    if (!anchor) return nullptr;
    auto* label = engine::Label::createWithTTF(text, kGameFontFile, size);
    if (!label) return nullptr;
    // The screen's brown: the default white did not show on its cream page.
    label->setTextColor(kTitleText);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(anchor->getContentSize().width * 0.5f, anchor->getContentSize().height * 0.5f);
    anchor->addChild(label);
    return label;
}

// A null button is ignored, which lets callers pass a failed cast straight in.
void titleButton(engine::ui::Button* button, const char* text, float size)
{
    if (!button) return;
    button->setTitleFontName(kGameFontFile);
    button->setTitleFontSize(size);
    button->setTitleColor(kButtonText);
    button->setTitleText(text);
}

// The sentence shown with the points the first check-in of a day earns.
constexpr const char* kPointsHint = "每天首次签到可获得10积分，会员双倍哦";

} // namespace

FeedScene* FeedScene::create(int kind)
{
    auto* scene = new FeedScene();
    if (!scene->initScene(kind)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The table was given this scene as data source and delegate, and the callbacks handed to share_
// capture this. Both ties are cut here so that neither calls into a destroyed scene. The null
// checks matter because create() also deletes a scene whose initScene() stopped early.
FeedScene::~FeedScene()
{
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    if (share_) share_->removeAllBlock();
}

bool FeedScene::initScene(int kind)
{
    if (!init()) return false;
    // Any value other than kGuestbook falls back to a check-in: 1 stays a note, while 0, 7 or -1
    // become 0.
    kind_ = kind == kGuestbook ? kGuestbook : kCheckIn;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true);
    share_ = KessaShare::create();
    moods_ = FeedMoods::make(kind_ == kCheckIn ? FeedMoods::Kind::CheckIn : FeedMoods::Kind::Guestbook,
                             CharacterManager::getInstance()->getMyGender());

    const char* file = kind_ == kCheckIn ? kCheckInLayout : kGuestbookLayout;
    root_ = engine::ui::LayoutReader::widgetFromFile(file, size);
    if (!root_) {
        engine::log("FeedScene: %s could not be loaded", file);
        return false;
    }
    addChild(root_);
    engine::ui::Widget* panel = root_->seekWidgetByTag(kPanelTag);
    textField_ = panel ? dynamic_cast<engine::ui::TextField*>(panel->seekWidgetByTag(kTextTag)) : nullptr;
    engine::ui::Widget* moodsArea = panel ? panel->seekWidgetByTag(kMoodsTag) : nullptr;
    engine::ui::Widget* previewPlace = panel ? panel->seekWidgetByTag(kPreviewTag) : nullptr;
    auto* send = panel ? dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(kSendTag)) : nullptr;
    // These four are required, since later code uses them without a check. The back button, the
    // title and the hint are optional, and the screen opens without them.
    if (!textField_ || !moodsArea || !previewPlace || !send) {
        engine::log("FeedScene: %s lacks one of its widgets", file);
        return false;
    }
    if (auto* back = dynamic_cast<engine::ui::Button*>(root_->seekWidgetByTag(kBackTag)))
        back->addClickEventListener([this](engine::Ref*) { backButtonClicked(); });
    send->addClickEventListener([this](engine::Ref*) { sendButtonClicked(); });
    titleButton(send, kind_ == kCheckIn ? "发表到KessaTellet" : "发表", 30);

    // May be null; the screen then works without a preview, which is why later uses of preview_
    // are guarded.
    preview_ = CharacterManager::getInstance()->getMyself("host");
    if (preview_) {
        preview_->setAnchorPoint({0.5f, 0.0f});
        // With the anchor at the bottom centre, the character stands in the middle of the area, 30
        // units above its lower edge.
        preview_->setPosition({previewPlace->getContentSize().width * 0.5f, 30.0f});
        previewPlace->addChild(preview_.get());
    }

    centredLabel(panel->seekWidgetByTag(kMoodTitleTag), "选择一个表情", 26);
    if (kind_ == kCheckIn) centredLabel(panel->seekWidgetByTag(kHintTag), kPointsHint, 18);
    textField_->setFontName(kGameFontFile);

    table_ = engine::ui::TableView::create(this, moodsArea->getContentSize());
    table_->setDirection(engine::ui::ScrollDirection::Horizontal);
    table_->setDelegate(this);
    moodsArea->addChild(table_);

    indicator_ = IndicatorLayer::create();
    indicator_->setHidenWhenStop(true);
    indicator_->setVisible(false);
    // Order 100 keeps the indicator above the success page, which is added at 10.
    addChild(indicator_, 100);

    // Has to come last: it writes to textField_, preview_ and table_, and reloads the table so
    // that the first highlight shows.
    selectMood(0);
    return true;
}

// Registers the listeners that onExit() removes, so the pair can run again each time the screen is
// shown.
void FeedScene::onEnter()
{
    Layout::onEnter();
    listen(KEYBOARD_WILL_SHOW, [this](engine::EventCustom*) { onKeyboard(true); });
    listen(KEYBOARD_WILL_HIDE, [this](engine::EventCustom*) { onKeyboard(false); });
    listen(EVENT_JUMP_KESSA, [this](engine::EventCustom* event) {
        // The event carries a C string as its user data; a missing one becomes an empty status.
        const char* status = static_cast<const char*>(event->getUserData());
        onJumpKessa(status ? status : "");
    });
}

void FeedScene::onExit()
{
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (auto& listener : listeners_) dispatcher->removeEventListener(listener.get());
    listeners_.clear();
    // The listener for the note reply went with the others, so the flag has to fall too; otherwise
    // a later note would never register it again and its reply would go unheard.
    addListening_ = false;
    Layout::onExit();
}

// Registers by fixed priority and keeps a reference in listeners_, because onExit() needs the same
// object to remove it. A listener registered some other way would not be taken off there.
void FeedScene::listen(const char* name, std::function<void(engine::EventCustom*)> callback)
{
    auto listener = engine::RefPtr<engine::EventListenerCustom>(engine::EventListenerCustom::create(name, std::move(callback)));
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
    listeners_.push_back(listener);
}

engine::Size FeedScene::cellSizeForTable(engine::ui::TableView*) { return FeedCell::cellSize(); }

// Takes a used cell when the table offers one and builds a new one otherwise. Icon, label and
// highlight are all set on every call, since a used cell still shows its former mood. An index
// outside the list returns the cell unfilled.
engine::ui::TableViewCell* FeedScene::tableCellAtIndex(engine::ui::TableView* table, ssize_t idx)
{
    auto* cell = dynamic_cast<FeedCell*>(table->dequeueCell());
    if (!cell) cell = FeedCell::create();
    if (!cell || idx < 0 || static_cast<size_t>(idx) >= moods_.size()) return cell;
    cell->setIcon(moods_[idx]->icon);
    cell->setLabel(moods_[idx]->label);
    cell->setSelected(moods_[idx]->selected);
    return cell;
}

void FeedScene::tableCellTouched(engine::ui::TableView*, engine::ui::TableViewCell* cell)
{
    if (cell && cell->getIdx() >= 0) selectMood(static_cast<size_t>(cell->getIdx()));
}

// Falls back to the first mood when none is marked, so the result is null only for an empty list.
const FeedItem* FeedScene::selectedMood() const
{
    for (const auto& mood : moods_)
        if (mood->selected) return mood.get();
    return moods_.empty() ? nullptr : moods_.front().get();
}

// An index past the end changes nothing. Otherwise all marks are cleared before one is set, which
// keeps exactly one mood selected.
void FeedScene::selectMood(size_t index)
{
    if (index >= moods_.size()) return;
    for (auto& mood : moods_) mood->selected = false;
    moods_[index]->selected = true;
    // The sentence goes in as placeholder, so changing the mood leaves typed text alone;
    // onSnapshot() posts the placeholder when nothing was typed.
    textField_->setPlaceHolder(moods_[index]->text);
    if (preview_) {
        preview_->changeExpression(moods_[index]->expression);
        preview_->setMotionState(moods_[index]->pose);
    }
    table_->reloadData();
}

// Starts a post by copying the preview's looks to the avatar and having share_ save a picture of
// it. The rest happens in onSnapshot(). Without a network it stops before any state has changed.
void FeedScene::sendButtonClicked()
{
    if (!KessaUploadSessionCpp::checkNetworkStatus()) {
        Toast::displayToast("当前网络不可用", toastParent(), 1);
        return;
    }
    indicator_->setVisible(true);
    indicator_->startAnimating();
    // A second press during a send only starts the indicator again; it must not launch a second
    // picture and upload.
    if (sending_) return;
    sending_ = true;

    const FeedItem* mood = selectedMood();
    Character* avatar = CharacterManager::getInstance()->getMyself(kind_ == kCheckIn ? "host" : "shop");
    if (avatar && preview_) {
        avatar->setDirection(preview_->isLeft(), preview_->isFront());
        avatar->changeExpression(preview_->getExpression());
        avatar->setMotionState(preview_->getMotionState());
    }
    // Pose and expression are kept now because the replies come later, when another mood may have
    // been picked.
    postedPose_ = preview_ ? preview_->getMotionState() : (mood ? mood->pose : "");
    postedExpression_ = mood ? mood->expression : "";
    auto done = [this](KessaShare*, KessaShare::PhotoInfo info) { onSnapshot(info); };
    if (kind_ == kCheckIn) {
        engine::RefPtr<engine::Sprite> background = engine::Sprite::create(kCheckInBackground);
        if (background && avatar) {
            avatar->setRoleScale(1);
            avatar->hideShadow();
            avatar->setAnchorPoint({0.5f, 0.0f});
            avatar->setPosition({background->getContentSize().width * 0.5f, 50.0f});
            background->addChild(avatar);
        }
        // Drawn as if the target were its parent: its corner on the target's corner.
        if (background) {
            background->setAnchorPoint({0.0f, 0.0f});
            background->setPosition({0.0f, 0.0f});
        }
        // Without a background the size is empty and share_ is handed null; onSnapshot() treats a
        // missing picture file as a failed send.
        const engine::Size size = background ? background->getContentSize() : engine::Size{};
        share_->saveSnapShot(background.get(), size, kCheckInFile, 0, done);
        return;
    }
    engine::Size size = SnapshotSize::forAvatar({});
    if (avatar) {
        if (preview_) avatar->setRoleScale(preview_->getRoleScale());
        const engine::Size role = avatar->getRoleSize();
        avatar->setAnchorPoint({0.5f, 0.0f});
        // The anchor is the bottom centre, so a role 200 wide gets x = 100 plus the margin, which
        // leaves one margin free to the left of it and one below.
        avatar->setPosition({role.width * 0.5f + SnapshotSize::kMargin, SnapshotSize::kMargin});
        size = SnapshotSize::forAvatar(role);
    }
    share_->saveSnapShot(avatar, size, kGuestbookFile, 1, done);
}

// The common end of a failed send: it frees the screen for another try and leaves the typed text
// and the mood as they were.
void FeedScene::failSending(const char* toast)
{
    sending_ = false;
    indicator_->stopAnimating();
    indicator_->setVisible(false);
    Toast::displayToast(toast, toastParent(), 1);
}

void FeedScene::onSnapshot(const KessaShare::PhotoInfo& info)
{
    if (info.path.empty() || !engine::FileUtils::getInstance()->isFileExist(info.path)) {
        // Nothing to post: the screen is free again at once instead of waiting for a reply
        // that never comes.
        failSending(kind_ == kCheckIn ? "发表失败，请重试" : "留言发表失败，请重试");
        return;
    }
    const std::string& typed = textField_->getString();
    // The text is fixed here, after the picture is saved, and shortened to the limit; the later
    // handlers use this copy instead of reading the field again.
    postedText_ = FeedMoods::getValidString(typed.empty() ? textField_->getPlaceHolder() : typed);
    if (kind_ == kCheckIn) {
        share_->sendTellet(
            postedText_, false, [this](KessaShare*, KessaShare::PhotoInfo posted) { onCheckInPosted(posted); },
            [this](KessaShare*, KessaShare::PhotoInfo, std::string status) { onCheckInFailed(status); });
    } else {
        share_->sendUps(
            postedText_, [this](KessaShare*, KessaShare::PhotoInfo uploaded) { onNoteUploaded(uploaded); },
            [this](KessaShare*, KessaShare::PhotoInfo, std::string) { failSending("留言发表失败，请重试"); });
    }
}

// Ends a check-in: the writing part makes way for the success page, and the mood, pose and text
// are sent to the game server as the player's role note. The page shows the picture at info.path.
void FeedScene::onCheckInPosted(const KessaShare::PhotoInfo& info)
{
    engine::log("FeedScene: check-in posted");
    AudioEngine::getInstance()->playEffect(kPostedSound);
    sending_ = false;
    if (preview_) {
        // preview_ still holds a reference while the character leaves its parent; clearing it
        // afterwards also makes getPreview() return null from here on.
        preview_->removeFromParent();
        preview_ = nullptr;
    }
    textField_->setVisible(false);
    showSuccessPage(info.path);
    FeedItem feed;
    feed.expression = postedExpression_;
    feed.pose = postedPose_;
    feed.text = postedText_;
    SocketProxy::getInstance()->updateRoleNote(CharacterManager::getInstance()->getOwnUserId(), feed.encodeFeed(),
                                               postedExpression_, false);
    indicator_->stopAnimating();
    indicator_->setVisible(false);
}

// Two statuses have a toast of their own and any other gets the general one. The text stays in the
// field, so a sentence refused for its wording can be edited and sent again.
void FeedScene::onCheckInFailed(const std::string& status)
{
    engine::log("FeedScene: check-in not posted (%s)", status.c_str());
    const char* toast = status == EVENT_KESSA_NOT_OPEN    ? "您的Kessa是否未开通？请开通后尝试"
                        : status == EVENT_KESSA_SENSITIVE ? "内容含有敏感词，修改后重试"
                                                          : "发表失败，请重试";
    failSending(toast);
    textField_->setVisible(true);
}

void FeedScene::showSuccessPage(const std::string& picture)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    successPage_ = engine::ui::LayoutReader::widgetFromFile(kSuccessLayout, size);
    if (!successPage_) {
        engine::log("FeedScene: %s could not be loaded", kSuccessLayout);
        return;
    }
    // Hidden only once the new page has loaded, so a failed load does not take root_ off the
    // screen.
    root_->setVisible(false);
    addChild(successPage_, 10);
    engine::ui::Widget* panel = successPage_->seekWidgetByTag(kSuccessPanelTag);
    if (panel) {
        // On a visible size of 640 by 1136 the panel becomes 588 by 1018. The layout is run again
        // afterwards because the panel's size has changed.
        panel->setContentSize({size.width - 52, size.height - 90 - 28});
        if (auto* layout = dynamic_cast<engine::ui::Layout*>(successPage_)) layout->doLayout();
        auto* go = dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(kGoTag));
        titleButton(go, "去Kessa查看", 34);
        // The outcome does not come back here: jumpKessa() posts EVENT_JUMP_KESSA, and
        // onJumpKessa() closes the screen or shows a toast.
        if (go) go->addClickEventListener([](engine::Ref*) {
            engine::RefPtr<KessaSchema> schema = KessaSchema::create();
            schema->jumpKessa();
        });
        if (engine::Label* title = centredLabel(panel->seekWidgetByTag(kSuccessTitleTag), "签到发布成功", 40))
            title->setTextColor(kTitleText);
        if (engine::ui::Widget* holder = panel->seekWidgetByTag(kPictureTag)) {
            auto* image = engine::ui::ImageView::create(picture);
            const engine::Size area = holder->getContentSize();
            const engine::Size shown = image->getContentSize();
            // An image without a size is left unscaled, which avoids a division by zero. The
            // smaller ratio keeps the whole picture inside: 600 by 800 in an area of 300 by 300
            // gives 0.375, so it shows as 225 by 300.
            if (shown.width > 0 && shown.height > 0)
                image->setScale(std::min(area.width / shown.width, area.height / shown.height));
            image->setPosition({area.width * 0.5f, area.height * 0.5f});
            holder->addChild(image);
        }
    }
    if (auto* back = dynamic_cast<engine::ui::Button*>(successPage_->seekWidgetByTag(kSuccessBackTag)))
        back->addClickEventListener([this](engine::Ref*) { backButtonClicked(); });
}

// Second stage of a note: the picture is uploaded, and its address goes with the kept text and
// expression to the board of the room's owner. A request that cannot be sent counts as a failed
// note at once.
void FeedScene::onNoteUploaded(const KessaShare::PhotoInfo& info)
{
    AudioEngine::getInstance()->playEffect(kPostedSound);
    // Registered before the request goes out, so the reply finds a listener. The flag stops a
    // retry from adding a second one, which would handle each reply twice.
    if (!addListening_) {
        addListening_ = true;
        listen(EVENT_ADD_ROLE_BOARD, [this](engine::EventCustom* event) {
            const auto* reply = static_cast<const ResponseInfo*>(event->getUserData());
            // A reply without data counts as a failure, just like a result other than 0.
            onNoteAdded(reply && reply->result == 0);
        });
    }
    CharacterManager* characters = CharacterManager::getInstance();
    const KessaHouse::Protocol_RoleInfo own = characters->getRoleInfo(characters->getOwnUserId());
    const int gender = preview_ ? preview_->getGender() : characters->getMyGender();
    if (!SocketProxy::getInstance()->addRoleBoard(FriendManager::getInstance()->getRoomOwnerID(), info.url, own.nickname,
                                                  gender, postedText_, postedExpression_))
        onNoteAdded(false);
}

void FeedScene::onNoteAdded(bool success)
{
    // The event is not tied to one request, so a reply that arrives while nothing is being sent is
    // ignored.
    if (!sending_) return; // not ours
    engine::log("FeedScene: note %s", success ? "added" : "not added");
    if (success) {
        Toast::displayToast("留言发表成功", toastParent(), 0);
        sending_ = false;
        indicator_->stopAnimating();
        indicator_->setVisible(false);
        // The close callback or the removal may drop the last other reference; this one keeps the
        // object alive until the function returns.
        engine::RefPtr<FeedScene> keep(this);
        if (closeCallback_) closeCallback_();
        removeFromParent();
        return;
    }
    textField_->setVisible(false);
    failSending("留言发表失败，请重试");
    textField_->setVisible(true);
}

// Closes the screen only on STATUS_SUCCESS; any other status, including an empty one, asks the
// player to install the application.
void FeedScene::onJumpKessa(const std::string& status)
{
    if (status == STATUS_SUCCESS) {
        backButtonClicked();
        return;
    }
    Toast::displayToast("请安装Kessa后查看", toastParent(), 1);
}

void FeedScene::backButtonClicked()
{
    // Held for the same reason as in onNoteAdded(): textField_ is still used after the callback,
    // which may have let go of the screen.
    engine::RefPtr<FeedScene> keep(this);
    if (closeCallback_) closeCallback_();
    textField_->setVisible(false);
    removeFromParent();
}

// Moves the whole page up by a third of the screen height while the keyboard is open, for instance
// by 300 on a height of 900, and back to 0 afterwards.
void FeedScene::onKeyboard(bool showing)
{
    if (showing) {
        // A repeated show event must not restart the move.
        if (raised_) return;
        raised_ = true;
        root_->stopAllActions();
        root_->runAction(engine::MoveTo::create(0.1f, {root_->getPositionX(), getContentSize().height / 3}));
        return;
    }
    raised_ = false;
    // Stops an unfinished upward move, which would otherwise compete with this one for the
    // position.
    root_->stopAllActions();
    root_->runAction(engine::MoveTo::create(0.15f, {root_->getPositionX(), 0.0f}));
}
