// The steps every full-screen list panel of the home room takes to build itself.
#include "game/scenes/PanelParts.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/GameFont.h"

// Gives list panels their common parts: the layout, the empty-list text, the table and the
// spinner. addPanelLayout comes first, since the areas passed to addEmptyText and addVerticalTable
// are normally found in the root it returns. When it answers null, the panel has already been
// resized and made touchable, but nothing was added.
engine::ui::Widget* addPanelLayout(engine::ui::Layout* panel, const char* owner, const char* file)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    panel->setContentSize(size);
    panel->setTouchEnabled(true);
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(file, size);
    if (!root) {
        engine::log("%s: %s could not be loaded", owner, file);
        return nullptr;
    }
    panel->addChild(root);
    return root;
}

void addEmptyText(engine::ui::Widget* empty, const char* text)
{
    auto* label = engine::Label::createWithTTF(text, kGameFontFile, 34);
    label->setTextColor({164, 121, 77, 255});
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(empty->getContentSize().width * 0.5f, empty->getContentSize().height * 0.5f);
    empty->addChild(label);
    // Hides the whole area, label included, so the caller shows both by making the area visible.
    empty->setVisible(false);
}

engine::ui::TableView* addVerticalTable(engine::ui::TableViewDataSource* source, engine::ui::Widget* list)
{
    // The size is read once, so the list area needs its final size before this call.
    auto* table = engine::ui::TableView::create(source, list->getContentSize());
    table->setDirection(engine::ui::ScrollDirection::Vertical);
    list->addChild(table);
    return table;
}

ActivityIndicator* addPanelSpinner(engine::ui::Layout* panel)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    auto* spinner = ActivityIndicator::create();
    spinner->setHidenWhenStop(true);
    spinner->setPosition(size.width * 0.5f, size.height * 0.5f);
    panel->addChild(spinner, 10);
    return spinner;
}
