// The decoration editor: the own room made editable, the catalogue as pages of cards, saving.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"
#include "game/catalogue/CategoryItem.h"
#include "game/catalogue/MaterialBase.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CircleMenuDelegate.h"
#include "game/editors/DecoSuitSceneDelegate.h"
#include "game/editors/browser/PageLayerDataSource.h"
#include "game/editors/browser/PageViewManagerDelegate.h"
#include "game/protocol/ResponseInfo.h"
#include "game/room/ColorTileSprite.h"
#include "game/room/DecorationSprite.h"
#include "game/room/DecorationSpriteDelegate.h"
#include "game/room/ScrollMapScene.h"
#include "game/room/ZOrderRect.h"

#include <optional>
#include <string>
#include <vector>

class ColorTileSprite;
class CircleMenu;
class DecorationItem;
class DecorationSuit;
class IndicatorLayer;
class PageViewManager;

namespace engine {
class EventCustom;
class EventListenerCustom;
class Scene;
namespace ui {
class Button;
class Layout;
class PageView;
class ScrollView;
class Text;
} // namespace ui
} // namespace engine

// The page the version dialog opens: the configured update page, else the web host's.
std::string appUpdatePageUrl();

// Main thread only. The room content lives in DecorationManager; the editor keeps the room
// scene's own list equal to it after every addition, deletion and dropped item, and hands it
// over again before every rebuild, so what is shown is always what a save would send.
class DecoScene : public ScrollMapScene,
                  public DecorationSpriteDelegate,
                  public CircleMenuDelegate,
                  public PageLayerDataSource,
                  public DecoSuitSceneDelegate,
                  public PageViewManagerDelegate {
public:
    using MaterialList = ResTable::MaterialList;
    using CategoryList = ResTable::CategoryList;

    static constexpr const char* kLayoutFile = "DecoScene_1.json";
    static constexpr int kInventoryTag = 91;
    static constexpr int kBackTag = 92;
    static constexpr int kOpenInventoryTag = 93;
    static constexpr int kSaveTag = 94;
    static constexpr int kCloseInventoryTag = 95;
    static constexpr int kCatalogueTag = 99;
    static constexpr int kPageAreaTag = 100;
    static constexpr int kCategoryBarTag = 101;
    static constexpr int kPageViewTag = 102;
    static constexpr int kCategoryRowTag = 103;
    static constexpr int kPageLabelTag = 126;
    static constexpr int kTopZOrder = 10000;
    static constexpr int kRecommendedCategory = 11;
    static constexpr float kContentWidth = 2000;
    static constexpr float kContentHeight = 1200;

    static constexpr const char* kTextVersionTooOld = "您当前版本过低，需要更新版本后才能使用该素材！";
    static constexpr const char* kTextGoUpdate = "欣然前往";
    static constexpr const char* kTextStayOld = "安于现状";
    static constexpr const char* kTextDownloadFailed = "素材下载失败，请重试。";
    static constexpr const char* kTextNoSpace = "主人，房间空间不足，须预留空间给您和您的好友哟。";
    static constexpr const char* kTextUnsaved = "您刚刚新装修了房间未保存，确定退出？";
    static constexpr const char* kTextCancel = "取消";
    static constexpr const char* kTextConfirm = "确定";
    static constexpr const char* kTextNoChange = "亲，您没有更改任何装扮哦~";
    static constexpr const char* kTextSaved = "房间更改已保存！";
    static constexpr const char* kTextSaveNetwork = "保存失败，请检查网络状态后重试。";
    static constexpr const char* kTextSaveBusiness = "保存失败，业务错误，请尝试重启。";

    // A new engine scene holding a new editor, or null (one log line) when it cannot be built.
    static engine::Scene* createScene(bool openWithInventory);
    static DecoScene* create();
    static DecoScene* fromScene(engine::Scene* scene);
    ~DecoScene() override;

    bool init(const engine::Size& size) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The map hooks.
    virtual engine::Node* loadBackground() override;
    virtual RoomItemList loadRoomItems() override;

    // ScrollLayerDelegate: a click on the room outside the decorations finishes the selection.
    void scrollLayerClicked(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) override;

    // Buttons (each acts on the release of a touch).
    void backCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void openInventoryButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void closeInventoryButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void saveButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void menuButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void categoryButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void categoryReturnButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Editing.
    bool addMaterialToRoom(MaterialBase* material);
    bool addDecorationItemToRoom(DecorationItem* record);
    void saveRoomChange();

    // Catalogue.
    void layoutMenuView(int parentCategoryId);
    void updateMenuView(int categoryId);
    CategoryItem updateMenuView();
    MaterialList decoItemsWithCategory(int categoryId) const;
    MaterialList decoItemsWithCategory(const CategoryItem& category) const;
    void reloadData(const MaterialList& list);
    void reloadData();
    void reloadUIConstants(bool suitMode);
    void calculateCenterSepSize();

    // Downloads.
    void downloadPackage(const std::string& packageAddress, const std::string& idText);
    // False when nothing could be listened to (an empty name).
    bool registListener(const std::string& eventName);
    void unregistListener();
    void packageDownloadCallback(engine::EventCustom* event);

    // Saving.
    void onRoomUpdateCallback(engine::EventCustom* event);
    void onRoomUpdateCallbackSucceed();
    void onRoomUpdateCallbackFailed(const std::optional<ResponseInfo>& info);

    // Editing in the room.
    void beginDecorateRoom();
    void exitDecorateRoom();
    void showFloorGrid();
    void hideFloorGrid();
    void showWallGrid();
    void hideWallGrid();
    void clearColorTile();
    void displayColorInfoForSprite(DecorationSprite* sprite, const ZOrderSort::Rect& currentBox,
                                   const ZOrderSort::Rect& startBox);
    void spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                        std::vector<ZOrderSort::Point3D>& outValid, std::vector<ZOrderSort::Point3D>& outInvalid);
    void showCircleMenuAt(DecorationSprite* sprite);
    void showCircleMenu(const engine::Vec2& position, CircleMenuSize size, int decoPosition);
    engine::Vec2 decideCircleMenuPosition(const engine::Vec2& position, const engine::Size& size) const;
    void hideCircleMenu();
    // Finishes the current selection: recorded at its new place, back at its start, or dropped.
    void finishSelection();

    // The page browser's questions.
    int numberOfColumns(int page) override { return columns_; }
    int numberOfRows(int page) override { return rows_; }
    float colsGapOfPageView(int page) override { return columnGap_; }
    float rowsGapOfPageView(int page) override { return rowGap_; }
    engine::Size contentSizeOfPageView(int page) override;
    engine::Size subViewSizeOfPageView(int page) override { return cardSize_; }
    engine::Node* subViewAtPosition(int page, int row, int column) override;
    engine::Vec2 positionOffsetOfSubView(int page, int row, int column) override { return engine::Vec2::ZERO; }
    void PageViewManagerDidChangePage(PageViewManager* manager, int page, int pageCount) override;

    // The room scene's sprite callbacks.
    void onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point) override;
    void onDecorationSpriteMoveBegin(DecorationSprite* sprite, const engine::Vec2& point) override;
    void onDecorationSpriteMoving(DecorationSprite* sprite, const engine::Vec2& previousPoint,
                                  const engine::Vec2& point) override;
    void onDecorationSpriteMoveEnd(DecorationSprite* sprite, const engine::Vec2& point) override;
    void onCircleMenuClicked(CircleMenu* menu, CircleMenuButtonIndex index) override;
    void onCircleMenuNeedMove(CircleMenu* menu, CircleMenuButtonIndex index, const engine::Vec2& fromPoint,
                              const engine::Vec2& toPoint) override;
    void onChangeDecorationSuit(DecorationSuit* suit) override;

    // The largest room a save request can carry (items), measured with the request builder.
    static int maxSavableItems();

    // State, for the tests and the script points.
    bool isOpenedWithInventory() const { return openedWithInventory_; }
    bool isLeaving() const { return leaving_; }
    void setLeaving(bool leaving) { leaving_ = leaving; }
    bool isEditing() const { return editing_; }
    bool isSavePending() const { return savePending_; }
    DecorationSprite* getSelectedSprite() const { return selected_.get(); }
    ColorTileSprite* getOriginOverlay() const { return originOverlay_.get(); }
    ColorTileSprite* getCurrentOverlay() const { return currentOverlay_.get(); }
    CircleMenu* getCircleMenu() const { return circleMenu_; }
    PageViewManager* getPageViewManager() const { return pageManager_.get(); }
    IndicatorLayer* getIndicator() const { return indicator_; }
    bool isBusy() const;
    MaterialBase* getCurrentMaterial() const { return currentMaterial_.get(); }
    const MaterialList& getCards() const { return cards_; }
    const CategoryList& getCategories() const { return categories_; }
    const engine::Size& getCardSize() const { return cardSize_; }
    float getColumnGap() const { return columnGap_; }
    float getRowGap() const { return rowGap_; }
    engine::ui::Widget* getWidget(int tag) const;
    engine::ui::ScrollView* getCategoryRow() const { return categoryRow_; }
    engine::ui::Button* getCategoryReturnButton() const { return returnButton_; }
    engine::ui::Text* getPageLabel() const { return pageLabel_; }
    engine::ui::Widget* getGuide() const { return guide_; }
    // The card button of card `index` on the page on view, or null.
    engine::ui::Widget* cardButton(int index) const;
    // The tab of a category in the category row, or null.
    engine::ui::Widget* categoryTab(int categoryId) const;

