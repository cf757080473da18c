/*
 * Simulates the control requests of a device in DFU mode. handle takes each class request, sends
 * downloads to download and status polls to getStatus, and stalls whatever the current state
 * forbids. No timer drives the time-bound states: advance applies them lazily at the start of
 * every handle or state call, comparing the process clock with m_busyUntil and m_manifestUntil.
 * getStatus moves each block through dfuDNBUSY and starts verification and manifestation after the
 * last block. finishManifestation then copies the received bytes into the manifested image.
 */
#include "platform/firmware/sim/DfuStateMachine.h"

#include <algorithm>
#include <chrono>

namespace platform::firmware::sim {

using namespace dfu;

DfuStateMachine::DfuStateMachine(Settings settings) : m_settings(std::move(settings)) {}

void DfuStateMachine::advance()
{
    auto const now = darwin::now();
    // Busy ends in dfuDNLOAD_SYNC rather than idle, so the next GETSTATUS decides between another
    // busy answer and dfuDNLOAD_IDLE.
    if (m_state == dfuDNBUSY && now >= m_busyUntil)
        m_state = dfuDNLOAD_SYNC;
    if (m_state == dfuMANIFEST && now >= m_manifestUntil)
        finishManifestation();
}

void DfuStateMachine::finishManifestation()
{
    // Outside dfuMANIFEST this does nothing, so a caller may invoke it before a reset without
    // checking the state.
    if (m_state != dfuMANIFEST)
        return;
    m_manifestation = Manifestation::Done;
    m_manifestedImage = m_received;
    // DFU 1.1, A.2.8: a tolerant device is back in dfuMANIFEST-SYNC, the other kind waits for
    // a reset.
    m_state = tolerant() ? dfuMANIFEST_SYNC : dfuMANIFEST_WAIT_RESET;
}

dfu::State DfuStateMachine::state()
{
    advance();
    return m_state;
}

bool DfuStateMachine::waitingForReset() { return state() == dfuMANIFEST_WAIT_RESET; }

void DfuStateMachine::fail(dfu::Status status)
{
    m_state = dfuERROR;
    m_status = status;
}

void DfuStateMachine::discard()
{
    m_received.clear();
    m_nextBlock = 0;
}

DfuStateMachine::Reply DfuStateMachine::stall(dfu::Status status)
{
    fail(status);
    return {Answer::Stall, 0};
}

DfuStateMachine::Reply DfuStateMachine::handle(ControlSetup const& setup, std::uint8_t* data)
{
    advance();
    // DFU 1.1, A.2.5 and A.2.8: the device cannot answer while it is busy programming or
    // manifesting; any request then is a protocol error.
    if (m_state == dfuDNBUSY || m_state == dfuMANIFEST)
        return stall(errSTALLEDPKT);
    // A device waiting for a reset refuses every request but keeps its state and status.
    if (m_state == dfuMANIFEST_WAIT_RESET)
        return {Answer::Stall, 0};

    bool const in = (setup.bmRequestType & 0x80) != 0;
    switch (setup.bRequest) {
    case GETSTATUS:
        if (in)
            return getStatus(setup, data);
        break;
    case GETSTATE:
        if (in) {
            if (setup.wLength >= 1)
                data[0] = m_state;
            // With wLength 0 nothing is written, and the reply length is 0.
            return {Answer::Ack, std::min<std::uint32_t>(setup.wLength, 1)};
        }
        break;
    case DNLOAD:
        if (!in)
            return download(setup, data);
        break;
    case ABORT:
        // DFU 1.1, A.2.3 to A.2.7: abort returns to dfuIDLE from every idle or sync state;
        // dfuERROR is left only by DFU_CLRSTATUS.
        if (!in && m_state != dfuERROR) {
            discard();
            m_state = dfuIDLE;
            return {Answer::Ack, 0};
        }
        break;
    case CLRSTATUS:
        if (!in && m_state == dfuERROR) {
            discard();
            m_state = dfuIDLE;
            m_status = OK;
            return {Answer::Ack, 0};
        }
        break;
    default:
        break;
    }
    // In dfuERROR a wrong request stalls without changing the state (A.2.11).
    return stall(m_state == dfuERROR ? m_status : errSTALLEDPKT);
}

DfuStateMachine::Reply DfuStateMachine::download(ControlSetup const& setup, std::uint8_t const* data)
{
    if ((m_settings.bmAttributes & bitCanDnload) == 0)
        return stall(errSTALLEDPKT);
    if (setup.wLength == 0) {
        // A zero-length block ends the download (DFU 1.1, 6.1.1); only after some data.
        if (m_state != dfuDNLOAD_IDLE)
            return stall(errNOTDONE);
        m_state = dfuMANIFEST_SYNC;
        m_manifestation = Manifestation::NotStarted;
        return {Answer::Ack, 0};
    }
    if (m_state != dfuIDLE && m_state != dfuDNLOAD_IDLE)
        return stall(errSTALLEDPKT);
    // The first block after dfuIDLE drops the previous download's data and restarts the block
    // count at 0.
    if (m_state == dfuIDLE)
        discard();
    // Blocks must arrive in order: after three blocks m_nextBlock is 3, so only wValue 3 is taken.
    // With the defaults, 128 blocks of 4096 bytes fill the 524288-byte capacity exactly, and a
    // 129th stalls.
    if (setup.wLength > m_settings.wTransferSize || setup.wValue != m_nextBlock)
        return stall(errADDRESS);
    if (m_received.size() + setup.wLength > m_settings.capacity)
        return stall(errADDRESS);
    m_received.insert(m_received.end(), data, data + setup.wLength);
    ++m_nextBlock; // 16-bit, wraps as the block number on the wire does
    // The budget of busy answers is refilled for each block.
    m_busyLeft = m_settings.busyPollsPerBlock;
    m_state = dfuDNLOAD_SYNC;
    return {Answer::Ack, 0};
}

DfuStateMachine::Reply DfuStateMachine::getStatus(ControlSetup const& setup, std::uint8_t* data)
{
    std::uint32_t pollTimeout = 0;
    if (m_state == dfuDNLOAD_SYNC) {
        // With the defaults, the first GETSTATUS after a block answers dfuDNBUSY with 1 ms, and
        // the device stays busy for that time. The next GETSTATUS after it gives dfuDNLOAD_IDLE,
        // while a poll inside the busy time stalls in handle.
        if (m_keepBusy || m_busyLeft > 0) {
            if (m_busyLeft > 0)
                --m_busyLeft;
            pollTimeout = m_settings.pollTimeoutMs;
            m_demandedPollMs += pollTimeout;
            m_busyUntil = darwin::now() + m_settings.busyTime.value_or(std::chrono::milliseconds(pollTimeout));
            m_state = dfuDNBUSY;
        } else {
            m_state = dfuDNLOAD_IDLE;
        }
    } else if (m_state == dfuMANIFEST_SYNC) {
        if (m_manifestation == Manifestation::NotStarted) {
            // The whole received image must equal validImage. A mismatch puts errVERIFY and
            // dfuERROR into this same status record.
            if (m_settings.verifiesImage && m_received != m_settings.validImage) {
                fail(errVERIFY);
            } else {
                pollTimeout = m_settings.manifestTimeoutMs;
                m_manifestUntil = darwin::now() + std::chrono::milliseconds(pollTimeout);
                m_state = dfuMANIFEST;
                m_manifestation = Manifestation::Running;
            }
        } else if (m_manifestation == Manifestation::Done) {
            // DFU 1.1, A.2.7: a tolerant device that has finished goes back to dfuIDLE.
            m_state = dfuIDLE;
        }
    }
    // The record holds the status, bwPollTimeout as three little-endian bytes (500 gives F4 01
    // 00), the state after this poll, and an iString of 0.
    std::uint8_t const record[6] = {m_status,
                                    static_cast<std::uint8_t>(pollTimeout & 0xFF),
                                    static_cast<std::uint8_t>((pollTimeout >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((pollTimeout >> 16) & 0xFF),
                                    m_state,
                                    0};
    // A shorter wLength gets only the first bytes of the record.
    std::uint32_t const length = std::min<std::uint32_t>(setup.wLength, sizeof record);
    std::copy_n(record, length, data);
    return {Answer::Ack, length};
}

} // namespace platform::firmware::sim
