// Category tab looks: selection colours, custom backgrounds and the coloured category pictures.
#include "game/editors/browser/CateButton.h"

#include "engine/platform/FileUtils.h"
#include "game/app/GameFont.h"
#include "game/catalogue/ResTable.h"

#include <cstdio>

namespace {

// Gives a push button two remembered background paths and switches its look between them.
// setCategoryID turns a category and colour style into picture paths and stores those that exist
// through the two background setters. setSelected then reads the stored paths, so pictures belong
// before selection: the setters load a texture at once without looking at the selected state.
const engine::Color3B kTitleColour{172, 98, 32};
const engine::Color3B kSelectedTitleColour{253, 248, 226};
const engine::Color3B kUnselectedTitleColour{176, 71, 24};

bool exists(const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); }

} // namespace

CateButton* CateButton::create() { return engine::createAutoreleased<CateButton>(); }

bool CateButton::init()
{
    if (!PushButton::init()) return false;
    loadTextureNormal(normalBackground_);
    loadTexturePressed(selectedBackground_);
    setContentSize({82, 56});
    setTitleFontName(kGameFontFile);
    setTitleFontSize(24);
    // This starting colour differs from the unselected one and lasts until the first setSelected
    // call, even setSelected(false).
    setTitleColor(kTitleColour);
    return true;
}

void CateButton::setSelected(bool selected)
{
    selected_ = selected;
    // The chosen picture is put in the normal slot, because the pressed slot shows only during a
    // touch and a selected tab must keep its look afterwards.
    loadTextureNormal(selected ? selectedBackground_ : normalBackground_);
    setTitleColor(selected ? kSelectedTitleColour : kUnselectedTitleColour);
}

void CateButton::setNormalBgImg(const std::string& path)
{
    if (path.empty()) return;
    normalBackground_ = path;
    loadTextureNormal(path);
}

void CateButton::setSelectedBgImg(const std::string& path)
{
    if (path.empty()) return;
    selectedBackground_ = path;
    loadTexturePressed(path);
}

void CateButton::setCategoryID(int categoryId, int style)
{
    // Stored before the style is checked, so a tab with any other style still answers with its
    // category.
    categoryId_ = categoryId;
    const char* colour = style == kStyleYellow ? "yellow" : style == kStyleBlue ? "blue" : nullptr;
    if (!colour) return;
    const CategoryItem category = ResTable::getInstance()->getCategoryItemById(categoryId);
    std::string normal, pressed;
    if (category.isInternal()) {
        char buffer[256];
        // For example, category 7 in yellow gives "userinterface/category/yellow/7/n.png", and
        // c.png beside it for the pressed look.
        std::snprintf(buffer, sizeof buffer, "userinterface/category/%s/%d/n.png", colour, categoryId);
        normal = buffer;
        std::snprintf(buffer, sizeof buffer, "userinterface/category/%s/%d/c.png", colour, categoryId);
        pressed = buffer;
    } else {
        normal = category.getIconFile(std::string("n_") + colour + ".png");
        pressed = category.getIconFile(std::string("c_") + colour + ".png");
    }
    // Kept as the backgrounds, so that selecting and unselecting keep the category's pictures.
    if (!normal.empty() && exists(normal)) setNormalBgImg(normal);
    // Checked apart from the normal picture: if only one of the two files exists, the other
    // background stays as it was.
    if (!pressed.empty() && exists(pressed)) setSelectedBgImg(pressed);
}
