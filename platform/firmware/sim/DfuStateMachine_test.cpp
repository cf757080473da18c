/*
 * Exercises DfuStateMachine by feeding DFU class requests to handle(), with time moving only
 * through sleepFor on an installed VirtualClock. The fixture helpers build the setup packets:
 * dnload copies one block into a buffer, getStatus decodes the six-byte status record, and
 * getState reads one state byte. download plays a host that sends 128-byte blocks, waits out each
 * dfuDNBUSY for the reported time and ends with a zero-length block. The tests cover manifestation
 * on tolerant and non-tolerant devices, protocol errors, verification and size failures, abort, a
 * device kept busy, and wrap-around of block numbers.
 */
#include "platform/firmware/sim/DfuStateMachine.h"

#include "platform/darwin/VirtualClock.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace std::chrono_literals;
using namespace platform::firmware::sim;
using Answer = DfuStateMachine::Answer;

namespace {

// Result of one GETSTATUS. The 0xFF defaults stay in place when the request was not acknowledged,
// so a stalled poll never matches a real state or status.
struct Status {
    Answer answer;
    std::uint8_t bStatus = 0xFF;
    std::uint32_t pollTimeout = 0;
    std::uint8_t bState = 0xFF;
};

// The bytes count up from 7 and wrap at 256, so a 300-byte image runs 7..255 and then 0..50, and
// any flipped or missing byte changes it.
std::vector<unsigned char> imageOf(std::size_t size)
{
    std::vector<unsigned char> image(size);
    std::iota(image.begin(), image.end(), 7);
    return image;
}

class DfuStateMachineTest : public ::testing::Test {
protected:
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock installed{clock};
    // With a wTransferSize of 128, these 300 bytes go out as blocks of 128, 128 and 44.
    std::vector<unsigned char> image = imageOf(300);

    // Builds settings against which the fixture's image verifies. By default the attributes
    // describe a downloadable, manifestation-tolerant device.
    DfuStateMachine::Settings settings(std::uint8_t attributes = dfu::bitCanDnload | dfu::bitManifestationTolerant)
    {
        DfuStateMachine::Settings s;
        s.bmAttributes = attributes;
        s.wTransferSize = 128;
        s.pollTimeoutMs = 5;
        s.validImage = image;
        return s;
    }

    static Answer dnload(DfuStateMachine& m, std::uint16_t block, unsigned char const* data, std::uint16_t length)
    {
        std::vector<std::uint8_t> buffer(data, data + length);
        return m.handle({dfu::kClassOut, dfu::DNLOAD, block, 0, length}, buffer.data()).answer;
    }

    static Status getStatus(DfuStateMachine& m)
    {
        std::uint8_t record[6] = {};
        auto const reply = m.handle({dfu::kClassIn, dfu::GETSTATUS, 0, 0, 6}, record);
        if (reply.answer != Answer::Ack)
            return {reply.answer};
        // Layout of the status record: bStatus is in byte 0, bwPollTimeout is little-endian in
        // bytes 1 to 3, and bState is in byte 4. For example, bytes F4 01 00 give 500 ms.
        return {reply.answer, record[0], std::uint32_t(record[1] | record[2] << 8 | record[3] << 16), record[4]};
    }

    static std::uint8_t getState(DfuStateMachine& m)
    {
        std::uint8_t state = 0xFF;
        // Returns 0xFF when the request stalls, and no test expects that value as a state.
        return m.handle({dfu::kClassIn, dfu::GETSTATE, 0, 0, 1}, &state).answer == Answer::Ack ? state : 0xFF;
    }

    // Sends the image in blocks, waiting out each dfuDNBUSY as a host should.
    void download(DfuStateMachine& m, std::vector<unsigned char> const& bytes)
    {
        // Block numbers start at 0 and rise by one per block. For the 300-byte image the blocks
        // are 0, 1 and 2, and the closing zero-length request uses block 3.
        std::uint16_t block = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 128, ++block) {
            auto const length = static_cast<std::uint16_t>(std::min<std::size_t>(128, bytes.size() - at));
            // An ASSERT failure here only returns from this helper, and the calling test carries
            // on.
            ASSERT_EQ(dnload(m, block, bytes.data() + at, length), Answer::Ack);
            // A GETSTATUS sent before the reported poll time has passed is a protocol error, so
            // each poll first sleeps the timeout the previous poll asked for.
            for (auto s = getStatus(m); s.bState != dfu::dfuDNLOAD_IDLE; s = getStatus(m)) {
                ASSERT_EQ(s.bState, dfu::dfuDNBUSY);
                platform::darwin::sleepFor(std::chrono::milliseconds(s.pollTimeout));
            }
        }
        ASSERT_EQ(dnload(m, block, nullptr, 0), Answer::Ack);
    }
};

