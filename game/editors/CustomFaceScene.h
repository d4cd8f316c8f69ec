// The face editor: face parts by category in the paged browser, tried on the avatar.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/catalogue/CategoryItem.h"
#include "game/editors/FaceChoice.h"
#include "game/editors/browser/PageLayerDataSource.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <vector>

class Character;
class CustomFaceSceneDelegate;
class IndicatorLayer;
class PageViewManager;

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class ScrollView;
class Widget;
} // namespace ui
} // namespace engine

// Used by role creation and by the settings' face changer: it never closes itself and assumes
// nothing about the screen under it; the delegate decides.
class CustomFaceScene : public engine::Layer, public PageLayerDataSource {
public:
    static constexpr const char* kLayoutFile = "Create3Scene_1.json";
    static constexpr int kNodeTag = 177;
    static constexpr int kBackTag = 183;
    static constexpr int kStandTag = 184;
    static constexpr int kDoneTag = 185;
    static constexpr int kContentTag = 186;
    static constexpr int kTabPanelTag = 187;
    static constexpr int kPagePanelTag = 188;
    static constexpr int kTabRowTag = 191;
    static constexpr int kPageViewTag = 192;
    static constexpr int kFirstCategory = 111101;
    static constexpr int kIndicatorZOrder = 10000;
    static constexpr const char* kDownloadFailedText = "素材下载失败，请重试。";
    static constexpr const char* kDivider = "userinterface/deco/zhuangxiu_menubar_divideline.png";

    // nullptr (with one log line) when the layout cannot be built.
    static engine::Scene* createScene(const KessaHouse::Protocol_RoleInfo& record,
                                      CustomFaceSceneDelegate* delegate);
    static CustomFaceScene* create();
    static CustomFaceScene* fromScene(engine::Scene* scene);
    ~CustomFaceScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    void setDelegate(CustomFaceSceneDelegate* delegate) { delegate_ = delegate; }
    const KessaHouse::Protocol_RoleInfo& getInitialRoleInfo() const { return initial_; }
    const KessaHouse::Protocol_RoleInfo& getEditedRoleInfo() const { return edited_; }

    void layoutMenuView();
    void updateMenuView(int categoryId);
    void menuButtonClicked(int categoryId);
    face::FaceList generateSubVectorWithType(int categoryId) const;
    void reloadData(const face::FaceList& list);
    // The card at `index` of the shown items: tries it on and marks the cards again.
    void faceButtonClicked(int index);
    void doneButtonClicked();
    void backButtonClicked();
    // Puts a record's face on the editor's avatar: brow, eyes, face, nose, then mouth.
    void updateRoleFace(const KessaHouse::Protocol_RoleInfo& record);

    // A busy indicator that swallows touches, for a delegate that saves on the server.
    void startIndicatorAnimation();
    void stopIndicatorAnimation();
    IndicatorLayer* getIndicator() const { return indicator_; }

    Character* getAvatar() const { return avatar_; }
    engine::ui::ScrollView* getTabRow() const { return tabRow_; }
    PageViewManager* getPageViewManager() const { return manager_.get(); }
    const face::Grid& getGrid() const { return grid_; }
    const face::FaceList& getShownItems() const { return shown_; }

    // The browser's questions.
    int numberOfColumns(int page) override { return grid_.columns; }
    int numberOfRows(int page) override { return grid_.rows; }
    float colsGapOfPageView(int page) override { return face::kColumnGap; }
    float rowsGapOfPageView(int page) override { return face::kRowGap; }
    engine::Size contentSizeOfPageView(int page) override;
    engine::Size subViewSizeOfPageView(int page) override { return {face::kCardWidth, face::kCardHeight}; }
    engine::Node* subViewAtPosition(int page, int row, int column) override;

private:
    void applyFacePart(ClothingMaterial* item);
    void downloadFacePart(ClothingMaterial* item);
    void removeDownloadListener();

    KessaHouse::Protocol_RoleInfo initial_{};
    KessaHouse::Protocol_RoleInfo edited_{};
    CustomFaceSceneDelegate* delegate_ = nullptr; // not retained
    Character* avatar_ = nullptr;
    engine::ui::Widget* stand_ = nullptr;
    engine::ui::ScrollView* tabRow_ = nullptr;
    engine::RefPtr<PageViewManager> manager_;
    std::vector<CategoryItem> categories_;
    face::FaceList items_;
    face::FaceList shown_;
    face::Grid grid_;
    IndicatorLayer* indicator_ = nullptr;
    engine::RefPtr<engine::EventListenerCustom> downloadListener_;
};