private:
    void wireLayout();
    void firstEntry();
    void showPanel(bool open);
    void pushSuitPreview(MaterialBase* suit);
    void openMaterial(MaterialBase* material);
    void forgetSelection();
    // The room scene gets the room content's list (mend of the drift between them).
    void syncRoomScene();
    void showGridsByKind(int decoPosition);
    void placeOverlay(engine::RefPtr<ColorTileSprite>& overlay, const ZOrderSort::Rect& box, MapZone zone,
                      int localZOrder);
    void showDialog(const std::string& text, const std::string& doneText, std::function<void()> done,
                    const std::string& cancelText, std::function<void()> cancel);
    void leaveEditor();
    void startBusy();
    void stopBusy();
    // Runs `work` on the next frame, unless the editor has left by then.
    void nextFrame(std::function<void()> work);

    bool openedWithInventory_ = false;
    bool firstEntry_ = true;
    bool leaving_ = false;
    bool editing_ = false;
    bool savePending_ = false;
    bool gone_ = false;
    engine::RefPtr<DecorationSprite> selected_;
    ZOrderSort::Rect lastBox_;
    engine::RefPtr<ColorTileSprite> originOverlay_, currentOverlay_;
    CircleMenu* circleMenu_ = nullptr;
    engine::Size cardSize_{142, 164};
    int columns_ = 4;
    int rows_ = 2;
    float columnGap_ = 0;
    float rowGap_ = 0;
    MaterialList decorations_;
    CategoryList categories_;
    MaterialList cards_;
    engine::RefPtr<MaterialBase> currentMaterial_;
    engine::RefPtr<PageViewManager> pageManager_;
    engine::ui::Button* returnButton_ = nullptr;
    IndicatorLayer* indicator_ = nullptr;
    engine::RefPtr<engine::EventListenerCustom> roomUpdateListener_;
    engine::RefPtr<engine::EventListenerCustom> downloadListener_;
    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* panel_ = nullptr;
    engine::ui::Widget* categoryBar_ = nullptr;
    engine::ui::ScrollView* categoryRow_ = nullptr;
    engine::ui::PageView* pageView_ = nullptr;
    engine::ui::Text* pageLabel_ = nullptr;
    engine::ui::Widget* guide_ = nullptr;
};
