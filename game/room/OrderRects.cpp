// Depth sort of room boxes and the insertion of moving boxes into the sorted list.
#include "game/room/OrderRects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ZOrderSort {

namespace {

// The boxes as columns so that one box can be compared against all others in a tight loop.
struct Columns {
    std::vector<float> x, y, z, maxX, maxY, zh;

    void load(const std::vector<Object*>& input)
    {
        for (std::vector<float>* v : {&x, &y, &z, &maxX, &maxY, &zh}) v->clear();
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

// {j : key[j] < t} and {j : key[j] <= t} as bitsets over input positions, for any t: the
// prefixes of the input sorted by key, one per length.
struct PrefixStorage {
    std::vector<uint64_t> packed, prefix;
    std::vector<float> sorted;
    std::vector<int> order;
};

class SortedPrefixes {
public:
    SortedPrefixes(const std::vector<float>& key, int words, PrefixStorage& storage)
        : words_(words), sorted_(storage.sorted), order_(storage.order), prefix_(storage.prefix)
    {
        const int n = int(key.size());
        // Sort (key, position) pairs packed into integers whose order is the floats' order.
        std::vector<uint64_t>& packed = storage.packed;
        packed.resize(n);
        for (int i = 0; i < n; ++i) packed[i] = (uint64_t(orderedBits(key[i])) << 32) | uint32_t(i);
        std::sort(packed.begin(), packed.end());
        sorted_.resize(n);
        order_.resize(n);
        prefix_.resize(std::size_t(n + 1) * std::size_t(words));
        std::fill_n(prefix_.begin(), words, 0);
        for (int t = 0; t < n; ++t) {
            const int at = int(uint32_t(packed[t]));
            sorted_[t] = key[at];
            order_[t] = at;
            uint64_t* next = &prefix_[std::size_t(t + 1) * std::size_t(words)];
            std::copy_n(next - words, words, next);
            next[at >> 6] |= uint64_t(1) << (at & 63);
        }
    }
    // For every box i, how many keys are below threshold[i] (strictly, or up to and
    // including it), found in one merge walk over `thresholds`, the prefixes of the threshold
    // values themselves.
    const std::vector<int>& lessThanRanks(const std::vector<float>& threshold,
                                          const SortedPrefixes& thresholds, std::vector<int>& out) const
    {
        return ranks(threshold, thresholds, [](float v, float t) { return v < t; }, out);
    }
    const std::vector<int>& atMostRanks(const std::vector<float>& threshold,
                                        const SortedPrefixes& thresholds, std::vector<int>& out) const
    {
        return ranks(threshold, thresholds, [](float v, float t) { return v <= t; }, out);
    }
    // {j : key[j] among the first `rank` sorted keys}
    const uint64_t* prefix(int rank) const { return &prefix_[std::size_t(rank) * std::size_t(words_)]; }

private:
    // IEEE bits turned into an unsigned integer that orders like the float (NaN excluded).
    static uint32_t orderedBits(float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
    }
    template <typename Below>
    const std::vector<int>& ranks(const std::vector<float>& threshold, const SortedPrefixes& thresholds,
                                  Below below, std::vector<int>& out) const
    {
        out.resize(threshold.size());
        const int n = int(sorted_.size());
        int p = 0;
        for (int i : thresholds.order_) { // ascending thresholds: p only moves forward
            while (p < n && below(sorted_[p], threshold[i])) ++p;
            out[i] = p;
        }
        return out;
    }

    int words_;
    std::vector<float>& sorted_;
    std::vector<int>& order_;
    std::vector<uint64_t>& prefix_;
};

// The sort runs after every edit of a room; its working arrays stay allocated between calls
// (one set per thread), so that a call allocates nothing once warm.
struct Scratch {
    Columns columns;
    PrefixStorage prefixes[5];
    std::vector<int> ranks[14];
    std::vector<uint64_t> flat, raised, valid, holds, heldBy, successors;
    std::vector<int32_t> count;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

// Scans in input order, emitting every ready object at once and lowering its successors'
// counts at once, so that later objects of the same scan can follow. A scan that emits
// nothing lowers every count by one; that is kept as a rising threshold instead.
// Records the input position of each emitted object in positions; true when no count had to
// be lowered, that is when the output keeps every pair.
template <typename LowerSuccessors>
bool emitInScanOrder(const std::vector<Object*>& input, std::vector<int32_t>& count,
                     LowerSuccessors&& lowerSuccessors, std::vector<Object*>& output, std::vector<int>* positions)
{
    const int n = int(input.size());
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
        if (positions) positions->push_back(k);
        --remaining;
        emittedThisScan = true;
        count[k] = kEmitted;
        lowerSuccessors(k, count.data());
        from = k + 1;
    }
    return threshold == 0;
}

bool hasNaN(const Columns& c)
{
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        if (std::isnan(c.x[i]) || std::isnan(c.y[i]) || std::isnan(c.z[i]) ||
            std::isnan(c.maxX[i]) || std::isnan(c.maxY[i]) || std::isnan(c.zh[i])) {
            return true;
        }
    }
    return false;
}

// The pair rule evaluated box against box into a byte matrix. Exact for every input, NaN
// included; used where the sorted bitsets below cannot be (a NaN has no place in a sort).
void orderDense(const std::vector<Object*>& input, const Columns& columns,
                std::vector<Object*>& output, SortFindings* findings)
{
    const int n = int(input.size());
    std::vector<uint8_t> before(std::size_t(n) * std::size_t(n));
    std::vector<int32_t> count(n, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* row = &before[std::size_t(i) * std::size_t(n)];
        beforeRow(columns, n, i, row);
        for (int j = 0; j < n; ++j) count[j] += row[j];
    }
    const bool keepsEveryPair = emitInScanOrder(input, count, [&](int k, int32_t* c) {
        const uint8_t* row = &before[std::size_t(k) * std::size_t(n)];
        for (int j = 0; j < n; ++j) c[j] -= row[j];
    }, output, findings ? &findings->positions : nullptr);
    if (!findings) return;
    findings->keepsEveryPair = keepsEveryPair;
    std::vector<uint8_t>& unsettled = findings->unsettled;
    unsettled.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (pairOrder(input[i]->getRect(), input[j]->getRect()).byInputOrder) unsettled[i] = unsettled[j] = 1;
        }
    }
    if (keepsEveryPair) return;
    std::vector<uint8_t> done(n, 0);
    for (int k : findings->positions) {
        const uint8_t* row = &before[std::size_t(k) * std::size_t(n)];
        for (int j = 0; j < n; ++j) {
            if (row[j] && done[j]) unsettled[k] = unsettled[j] = 1;
        }
        done[k] = 1;
    }
}

