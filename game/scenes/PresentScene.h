// The gift-box screen: the boxes on offer in one scrolling row, the points, a retry panel.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}
namespace engine::ui {
class ScrollView;
class Text;
class Widget;
} // namespace engine::ui
class IndicatorLayer;

// On first entry the layer registers its listeners and requests the box list; the reply either
// fills the row with cards or shows the retry panel. A touched card pushes a PresentDetailScene
// over this one.
class PresentScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static PresentScene* create();
    ~PresentScene() override;

    void setMoney(const std::string& text);
    // Needs no request: it shows whatever boxes the character manager holds at the time.
    void reloadData();

    void onEnterTransitionDidFinish() override;

    engine::ui::ScrollView* getRow() const { return row_; }
    engine::ui::Widget* getPointsPanel() const { return pointsPanel_; }
    engine::ui::Text* getPointsLabel() const { return pointsLabel_; }
    engine::ui::Widget* getRetryPanel() const { return retryPanel_; }
    IndicatorLayer* getIndicator() const { return indicator_; }

private:
    bool initScene();
    void requestList();
    void onListLoaded(int result, int error);
    void presentBoxButtonClicked(engine::ui::Widget* card);

    // Plain pointers into the layer's widget tree, which owns the widgets; null if the layout
    // lacks one.
    engine::ui::ScrollView* row_ = nullptr;
    engine::ui::Widget* pointsPanel_ = nullptr;
    engine::ui::Text* pointsLabel_ = nullptr;
    engine::ui::Widget* retryPanel_ = nullptr;
    IndicatorLayer* indicator_ = nullptr;
    // Set on first entry and removed in the destructor.
    engine::RefPtr<engine::EventListenerCustom> listListener_;
    engine::RefPtr<engine::EventListenerCustom> pointsListener_;
    bool firstEntry_ = true;
};
