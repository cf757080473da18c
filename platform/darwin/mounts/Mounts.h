#pragma once
// Mounted file systems (getmntinfo) and the volumes behind them (the file manager's mounted
// volume URLs with name and UUID), read on Linux from /proc/self/mountinfo (through libmount),
// /dev/disk/by-label, /dev/disk/by-uuid and libblkid. Every path is read under systemRoot() (system/Sysctl.h), so
// tests point the whole lot at a fixture tree. Each call reads afresh; any thread; blocks only
// on those reads (libblkid may read its cache or probe a device the process may open).
#include <cstdint>
#include <string>
#include <vector>

namespace platform::darwin {

// Mount flags. Linux has neither; they are derived:
//   MNT_DONTBROWSE   the mount point lies in a system area a user does not browse: /boot, /efi,
//                    /proc, /sys, /dev, /snap, /var, /tmp, or /run except /run/media;
//   MNT_AUTOMOUNTED  the file system is an automounter's (autofs) or mounted on one.
inline constexpr std::uint32_t MNT_DONTBROWSE = 0x00100000;
inline constexpr std::uint32_t MNT_AUTOMOUNTED = 0x00400000;

struct MountedFileSystem {
  std::string fsTypeName;   // as the kernel names it: "ext4", "vfat", "nfs4", "iso9660"...
  std::string mountedFrom;  // "/dev/sda1", "server:/export"...
  std::string mountOnName;  // the mount point
  std::uint32_t flags = 0;
};

// The mounted file systems in the kernel's order (getmntinfo with MNT_NOWAIT). Empty when the
// table cannot be read. Escaped characters of the table (\040 for a blank...) are decoded.
std::vector<MountedFileSystem> getMountedFileSystems();

struct MountedVolume {
  std::string path;  // the mount point
  std::string name;  // the file system's label; else the mount point's last component; else
                     // the device's
  std::string uuid;  // the file system's UUID text; empty when it has none (network shares...)
};

// The mounted volumes, in the kernel's order; hidden volumes (none on Linux) are left out.
std::vector<MountedVolume> getMountedVolumes();

}  // namespace platform::darwin
