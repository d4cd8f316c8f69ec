// One guestbook card: the author's avatar snapshot, name, date and note text.
#pragma once

#include "engine/ui/TableView.h"

#include <string>

class OnlineImageView;
namespace engine::ui {
class Text;
class Widget;
}

class NoteCell : public engine::ui::TableViewCell {
public:
    static constexpr const char* kLayoutFile = "NoteCell_1.json";
    static constexpr float kNameMaxWidth = 236.0f;

    static NoteCell* create();
    static engine::Size cellSize() { return {480.0f, 332.0f}; }

    // The name as the card shows it: whole when (characters × font size) stays below
    // `maxWidth`, otherwise the fewest characters that pass the width followed by "...".
    // Characters are UTF-8 code points, so no character is ever cut in the middle.
    static std::string cutUserName(const std::string& name, float fontSize, float maxWidth);

    void setCharacterPhotoBoundSize(const engine::Size& size);
    void setCharacterPhotoPlaceHolder(const std::string& file);
    void setCharacterPhoto(const std::string& file);
    // Loads the photo by address and keeps it in the thumbnail cache under `imageId`.
    void setCharacterPhotoUrl(const std::string& url, const std::string& imageId);
    void setUserName(const std::string& text);
    void setDateTime(const std::string& text);
    void setUserInput(const std::string& text);

    OnlineImageView* getPhoto() const { return photo_; }
    engine::ui::Text* getNameText() const { return name_; }
    engine::ui::Text* getDateText() const { return date_; }
    engine::ui::Text* getInputText() const { return text_; }

private:
    bool initCell();

    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* photoArea_ = nullptr;
    OnlineImageView* photo_ = nullptr;
    engine::ui::Text* name_ = nullptr;
    engine::ui::Text* date_ = nullptr;
    engine::ui::Text* text_ = nullptr;
};
