#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"

#include "platform/firmware/PlaceholderImage.h"

namespace ZV::FW {

#ifdef ZV_FIRMWARE_IMAGE_BYTES
// The bytes of the image file named by the build setting, generated at configure time.
constinit const std::array<unsigned char, VireoPilotaQ7Size> VireoPilotaQ7 = {{
#include ZV_FIRMWARE_IMAGE_BYTES
}};
const bool VireoPilotaQ7IsPlaceholder = false;
#else
constinit const std::array<unsigned char, VireoPilotaQ7Size> VireoPilotaQ7 =
    platform::firmware::makePlaceholderImage<VireoPilotaQ7Size>(VireoPilotaQ7Version);
const bool VireoPilotaQ7IsPlaceholder = true;
#endif

} // namespace ZV::FW
