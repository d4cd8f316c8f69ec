// The closet: the own avatar on its stand, clothing by category in the paged browser, saving.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/avatar/ClothSuit.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/CategoryItem.h"
#include "game/editors/ClosetGrid.h"
#include "game/editors/browser/PageLayerDataSource.h"
#include "game/editors/browser/PageViewManagerDelegate.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <functional>
#include <string>
#include <vector>

// Lets the player dress an avatar from paged clothing cards and save the outfit. One layer is both
// data source and delegate of the browser: it answers the browser's layout questions from grid_,
// builds cards on request and hears of page changes. Choosing a category leads through reloadData,
// which sets the grid before the items, so that both describe the same category. Card taps arrive
// as an index into the shown items, and a save stays pending until onRoleUpdated takes its result.
class Character;
class IndicatorLayer;
class PageViewManager;

namespace engine {
class EventListenerCustom;
class Scene;
namespace armature {
class Armature;
}
namespace ui {
class ScrollView;
class Text;
class Widget;
} // namespace ui
} // namespace engine

class ClosetScene : public engine::Layer, public PageLayerDataSource, public PageViewManagerDelegate {
public:
    using ItemList = std::vector<engine::RefPtr<ClothingMaterial>>;

    static constexpr const char* kFemaleLayout = "ClosetScene_1.json";
    static constexpr const char* kMaleLayout = "ClosetScene_1_Male.json";
    static constexpr int kMainPanelTag = 5;
    static constexpr int kStripTag = 8;
    static constexpr int kReturnTag = 10;
    static constexpr int kStandTag = 15;
    static constexpr int kSaveTag = 16;
    static constexpr int kContentTag = 17;
    static constexpr int kPageAreaTag = 18;
    static constexpr int kMenuBarTag = 19;
    static constexpr int kMenuTag = 130;
    static constexpr int kPageViewTag = 131;
    static constexpr int kPageLabelTag = 149;
    static constexpr int kOverlayZOrder = 10000;

    static constexpr const char* kUpdateText = "您当前版本过低，需要更新版本后才能使用该素材！";
    static constexpr const char* kFaultyItemText = "该服饰存在问题，请等待替换";
    static constexpr const char* kDownloadFailedText = "素材下载失败，请重试。";
    static constexpr const char* kUnchangedText = "装扮未更改，无须保存！";
    static constexpr const char* kSavedText = "个人装扮已保存！";
    static constexpr const char* kSaveFailedText = "角色装饰失败，请重试！";
    static constexpr const char* kLeaveText = "您刚刚更新的个人装扮还未保存\n\n确定退出？";

    // nullptr (with one log line) when the layout cannot be built.
    static engine::Scene* createScene();
    static ClosetScene* create();
    static ClosetScene* fromScene(engine::Scene* scene);
    // Defined outside the header, where the full types behind the RefPtr members can be visible;
    // several of them are only forward declared here.
    ~ClosetScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void layoutMenuView();
    void updateMenuView(int category);
    void menuButtonClicked(int category);
    // Returns a new list and leaves items_ untouched. The entries are RefPtrs, so the copy shares
    // the same ClothingMaterial objects: changing an item through one list shows in the others.
    ItemList generateSubVectorWithType(int category) const;
    // The grid of the category, then its items.
    void reloadData(int category);
    void reloadData(const ItemList& list);
    // The visible cards again (selection marks follow the avatar).
    void reloadData();

    // The card at `index` of the shown items.
    void itemButtonClicked(int index);
    void processSuit(ClothingMaterial* suit);
    void downloadPackage(const std::string& address, const std::string& idText);
    void saveButtonClicked();
    void returnButtonClicked();

    // The browser's questions.
    int numberOfColumns(int page) override { return grid_.columns; }
    // The page argument is ignored here and in the other answers taken from grid_, so all pages
    // share one layout. With 2 rows and 4 columns, for example, a page has 8 card positions.
    int numberOfRows(int page) override { return grid_.rows; }
    float colsGapOfPageView(int page) override { return grid_.gapX; }
    float rowsGapOfPageView(int page) override { return grid_.gapY; }
    engine::Size contentSizeOfPageView(int page) override;
    engine::Size subViewSizeOfPageView(int page) override { return grid_.card; }
    // The browser names a card by page, row and column, while itemButtonClicked takes one flat
    // index. Converting between them depends on grid_, so cards built under an older grid must not
    // outlive a change to it.
    engine::Node* subViewAtPosition(int page, int row, int column) override;
    void PageViewManagerDidChangePage(PageViewManager* manager, int page, int pageCount) override;

    // What tests look at.
    Character* getAvatar() const { return avatar_; }
    const closet::Grid& getGrid() const { return grid_; }
    // A reference to the live member, not a snapshot. Copy the list if it has to survive a reload
    // or the scene itself.
    const ItemList& getShownItems() const { return shown_; }
    const ItemList& getAllItems() const { return items_; }
    engine::ui::ScrollView* getMenu() const { return menu_; }
    engine::ui::Text* getPageLabel() const { return pageLabel_; }
    engine::ui::Widget* getContentPanel() const { return content_; }
    // Hands out a plain pointer without adding a reference; manager_ keeps the object alive, so a
    // caller that stores it needs a RefPtr of its own.
    PageViewManager* getPageViewManager() const { return manager_.get(); }
    IndicatorLayer* getIndicator() const { return indicator_; }
    bool isSaving() const { return saving_; }
    int getCategory() const { return category_; }

private:
    engine::ui::Widget* find(engine::ui::Widget* parent, int tag) const;
    // Step 4 of a tap for an item whose package is here.
    void wear(ClothingMaterial* item);
    void putOn(ClothingMaterial* item);
    void playShine();
    void showIndicator();
    void hideIndicator();
    void showUpdateDialog();
    void saveOnDevice();
    void saveOnServer();
    void onRoleUpdated(int result, int code);
    void removeDownloadListener();
    void removeRoleListener();
    // Runs `work` on a later main-thread turn while this screen still runs.
    void later(std::function<void()> work);

    bool female_ = true;
    std::string layoutFile_;
    // The plain pointers from here to pageLabel_ hold no reference and start as null. They stay
    // valid only while something else, such as a parent node, keeps the object alive.
    Character* avatar_ = nullptr;
    engine::ui::Widget* stand_ = nullptr;
    engine::ui::Widget* content_ = nullptr;
    engine::ui::ScrollView* menu_ = nullptr;
    engine::ui::Text* pageLabel_ = nullptr;
    engine::RefPtr<PageViewManager> manager_;
    std::vector<CategoryItem> categories_;
    ItemList items_;
    ItemList shown_;
    // Decides what counts as the current category until another one is chosen, so getCategory()
    // has a meaningful answer from construction on.
    int category_ = closet::kRecommendedCategory;
    closet::Grid grid_;
    IndicatorLayer* indicator_ = nullptr;
    engine::RefPtr<ClothSuit> suit_;
    engine::RefPtr<engine::armature::Armature> shine_;
    engine::RefPtr<engine::EventListenerCustom> roleListener_;
    engine::RefPtr<engine::EventListenerCustom> downloadListener_;
    bool saving_ = false;
    // The outfit sent with the waiting save, stored as the own record when it is accepted.
    std::vector<KessaHouse::Protocol_FineryItem> sentFinery_;
};
