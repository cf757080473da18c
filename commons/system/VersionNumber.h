#pragma once
// A four-part version number (major.minor.micro.fourth). All parts zero stands for a version
// that has not been read yet.

#include <cstdint>

namespace zv::commons {

struct VersionNumber {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t micro = 0;
    std::int32_t fourth = 0;
};

// True when the four parts add up to 0 in 32-bit arithmetic (wrapping). For the non-negative
// parts the system stores this is exactly the all-zero version.
bool isNull(const VersionNumber& version);

} // namespace zv::commons
