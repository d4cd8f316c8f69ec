// Depth sort of room boxes and the insertion of moving boxes into the sorted list.
#include "game/room/OrderRects.h"

#include <cstdint>

namespace ZOrderSort {

namespace {

// The boxes as columns so that one box can be compared against all others in a tight loop.
struct Columns {
    std::vector<float> x, y, z, maxX, maxY, zh;

    explicit Columns(const std::vector<Object*>& input)
    {
        for (const Object* o : input) {
            const Rect& r = o->getRect();
            x.push_back(r.x);
            y.push_back(r.y);
            z.push_back(r.z);
            maxX.push_back(r.x + r.xw);
            maxY.push_back(r.y + r.yl);
            zh.push_back(r.zh);
        }
    }
};

// out[j] = 1 when box i is drawn before box j. The pair rule is written without branches so
// that the compiler turns each loop into vector code; it is the same rule evaluated from the
// side of box i: for j < i the earlier box of the pair is j, for j > i it is i.
void beforeRow(const Columns& c, int n, int i, uint8_t* out)
{
    const float* x = c.x.data();
    const float* y = c.y.data();
    const float* z = c.z.data();
    const float* maxX = c.maxX.data();
    const float* maxY = c.maxY.data();
    const float* zh = c.zh.data();
    const float xi = x[i], yi = y[i], zi = z[i], mxi = maxX[i], myi = maxY[i];
    const int iFlat = zh[i] <= 0;

    // j < i: A = j (earlier), B = i. Is B before A?
    for (int j = 0; j < i; ++j) {
        int aFlat = zh[j] <= 0;
        int mixed = aFlat ^ iFlat;
        int raised = (1 - aFlat) & (1 - iFlat) & (z[j] != zi);
        int aOnB = raised & (z[j] > zi) & (xi <= x[j]) & (yi <= y[j]) & (mxi >= maxX[j]) &
                   (myi >= maxY[j]);
        int bOnA = raised & (z[j] < zi) & (x[j] <= xi) & (y[j] <= yi) & (maxX[j] >= mxi) &
                   (maxY[j] >= myi);
        int overlapFirst = (maxX[j] - xi > 0) & (maxY[j] - yi > 0);
        int stacked = aOnB | ((1 - bOnA) & overlapFirst);
        out[j] = uint8_t((mixed & iFlat) | ((1 - mixed) & stacked));
    }
    out[i] = 0;
    // j > i: A = i (earlier), B = j. Is A before B?
    for (int j = i + 1; j < n; ++j) {
        int bFlat = zh[j] <= 0;
        int mixed = iFlat ^ bFlat;
        int raised = (1 - iFlat) & (1 - bFlat) & (zi != z[j]);
        int aOnB = raised & (zi > z[j]) & (x[j] <= xi) & (y[j] <= yi) & (maxX[j] >= mxi) &
                   (maxY[j] >= myi);
        int bOnA = raised & (zi < z[j]) & (xi <= x[j]) & (yi <= y[j]) & (mxi >= maxX[j]) &
                   (myi >= maxY[j]);
        int overlapFirst = (mxi - x[j] > 0) & (myi - y[j] > 0);
        int overlapSecond = (maxX[j] - xi > 0) & (maxY[j] - yi > 0);
        int stacked = bOnA | ((1 - aOnB) & (1 - overlapFirst) & overlapSecond);
        out[j] = uint8_t((mixed & iFlat) | ((1 - mixed) & stacked));
    }
}

constexpr int32_t kEmitted = 1 << 30;

// First index in [from, n) whose remaining predecessor count is at most `threshold`, or n.
int nextReady(const int32_t* count, int from, int n, int32_t threshold)
{
    constexpr int kChunk = 16;
    int j = from;
    for (; j + kChunk <= n; j += kChunk) {
        int any = 0;
        for (int k = 0; k < kChunk; ++k) any |= count[j + k] <= threshold;
        if (any) break;
    }
    for (; j < n; ++j) {
        if (count[j] <= threshold) return j;
    }
    return n;
}

} // namespace

bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output)
{
    if (input.empty()) return false;
    const int n = int(input.size());
    const Columns columns(input);

    // before[i * n + j] = 1 when i is drawn before j; count[j] = predecessors of j.
    std::vector<uint8_t> before(std::size_t(n) * std::size_t(n));
    std::vector<int32_t> count(n, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* row = &before[std::size_t(i) * std::size_t(n)];
        beforeRow(columns, n, i, row);
        for (int j = 0; j < n; ++j) count[j] += row[j];
    }

    // Scans in input order, emitting every ready object at once. A scan that emits nothing
    // lowers every count by one; that is kept as a rising threshold instead.
    output.reserve(output.size() + input.size());
    int32_t threshold = 0;
    int remaining = n;
    int from = 0;
    bool emittedThisScan = false;
    while (remaining > 0) {
        int k = nextReady(count.data(), from, n, threshold);
        if (k == n) {
            if (!emittedThisScan) ++threshold;
            from = 0;
            emittedThisScan = false;
            continue;
        }
        output.push_back(input[k]);
        --remaining;
        emittedThisScan = true;
        count[k] = kEmitted;
        const uint8_t* row = &before[std::size_t(k) * std::size_t(n)];
        for (int j = 0; j < n; ++j) count[j] -= row[j];
        from = k + 1;
    }
    return true;
}

void insertMovingObjects(std::vector<Object*>& sorted, const std::vector<Object*>& extra)
{
    for (Object* moving : extra) {
        const Rect& x = moving->getRect();
        const bool xFlat = x.zh <= 0;
        int insertAfter = -1;
        bool after = false;
        for (int i = 0; i < int(sorted.size()); ++i) {
            const Rect& y = sorted[i]->getRect();
            const bool yFlat = y.zh <= 0;
            if (xFlat && !yFlat) {
                after = false;
                continue;
            }
            if (yFlat && !xFlat) {
                insertAfter = i;
                after = true;
                continue;
            }
            if (!xFlat && !yFlat && x.z != 0) {
                // The mover's own base height decides, not the difference of the two bases.
                bool onY = x.z > 0 && y.x <= x.x && y.y <= x.y && y.maxX() >= x.maxX() &&
                           y.maxY() >= x.maxY();
                bool underY = x.z < 0 && x.x <= y.x && x.y <= y.y && x.maxX() >= y.maxX() &&
                              x.maxY() >= y.maxY();
                if (onY) {
                    insertAfter = i;
                    after = true;
                    continue;
                }
                if (underY) {
                    after = false;
                    continue;
                }
            }
            if (x.maxX() - y.x > 0 && x.maxY() - y.y > 0) {
                insertAfter = i;
                after = true;
            } else if (y.maxX() - x.x > 0 && y.maxY() - x.y > 0) {
                after = false;
            } else if (after) {
                insertAfter = i;
            }
        }
        sorted.insert(sorted.begin() + (insertAfter + 1), moving);
    }
}

} // namespace ZOrderSort
