#include "commons/system/VersionNumber.h"

namespace zv::commons {

bool isNull(const VersionNumber& version)
{
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    const auto sum = static_cast<std::uint32_t>(version.major) + static_cast<std::uint32_t>(version.minor)
        + static_cast<std::uint32_t>(version.micro) + static_cast<std::uint32_t>(version.fourth);
    return sum == 0;
}

} // namespace zv::commons
