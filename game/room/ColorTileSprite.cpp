// The cell overlay of a dragged item.
#include "game/room/ColorTileSprite.h"

#include "engine/sprite/Sprite.h"
#include "game/room/TileMapUtility.h"

#include <cmath>
#include <limits>

namespace {
// batch counts from 0, one below the matching ColorTileStatus. Any zone but the floor and the left
// wall gets the right wall's images; init() has already refused MapZoneNone.
const char* markerFile(MapZone zone, int batch)
{
    static const char* floor[] = {"floorOrigin.png", "floorCurrent.png", "floorWrong.png"};
    static const char* left[] = {"wallLeftOrigin.png", "wallLeftCurrent.png", "wallLeftWrong.png"};
    static const char* right[] = {"wallRightOrigin.png", "wallRightCurrent.png", "wallRightWrong.png"};
    return zone == MapZoneFloor ? floor[batch] : zone == MapZoneWallLeft ? left[batch] : right[batch];
}
} // namespace

ColorTileSprite* ColorTileSprite::create(const ZOrderSort::Size& size3D, const engine::Size& tileSize, MapZone zone)
{
    return engine::createAutoreleased<ColorTileSprite>(size3D, tileSize, zone);
}

bool ColorTileSprite::init(const ZOrderSort::Size& size3D, const engine::Size& tileSize, MapZone zone)
{
    if ((size3D.w == 0 && size3D.l == 0) || tileSize.width == 0 || tileSize.height == 0 || zone == MapZoneNone) {
        return false;
    }
    if (!engine::Layer::init()) return false;
    tileSize_ = tileSize;
    zone_ = zone;
    for (int i = 0; i < 3; ++i) {
        batches_[i] = engine::SpriteBatchNode::create(markerFile(zone, i), 29);
        if (!batches_[i]) return false;
        addChild(batches_[i].get());
    }
    setPosition(0, 0);
    // size_ must be set before rebuild(), which takes its column and row counts from it.
    size_ = size3D;
    rebuild();
    return true;
}

int ColorTileSprite::columns() const
{
    // The left wall runs along l, the floor and the right wall along w. The cast drops fractions,
    // so a width of 2.5 gives two columns.
    return int(zone_ == MapZoneWallLeft ? size_.l : size_.w);
}

int ColorTileSprite::rows() const
{
    return int(zone_ == MapZoneFloor ? size_.l : size_.h);
}

void ColorTileSprite::setSpriteSize(const ZOrderSort::Size& size3D)
{
    constexpr float eps = std::numeric_limits<float>::epsilon();
    // For sizes of 1 and up, neighbouring floats lie at least epsilon apart, so this amounts to an
    // equality test. It spares a rebuild when the size is set again unchanged.
    if (std::fabs(size3D.w - size_.w) < eps && std::fabs(size3D.l - size_.l) < eps &&
        std::fabs(size3D.h - size_.h) < eps) {
        return;
    }
    size_ = size3D;
    rebuild();
}

void ColorTileSprite::rebuild()
{
    int n = columns(), m = rows();
    float tw = tileSize_.width, th = tileSize_.height;
    for (auto& batch : batches_) {
        // All markers are made anew, so statuses shown before a size change are lost and have to
        // be set again.
        batch->removeAllChildren();
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < n; ++i) {
                auto* marker = engine::Sprite::createWithTexture(batch->getTexture());
                marker->setAnchorPoint({0, 0});
                engine::Vec2 at;
                if (zone_ == MapZoneFloor) {
                    at = TileMapUtility::TileRect2ScreenBoundRect({float(i), float(j), 0, 1, 1, 1}, tileSize_,
                                                                  {size_.w, size_.l})
                             .origin;
                } else {
                    // Left wall columns run from right to left: with three columns and a tile
                    // width of 100, x is 100, 50, 0, while the right wall gives 0, 50, 100.
                    float x = zone_ == MapZoneWallLeft ? n * 0.5f * tw - (i + 1) * 0.5f * tw : i * 0.5f * tw;
                    // Each row lowers y by a full tile height and each column by half of one. With
                    // n = 2, h = 3 and th = 50, cell (0, 0) sits at 125, the next column at 100
                    // and the next row at 75.
                    float y = (n * 0.5f + size_.h) * th - (j * th + i * 0.5f * th + 1.5f * th);
                    at = {x, y};
                }
                marker->setPosition(at);
                // The tag is the cell's index, row by row, and must agree with cellIndex(), or
                // statuses would land on the wrong cell.
                batch->addChild(marker, 0, i + j * n);
            }
        }
    }
}

int ColorTileSprite::cellIndex(const ZOrderSort::Point3D& p) const
{
    // Tested before the casts, which truncate towards zero and would turn -0.5 into cell 0.
    if (p.x < 0 || p.y < 0 || p.z < 0) return -1;
    int x = int(p.x), y = int(p.y), z = int(p.z);
    int w = int(size_.w), l = int(size_.l), h = int(size_.h);
    switch (zone_) {
    // On a 3 by 2 floor the point (2.7, 1.2) is cell 2 + 1 * 3 = 5, while x = 3 is outside and
    // gives -1. Each zone ignores the coordinate it does not span.
    case MapZoneFloor: return x < w && y < l ? x + y * w : -1;
    case MapZoneWallLeft: return y < l && z < h ? y + z * l : -1;
    case MapZoneWallRight: return x < w && z < h ? x + z * w : -1;
    default: return -1;
    }
}

engine::Node* ColorTileSprite::getMarker(ColorTileStatus batch, int index) const
{
    if (batch < ColorTileOrigin || batch > ColorTileWrong) return nullptr;
    // The result is null when no marker has this index. A rebuild removes the markers, so don't
    // keep the pointer across a size change.
    return batches_[batch - 1]->getChildByTag(index);
}

void ColorTileSprite::showStatus(int index, ColorTileStatus status)
{
    for (int b = 0; b < 3; ++b) {
        // The three batches hold one marker each for a cell, and only the one matching the status
        // stays visible. A status that matches none of them hides all three.
        if (engine::Node* marker = batches_[b]->getChildByTag(index)) marker->setVisible(status == b + 1);
    }
}

void ColorTileSprite::setColorTileStatus(const ZOrderSort::Point3D& point, ColorTileStatus status)
{
    int index = cellIndex(point);
    // Points outside the overlay are ignored, so an item may hang over the edge.
    if (index >= 0) showStatus(index, status);
}

void ColorTileSprite::setAllColorTileStatus(ColorTileStatus status)
{
    for (int index = 0; index < columns() * rows(); ++index) showStatus(index, status);
}
