/*
 * Tests MemoryStorage over a ten-byte block set up for reading: a closed storage refuses
 * everything, short reads and out-of-range seeks set the error state, and writes go through
 * despite the read access mode.
 */
#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using ZV::GP::IStorage;
using ZV::GP::MemoryStorage;

class TenBytes : public ::testing::Test {
protected:
    void SetUp() override { m_storage.init(IStorage::eAccessRead, m_bytes, sizeof m_bytes); }

    unsigned char m_bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStorage m_storage;
};

TEST(MemoryStorageClosed, RefusesEverything)
{
    MemoryStorage storage;
    unsigned char byte = 0;
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.read(&byte, 1), 0u);
    EXPECT_EQ(storage.getPos64(), -1);
    storage.seek64(0, IStorage::eSeekBegin);
    EXPECT_EQ(storage.getState(), IStorage::eStateClosed);
}

TEST_F(TenBytes, ReadsInStepsUntilCutShort)
{
    unsigned char buffer[4];
    // Reads of 4 get 4, 4, then the last 2 with an error, then nothing; the short read leaves 8
    // and 9 in the buffer's first two bytes.
    struct Step {
        unsigned long got;
        IStorage::eState state;
    } const steps[] = {{4, IStorage::eStateOk}, {4, IStorage::eStateOk}, {2, IStorage::eStateError},
                       {0, IStorage::eStateError}};
    for (Step const& step : steps) {
        EXPECT_EQ(m_storage.read(buffer, 4), step.got);
        EXPECT_EQ(m_storage.getState(), step.state);
    }
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[1], 9);
}

TEST_F(TenBytes, ReadingExactlyAllReachesTheEnd)
{
    unsigned char buffer[10];
    EXPECT_EQ(m_storage.read(buffer, 10), 10u);
    EXPECT_EQ(m_storage.getState(), IStorage::eStateEnd);
    EXPECT_EQ(m_storage.read(buffer, 1), 0u);
    EXPECT_EQ(m_storage.getState(), IStorage::eStateError);
}

TEST_F(TenBytes, SeeksWithinTheBlockOnly)
{
    // Steps run in order on one storage, each starting where the last left it. Out-of-range
    // targets keep position 10, and LLONG_MAX from 6 and LLONG_MIN from the end fail without
    // wrapping. The unknown mode 7 keeps the position and sets end because it sits at the size.
    struct Step {
        long long offset;
        IStorage::eSeekMode mode;
        long long pos;
        IStorage::eState state;
    } const steps[] = {
        {0, IStorage::eSeekEnd, 10, IStorage::eStateEnd},
        {1, IStorage::eSeekEnd, 10, IStorage::eStateError},
        {-11, IStorage::eSeekEnd, 10, IStorage::eStateError},
        {-3, IStorage::eSeekCurrent, 10, IStorage::eStateError}, // refused in the error state
        {0, IStorage::eSeekBegin, 0, IStorage::eStateOk},
        {4, IStorage::eSeekCurrent, 4, IStorage::eStateOk},
        {-4, IStorage::eSeekEnd, 6, IStorage::eStateOk},
        {LLONG_MAX, IStorage::eSeekCurrent, 6, IStorage::eStateError},
        {LLONG_MIN, IStorage::eSeekEnd, 6, IStorage::eStateError},
        {10, IStorage::eSeekBegin, 10, IStorage::eStateEnd},
        {0, static_cast<IStorage::eSeekMode>(7), 10, IStorage::eStateEnd},
    };
    for (Step const& step : steps) {
        m_storage.seek64(step.offset, step.mode);
        EXPECT_EQ(m_storage.getPos64(), step.pos) << step.offset << " from " << step.mode;
        EXPECT_EQ(m_storage.getState(), step.state) << step.offset << " from " << step.mode;
    }
}

TEST_F(TenBytes, WritesWhatFitsIgnoringTheAccessMode)
{
    unsigned char const data[] = {0xAA, 0xBB, 0xCC};
    m_storage.seek64(8, IStorage::eSeekBegin);
    // From position 8 only two of the three bytes fit, although the storage was set up with read
    // access only.
    EXPECT_EQ(m_storage.write(data, 3), 2u);
    EXPECT_EQ(m_storage.getState(), IStorage::eStateError);
    EXPECT_EQ(m_bytes[8], 0xAA);
    EXPECT_EQ(m_bytes[9], 0xBB);
    EXPECT_EQ(m_storage.getPos(), 10);
}

} // namespace
