#pragma once
// A storage over a block of bytes that belongs to the caller, who keeps it alive for the
// storage's lifetime. It never grows and never frees the block.

#include "gp/storage/IStorage.h"

namespace ZV::GP {

class MemoryStorage : public IStorage {
public:
    // Binds the storage to the block: position 0, the given access mode, state ok. Always true.
    bool init(eAccessMode access, void* data, unsigned long size);

    // Copies what remains (or what fits) when fewer than `count` bytes do, and then sets the
    // error state; reaching the end sets the end state. The access mode is not consulted.
    unsigned long read(void* dst, unsigned long count) override;
    unsigned long write(void const* src, unsigned long count) override;
    long long getPos64() const override;
    // Targets from 0 to the size inclusive become the position (end state at the size, ok
    // below it); any other target sets the error state and keeps the position. Seeking from
    // the current position is refused in the error state; a closed storage does not move.
    void seek64(long long offset, eSeekMode mode) override;

private:
    // Moves what remains of `count` bytes at the position with copy(block, n), sets the error
    // state when fewer remain, advances and notes the end; read and write differ only in copy.
    template <typename Copy>
    unsigned long transfer(unsigned long count, Copy copy);

    unsigned char* m_pData = nullptr;
    unsigned long long m_size = 0;
    unsigned long long m_pos = 0;
};

} // namespace ZV::GP
