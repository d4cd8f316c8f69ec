// The furniture order kept between sorts: reused, re-placed for a few moved boxes, or sorted anew.
#include "game/room/KeptOrder.h"

#include <algorithm>
#include <cmath>

namespace ZOrderSort {

namespace {

bool hasNaN(const Rect& r)
{
    return std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z) || std::isnan(r.xw) || std::isnan(r.yl) ||
           std::isnan(r.zh);
}

} // namespace

const std::vector<int>& KeptOrder::update(const std::vector<Object*>& input)
{
    positions_.clear();
    if (input.empty()) {
        clear();
        last_ = Update::Sorted;
        return positions_;
    }
    if (!findMoved(input)) {
        sortAnew(input);
    } else if (moved_.empty()) {
        last_ = Update::Kept;
    } else if (!canKeepRelations(input)) {
        relationsFresh_ = false;
        if (replaceMoved(input)) last_ = Update::Replaced;
        else sortAnew(input);
    } else {
        updateRelations();
        relationsFresh_ = true;
        if (replaceMoved(input)) {
            last_ = Update::Replaced;
        } else {
            rescan();
            last_ = Update::Rescanned;
        }
    }
    positions_.reserve(order_.size());
    for (int slot : order_) positions_.push_back(slots_[slot].inputPosition);
    return positions_;
}

void KeptOrder::clear()
{
    words_ = 0;
    slots_.clear();
    byAddress_.clear();
    order_.clear();
}

bool KeptOrder::canKeepRelations(const std::vector<Object*>& input) const
{
    if (words_ == 0 || int(moved_.size()) > kMaxReplaced) return false;
    for (int m : moved_) {
        if (hasNaN(input[slots_[m].inputPosition]->getRect())) return false;
    }
    return true;
}

int KeptOrder::slotOf(const Object* object) const
{
    auto it = std::lower_bound(byAddress_.begin(), byAddress_.end(), std::pair<const Object*, int>{object, -1});
    return it != byAddress_.end() && it->first == object ? it->second : -1;
}

// True when input holds exactly the objects last ordered; moved_ then lists, in input order,
// the slots whose box changed.
bool KeptOrder::findMoved(const std::vector<Object*>& input)
{
    if (slots_.size() != input.size()) return false;
    for (Slot& slot : slots_) slot.inputPosition = -1;
    moved_.clear();
    for (int i = 0; i < int(input.size()); ++i) {
        const int s = slotOf(input[i]);
        if (s < 0 || slots_[s].inputPosition >= 0) return false;
        slots_[s].inputPosition = i;
        if (!(input[i]->getRect() == slots_[s].box)) moved_.push_back(s);
    }
    return true;
}

// Takes the moved boxes out and puts each back after every listed box that the pair rule draws
// before it and before every one it draws after it, as near its old rank as that allows (a box
// whose old place still holds keeps it). The boxes that did not move keep their order; it keeps
// every pair among them and none of those pairs depends on the input order, which is shown for
// the boxes marked unsettled and holds for the others (every such pair has a marked box). False,
// nothing promised, when that fails or some box has no such place (a cycle, or a place that
// only a reordering of the others would make).
bool KeptOrder::replaceMoved(const std::vector<Object*>& input)
{
    if (int(moved_.size()) > kMaxReplaced) return false;
    const int n = int(slots_.size());
    oldRank_.assign(n, 0);
    for (int k = 0; k < n; ++k) oldRank_[order_[k]] = k;
    // The moved slots are marked in the sign of their old rank: a rank is never negative.
    for (int m : moved_) {
        if (hasNaN(input[slots_[m].inputPosition]->getRect())) return false;
        oldRank_[m] = -1 - oldRank_[m];
    }
    auto isMoved = [&](int s) { return oldRank_[s] < 0; };
    auto rankOf = [&](int s) { return oldRank_[s] < 0 ? -1 - oldRank_[s] : oldRank_[s]; };
    list_.clear();
    for (int s : order_) {
        if (!isMoved(s)) list_.push_back(s);
    }
    if (!settleStaying()) return false;
    // The relation, when kept, already holds the moved boxes' pairs: read, not evaluated.
    const bool relationKept = words_ > 0 && relationsFresh_;
    if (!orderMoved(input)) return false;
    for (int m : moved_) {
        Slot& mover = slots_[m];
        const Rect box = mover.object->getRect();
        const int rank = rankOf(m);
        const int size = int(list_.size());
        int lastBefore = -1, firstAfter = size, near = 0;
        bool byInput = false;
        for (int k = 0; k < size; ++k) {
            const Slot& other = slots_[list_[k]];
            const bool moverEarlier = mover.inputPosition < other.inputPosition;
            const PairRelation r = relationKept ? keptRelation(m, list_[k], moverEarlier)
                                                : moverEarlier ? pairOrder(box, other.box) : pairOrder(other.box, box);
            if (r.order != PairOrder::None) {
                if ((r.order == PairOrder::EarlierFirst) == moverEarlier) {
                    if (firstAfter == size) firstAfter = k;
                } else {
                    lastBefore = k;
                }
            }
            byInput |= r.byInputOrder;
            near += rankOf(list_[k]) < rank;
        }
        if (lastBefore >= firstAfter) return false;
        list_.insert(list_.begin() + std::clamp(near, lastBefore + 1, firstAfter), m);
        mover.box = box;
        // Its pairs with the staying boxes may flip with the input order: it is unsettled
        // until it moves again or a check shows otherwise.
        mover.unsettled = byInput;
    }
    order_.swap(list_);
    return true;
}