TEST_F(DfuStateMachineTest, TolerantDeviceManifestsAndReturnsToIdle)
{
    DfuStateMachine m(settings());
    download(m, image);
    // The closing zero-length block leaves the machine in dfuMANIFEST_SYNC. The next GETSTATUS
    // starts manifestation and asks the host to wait 500 ms.
    EXPECT_EQ(getState(m), dfu::dfuMANIFEST_SYNC);
    auto const manifest = getStatus(m);
    EXPECT_EQ(manifest.bState, dfu::dfuMANIFEST);
    EXPECT_EQ(manifest.pollTimeout, 500u);
    platform::darwin::sleepFor(500ms);
    EXPECT_EQ(getState(m), dfu::dfuMANIFEST_SYNC); // DFU 1.1, A.2.8
    // After manifestation, a tolerant device goes back to dfuIDLE on the next status poll and
    // keeps the image.
    EXPECT_EQ(getStatus(m).bState, dfu::dfuIDLE);
    ASSERT_NE(m.manifestedImage(), nullptr);
    EXPECT_EQ(*m.manifestedImage(), image);
    // Two blocks of 128 and one of 44, each answered once with dfuDNBUSY of 5 ms.
    EXPECT_EQ(m.demandedPollMs(), 15u);
}

TEST_F(DfuStateMachineTest, DeviceThatIsNotTolerantWaitsForResetAfterManifestation)
{
    // Without bitManifestationTolerant the machine does not return to idle. It reports
    // waitingForReset once the 500 ms of manifestation are over, and the image stays manifested.
    DfuStateMachine m(settings(dfu::bitCanDnload | dfu::bitWillDetach));
    download(m, image);
    EXPECT_EQ(getStatus(m).bState, dfu::dfuMANIFEST);
    EXPECT_FALSE(m.waitingForReset());
    platform::darwin::sleepFor(500ms);
    EXPECT_TRUE(m.waitingForReset());
    EXPECT_NE(m.manifestedImage(), nullptr);
}

TEST_F(DfuStateMachineTest, RequestsWhileBusyAreProtocolErrors)
{
    DfuStateMachine m(settings());
    ASSERT_EQ(dnload(m, 0, image.data(), 128), Answer::Ack);
    EXPECT_EQ(getStatus(m).bState, dfu::dfuDNBUSY);
    // This wait is one millisecond short of the 5 ms poll timeout, so the poll stalls and puts the
    // machine into dfuERROR with errSTALLEDPKT.
    platform::darwin::sleepFor(4ms);
    EXPECT_EQ(getStatus(m).answer, Answer::Stall);
    EXPECT_EQ(m.state(), dfu::dfuERROR);
    EXPECT_EQ(m.status(), dfu::errSTALLEDPKT);
}

TEST_F(DfuStateMachineTest, ReportedPollTimeoutMayExceedTheRealBusyTime)
{
    auto s = settings();
    s.pollTimeoutMs = 5000;
    // The machine leaves dfuDNBUSY after busyTime (1 s), even though it told the host to wait 5000
    // ms.
    s.busyTime = 1s;
    DfuStateMachine m(s);
    ASSERT_EQ(dnload(m, 0, image.data(), 128), Answer::Ack);
    EXPECT_EQ(getStatus(m).pollTimeout, 5000u);
    platform::darwin::sleepFor(1s);
    EXPECT_EQ(getStatus(m).bState, dfu::dfuDNLOAD_IDLE);
}

TEST_F(DfuStateMachineTest, BadBlocksStallIntoError)
{
    struct Case {
        char const* name;
        std::uint16_t block;
        std::uint16_t length;
        std::uint8_t status;
    };
    // Each case gets a fresh machine. The cases are block 1 sent without block 0, 129 bytes
    // against a wTransferSize of 128, and a zero-length DNLOAD as the very first block, which
    // stalls with errNOTDONE rather than errADDRESS.
    for (auto const& c : {Case{"wrong block number", 1, 128, dfu::errADDRESS},
                          Case{"longer than wTransferSize", 0, 129, dfu::errADDRESS},
                          Case{"end before any data", 0, 0, dfu::errNOTDONE}}) {
        SCOPED_TRACE(c.name);
        DfuStateMachine m(settings());
        std::vector<unsigned char> data(c.length);
        EXPECT_EQ(dnload(m, c.block, data.data(), c.length), Answer::Stall);
        EXPECT_EQ(m.state(), dfu::dfuERROR);
        EXPECT_EQ(m.status(), c.status);
    }
}

