#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"

namespace ZV::FW {

// The bytes of the image the build embeds: the file named by the build setting
// ZV_FIRMWARE_IMAGE, or the placeholder the build generated without one (updater/CMakeLists.txt).
constinit const std::array<unsigned char, VireoPilotaQ7Size> VireoPilotaQ7 = {{
#include ZV_FIRMWARE_IMAGE_BYTES
}};
const bool VireoPilotaQ7IsPlaceholder = ZV_FIRMWARE_IS_PLACEHOLDER != 0;

} // namespace ZV::FW
