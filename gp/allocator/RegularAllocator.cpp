/*
 * Implements a pool of fixed-size items. Memory is obtained in packets: a 56-byte header followed
 * by slots, where each slot starts with an 8-byte pointer back to its packet and then holds the
 * item. Every packet sits on one doubly linked list in creation order. Packets with a free slot
 * also sit on a second list, from whose head allocate takes. Packets grow by doubling up to a
 * maximum, and an emptied packet other than the first is released at once. setUp and tearDown
 * bracket use, with teardown deferred until the last item is returned.
 */
#include "gp/allocator/RegularAllocator.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace ZV::GP::DETAIL {

struct RegularAllocatorBase::Packet {
    Packet* prev;
    Packet* next;
    Packet* prevFree;
    Packet* nextFree;
    std::byte* freeHead;  // first free slot; a free slot's item bytes hold the next one
    // The number of this packet's slots currently handed out.
    std::size_t used;
    std::size_t slots;
};
static_assert(sizeof(void*) == 8, "the pool's layout assumes 8-byte pointers");

namespace {

// This must equal sizeof(Packet): seven 8-byte fields. The constructor's static_assert enforces
// it.
constexpr std::size_t kHeaderSize = 56;
constexpr std::size_t kSlotPointerSize = 8;

std::byte*& nextFreeOf(std::byte* slot)
{
    // A free slot's link lives just past its back-pointer, in the bytes the item will occupy.
    return *reinterpret_cast<std::byte**>(slot + kSlotPointerSize);
}

} // namespace

RegularAllocatorBase::RegularAllocatorBase(std::size_t itemSize, std::size_t firstPacketItems,
                                           std::size_t maxPacketItems)
    : m_slotSize(kSlotPointerSize + (std::max<std::size_t>(itemSize, 8) + 7) / 8 * 8)
    , m_firstPacketItems(firstPacketItems)
    , m_maxPacketItems(maxPacketItems)
{
    static_assert(sizeof(Packet) == kHeaderSize);
}

void RegularAllocatorBase::setUp()
{
    // A second setUp keeps the existing packets and only cancels a teardown that was waiting for
    // items to come back.
    if (m_setUp) {
        m_tearDownPending = false;
        return;
    }
    m_setUp = true;
    m_nextPacketSize = m_firstPacketItems;
    m_largestPacket = 0;
    // A failed first packet is tried again by the first allocation.
    allocNewPacket();
}

void RegularAllocatorBase::tearDown()
{
    if (!m_setUp)
        return;
    // While items are still out, teardown is only recorded; the deallocate that returns the last
    // item performs it.
    if (m_usedItems > 0) {
        m_tearDownPending = true;
        return;
    }
    freeAllPackets();
}

void RegularAllocatorBase::freeAllPackets()
{
    for (Packet* packet = m_firstPacket; packet;) {
        Packet* next = packet->next;
        deallocatePacket(packet);
        packet = next;
    }
    m_firstPacket = m_lastPacket = m_firstFree = m_lastFree = nullptr;
    m_packetCount = m_usedItems = m_totalBytes = m_largestPacket = m_nextPacketSize = 0;
    m_setUp = false;
    m_tearDownPending = false;
}

