#pragma once
// The user client of the maker's legacy audio driver, simulated: method 3 (GetDeviceInfo)
// copies a device-information record into the caller's structure. The driver may answer
// version 0 ("no information yet") a number of times first, or fail with a code.

#include "platform/iokit/Backend.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::iokit::sim {

class LegacyDriver final : public backend::UserClient {
public:
    // record: the bytes answered (the real record is 110 bytes, version at offset 104).
    explicit LegacyDriver(std::vector<std::uint8_t> record, int versionZeroAnswers = 0,
                          IOReturn failure = kIOReturnSuccess);

    IOReturn callMethod(std::uint32_t selector, void* outStruct, std::size_t& outSize) override;
    int calls() const { return m_calls.load(); }

private:
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_record;
    int m_versionZeroAnswers;
    IOReturn m_failure;
    std::atomic<int> m_calls{0};
};

} // namespace platform::iokit::sim
