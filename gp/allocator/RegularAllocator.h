#pragma once
// A packet allocator for items of one fixed size: items live in slots of large packets, so that
// many small allocations cost few heap calls. Freed slots are reused first; an empty packet other
// than the first is given back at once; packets grow by doubling up to a cap.
//
// Memory layout: a packet is a 56-byte header followed by its slots; a slot is an 8-byte pointer
// to its packet followed by the item (the item size rounded up to 8 bytes).
//
// Class tree: RegularAllocatorBase keeps the packets and slots (not synchronised) and obtains
// packet memory through two virtual operations; TURegularAllocatorWT makes every operation hold
// one recursive mutex; TURegularAllocator takes packet memory from plain array allocations;
// DA::RegularAllocator is the concrete pool.

#include <cstddef>
#include <mutex>

namespace ZV::GP {

namespace DETAIL {

class RegularAllocatorBase {
public:
    RegularAllocatorBase(std::size_t itemSize, std::size_t firstPacketItems, std::size_t maxPacketItems);
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;

protected:
    virtual ~RegularAllocatorBase() = default;

    // Packet memory (bytes as given); may throw std::bad_alloc.
    virtual void* allocatePacket(std::size_t bytes) = 0;
    virtual void deallocatePacket(void* packet) = 0;

    bool isSetUp() const { return m_setUp; }
    // Starts the pool with its first packet; when the pool is set up already, only cancels a
    // pending tear-down.
    void setUp();
    // Frees every packet and marks the pool not set up. While items are still in use the packets
    // stay until the last of them is released, so that no live item points into freed memory.
    void tearDown();
    // One item's memory. A pool that is not set up is set up for as long as items are in use.
    // Throws std::bad_alloc when no packet can be had.
    void* allocate();
    // Gives an item back; null is ignored.
    void deallocate(void* item);
    // Frees every packet regardless of items in use (only at the pool's destruction).
    void freeAllPackets();

    std::size_t totalBytes() const { return m_totalBytes; }
    std::size_t largestPacket() const { return m_largestPacket; }
    std::size_t nextPacketSize() const { return m_nextPacketSize; }
    std::size_t packetCount() const { return m_packetCount; }
    std::size_t usedItems() const { return m_usedItems; }

private:
    struct Packet;

    Packet* allocNewPacket();
    void linkFree(Packet* packet);
    void unlinkFree(Packet* packet);

    const std::size_t m_slotSize;
    const std::size_t m_firstPacketItems;
    const std::size_t m_maxPacketItems;

    Packet* m_firstPacket = nullptr;
    Packet* m_lastPacket = nullptr;
    Packet* m_firstFree = nullptr;  // packets with free slots
    Packet* m_lastFree = nullptr;
    std::size_t m_packetCount = 0;
    std::size_t m_usedItems = 0;
    std::size_t m_totalBytes = 0;
    std::size_t m_largestPacket = 0;
    std::size_t m_nextPacketSize = 0;
    bool m_setUp = false;
    bool m_tearDownPending = false;
};

// Every operation holds the pool's recursive mutex for that one call.
class TURegularAllocatorWT : protected RegularAllocatorBase {
public:
    using RegularAllocatorBase::RegularAllocatorBase;

    bool isSetUp() const;
    void setUp();
    void tearDown();
    void* allocate();
    void deallocate(void* item);

    // Pool counters, for tests and diagnostics.
    std::size_t totalBytes() const;
    std::size_t largestPacket() const;
    std::size_t nextPacketSize() const;
    std::size_t packetCount() const;
    std::size_t usedItems() const;

protected:
    ~TURegularAllocatorWT() override = default;
    mutable std::recursive_mutex m_mutex;
};

class TURegularAllocator : public TURegularAllocatorWT {
public:
    using TURegularAllocatorWT::TURegularAllocatorWT;

protected:
    // Frees what is left; packets come from this class, so it gives them back.
    ~TURegularAllocator() override;
    void* allocatePacket(std::size_t bytes) override;
    void deallocatePacket(void* packet) override;
};

} // namespace DETAIL

namespace DA {

class RegularAllocator final : public DETAIL::TURegularAllocator {
public:
    using DETAIL::TURegularAllocator::TURegularAllocator;
    ~RegularAllocator() override = default;
};

} // namespace DA

} // namespace ZV::GP
