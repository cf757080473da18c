/*
 * Keeps the pool bookkeeping and the list-level operations of Region. A counted init/deInit pair
 * sets up and tears down the shared allocator. Items enter a list through implNewItem and leave it
 * through implDeleteItem or releaseItems. Copying, taking over and shifting edit the item list and
 * keep m_extents in step; a region in single-rectangle form is carried by its extents alone.
 * testRect and getNextIntersectingRect walk the banded list top to bottom and stop early because
 * of the band order, and const_intersector builds on getNextIntersectingRect to hand out the parts
 * of a region that meet a rectangle.
 */
#include "gp/region/Region.h"

#include <new>

namespace ZV::GP {

namespace {
// The first packet holds 8,192 items; later ones double up to about 256 MiB of 40-byte slots.
constexpr std::size_t kFirstPacketItems = 8192;
constexpr std::size_t kMaxPacketItems = 268435456 / 40;
} // namespace

static_assert(sizeof(Region::Item) == 32, "pool items are 32 bytes");

DA::RegularAllocator Region::s_heap(sizeof(Region::Item), kFirstPacketItems, kMaxPacketItems);
int Region::s_initCount = 0;

bool Region::init()
{
    // The post-increment compares the count from before this call. Only the call that raises it
    // from 0 to 1 sets the pool up; nested calls just count.
    if (s_initCount++ == 0)
        s_heap.setUp();
    return true;
}

void Region::deInit()
{
    // Calls beyond the matching inits find the count at zero and return, so it never goes
    // negative.
    if (s_initCount == 0)
        return;
    if (--s_initCount == 0)
        s_heap.tearDown();
}

Region::~Region()
{
    releaseItems();
}

Region::Item* Region::implNewItem(const Rect& rect)
{
    // Placement new builds the item in the slot the pool hands out, with both links null; the
    // caller links it into a list.
    return new (s_heap.allocate()) Item{nullptr, nullptr, rect};
}

void Region::implDeleteItem(Item* item)
{
    // The item is unlinked before its slot goes back, so the list never points into returned
    // memory.
    m_list.unlink(item);
    s_heap.deallocate(item);
}

void Region::releaseItems()
{
    // The next link is read before the slot is returned. Items are freed without being unlinked
    // one by one, and m_list.reset then drops the whole chain at once.
    for (Item* item = m_list.first(); item;) {
        Item* next = item->next;
        s_heap.deallocate(item);
        item = next;
    }
    m_list.reset();
}

void Region::clear()
{
    releaseItems();
    m_extents = Rect();
}

void Region::setSingle(const Rect& rect)
{
    releaseItems();
    m_extents = rect.isEmpty() ? Rect() : rect;
}

void Region::recomputeExtents()
{
    const Item* item = m_list.first();
    // With no items the region is either empty or in single-rectangle form, whose extents are
    // already right; an empty extents is set to all zeros.
    if (!item) {
        if (m_extents.isEmpty())
            m_extents = Rect();
        return;
    }
    Rect box = item->value;
    for (item = item->next; item; item = item->next)
        box = box.boundingBox(item->value);
    m_extents = box;
}

void Region::copyTo(Region& other) const
{
    if (&other == this)
        return;
    // A single-rectangle source needs no items in other: setSingle frees other's list and stores
    // just the extents.
    if (isSingleRect() && !m_extents.isEmpty()) {
        other.setSingle(m_extents);
        return;
    }
    // Overwrites other's items in order, allocates only when other runs short, and frees any left
    // over. Example: copying 3 items into a region of 5 overwrites 3 items and deletes the last 2.
    Item* target = other.m_list.first();
    for (const Item* source = m_list.first(); source; source = source->next) {
        if (target) {
            target->value = source->value;
            target = target->next;
        } else {
            other.m_list.append(other.implNewItem(source->value));
        }
    }
    while (target) {
        Item* next = target->next;
        other.implDeleteItem(target);
        target = next;
    }
    other.m_extents = m_extents;
}

void Region::expropriate(Region& other)
{
    if (&other == this)
        return;
    releaseItems();
    // After releaseItems this list is empty, so the swap leaves other with no items. A non-empty
    // single-rectangle source may still hold one item: only its extents are taken, and other.clear
    // releases that item.
    if (!other.isSingleRect() || other.m_extents.isEmpty()) {
        m_list.swap(other.m_list);
        m_extents = other.m_extents;
        other.m_extents = Rect();
    } else {
        m_extents = other.m_extents;
        other.clear();
    }
}

void Region::moveBy(std::int32_t dx, std::int32_t dy)
{
    if (isEmpty())
        return;
    for (Item* item = m_list.first(); item; item = item->next)
        item->value = item->value.movedBy(dx, dy);
    m_extents = m_extents.movedBy(dx, dy);
}

int Region::testRect(const Rect& r) const
{
    if (m_extents.isEmpty() || r.isEmpty() || !r.meets(m_extents))
        return eOutside;
    if (isSingleRect())
        return m_extents.contains(r) ? eInside : ePartial;

    // y is the first row of r not yet known to be covered. partIn records that some item meets r,
    // partOut that some rows or columns of r are uncovered; once both are set the answer is
    // ePartial.
    bool partIn = false;
    bool partOut = false;
    std::int32_t y = r.top;
    for (const Item* item = m_list.first(); item; item = item->next) {
        const Rect& box = item->value;
        if (box.bottom <= y)
            continue;  // above the rows still to cover, or the rest of a covered band
        if (box.top > y) {
            partOut = true;  // rows y .. box.top are uncovered
            if (partIn || box.top >= r.bottom)
                break;
            y = box.top;
        }
        // Items wholly left of r are skipped; the first item reaching past r.left decides the
        // band.
        if (box.right <= r.left)
            continue;
        if (box.left > r.left) {
            partOut = true;
            if (partIn)
                break;
        }
        if (box.left < r.right) {
            partIn = true;
            if (partOut)
                break;
        }
        // Items of a band are maximal: one that stops short leaves part of the rectangle out.
        if (box.right < r.right)
            break;
        y = box.bottom;
        if (y >= r.bottom)
            break;
    }
    if (!partIn)
        return eOutside;
    // Example: r (0,0,10,10) against bands (0,0,10,5) and (0,7,10,10). The first band sets y to 5,
    // the second starts below 5 and stops the walk, so the answer is ePartial; a second band
    // starting at 5 would carry y to 10, giving eInside.
    return y < r.bottom ? ePartial : eInside;
}

const Region::Item* Region::getNextIntersectingRect(const Item* after, const Rect& r) const
{
    // Bands wholly above r are skipped. The first band starting at or below r.bottom ends the
    // search, because bands are sorted by top.
    for (const Item* item = after ? after->next : m_list.first(); item; item = item->next) {
        const Rect& box = item->value;
        if (box.bottom <= r.top)
            continue;
        if (box.top >= r.bottom)
            return nullptr;
        if (box.right > r.left) {
            if (box.left < r.right)
                return item;
            // Past the rectangle's right in a band reaching its bottom: nothing further meets it.
            if (box.bottom >= r.bottom)
                return nullptr;
        }
    }
    return nullptr;
}

Region::const_intersector::const_intersector(const Region& region, const Rect& rect, const Point& offset)
    : m_region(region)
    , m_single(region.isSingleRect() && !region.m_extents.isEmpty())
    , m_rect(rect)
    , m_offset(offset)
{
    const Rect& extents = region.m_extents;
    if (rect.isEmpty() || extents.isEmpty() || !rect.meets(extents))
        return;
    // In single form, state 1 means the extents are the one part left. State 0 is used when rect
    // covers the whole region, so every item is handed out without testing. Otherwise the walk
    // jumps between items that meet rect.
    if (m_single) {
        m_state = 1;
    } else if (rect.contains(extents)) {
        m_state = 0;
        m_current = region.m_list.first();
    } else {
        m_current = region.getNextIntersectingRect(nullptr, rect);
        m_state = m_current ? 1 : 2;
    }
}

Rect Region::const_intersector::next()
{
    const Rect& box = m_single ? m_region.m_extents : m_current->value;
    const Rect part = m_rect.intersection(box);
    if (m_single) {
        m_state = 2;
    } else {
        // State 0 steps through every item; state 1 asks getNextIntersectingRect for the next item
        // that meets m_rect.
        m_current = m_state == 0 ? m_current->next : m_region.getNextIntersectingRect(m_current, m_rect);
        if (!m_current)
            m_state = 2;
    }
    // Empty parts come back as all-zero rectangles. Other parts move by minus offset: offset (5,5)
    // turns part (10,10,20,20) into (5,5,15,15).
    return part.isEmpty() ? Rect() : part.movedBy(-m_offset.x, -m_offset.y);
}

} // namespace ZV::GP