// The same relation built 64 pairs at a time. For box i, the footprint rule only asks which
// boxes start before i ends on both axes (O) and which end after i starts on both axes (G):
// both are intersections of sorted prefixes. With A the earlier box of a pair:
//   i before j, j > i:  j in G(i) and not in O(i);   i before j, j < i:  j in G(i).
// Flat boxes go before every raised one; a raised box that stands inside a lower raised box's
// footprint goes after it (S: the boxes i holds up, T: the boxes that hold i up).
// With findings, also the pairs that both footprint tests accept and no height rule settles:
// G and O together, among the boxes of the same kind (flat or raised) that neither holds i up
// nor are held up by it.
void orderBits(const std::vector<Object*>& input, const Columns& c, std::vector<Object*>& output,
               SortFindings* findings)
{
    const int n = int(input.size());
    const int words = (n + 63) / 64;
    Scratch& work = scratch();
    const SortedPrefixes xs(c.x, words, work.prefixes[0]), ys(c.y, words, work.prefixes[1]),
        maxXs(c.maxX, words, work.prefixes[2]), maxYs(c.maxY, words, work.prefixes[3]),
        zs(c.z, words, work.prefixes[4]);

    std::vector<uint64_t>& flat = work.flat;
    std::vector<uint64_t>& raised = work.raised;
    std::vector<uint64_t>& valid = work.valid;
    for (std::vector<uint64_t>* v : {&flat, &raised, &valid}) v->assign(words, 0);
    bool severalBases = false;
    float firstBase = 0;
    bool seenRaised = false;
    for (int i = 0; i < n; ++i) {
        const uint64_t bit = uint64_t(1) << (i & 63);
        valid[i >> 6] |= bit;
        if (c.zh[i] <= 0) {
            flat[i >> 6] |= bit;
        } else {
            raised[i >> 6] |= bit;
            if (seenRaised && c.z[i] != firstBase) severalBases = true;
            if (!seenRaised) firstBase = c.z[i];
            seenRaised = true;
        }
    }

    std::vector<int>* r = work.ranks;
    const std::vector<int>& endsBeforeXRank = maxXs.atMostRanks(c.x, xs, r[0]);
    const std::vector<int>& endsBeforeYRank = maxYs.atMostRanks(c.y, ys, r[1]);
    const std::vector<int>& startsBeforeXRank = xs.lessThanRanks(c.maxX, maxXs, r[2]);
    const std::vector<int>& startsBeforeYRank = ys.lessThanRanks(c.maxY, maxYs, r[3]);
    const std::vector<int>& xBelowRank = r[4];
    const std::vector<int>& yBelowRank = r[5];
    const std::vector<int>& maxXAtMostRank = r[6];
    const std::vector<int>& maxYAtMostRank = r[7];
    const std::vector<int>& zAtMostRank = r[8];
    const std::vector<int>& xAtMostRank = r[9];
    const std::vector<int>& yAtMostRank = r[10];
    const std::vector<int>& maxXBelowRank = r[11];
    const std::vector<int>& maxYBelowRank = r[12];
    const std::vector<int>& zBelowRank = r[13];
    if (severalBases) {
        xs.lessThanRanks(c.x, xs, r[4]);
        ys.lessThanRanks(c.y, ys, r[5]);
        maxXs.atMostRanks(c.maxX, maxXs, r[6]);
        maxYs.atMostRanks(c.maxY, maxYs, r[7]);
        zs.atMostRanks(c.z, zs, r[8]);
        xs.atMostRanks(c.x, xs, r[9]);
        ys.atMostRanks(c.y, ys, r[10]);
        maxXs.lessThanRanks(c.maxX, maxXs, r[11]);
        maxYs.lessThanRanks(c.maxY, maxYs, r[12]);
        zs.lessThanRanks(c.z, zs, r[13]);
    }

    std::vector<uint64_t>& successors = work.successors;
    successors.resize(std::size_t(n) * std::size_t(words));
    std::vector<int32_t>& count = work.count;
    count.resize(n);
    std::vector<uint64_t>& holds = work.holds;
    std::vector<uint64_t>& heldBy = work.heldBy;
    holds.assign(words, 0);
    heldBy.assign(words, 0);
    if (findings) {
        findings->unsettled.assign(n, 0);
        findings->words = words;
        findings->byInput.assign(std::size_t(n) * std::size_t(words), 0);
    }
    for (int i = 0; i < n; ++i) {
        const uint64_t* endsBeforeX = maxXs.prefix(endsBeforeXRank[i]); // not maxX[j] > x[i]
        const uint64_t* endsBeforeY = maxYs.prefix(endsBeforeYRank[i]);
        const uint64_t* startsBeforeX = xs.prefix(startsBeforeXRank[i]);   // x[j] < maxX[i]
        const uint64_t* startsBeforeY = ys.prefix(startsBeforeYRank[i]);
        const bool iFlat = c.zh[i] <= 0;
        const bool stacking = !iFlat && severalBases;
        if (stacking) {
            const uint64_t* xBelow = xs.prefix(xBelowRank[i]);
            const uint64_t* yBelow = ys.prefix(yBelowRank[i]);
            const uint64_t* maxXAtMost = maxXs.prefix(maxXAtMostRank[i]);
            const uint64_t* maxYAtMost = maxYs.prefix(maxYAtMostRank[i]);
            const uint64_t* zAtMost = zs.prefix(zAtMostRank[i]);
            const uint64_t* xAtMost = xs.prefix(xAtMostRank[i]);
            const uint64_t* yAtMost = ys.prefix(yAtMostRank[i]);
            const uint64_t* maxXBelow = maxXs.prefix(maxXBelowRank[i]);
            const uint64_t* maxYBelow = maxYs.prefix(maxYBelowRank[i]);
            const uint64_t* zBelow = zs.prefix(zBelowRank[i]);
            for (int w = 0; w < words; ++w) {
                holds[w] = raised[w] & ~xBelow[w] & ~yBelow[w] & maxXAtMost[w] & maxYAtMost[w] &
                           ~zAtMost[w];
                heldBy[w] = raised[w] & xAtMost[w] & yAtMost[w] & ~maxXBelow[w] & ~maxYBelow[w] &
                            zBelow[w];
            }
        }
        uint64_t* row = &successors[std::size_t(i) * std::size_t(words)];
        int predecessors = 0;
        const int iw = i >> 6;
        const uint64_t iBit = uint64_t(1) << (i & 63);
        uint64_t byInput = 0;
        for (int w = 0; w < words; ++w) {
            const uint64_t later = w < iw ? 0 : (w > iw ? ~uint64_t(0) : ~((iBit << 1) - 1));
            const uint64_t earlier = w < iw ? ~uint64_t(0) : (w > iw ? 0 : iBit - 1);
            const uint64_t g = ~endsBeforeX[w] & ~endsBeforeY[w];
            const uint64_t o = startsBeforeX[w] & startsBeforeY[w];
            const uint64_t footAfter = g & ~(o & later);      // i before j by footprints
            const uint64_t footBefore = o & ~(g & earlier);   // j before i by footprints
            uint64_t after, before;
            if (iFlat) {
                after = raised[w] | (footAfter & flat[w]);
                before = footBefore & flat[w];
            } else if (stacking) {
                after = ((footAfter & ~heldBy[w]) | holds[w]) & raised[w];
                before = flat[w] | (((footBefore & ~holds[w]) | heldBy[w]) & raised[w]);
            } else {
                after = footAfter & raised[w];
                before = flat[w] | (footBefore & raised[w]);
            }
            const uint64_t notSelf = valid[w] & ~(w == iw ? iBit : 0);
            row[w] = after & notSelf;
            predecessors += __builtin_popcountll(before & notSelf);
            if (findings) {
                const uint64_t sameKind = iFlat ? flat[w] : (stacking ? raised[w] & ~holds[w] & ~heldBy[w] : raised[w]);
                const uint64_t pairs = g & o & sameKind & notSelf;
                findings->byInput[std::size_t(i) * std::size_t(words) + std::size_t(w)] = pairs;
                byInput |= pairs;
            }
        }
        count[i] = predecessors;
        if (findings) findings->unsettled[i] = byInput != 0;
    }
    const bool keepsEveryPair = emitInScanOrder(input, count, [&](int k, int32_t* cnt) {
        const uint64_t* row = &successors[std::size_t(k) * std::size_t(words)];
        for (int w = 0; w < words; ++w) {
            for (uint64_t bits = row[w]; bits; bits &= bits - 1) {
                --cnt[w * 64 + __builtin_ctzll(bits)];
            }
        }
    }, output, findings ? &findings->positions : nullptr);
    if (!findings) return;
    findings->keepsEveryPair = keepsEveryPair;
    findings->successors.assign(successors.begin(), successors.begin() + std::size_t(n) * std::size_t(words));
    if (keepsEveryPair) return;
    // The pairs a broken cycle left reversed: a box drawn after one of its successors.
    std::vector<uint64_t> done(words, 0);
    for (int k : findings->positions) {
        const uint64_t* row = &successors[std::size_t(k) * std::size_t(words)];
        for (int w = 0; w < words; ++w) {
            for (uint64_t bits = row[w] & done[w]; bits; bits &= bits - 1) {
                findings->unsettled[k] = 1;
                findings->unsettled[w * 64 + __builtin_ctzll(bits)] = 1;
            }
        }
        done[k >> 6] |= uint64_t(1) << (k & 63);
    }
}