// The staying boxes (list_) that are marked unsettled checked against every other staying box:
// each pair kept by the list and not decided by the input order. Those that pass are settled.
bool KeptOrder::settleStaying()
{
    const int size = int(list_.size());
    for (int a = 0; a < size; ++a) {
        Slot& slot = slots_[list_[a]];
        if (!slot.unsettled) continue;
        for (int b = 0; b < size; ++b) {
            if (b == a) continue;
            // Without the input order deciding, the rule gives the same for either argument order.
            const Rect& first = slots_[list_[std::min(a, b)]].box;
            const Rect& second = slots_[list_[std::max(a, b)]].box;
            const PairRelation r = pairOrder(first, second);
            if (r.byInputOrder || r.order == PairOrder::LaterFirst) return false;
        }
        slot.unsettled = false;
    }
    return true;
}

// The moved boxes in the order they are put back: a box after the moved ones the rule draws
// before it (a support before what stands on it), else in input order. False for a cycle.
bool KeptOrder::orderMoved(const std::vector<Object*>& input)
{
    const int count = int(moved_.size());
    if (count < 2) return true;
    movedOrder_.clear();
    uint32_t placed = 0;
    while (int(movedOrder_.size()) < count) {
        int next = -1;
        for (int i = 0; i < count && next < 0; ++i) {
            if (placed & (1u << i)) continue;
            bool ready = true;
            for (int j = 0; j < count && ready; ++j) {
                if (j == i || (placed & (1u << j))) continue;
                // moved_ is in input order: j < i means j is the earlier of the two.
                const Rect& ri = input[slots_[moved_[i]].inputPosition]->getRect();
                const Rect& rj = input[slots_[moved_[j]].inputPosition]->getRect();
                const PairOrder o = j < i ? pairOrder(rj, ri).order : pairOrder(ri, rj).order;
                ready = o != (j < i ? PairOrder::EarlierFirst : PairOrder::LaterFirst);
            }
            if (ready) next = i;
        }
        if (next < 0) return false;
        placed |= 1u << next;
        movedOrder_.push_back(moved_[next]);
    }
    moved_.swap(movedOrder_);
    return true;
}

void KeptOrder::sortAnew(const std::vector<Object*>& input)
{
    last_ = Update::Sorted;
    const int n = int(input.size());
    slots_.clear();
    byAddress_.clear();
    for (int i = 0; i < n; ++i) {
        slots_.push_back({input[i], input[i]->getRect(), false, i});
        byAddress_.push_back({input[i], i});
    }
    std::sort(byAddress_.begin(), byAddress_.end());
    sorted_.clear();
    orderRects(input, sorted_, findings_);
    for (int i = 0; i < n; ++i) slots_[i].unsettled = findings_.unsettled[i] != 0;
    order_ = findings_.positions;
    words_ = findings_.words;
    if (words_ == 0) return;
    amb_ = findings_.byInput;
    fixed_.resize(findings_.successors.size());
    fixedPredecessors_.assign(n, 0);
    for (std::size_t k = 0; k < fixed_.size(); ++k) {
        fixed_[k] = findings_.successors[k] & ~amb_[k];
        for (uint64_t bits = fixed_[k]; bits; bits &= bits - 1) {
            ++fixedPredecessors_[int(k % std::size_t(words_)) * 64 + __builtin_ctzll(bits)];
        }
    }
}

// The pair of slots a and b as the rule gives it, a being the earlier in the input when
// aEarlier, read from the kept relation.
PairRelation KeptOrder::keptRelation(int a, int b, bool aEarlier) const
{
    const std::size_t words = std::size_t(words_);
    auto has = [&](const std::vector<uint64_t>& rows, int from, int to) {
        return (rows[std::size_t(from) * words + std::size_t(to >> 6)] >> (to & 63)) & 1;
    };
    if (has(amb_, a, b)) return {PairOrder::LaterFirst, true};
    if (has(fixed_, a, b)) return {aEarlier ? PairOrder::EarlierFirst : PairOrder::LaterFirst, false};
    if (has(fixed_, b, a)) return {aEarlier ? PairOrder::LaterFirst : PairOrder::EarlierFirst, false};
    return {};
}

