// Adding one rectangle in place: the bands it crosses are split and merged where they stand,
// without building a new list.

#include "gp/region/Region.h"

#include <algorithm>

namespace ZV::GP {

namespace {

using Item = Region::Item;

bool isSingleItemBand(const Item* item)
{
    // A band ends where top changes, because all items of a band share top and the next band
    // starts lower.
    return !item->next || item->next->value.top != item->value.top;
}

} // namespace

bool Region::checkTrivials(const Rect& r)
{
    // Settles the cases that need no band walk. An empty r adds nothing and an empty region
    // becomes r. In single form, an r inside the extents changes nothing, and an r covering them
    // replaces them.
    if (r.isEmpty())
        return true;
    if (isEmpty()) {
        setSingle(r);
        return true;
    }
    if (isSingleRect() && m_extents.contains(r))
        return true;
    if (isSingleRect() && r.contains(m_extents)) {
        setSingle(r);
        return true;
    }
    return false;
}

void Region::addFast(const Rect& r)
{
    if (checkTrivials(r))
        return;
    // A single-rectangle region may keep no item, so its extents become the first item before the
    // band walk edits the list.
    if (m_list.empty())
        m_list.append(implNewItem(m_extents));
    m_extents = m_extents.boundingBox(r);
    mergeInBands(r);
}

void Region::mergeInBands(const Rect& r)
{
    // y is the first row of r not yet merged. Each band passed becomes previousBand, so a changed
    // band can be joined with the band above it.
    std::int32_t y = r.top;
    Item* previousBand = nullptr;
    Item* band = m_list.first();
    while (band) {
        if (band->value.bottom <= y) {
            previousBand = band;
            band = bandEnd(band);
            continue;
        }
        // Rows of r above this band lie in a gap. They become a new band holding r's span alone,
        // cut off at the band's top.
        if (y < band->value.top) {
            const std::int32_t bandTop = band->value.top;
            band = insertRectBeforeCurrentBand({r.left, y, r.right, std::min(r.bottom, bandTop)}, previousBand, band);
            y = bandTop;
            if (r.bottom <= bandTop)
                return;
        }

        // If one item already spans r's columns, r's rows in this band are covered and the band
        // stays as it is.
        const Item* const end = bandEnd(band);
        bool spanned = false;
        for (const Item* item = band; item != end; item = item->next)
            spanned = spanned || (item->value.left <= r.left && item->value.right >= r.right);

        if (!spanned) {
            // Only rows from y on take r's span. Example: a band over rows 0 to 10 with y = 4
            // becomes bands 0 to 4 and 4 to 10.
            if (band->value.top < y)
                previousBand = splitBand(band, y);  // the upper part keeps the rows above y
            if (r.bottom < band->value.bottom) {
                // r ends inside the band: it is merged into the part above r.bottom.
                Item* upper = splitBand(band, r.bottom);
                upper = mergeRectInBand(upper, r.left, r.right);
                mergePreviousBand(previousBand, upper);
                return;
            }
            band = mergeRectInBand(band, r.left, r.right);
            band = mergePreviousBand(previousBand, band);
        }

        y = band->value.bottom;
        if (r.bottom <= y)
            return;
        previousBand = band;
        band = bandEnd(band);
    }
    // Rows of r below the last band form a new band at the end of the list.
    m_list.append(implNewItem({r.left, y, r.right, r.bottom}));
}

Region::Item* Region::insertRectBeforeCurrentBand(const Rect& piece, Item*& previousBand, Item* band)
{
    const Rect& box = band->value;
    // A lone item with the piece's exact columns, starting right at the piece's bottom, is grown
    // upward instead of inserting a new band; it may then join the band above.
    if (isSingleItemBand(band) && box.left == piece.left && box.right == piece.right && box.top == piece.bottom) {
        Item* const merged = setSingleBandItemTop(band, piece.top, previousBand);
        if (merged != band)
            previousBand = nullptr;  // the band joined the one above; it spans the piece, so no merge follows
        return merged;
    }
    Item* const item = implNewItem(piece);
    m_list.insertBefore(band, item);
    previousBand = item;
    return band;
}

Region::Item* Region::setSingleBandItemTop(Item* item, std::int32_t top, Item* previousBand)
{
    item->value.top = top;
    if (previousBand && isSingleItemBand(previousBand) && previousBand->value.left == item->value.left
        && previousBand->value.right == item->value.right && previousBand->value.bottom == top) {
        previousBand->value.bottom = item->value.bottom;
        implDeleteItem(item);
        return previousBand;
    }
    return item;
}

Region::Item* Region::splitBand(Item* band, std::int32_t y)
{
    // Copies of the band's items end at y and go before it; the band itself starts at y.
    Item* const end = bandEnd(band);
    // The copies go in front of band, so band stays the lower part. The first copy, the start of
    // the upper part, is returned.
    Item* upper = nullptr;
    for (Item* item = band; item != end; item = item->next) {
        Item* const copy = implNewItem({item->value.left, item->value.top, item->value.right, y});
        m_list.insertBefore(band, copy);
        if (!upper)
            upper = copy;
        item->value.top = y;
    }
    return upper;
}

Region::Item* Region::mergeRectInBand(Item* band, std::int32_t left, std::int32_t right)
{
    const std::int32_t top = band->value.top;
    const std::int32_t bottom = band->value.bottom;
    Item* const end = bandEnd(band);

    // Items the span overlaps or touches are contiguous in the band.
    Item* first = band;
    // Skips items ending before left. An item whose right equals left touches the span and is
    // merged, because items of a band may not touch.
    while (first != end && first->value.right < left)
        first = first->next;
    // No item reaches the span, so a new item goes before first. It is returned as the band's
    // start when it became the band's first item.
    if (first == end || first->value.left > right) {
        Item* const item = implNewItem({left, top, right, bottom});
        m_list.insertBefore(first, item);
        return first == band ? item : band;
    }
    first->value.left = std::min(first->value.left, left);
    first->value.right = std::max(first->value.right, right);
    // Absorbs the following items that the widened item now overlaps or touches. Example: items
    // (0,2), (3,5), (8,9) with span (1,4) become (0,5), (8,9).
    while (first->next != end && first->next->value.left <= first->value.right) {
        first->value.right = std::max(first->value.right, first->next->value.right);
        implDeleteItem(first->next);
    }
    return band;
}

Region::Item* Region::mergePreviousBand(Item* previousBand, Item* band)
{
    // Joins the changed band with the band above when they touch and have the same spans, so
    // addFast keeps the bands it edits maximal.
    return coalesce(previousBand, band);
}

} // namespace ZV::GP