bool orderInto(const std::vector<Object*>& input, std::vector<Object*>& output, SortFindings* findings)
{
    if (input.empty()) return false;
    Columns& columns = scratch().columns;
    columns.load(input);
    if (hasNaN(columns)) {
        orderDense(input, columns, output, findings);
    } else {
        orderBits(input, columns, output, findings);
    }
    return true;
}

} // namespace

bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output)
{
    return orderInto(input, output, nullptr);
}

bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output, SortFindings& findings)
{
    findings.positions.clear();
    findings.keepsEveryPair = false;
    findings.unsettled.clear();
    findings.words = 0;
    findings.successors.clear();
    findings.byInput.clear();
    return orderInto(input, output, &findings);
}

PairRelation pairOrder(const Rect& a, const Rect& b)
{
    const bool aFlat = a.zh <= 0, bFlat = b.zh <= 0;
    if (aFlat && !bFlat) return {PairOrder::EarlierFirst, false};
    if (bFlat && !aFlat) return {PairOrder::LaterFirst, false};
    if (!aFlat && !bFlat && a.z != b.z) {
        const bool aOnB = a.z > b.z && b.x <= a.x && b.y <= a.y && b.maxX() >= a.maxX() && b.maxY() >= a.maxY();
        if (aOnB) return {PairOrder::LaterFirst, false};
        const bool bOnA = a.z < b.z && a.x <= b.x && a.y <= b.y && a.maxX() >= b.maxX() && a.maxY() >= b.maxY();
        if (bOnA) return {PairOrder::EarlierFirst, false};
    }
    const bool first = a.maxX() - b.x > 0 && a.maxY() - b.y > 0;
    const bool second = b.maxX() - a.x > 0 && b.maxY() - a.y > 0;
    if (first) return {PairOrder::LaterFirst, second};
    if (second) return {PairOrder::EarlierFirst, false};
    return {};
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
