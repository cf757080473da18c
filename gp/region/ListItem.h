#pragma once
// The doubly linked list under a region. Items are linked and unlinked here; their memory is
// the owner's business (regions take it from their pool).

#include <cstdint>
#include <utility>

namespace ZV::GP::DETAIL {

template <typename T>
struct ListItem {
    ListItem* prev;
    ListItem* next;
    T value;
};

// First item, last item and count. Not synchronised.
template <typename T>
class CountedListImpl {
public:
    using Item = ListItem<T>;

    Item* first() const { return m_first; }
    Item* last() const { return m_last; }
    std::int32_t count() const { return m_count; }
    bool empty() const { return m_first == nullptr; }

    // Links item before position (at the end when position is null).
    void insertBefore(Item* position, Item* item)
    {
        item->next = position;
        item->prev = position ? position->prev : m_last;
        (item->prev ? item->prev->next : m_first) = item;
        (position ? position->prev : m_last) = item;
        ++m_count;
    }

    void append(Item* item) { insertBefore(nullptr, item); }

    void unlink(Item* item)
    {
        (item->prev ? item->prev->next : m_first) = item->next;
        (item->next ? item->next->prev : m_last) = item->prev;
        --m_count;
    }

    // Forgets all items without touching them (their owner has taken or freed them).
    void reset()
    {
        m_first = m_last = nullptr;
        m_count = 0;
    }

    void swap(CountedListImpl& other)
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_count, other.m_count);
    }

private:
    Item* m_first = nullptr;
    Item* m_last = nullptr;
    std::int32_t m_count = 0;
};

} // namespace ZV::GP::DETAIL
