// Union and intersection: the band walk of the X Window System's region algebra.

#include "gp/region/Region.h"

#include <algorithm>

namespace ZV::GP {

void Region::appendBand(const Item* begin, const Item* end, std::int32_t top, std::int32_t bottom)
{
    // Copies a band's columns with a new top and bottom, for a band that is emitted over only part
    // of its rows.
    for (const Item* item = begin; item != end; item = item->next)
        m_list.append(implNewItem({item->value.left, top, item->value.right, bottom}));
}

Region::Item* Region::coalesce(Item* previousBand, Item* currentBand)
{
    if (!previousBand || !currentBand)
        return currentBand;
    // Only bands that touch vertically and hold the same count of equal left/right pairs are
    // joined. Example: (0,0,5,3) above (0,3,5,6) becomes (0,0,5,6).
    if (previousBand->value.bottom != currentBand->value.top)
        return currentBand;
    const Item* const currentEnd = bandEnd(currentBand);
    Item* p = previousBand;
    const Item* c = currentBand;
    // previousBand's items run up to currentBand because the two bands are adjacent in the list.
    for (; p != currentBand && c != currentEnd; p = p->next, c = c->next) {
        if (p->value.left != c->value.left || p->value.right != c->value.right)
            return currentBand;
    }
    if (p != currentBand || c != currentEnd)
        return currentBand;  // different numbers of items
    const std::int32_t bottom = currentBand->value.bottom;
    for (p = previousBand; p != currentBand; p = p->next)
        p->value.bottom = bottom;
    while (currentBand != currentEnd) {
        Item* const next = currentBand->next;
        implDeleteItem(currentBand);
        currentBand = next;
    }
    return previousBand;
}

void Region::unionOverlapped(Region& result, const Item* a, const Item* aEnd, const Item* b, const Item* bEnd,
                             std::int32_t top, std::int32_t bottom)
{
    // Merges the two bands in order of left and grows an open span while the next item overlaps or
    // touches it. Example: a (0,3), (6,8) and b (2,5) give spans (0,5) and (6,8).
    std::int32_t left = 0;
    std::int32_t right = 0;
    bool open = false;
    while (a != aEnd || b != bEnd) {
        const Item*& next = (b == bEnd || (a != aEnd && a->value.left <= b->value.left)) ? a : b;
        const Rect& box = next->value;
        next = next->next;
        if (open && box.left <= right) {
            right = std::max(right, box.right);  // overlapping or touching: one span
            continue;
        }
        if (open)
            result.m_list.append(result.implNewItem({left, top, right, bottom}));
        left = box.left;
        right = box.right;
        open = true;
    }
    if (open)
        result.m_list.append(result.implNewItem({left, top, right, bottom}));
}

void Region::intersectOverlapped(Region& result, const Item* a, const Item* aEnd, const Item* b,
                                 const Item* bEnd, std::int32_t top, std::int32_t bottom)
{
    // Each step emits the overlap of the current pair and advances the item that ends first, or
    // both when they end together. Example: a (0,4) against b (2,6), (7,9) emits (2,4), and then a
    // is used up.
    while (a != aEnd && b != bEnd) {
        const std::int32_t left = std::max(a->value.left, b->value.left);
        const std::int32_t right = std::min(a->value.right, b->value.right);
        if (left < right)
            result.m_list.append(result.implNewItem({left, top, right, bottom}));
        // right is the smaller of the two rights, so at least one pointer advances and the loop
        // ends.
        const bool advanceA = a->value.right == right;
        const bool advanceB = b->value.right == right;
        if (advanceA)
            a = a->next;
        if (advanceB)
            b = b->next;
    }
}

void Region::operation(Region& result, const Region& a, const Region& b, OverlapFunction overlap, bool appendA,
                       bool appendB)
{
    // An input held as its extents alone is walked as a one-item list.
    const Item aLone{nullptr, nullptr, a.m_extents};
    const Item bLone{nullptr, nullptr, b.m_extents};
    const Item* r1 = a.m_list.first() ? a.m_list.first() : &aLone;
    const Item* r2 = b.m_list.first() ? b.m_list.first() : &bLone;

    Item* previousBand = nullptr;
    // ybot is the bottom of the rows already handled. Starting it at the higher top lets the first
    // band that stands alone start at its own top.
    std::int32_t ybot = std::min(r1->value.top, r2->value.top);
    std::int32_t ytop = 0;

    // Emits a band of one input alone and coalesces it with the band before.
    const auto emitAlone = [&](const Item* begin, const Item* end, std::int32_t top, std::int32_t bottom) {
        Item* const before = result.m_list.last();
        result.appendBand(begin, end, top, bottom);
        Item* const band = before ? before->next : result.m_list.first();
        if (band)
            previousBand = result.coalesce(previousBand, band);
    };

    while (r1 && r2) {
        const Item* r1BandEnd = bandEnd(r1);
        const Item* r2BandEnd = bandEnd(r2);
        const Rect& box1 = r1->value;
        const Rect& box2 = r2->value;

        // When one band starts above the other, its rows down to the other's top, or down to its
        // own bottom, are emitted alone if that input's lone parts are kept. They start no higher
        // than ybot, so rows handled before are not repeated.
        if (box1.top < box2.top) {
            const std::int32_t top = std::max(box1.top, ybot);
            const std::int32_t bottom = std::min(box1.bottom, box2.top);
            if (top != bottom && appendA)
                emitAlone(r1, r1BandEnd, top, bottom);
            ytop = box2.top;
        } else if (box2.top < box1.top) {
            const std::int32_t top = std::max(box2.top, ybot);
            const std::int32_t bottom = std::min(box2.bottom, box1.top);
            if (top != bottom && appendB)
                emitAlone(r2, r2BandEnd, top, bottom);
            ytop = box1.top;
        } else {
            ytop = box1.top;
        }

        // The overlap covers rows from ytop down to the higher of the two bottoms. The overlap
        // function builds that band, and it is then coalesced with the band before.
        ybot = std::min(box1.bottom, box2.bottom);
        if (ytop < ybot) {
            Item* const before = result.m_list.last();
            overlap(result, r1, r1BandEnd, r2, r2BandEnd, ytop, ybot);
            Item* const band = before ? before->next : result.m_list.first();
            if (band)
                previousBand = result.coalesce(previousBand, band);
        }

        // Only a band ending at ybot advances; the other keeps its rows below ybot for the next
        // round.
        if (box1.bottom == ybot)
            r1 = r1BandEnd;
        if (box2.bottom == ybot)
            r2 = r2BandEnd;
    }

    // Once one input runs out, the other's remaining bands count only where its lone parts are
    // kept. The current band is emitted from ybot down, and later bands are copied whole.
    const Item* rest = r1 ? r1 : r2;
    if (rest && (r1 ? appendA : appendB)) {
        const Item* restBandEnd = bandEnd(rest);
        emitAlone(rest, restBandEnd, std::max(rest->value.top, ybot), rest->value.bottom);
        for (const Item* item = restBandEnd; item; item = item->next)
            result.m_list.append(result.implNewItem(item->value));
    }
}

void Region::operationInto(Region& result, const Region& a, const Region& b, OverlapFunction overlap, bool appendA,
                           bool appendB)
{
    // The walk reads both inputs while it writes: a result that is one of them is built aside.
    if (&result == &a || &result == &b) {
        Region temporary;
        operation(temporary, a, b, overlap, appendA, appendB);
        result.expropriate(temporary);
    } else {
        result.clear();
        operation(result, a, b, overlap, appendA, appendB);
    }
    // The extents are cleared first so that recomputeExtents rebuilds them from the items alone.
    // With no items they stay all zeros.
    result.m_extents = Rect();
    result.recomputeExtents();
}

void Region::add(Region& result, const Region& a, const Region& b)
{
    // A union with itself or with an empty region is a copy, and so is a union where one single
    // rectangle holds the other's extents.
    if (&a == &b) {
        a.copyTo(result);
        return;
    }
    if (a.isEmpty()) {
        b.copyTo(result);
        return;
    }
    if (b.isEmpty()) {
        a.copyTo(result);
        return;
    }
    if (a.isSingleRect() && a.m_extents.contains(b.m_extents)) {
        a.copyTo(result);
        return;
    }
    if (b.isSingleRect() && b.m_extents.contains(a.m_extents)) {
        b.copyTo(result);
        return;
    }
    // Both flags are true, so rows covered by only one input are kept.
    operationInto(result, a, b, unionOverlapped, true, true);
}

void Region::intersect(Region& result, const Region& a, const Region& b)
{
    // Disjoint extents give the empty region. Two single rectangles meet in one rectangle, which
    // setSingle stores.
    if (a.isEmpty() || b.isEmpty() || !a.m_extents.meets(b.m_extents)) {
        result.clear();
        return;
    }
    if (&a == &b) {
        a.copyTo(result);
        return;
    }
    if (a.isSingleRect() && b.isSingleRect()) {
        result.setSingle(a.m_extents.intersection(b.m_extents));
        return;
    }
    if (a.isSingleRect() && a.m_extents.contains(b.m_extents)) {
        b.copyTo(result);
        return;
    }
    if (b.isSingleRect() && b.m_extents.contains(a.m_extents)) {
        a.copyTo(result);
        return;
    }
    // Both flags are false, so rows covered by only one input are dropped.
    operationInto(result, a, b, intersectOverlapped, false, false);
}

void Region::intersect(const Rect& rect)
{
    // The rectangle is wrapped in a single-rectangle region. Because the result is this region,
    // operationInto builds the result aside and then takes it over.
    Region single;
    single.setSingle(rect);
    intersect(*this, *this, single);
}

} // namespace ZV::GP