// The moved boxes' pairs with every box evaluated again into the kept relation.
void KeptOrder::updateRelations()
{
    const int n = int(slots_.size());
    auto bit = [&](std::vector<uint64_t>& rows, int from, int to) -> uint64_t& {
        return rows[std::size_t(from) * std::size_t(words_) + std::size_t(to >> 6)];
    };
    auto set = [&](std::vector<uint64_t>& rows, int from, int to, bool on) {
        const uint64_t mask = uint64_t(1) << (to & 63);
        uint64_t& word = bit(rows, from, to);
        const bool was = (word & mask) != 0;
        word = on ? word | mask : word & ~mask;
        if (&rows == &fixed_ && was != on) fixedPredecessors_[to] += on ? 1 : -1;
    };
    for (int m : moved_) {
        const Rect box = slots_[m].object->getRect();
        for (int t = 0; t < n; ++t) {
            if (t == m) continue;
            const PairRelation r = pairOrder(box, slots_[t].object->getRect());
            set(amb_, m, t, r.byInputOrder);
            set(amb_, t, m, r.byInputOrder);
            set(fixed_, m, t, !r.byInputOrder && r.order == PairOrder::EarlierFirst);
            set(fixed_, t, m, !r.byInputOrder && r.order == PairOrder::LaterFirst);
        }
    }
}

// The sort's scans over the kept relation in the current input order: every ready box
// emitted at once, its successors' counts lowered at once, a scan emitting nothing raising
// the threshold. The boxes with a pair decided by the input order, or one the order breaks,
// are marked unsettled.
void KeptOrder::rescan()
{
    const int n = int(slots_.size());
    const std::size_t words = std::size_t(words_);
    slotAt_.resize(n);
    positionOf_.resize(n);
    for (int s = 0; s < n; ++s) {
        slotAt_[slots_[s].inputPosition] = s;
        positionOf_[s] = slots_[s].inputPosition;
        slots_[s].box = slots_[s].object->getRect();
    }
    const int* positions = positionOf_.data();
    auto position = [positions](int s) { return positions[s]; };
    // Counts by input position: the fixed edges in, and the pairs where the other is later.
    count_.resize(n);
    for (int s = 0; s < n; ++s) count_[position(s)] = fixedPredecessors_[s];
    for (int s = 0; s < n; ++s) {
        const uint64_t* row = &amb_[std::size_t(s) * words];
        for (std::size_t w = 0; w < words; ++w) {
            for (uint64_t bits = row[w]; bits; bits &= bits - 1) {
                const int t = int(w) * 64 + __builtin_ctzll(bits);
                if (position(s) > position(t)) ++count_[position(t)];
            }
        }
    }
    constexpr int32_t kEmitted = 1 << 30;
    // Each successor of s in this input order.
    auto successorsOf = [&](int s, auto&& each) {
        const uint64_t* fixed = &fixed_[std::size_t(s) * words];
        const uint64_t* amb = &amb_[std::size_t(s) * words];
        for (std::size_t w = 0; w < words; ++w) {
            for (uint64_t bits = fixed[w]; bits; bits &= bits - 1) each(int(w) * 64 + __builtin_ctzll(bits));
            for (uint64_t bits = amb[w]; bits; bits &= bits - 1) {
                const int t = int(w) * 64 + __builtin_ctzll(bits);
                if (position(s) > position(t)) each(t);
            }
        }
    };
    order_.clear();
    int32_t threshold = 0;
    int from = 0;
    bool emittedThisScan = false;
    while (int(order_.size()) < n) {
        int k = from;
        while (k < n && count_[k] > threshold) ++k;
        if (k == n) {
            if (!emittedThisScan) ++threshold;
            from = 0;
            emittedThisScan = false;
            continue;
        }
        const int s = slotAt_[k];
        order_.push_back(s);
        emittedThisScan = true;
        count_[k] = kEmitted;
        successorsOf(s, [&](int t) { --count_[position(t)]; });
        from = k + 1;
    }
    for (int s = 0; s < n; ++s) {
        const uint64_t* amb = &amb_[std::size_t(s) * words];
        bool any = false;
        for (std::size_t w = 0; w < words; ++w) any |= amb[w] != 0;
        slots_[s].unsettled = any;
    }
    if (threshold == 0) return;
    // A broken cycle: both boxes of every pair drawn against the rule are unsettled.
    std::vector<uint8_t> done(n, 0);
    for (int s : order_) {
        successorsOf(s, [&](int t) {
            if (done[t]) slots_[s].unsettled = slots_[t].unsettled = true;
        });
        done[s] = 1;
    }
}

} // namespace ZOrderSort
