/*
 * Builds the IOMedia-like chain for a block device name by resolving its link under
 * sys/class/block in the system root. A partition yields itself and then its parent disk; a whole
 * disk yields one entry.
 */
#include "platform/iokit/media/Media.h"

#include "platform/darwin/system/Sysctl.h"

#include <filesystem>
#include <fstream>

namespace platform::iokit::media {
namespace {

namespace fs = std::filesystem;

bool optical(const fs::path& device) {
  std::ifstream in(device / "device/type");
  int type = -1;
  // A missing or non-numeric file leaves type at -1, so the result is false.
  return (in >> type) && type == 5;
}

}  // namespace

std::vector<Media> mediaChain(const std::string& bsdName) {
  std::vector<Media> chain;
  // Names with a slash, "." and ".." are refused, so the joined path cannot leave sys/class/block.
  if (bsdName.empty() || bsdName.find('/') != std::string::npos || bsdName == "." || bsdName == "..")
    return chain;
  std::error_code ec;
  const fs::path device = fs::canonical(platform::darwin::systemRoot() / "sys/class/block" / bsdName, ec);
  if (ec) return chain;
  // The canonical path of a partition sits inside its disk's directory, so its parent is the disk:
  // .../block/sda/sda1 gives sda.
  if (fs::exists(device / "partition", ec)) {
    chain.push_back(Media{bsdName, false, false, false});
    const fs::path disk = device.parent_path();
    const bool cd = optical(disk);
    chain.push_back(Media{disk.filename().string(), true, cd, false});
  } else {
    chain.push_back(Media{bsdName, true, optical(device), false});
  }
  return chain;
}

}  // namespace platform::iokit::media