RegularAllocatorBase::Packet* RegularAllocatorBase::allocNewPacket()
{
    const std::size_t slots = m_nextPacketSize;
    // Example: 16 slots of 24 bytes take 16 * 24 + 56 = 440 bytes.
    const std::size_t bytes = slots * m_slotSize + kHeaderSize;
    void* memory = nullptr;
    try {
        // Only bad_alloc is caught; returning null lets setUp continue and makes allocate throw.
        memory = allocatePacket(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* packet = new (memory) Packet{m_lastPacket, nullptr, nullptr, nullptr, nullptr, 0, slots};
    // Slots are chained in address order.
    std::byte* first = static_cast<std::byte*>(memory) + kHeaderSize;
    for (std::size_t i = 0; i < slots; ++i)
        nextFreeOf(first + i * m_slotSize) = i + 1 < slots ? first + (i + 1) * m_slotSize : nullptr;
    packet->freeHead = slots > 0 ? first : nullptr;

    (m_lastPacket ? m_lastPacket->next : m_firstPacket) = packet;
    m_lastPacket = packet;
    ++m_packetCount;
    if (packet->freeHead)
        linkFree(packet);

    m_totalBytes += bytes;
    m_largestPacket = std::max(m_largestPacket, slots);
    // Doubling happens only after a packet at least as large as any before. With a first size of
    // 16 and a maximum of 100, packets grow 16, 32, 64, 100, 100.
    if (m_nextPacketSize >= m_largestPacket)
        m_nextPacketSize = std::min(m_nextPacketSize * 2, m_maxPacketItems);
    return packet;
}

void RegularAllocatorBase::linkFree(Packet* packet)
{
    packet->prevFree = m_lastFree;
    packet->nextFree = nullptr;
    (m_lastFree ? m_lastFree->nextFree : m_firstFree) = packet;
    m_lastFree = packet;
}

void RegularAllocatorBase::unlinkFree(Packet* packet)
{
    (packet->prevFree ? packet->prevFree->nextFree : m_firstFree) = packet->nextFree;
    (packet->nextFree ? packet->nextFree->prevFree : m_lastFree) = packet->prevFree;
    packet->prevFree = packet->nextFree = nullptr;
}

void* RegularAllocatorBase::allocate()
{
    if (!m_setUp) {
        // Used without being started: the pool lives as long as its items.
        setUp();
        // The pending flag makes the pool free itself once its count of items returns to 0.
        m_tearDownPending = true;
    }
    Packet* packet = m_firstFree;
    // A new packet is made only when no packet has a free slot.
    if (!packet && !(packet = allocNewPacket()))
        throw std::bad_alloc();
    std::byte* slot = packet->freeHead;
    packet->freeHead = nextFreeOf(slot);
    *reinterpret_cast<Packet**>(slot) = packet;
    ++packet->used;
    ++m_usedItems;
    // A full packet leaves the free list, so m_firstFree always has a slot to give.
    if (!packet->freeHead)
        unlinkFree(packet);
    return slot + kSlotPointerSize;
}

void RegularAllocatorBase::deallocate(void* item)
{
    if (!item)
        return;
    std::byte* slot = static_cast<std::byte*>(item) - kSlotPointerSize;
    // The back-pointer written by allocate finds the owning packet without any search.
    Packet* packet = *reinterpret_cast<Packet**>(slot);
    // A full packet is on no free list, so it has to be linked again once a slot comes back.
    const bool wasFull = !packet->freeHead;
    nextFreeOf(slot) = packet->freeHead;
    packet->freeHead = slot;
    --packet->used;
    --m_usedItems;
    if (wasFull)
        linkFree(packet);

    // The first packet is kept even when empty, so an idle pool still holds one packet.
    if (packet->used == 0 && packet != m_firstPacket) {
        unlinkFree(packet);
        (packet->prev ? packet->prev->next : m_firstPacket) = packet->next;
        (packet->next ? packet->next->prev : m_lastPacket) = packet->prev;
        --m_packetCount;
        // This subtracts exactly the size that allocNewPacket added for this packet.
        m_totalBytes -= packet->slots * m_slotSize + kHeaderSize;
        // Growth continues from the size given back.
        if (packet->slots == m_largestPacket)
            m_nextPacketSize = packet->slots;
        deallocatePacket(packet);
    }
    // This completes a teardown deferred by tearDown or by an allocate without setUp.
    if (m_usedItems == 0 && m_tearDownPending)
        freeAllPackets();
}

bool TURegularAllocatorWT::isSetUp() const
{
    // Each wrapper takes m_mutex around exactly one base call, so calls from different threads run
    // one at a time.
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::isSetUp();
}

void TURegularAllocatorWT::setUp()
{
    const std::lock_guard lock(m_mutex);
    RegularAllocatorBase::setUp();
}

void TURegularAllocatorWT::tearDown()
{
    const std::lock_guard lock(m_mutex);
    RegularAllocatorBase::tearDown();
}

void* TURegularAllocatorWT::allocate()
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::allocate();
}

void TURegularAllocatorWT::deallocate(void* item)
{
    const std::lock_guard lock(m_mutex);
    RegularAllocatorBase::deallocate(item);
}

std::size_t TURegularAllocatorWT::totalBytes() const
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::totalBytes();
}

std::size_t TURegularAllocatorWT::largestPacket() const
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::largestPacket();
}

std::size_t TURegularAllocatorWT::nextPacketSize() const
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::nextPacketSize();
}

std::size_t TURegularAllocatorWT::packetCount() const
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::packetCount();
}

std::size_t TURegularAllocatorWT::usedItems() const
{
    const std::lock_guard lock(m_mutex);
    return RegularAllocatorBase::usedItems();
}

TURegularAllocator::~TURegularAllocator()
{
    const std::lock_guard lock(m_mutex);
    // The destructor frees every packet, whether or not items are still allocated.
    freeAllPackets();
}

void* TURegularAllocator::allocatePacket(std::size_t bytes)
{
    // On failure, new[] throws bad_alloc, which allocNewPacket turns into a null packet.
    return new std::byte[bytes];
}

void TURegularAllocator::deallocatePacket(void* packet)
{
    delete[] static_cast<std::byte*>(packet);
}

} // namespace ZV::GP::DETAIL
