/*
 * Tests Stream through MemoryStream over a local byte array. Each case inits the memory storage
 * with an access mode, sets the byte order, then reads or writes and checks the values, the bytes
 * and the storage state. Reads and writes move one shared position, so the order of calls decides
 * which bytes each value uses.
 */
#include "gp/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ZV::GP::Endian;
using ZV::GP::IStorage;
using ZV::GP::MemoryStream;

TEST(Stream, ByteOrderDecidesHowValuesAreRead)
{
    // Eleven bytes: a 32-bit, a 16-bit and an 8-bit value, then four bytes that big-endian read as
    // -2.
    unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x80, 0xFF, 0xFF, 0xFF, 0xFE};
    MemoryStream stream;
    EXPECT_EQ(stream.getByteOrder(), Endian::eLittleEndian);
    stream.getMemoryStorage().init(IStorage::eAccessRead, bytes, sizeof bytes);
    stream.setByteOrder(Endian::eBigEndian);
    EXPECT_EQ(stream.readU32(), 0x12345678u);
    EXPECT_EQ(stream.readU16(), 0x1234u);
    EXPECT_EQ(stream.readU8(), 0x80u);
    // 0xFF 0xFF 0xFF 0xFE read big-endian is 0xFFFFFFFE, which is -2 as a signed 32-bit value.
    EXPECT_EQ(stream.readS32(), -2);
    // Rewinding lets the same leading bytes be read again in the other byte order.
    stream.getStorage()->seek64(0, IStorage::eSeekBegin);
    stream.setByteOrder(Endian::eLittleEndian);
    EXPECT_EQ(stream.readU32(), 0x78563412u);
    EXPECT_EQ(stream.readU16(), 0x3412u);
    // Only 7 of the 11 bytes are read in this pass, so the state stays OK.
    EXPECT_EQ(stream.readS8(), -128);
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eStateOk);
}

TEST(Stream, BooleansAreOneByte)
{
    unsigned char bytes[] = {0x02, 0x00, 0x00, 0x00};
    MemoryStream stream;
    stream.getMemoryStorage().init(IStorage::eAccessReadWrite, bytes, sizeof bytes);
    // Any non-zero byte, here 0x02, reads as true.
    EXPECT_TRUE(stream.readBoolean());
    EXPECT_FALSE(stream.readBoolean());
    stream.writeBoolean(true);
    stream.writeBoolean(false);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x00);
}

TEST(Stream, WritesSwapUnlessByteOrderIsOne)
{
    unsigned char bytes[8] = {};
    MemoryStream stream;
    stream.getMemoryStorage().init(IStorage::eAccessWrite, bytes, sizeof bytes);
    stream.setByteOrder(Endian::eBigEndian);
    stream.writeU32(0x12345678u);
    stream.setByteOrder(Endian::eLittleEndian);
    stream.writeS32(-2);
    unsigned char const expected[] = {0x12, 0x34, 0x56, 0x78, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    // Four big-endian bytes plus four little-endian bytes fill the 8-byte array exactly, which the
    // storage reports as its end rather than an error.
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eStateEnd);
}

TEST(Stream, BytesNotDeliveredCountAsZero)
{
    unsigned char bytes[] = {0x12, 0x34};
    MemoryStream stream;
    stream.getMemoryStorage().init(IStorage::eAccessRead, bytes, sizeof bytes);
    stream.setByteOrder(Endian::eBigEndian);
    // Only two bytes exist, so the two missing low bytes count as 0 and the storage goes into
    // error.
    EXPECT_EQ(stream.readU32(), 0x12340000u);
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eStateError);
    EXPECT_EQ(stream.readU16(), 0u);
}

TEST(Stream, AClosedMemoryStreamReadsNothing)
{
    MemoryStream stream;
    EXPECT_FALSE(stream.getStorage()->isOpen());
    // Without init the storage is not open and reads yield 0.
    EXPECT_EQ(stream.readU32(), 0u);
}

} // namespace
