#pragma once
// Storage media as IOKit's IOMedia objects describe them, for one block device: the device
// itself (IOBSDNameMatching) and its parents in the IOService plane up to the whole disk. Read on
// Linux from /sys/class/block under platform::darwin::systemRoot(). Each call reads afresh; any
// thread; blocks only on those small reads; owns nothing.
#include <string>
#include <vector>

namespace platform::iokit::media {

struct Media {
  std::string bsdName;  // "sda1", "sr0"
  bool whole = false;   // the "Whole" property: the entire disk, not a partition
  // Conformance to IOCDMedia / IODVDMedia: a whole disk of SCSI peripheral type 5 (CD/DVD
  // device, SPC-4 6.4.2). Linux does not tell the disc's kind from sysfs: such media count as
  // CD media.
  bool cdMedia = false;
  bool dvdMedia = false;
};

// The media from the named block device up to its whole disk, the device first; empty when no
// block device has that name.
std::vector<Media> mediaChain(const std::string& bsdName);

}  // namespace platform::iokit::media