TEST_F(DfuStateMachineTest, ImageLargerThanTheFlashIsRefused)
{
    auto s = settings();
    // With a capacity of 200, the first block of 128 bytes fits, but the second would bring the
    // total to 256, so it stalls with errADDRESS.
    s.capacity = 200;
    DfuStateMachine m(s);
    ASSERT_EQ(dnload(m, 0, image.data(), 128), Answer::Ack);
    ASSERT_EQ(getStatus(m).bState, dfu::dfuDNBUSY);
    platform::darwin::sleepFor(5ms);
    ASSERT_EQ(getStatus(m).bState, dfu::dfuDNLOAD_IDLE);
    EXPECT_EQ(dnload(m, 1, image.data() + 128, 128), Answer::Stall);
    EXPECT_EQ(m.status(), dfu::errADDRESS);
}

TEST_F(DfuStateMachineTest, ImageThatFailsVerificationIsNotManifested)
{
    DfuStateMachine m(settings());
    auto damaged = image;
    // Flips one bit in the second block. Every block is still accepted, and the damage shows only
    // at the status poll after the final block, as errVERIFY in dfuERROR.
    damaged[200] ^= 1;
    download(m, damaged);
    auto const s = getStatus(m);
    EXPECT_EQ(s.bState, dfu::dfuERROR);
    EXPECT_EQ(s.bStatus, dfu::errVERIFY);
    EXPECT_EQ(m.manifestedImage(), nullptr);
    // DFU 1.1, A.2.11: only DFU_CLRSTATUS leaves dfuERROR.
    EXPECT_EQ(m.handle({dfu::kClassOut, dfu::ABORT, 0, 0, 0}, nullptr).answer, Answer::Stall);
    EXPECT_EQ(m.handle({dfu::kClassOut, dfu::CLRSTATUS, 0, 0, 0}, nullptr).answer, Answer::Ack);
    EXPECT_EQ(getState(m), dfu::dfuIDLE);
}

TEST_F(DfuStateMachineTest, TruncatedImageFailsVerification)
{
    DfuStateMachine m(settings());
    // Sends two full blocks and a zero-length end at block 2. The 256 bytes arrive in order but
    // fail verification against the 300-byte valid image.
    download(m, std::vector<unsigned char>(image.begin(), image.begin() + 256));
    EXPECT_EQ(getStatus(m).bStatus, dfu::errVERIFY);
}

TEST_F(DfuStateMachineTest, AbortDiscardsThePartialImage)
{
    DfuStateMachine m(settings());
    ASSERT_EQ(dnload(m, 0, image.data(), 128), Answer::Ack);
    ASSERT_EQ(getStatus(m).bState, dfu::dfuDNBUSY);
    platform::darwin::sleepFor(5ms);
    ASSERT_EQ(getStatus(m).bState, dfu::dfuDNLOAD_IDLE);
    // ABORT from dfuDNLOAD_IDLE drops the 128 bytes received so far, so the next download must
    // begin at block 0 again.
    EXPECT_EQ(m.handle({dfu::kClassOut, dfu::ABORT, 0, 0, 0}, nullptr).answer, Answer::Ack);
    EXPECT_EQ(getState(m), dfu::dfuIDLE);
    EXPECT_TRUE(m.received().empty());
    download(m, image); // starts again at block 0
    EXPECT_EQ(m.received(), image);
}

TEST_F(DfuStateMachineTest, KeptBusyDeviceNeverTakesTheBlock)
{
    DfuStateMachine m(settings());
    // Set before the first block: a hundred polls, each waiting its reported timeout, all still
    // see dfuDNBUSY.
    m.keepBusy();
    ASSERT_EQ(dnload(m, 0, image.data(), 128), Answer::Ack);
    for (int i = 0; i < 100; ++i) {
        auto const s = getStatus(m);
        ASSERT_EQ(s.bState, dfu::dfuDNBUSY);
        platform::darwin::sleepFor(std::chrono::milliseconds(s.pollTimeout));
    }
}

TEST_F(DfuStateMachineTest, BlockNumbersWrapAt16Bits)
{
    // Sends 65537 one-byte blocks with no busy polls, so the block number wraps through the cast.
    // The byte at index 65536 goes out as block 0, and the closing zero-length request goes out as
    // block 1.
    image = imageOf(65537);
    auto s = settings();
    s.wTransferSize = 1;
    s.busyPollsPerBlock = 0;
    s.validImage = image;
    DfuStateMachine m(s);
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(dnload(m, static_cast<std::uint16_t>(i), &image[i], 1), Answer::Ack) << i;
        ASSERT_EQ(getStatus(m).bState, dfu::dfuDNLOAD_IDLE);
    }
    EXPECT_EQ(dnload(m, 1, nullptr, 0), Answer::Ack);
    EXPECT_EQ(getStatus(m).bState, dfu::dfuMANIFEST);
}

} // namespace
