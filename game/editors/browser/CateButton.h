// A category tab: the game's push button with a title and normal / selected backgrounds.
#pragma once

#include "game/app/PushButton.h"

#include <string>

class CateButton : public PushButton {
public:
    static constexpr const char* kNormalBackground = "userinterface/closet/myclothe_menubar_normal.png";
    static constexpr const char* kSelectedBackground = "userinterface/closet/myclothe_menubar_chosen.png";
    // Styles that pick the coloured category pictures.
    static constexpr int kStyleYellow = -65281;
    static constexpr int kStyleBlue = 65535;

    static CateButton* create();
    bool init() override;

    // 1: a tab of the top row of categories; 2: a tab of a sub-category row. Set by the screen.
    int level = 1;

    // Any style but the two colour styles keeps the backgrounds as they are.
    void setCategoryID(int categoryId, int style);
    int getCategoryID() const { return categoryId_; }
    void setCategoryText(const std::string& text) { setTitleText(text); }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // "" is ignored.
    void setNormalBgImg(const std::string& path);
    void setSelectedBgImg(const std::string& path);
    const std::string& getNormalBgImg() const { return normalBackground_; }
    const std::string& getSelectedBgImg() const { return selectedBackground_; }

private:
    int categoryId_ = 0;
    bool selected_ = false;
    std::string normalBackground_ = kNormalBackground;
    std::string selectedBackground_ = kSelectedBackground;
};
