#pragma once
// A set of integer rectangles in the y-x banded form of the X Window System's region algebra:
// rectangles grouped in horizontal bands sorted top to bottom and, within a band, left to right;
// all rectangles of a band share top and bottom, bands do not overlap, and rectangles of a band
// neither overlap nor touch. A region whose list holds at most one item is the extents rectangle
// alone (single-rectangle form). The empty region has no items and extents (0, 0, 0, 0).
//
// Items come from one process-wide pool (s_heap), started by Region::init and stopped by the
// matching last Region::deInit. A region is owned by one thread; the pool may be used from any
// thread. Allocating operations throw std::bad_alloc when the pool is exhausted, leaving the
// region consistent as a list.

#include "gp/allocator/RegularAllocator.h"
#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/region/ListItem.h"

#include <cstdint>

namespace ZV::GP {

class Region {
public:
    using Item = DETAIL::ListItem<Rect>;

    // testRect answers.
    enum : int { eInside = 0, eOutside = 1, ePartial = 2 };

    Region() = default;
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Counts a user of the pool; the first one sets it up. Always true. Main thread.
    static bool init();
    // Counts a user less (nothing when there is none); the last one stops the pool. Packets that
    // regions still use are freed only once their items are released. Main thread.
    static void deInit();

    // result = a united with b; result may be a or b.
    static void add(Region& result, const Region& a, const Region& b);
    // result = a intersected with b; result may be a or b.
    static void intersect(Region& result, const Region& a, const Region& b);
    // Intersects this region in place with one rectangle.
    void intersect(const Rect& rect);
    // Adds one rectangle in place without the general band walk. Keeps the band invariants but
    // does not join a band with the band below it.
    void addFast(const Rect& rect);

    // Makes other an equal copy, reusing its items.
    void copyTo(Region& other) const;
    // Takes over other's content and leaves other empty.
    void expropriate(Region& other);
    // Releases every item and makes the region empty.
    void clear();
    // Shifts every rectangle; nothing for the empty region.
    void moveBy(std::int32_t dx, std::int32_t dy);

    // eInside, eOutside (also for an empty rectangle or region) or ePartial.
    int testRect(const Rect& rect) const;
    // The next item after the given one (from the first when null) that meets rect, or null.
    const Item* getNextIntersectingRect(const Item* after, const Rect& rect) const;

    bool isEmpty() const { return m_extents.isEmpty(); }
    // The bounding box of the region.
    const Rect& getExtents() const { return m_extents; }
    // The items (none, or one equal to the extents, in single-rectangle form).
    const Item* getFirstItem() const { return m_list.first(); }
    std::int32_t getItemCount() const { return m_list.count(); }
    bool isSingleRect() const { return m_list.first() == m_list.last(); }

    // A read-only walk over the parts of a region that meet a rectangle, each shifted by minus
    // offset:  for (Region::const_intersector i(region, r, offset); !i.done();) use(i.next());
    // The region must not change during the walk.
    class const_intersector {
    public:
        const_intersector(const Region& region, const Rect& rect, const Point& offset);
        // 0 visiting every item, 1 visiting the items that meet the rectangle, 2 nothing left.
        int state() const { return m_state; }
        bool done() const { return m_state == 2; }
        // The current part (an all-zero rectangle when the current item does not meet the
        // rectangle), then advances. Only while not done.
        Rect next();

    private:
        const Region& m_region;
        bool m_single;
        const Item* m_current = nullptr;
        int m_state = 2;
        Rect m_rect;
        Point m_offset;
    };

    // The pool of all regions' items.
    static DA::RegularAllocator s_heap;

private:
    Item* implNewItem(const Rect& rect);
    void implDeleteItem(Item* item);
    void releaseItems();
    void setSingle(const Rect& rect);
    void recomputeExtents();

    // The first item after the band that starts at item.
    template <typename ItemT>
    static ItemT* bandEnd(ItemT* item)
    {
        const std::int32_t top = item->value.top;
        do
            item = item->next;
        while (item && item->value.top == top);
        return item;
    }

    // The band walk of add and intersect.
    using OverlapFunction = void (*)(Region& result, const Item* a, const Item* aEnd, const Item* b,
                                     const Item* bEnd, std::int32_t top, std::int32_t bottom);
    static void operation(Region& result, const Region& a, const Region& b, OverlapFunction overlap, bool appendA,
                          bool appendB);
    // The band walk into result, which may be a or b; then the extents of what it holds.
    static void operationInto(Region& result, const Region& a, const Region& b, OverlapFunction overlap,
                              bool appendA, bool appendB);
    static void unionOverlapped(Region& result, const Item* a, const Item* aEnd, const Item* b, const Item* bEnd,
                                std::int32_t top, std::int32_t bottom);
    static void intersectOverlapped(Region& result, const Item* a, const Item* aEnd, const Item* b,
                                    const Item* bEnd, std::int32_t top, std::int32_t bottom);
    void appendBand(const Item* begin, const Item* end, std::int32_t top, std::int32_t bottom);
    // Joins a band with the band right above it when they touch and have the same spans; the
    // start of the resulting band.
    Item* coalesce(Item* previousBand, Item* currentBand);

    // addFast's parts.
    bool checkTrivials(const Rect& rect);
    void mergeInBands(const Rect& rect);
    Item* insertRectBeforeCurrentBand(const Rect& piece, Item*& previousBand, Item* band);
    Item* setSingleBandItemTop(Item* item, std::int32_t top, Item* previousBand);
    Item* splitBand(Item* band, std::int32_t y);
    Item* mergeRectInBand(Item* band, std::int32_t left, std::int32_t right);
    Item* mergePreviousBand(Item* previousBand, Item* band);

    DETAIL::CountedListImpl<Rect> m_list;
    Rect m_extents;

    static int s_initCount;
};

} // namespace ZV::GP
