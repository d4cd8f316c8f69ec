// Nine-slice patch placement.
#include "engine/ui/NineSliceGeometry.h"

#include <algorithm>

namespace engine::ui {

namespace {

// Fixed start and end lengths along one axis, shrunk together when they do not fit.
void fit(float& start, float& end, float available)
{
    float total = start + end;
    if (total > available && total > 0) {
        float k = available / total;
        start *= k;
        end *= k;
    }
}

} // namespace

std::vector<NineSlicePatch> nineSlicePatches(Size picture, Rect centre, Size target)
{
    float cx0 = std::clamp(centre.getMinX(), 0.f, picture.width);
    float cx1 = std::clamp(centre.getMaxX(), cx0, picture.width);
    float cy0 = std::clamp(centre.getMinY(), 0.f, picture.height);
    float cy1 = std::clamp(centre.getMaxY(), cy0, picture.height);

    // Source columns and rows (rows counted from the top of the picture).
    const float sx[4] = {0, cx0, cx1, picture.width};
    const float sy[4] = {0, cy0, cy1, picture.height};

    float left = cx0, right = picture.width - cx1, top = cy0, bottom = picture.height - cy1;
    fit(left, right, target.width);
    fit(top, bottom, target.height);
    const float dx[4] = {0, left, target.width - right, target.width};
    // Destination rows from the top edge downwards, in y-up coordinates.
    const float dy[4] = {target.height, target.height - top, bottom, 0};

    std::vector<NineSlicePatch> patches;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            Rect destination(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            if (source.size.width <= 0 || source.size.height <= 0 || destination.size.width <= 0 ||
                destination.size.height <= 0)
                continue;
            patches.push_back({source, destination});
        }
    }
    return patches;
}

} // namespace engine::ui
