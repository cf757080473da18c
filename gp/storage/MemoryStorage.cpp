/*
 * Moves bytes between a caller's block and a buffer while keeping a position and switching among
 * the ok, end and error states. Read and write share one transfer routine and differ only in the
 * direction of the copy. Seeking never clamps: any target outside the block is refused with the
 * error state.
 */
#include "gp/storage/MemoryStorage.h"

#include <cstring>

namespace ZV::GP {

bool MemoryStorage::init(eAccessMode access, void* data, unsigned long size)
{
    m_pData = static_cast<unsigned char*>(data);
    m_size = size;
    m_pos = 0;
    m_eAccessMode = access;
    m_eState = eStateOk;
    return true;
}

template <typename Copy>
unsigned long MemoryStorage::transfer(unsigned long count, Copy copy)
{
    if (!canTransfer())
        return 0;
    // Example: size 10, position 8 and count 3 leave 2 to copy; the shortfall sets error, the
    // position becomes 10, and the end check below then keeps error because transfer is no longer
    // allowed.
    unsigned long long const remaining = m_size - m_pos;
    if (count > remaining) {
        count = static_cast<unsigned long>(remaining);
        m_eState = eStateError;
    }
    if (count)
        copy(m_pData + m_pos, count);
    m_pos += count;
    if (m_pos == m_size && canTransfer())
        m_eState = eStateEnd;
    return count;
}

unsigned long MemoryStorage::read(void* dst, unsigned long count)
{
    return transfer(count, [dst](unsigned char const* block, unsigned long n) { std::memcpy(dst, block, n); });
}

unsigned long MemoryStorage::write(void const* src, unsigned long count)
{
    return transfer(count, [src](unsigned char* block, unsigned long n) { std::memcpy(block, src, n); });
}

long long MemoryStorage::getPos64() const
{
    return isOpen() ? static_cast<long long>(m_pos) : -1;
}

void MemoryStorage::seek64(long long offset, eSeekMode mode)
{
    if (!isOpen() || (mode == eSeekCurrent && !canTransfer()))
        return;
    // In 128 bits, so that no offset, however large, can wrap the target into the block.
    __int128 target = m_pos;
    // An unknown mode matches no case, so the target stays the current position and the seek only
    // recomputes the state.
    switch (mode) {
    case eSeekBegin: target = offset; break;
    case eSeekCurrent: target = static_cast<__int128>(m_pos) + offset; break;
    case eSeekEnd: target = static_cast<__int128>(m_size) + offset; break;
    }
    if (target < 0 || target > static_cast<__int128>(m_size)) {
        m_eState = eStateError;
        return;
    }
    m_pos = static_cast<unsigned long long>(target);
    m_eState = m_pos == m_size ? eStateEnd : eStateOk;
}

} // namespace ZV::GP
