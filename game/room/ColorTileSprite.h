// The overlay that colours the cells of an item's footprint while it is dragged.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/sprite/SpriteBatchNode.h"
#include "game/room/DecorationTypes.h"
#include "game/room/ZOrderRect.h"

enum ColorTileStatus {
    ColorTileOrigin = 1,
    ColorTileCurrent = 2,
    ColorTileWrong = 3,
};

// One marker per cell in each of three batches (origin, current, wrong); a cell shows the
// marker of its status. Floor cells are w × l, left-wall cells l × h, right-wall cells w × h.
class ColorTileSprite : public engine::Layer {
public:
    static ColorTileSprite* create(const ZOrderSort::Size& size3D, const engine::Size& tileSize, MapZone zone);
    using engine::Layer::init; // the layer's own init stays callable beside this one
    bool init(const ZOrderSort::Size& size3D, const engine::Size& tileSize, MapZone zone);

    void setSpriteSize(const ZOrderSort::Size& size3D);
    // (x, y, z) in the item's cells; coordinates outside the grid are ignored.
    void setColorTileStatus(const ZOrderSort::Point3D& point, ColorTileStatus status);
    void setAllColorTileStatus(ColorTileStatus status);
    MapZone getMapZone() const { return zone_; }
    const ZOrderSort::Size& getSpriteSize() const { return size_; }

    // The marker of a cell in one batch, null when there is none.
    engine::Node* getMarker(ColorTileStatus batch, int cellIndex) const;
    // Columns × rows of the marker grid.
    int columns() const;
    int rows() const;

private:
    void rebuild();
    int cellIndex(const ZOrderSort::Point3D& point) const;
    void showStatus(int cellIndex, ColorTileStatus status);

    ZOrderSort::Size size_;
    engine::Size tileSize_;
    MapZone zone_ = MapZoneNone;
    engine::RefPtr<engine::SpriteBatchNode> batches_[3];
};
