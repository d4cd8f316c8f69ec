// The friend row: its four columns, their names and pictures, and the column hit rule.
#include "game/scenes/FriendSceneTableCell.h"

#include "engine/label/Label.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "game/app/GameFont.h"
#include "game/catalogue/OnlineImageView.h"
#include "game/scenes/ScrollingLabel.h"

#include <cmath>

namespace {

// 4 * 190 = 760, less than the row's width of 864.
constexpr float kContainerWidth = FriendSceneTableCell::kColumns * FriendSceneTableCell::kColumnPitch;
// The picture is centred in its column, 45 + 100 + 45 = 190, and reaches the top of the row, 80 +
// 100 = 180. Both initCell and touchedColumn use these numbers, so the drawn picture and the touch
// area move together.
constexpr float kPictureLeft = 45.0f;
constexpr float kPictureSize = 100.0f;
constexpr float kPictureBottom = 80.0f;
constexpr float kNameFontSize = 20.0f;

// Guards every index into columns_ that comes from a caller.
bool validColumn(int column) { return column >= 0 && column < FriendSceneTableCell::kColumns; }

} // namespace

FriendSceneTableCell* FriendSceneTableCell::create()
{
    auto* cell = new FriendSceneTableCell();
    if (!cell->initCell()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool FriendSceneTableCell::initCell()
{
    if (!init()) return false;
    setContentSize(cellSize());
    container_ = engine::Node::create();
    container_->setContentSize({kContainerWidth, cellSize().height});
    // Centres the columns in the row: (864 - 760) / 2 = 52 on either side.
    container_->setPosition({(cellSize().width - kContainerWidth) * 0.5f, 0.0f});
    addChild(container_);
    for (int c = 0; c < kColumns; ++c) {
        Column& column = columns_[c];
        column.node = engine::Node::create();
        column.node->setContentSize({kColumnPitch, cellSize().height});
        column.node->setPosition({kColumnPitch * c, 0.0f});
        container_->addChild(column.node);

        column.image = OnlineImageView::create();
        column.image->setContentSize({kPictureSize, kPictureSize});
        column.image->setAnchorPoint({0.5f, 0.5f});
        // The anchor is the picture's centre, hence 45 + 50 = 95 across and 80 + 50 = 130 up.
        column.image->setPosition({kPictureLeft + kPictureSize * 0.5f, kPictureBottom + kPictureSize * 0.5f});
        column.node->addChild(column.image);

        column.clip = engine::ui::ClippingRectangleNode::create({0.0f, 0.0f, kNameWidth, kNameHeight});
        column.clip->setContentSize({kNameWidth, kNameHeight});
        // The name area is centred under the picture: it starts at 95 - 92 = 3 and ends at 187,
        // inside the column's 190, so neighbouring names cannot overlap. Its top, 50 + 20 = 70,
        // stays below the picture's lower edge at 80.
        column.clip->setPosition({kPictureLeft + kPictureSize * 0.5f - kNameWidth * 0.5f, 50.0f});
        column.node->addChild(column.clip);
        column.name = engine::Label::createWithTTF(" ", kGameFontFile, kNameFontSize);
        column.name->setTextColor({112, 35, 1, 255});
        column.clip->addChild(column.name);
    }
    return true;
}

// With a width of 760 and anchor 0, x = 430 gives 430 * 4 / 760 = 2.26, so column 2, whose picture
// spans 425 to 525: a hit if y fits. At x = 400 the column is also 2, but the point lies left of
// the picture and the result is -1.
int FriendSceneTableCell::touchedColumn(const engine::Vec2& local, float containerWidth, float anchorX)
{
    if (containerWidth <= 0.0f) return -1;
    // Rounding down keeps a point left of the container negative, where a plain cast would turn
    // -0.05 into column 0.
    const int column = static_cast<int>(std::floor(local.x * kColumns / containerWidth + kColumns * anchorX));
    if (!validColumn(column)) return -1;
    const float left = kPictureLeft + kColumnPitch * column;
    const bool onPicture = local.x >= left && local.x <= left + kPictureSize && local.y >= kPictureBottom &&
                           local.y <= kPictureBottom + kPictureSize;
    return onPicture ? column : -1;
}

int FriendSceneTableCell::getTouchedColumn(const engine::Vec2& worldPoint) const
{
    // The point is taken into the container's space, not the row's, because the container is
    // shifted by 52 within the row.
    return touchedColumn(container_->convertToNodeSpace(worldPoint), container_->getContentSize().width,
                         container_->getAnchorPoint().x);
}

engine::Node* FriendSceneTableCell::getColumn(int column) const { return validColumn(column) ? columns_[column].node : nullptr; }
engine::Label* FriendSceneTableCell::getNameLabel(int column) const { return validColumn(column) ? columns_[column].name : nullptr; }
OnlineImageView* FriendSceneTableCell::getImage(int column) const { return validColumn(column) ? columns_[column].image : nullptr; }

void FriendSceneTableCell::setName(const std::string& text, int column)
{
    if (!validColumn(column)) return;
    columns_[column].name->setString(text);
    // Placed anew after each text, since the label's width changes with the name.
    ScrollingLabel::place(columns_[column].name, {kNameWidth, kNameHeight}, true);
}

void FriendSceneTableCell::setImage(const std::string& file, int column)
{
    if (!validColumn(column)) return;
    columns_[column].image->setPlacehold(file);
    columns_[column].image->loadTexture(file);
}

void FriendSceneTableCell::setImageUrl(const std::string& url, int column)
{
    // An empty address leaves the picture from setImage in place, so callers set that first.
    if (!validColumn(column) || url.empty()) return;
    columns_[column].image->setImageURL(url, false);
}

void FriendSceneTableCell::setColumnVisible(bool visible, int column)
{
    // Hides picture and name together. Touch testing goes by position alone, so a hidden column
    // can still be reported and the caller has to check its index.
    if (validColumn(column)) columns_[column].node->setVisible(visible);
}
