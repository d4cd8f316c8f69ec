// The check-in and note-writing screen: a mood, a sentence and the avatar, posted with a picture.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TableView.h"
#include "game/account/FeedMoods.h"
#include "game/account/KessaShare.h"

#include <functional>
#include <string>
#include <vector>

// Declares a screen that is its own table's data source and delegate and moves through one send at
// a time. create() builds it, onEnter() and onExit() bracket its event listeners, and the private
// handlers follow one another as replies arrive. The state they share is kept in members, because
// each handler runs in a later callback than the one before it.
class Character;
class IndicatorLayer;
namespace engine {
class EventListenerCustom;
}
namespace engine::ui {
class Button;
class TextField;
class Widget;
}

class FeedScene : public engine::ui::Layout,
                  public engine::ui::TableViewDataSource,
                  public engine::ui::TableViewDelegate {
public:
    enum SceneType { kCheckIn = 0, kGuestbook = 1 };
    static constexpr const char* kCheckInLayout = "FeedScene_1.json";
    static constexpr const char* kGuestbookLayout = "FeedScene_3.json";
    static constexpr const char* kSuccessLayout = "FeedScene_2.json";
    static constexpr const char* kCheckInFile = "kessaCheckIn.jpg";
    static constexpr const char* kGuestbookFile = "lumicotBoard.png";
    static constexpr const char* kCheckInBackground = "userinterface/qiandao_fabu_bg.png";
    static constexpr const char* kPostedSound = "ui13_signin_ok.mp3";

    static FeedScene* create(int kind);
    ~FeedScene() override;

    // Runs when the back button is used or a note was added, just before the screen removes
    // itself.
    void closeButtonListener(std::function<void()> callback) { closeCallback_ = std::move(callback); }

    void onEnter() override;
    void onExit() override;

    engine::Size cellSizeForTable(engine::ui::TableView*) override;
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ui::TableView*) override { return static_cast<ssize_t>(moods_.size()); }
    void tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;

    // Ignores an index outside the list; otherwise updates the placeholder, the preview and the
    // table together.
    void selectMood(size_t index);
    void sendButtonClicked();
    void backButtonClicked();

    // Looked at by tests.
    int getKind() const { return kind_; }
    bool isSending() const { return sending_; }
    const std::vector<engine::RefPtr<FeedItem>>& getMoods() const { return moods_; }
    Character* getPreview() const { return preview_.get(); }
    engine::ui::TextField* getTextField() const { return textField_; }
    engine::ui::Widget* getSuccessPage() const { return successPage_; }
    IndicatorLayer* getIndicator() const { return indicator_; }
    KessaShare* getShare() const { return share_.get(); }

private:
    bool initScene(int kind);
    const FeedItem* selectedMood() const;
    void onSnapshot(const KessaShare::PhotoInfo& info);
    void onCheckInPosted(const KessaShare::PhotoInfo& info);
    void onCheckInFailed(const std::string& status);
    void onNoteUploaded(const KessaShare::PhotoInfo& info);
    void onNoteAdded(bool success);
    void failSending(const char* toast);
    void showSuccessPage(const std::string& picture);
    void onKeyboard(bool showing);
    void onJumpKessa(const std::string& status);
    void listen(const char* name, std::function<void(engine::EventCustom*)> callback);

    int kind_ = kCheckIn;
    // Exactly one item is marked selected after selectMood() has run; the table cells read their
    // looks from here.
    std::vector<engine::RefPtr<FeedItem>> moods_;
    // Null when no character was available, and again once a check-in is posted.
    engine::RefPtr<Character> preview_;
    engine::ui::Widget* root_ = nullptr;
    engine::ui::TextField* textField_ = nullptr;
    engine::ui::TableView* table_ = nullptr;
    // Stays null until a check-in is posted and its page has loaded.
    engine::ui::Widget* successPage_ = nullptr;
    IndicatorLayer* indicator_ = nullptr;
    // True from the press of the send button until success or failure; blocks a second send.
    bool sending_ = false;
    bool raised_ = false;
    // True while the listener for the note reply is in listeners_; the two must change together.
    bool addListening_ = false;
    // The three posted values belong to the send in progress and do not follow later changes of
    // mood or text.
    std::string postedText_;
    std::string postedPose_;
    std::string postedExpression_;
    engine::RefPtr<KessaShare> share_;
    // Listeners registered through listen(); onExit() needs these references to remove them.
    std::vector<engine::RefPtr<engine::EventListenerCustom>> listeners_;
    std::function<void()> closeCallback_;
};
