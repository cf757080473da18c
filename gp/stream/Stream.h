#pragma once
// Typed values read from and written to a storage in a chosen byte order. The stream keeps no
// error of its own: after a sequence of calls the caller checks the storage's state (error
// means a value was cut short). Bytes a storage does not deliver count as 0, so every read
// returns a defined value. Not synchronised.

#include "gp/storage/IStorage.h"
#include "gp/stream/Endian.h"

#include <cstdint>

namespace ZV::GP {

class Stream {
public:
    // Binds to the storage (not owned), byte order 1.
    explicit Stream(IStorage* storage) : m_pStorage(storage) {}
    virtual ~Stream() = default;
    Stream(Stream const&) = delete;
    Stream& operator=(Stream const&) = delete;

    void setByteOrder(Endian::eByteOrder order) { m_eByteOrder = order; }
    Endian::eByteOrder getByteOrder() const { return m_eByteOrder; }
    IStorage* getStorage() const { return m_pStorage; }

    std::uint8_t readU8();
    std::int8_t readS8();
    bool readBoolean(); // true when the byte is not 0
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::int32_t readS32();

    void writeBoolean(bool value); // 1 or 0
    void writeU32(unsigned int value);
    void writeS32(int value);

private:
    bool swaps() const { return m_eByteOrder != Endian::eLittleEndian; }

    IStorage* m_pStorage;
    Endian::eByteOrder m_eByteOrder = Endian::eLittleEndian;
};

} // namespace ZV::GP
