/*
 * Serves GetDeviceInfo with a copy of the stored record, zeroing the two bytes at the version
 * offset for the first versionZeroAnswers calls. Other selectors return kIOReturnUnsupported, and
 * a set failure code returns before any copy; every call is counted either way.
 */
#include "platform/iokit/sim/LegacyDriver.h"

#include <algorithm>
#include <cstring>

namespace platform::iokit::sim {
namespace {
constexpr std::uint32_t kGetDeviceInfo = 3;
constexpr std::size_t kVersionOffset = 104;
} // namespace

LegacyDriver::LegacyDriver(std::vector<std::uint8_t> record, int versionZeroAnswers, IOReturn failure)
    : m_record(std::move(record)), m_versionZeroAnswers(versionZeroAnswers), m_failure(failure)
{
}

IOReturn LegacyDriver::callMethod(std::uint32_t selector, void* outStruct, std::size_t& outSize)
{
    ++m_calls;
    if (selector != kGetDeviceInfo)
        return kIOReturnUnsupported;
    if (m_failure != kIOReturnSuccess)
        return m_failure;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::uint8_t> answer = m_record;
    if (m_versionZeroAnswers > 0) {
        --m_versionZeroAnswers;
        // Bounded by the record size, so a record shorter than the offset plus two is zeroed only
        // where it has bytes.
        for (std::size_t i = kVersionOffset; i < std::min(answer.size(), kVersionOffset + 2); ++i)
            answer[i] = 0;
    }
    // outSize becomes the number of bytes copied: the smaller of the caller's room and the record.
    outSize = std::min(outSize, answer.size());
    std::memcpy(outStruct, answer.data(), outSize);
    return kIOReturnSuccess;
}

} // namespace platform::iokit::sim
