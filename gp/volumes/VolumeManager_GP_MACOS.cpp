// The volume list from the kernel's mount table, the volumes' names and UUIDs and their media.
#include "gp/volumes/VolumeManager.h"

#include "commons/filesystem/filesystem.h"
#include "platform/darwin/mounts/Mounts.h"
#include "platform/iokit/media/Media.h"

#include <boost/filesystem/operations.hpp>

#include <string_view>

namespace ZV::GP {
namespace {

enum class TypeKind { Skip, Local, Network, Optical, AudioCD };

// File-system type names: the system's own and their Linux counterparts.
TypeKind kindOfType(std::string_view type) {
  for (std::string_view t : {"hfs", "ufs", "msdos", "ntfs", "apfs", "exfat", "ext2", "ext3", "ext4", "xfs",
                             "btrfs", "vfat", "ntfs3", "hfsplus", "f2fs", "jfs", "reiserfs", "fuseblk"})
    if (type == t) return TypeKind::Local;
  for (std::string_view t : {"nfs", "afpfs", "smbfs", "nfs4", "cifs", "smb3"})
    if (type == t) return TypeKind::Network;
  for (std::string_view t : {"cd9660", "udf", "iso9660"})
    if (type == t) return TypeKind::Optical;
  if (type == "cddafs") return TypeKind::AudioCD;
  return TypeKind::Skip;
}

// The first whole medium above the device decides: optical when it is CD or DVD media.
bool isOptical(const std::string& mountedFrom) {
  const std::string bsdName = mountedFrom.substr(mountedFrom.rfind('/') + 1);
  for (const auto& media : platform::iokit::media::mediaChain(bsdName))
    if (media.whole) return media.cdMedia || media.dvdMedia;
  return false;
}

}  // namespace

namespace DETAIL {

bool findVolume(const std::vector<platform::darwin::MountedVolume>& volumes, const std::string& path,
                std::string& name, std::string& identifier) {
  // The last volume mounted at a path is the one visible there.
  for (auto it = volumes.rbegin(); it != volumes.rend(); ++it) {
    if (it->path != path) continue;
    if (it->name.empty() || it->uuid.empty()) return false;
    name = it->name;
    identifier = it->uuid;
    return true;
  }
  return false;
}

bool lookupVolume(const std::string& path, std::string& name, std::string& identifier) {
  return findVolume(platform::darwin::getMountedVolumes(), path, name, identifier);
}

}  // namespace DETAIL

void VolumeManager::rescanInternal() {
  s_collVolumeInfos.clear();
  s_collVolumePaths.clear();

  try {
    const boost::filesystem::path home = zv::filesystem::home_dir();
    if (boost::filesystem::exists(home)) {
      s_collVolumeInfos.push_back({home.filename().string(), kHomeFolderIdentifier, VolumeInfo::eHomeFolder});
      s_collVolumePaths.push_back(home.string());
    }
  } catch (const boost::filesystem::filesystem_error&) {
    // No home folder: the list goes without it.
  }

  const auto volumes = platform::darwin::getMountedVolumes();
  for (const auto& fs : platform::darwin::getMountedFileSystems()) {
    if (fs.flags & (platform::darwin::MNT_DONTBROWSE | platform::darwin::MNT_AUTOMOUNTED)) continue;
    if (fs.mountOnName.starts_with("/Network") || fs.mountOnName.starts_with("/automount")) continue;
    std::uint32_t kind = 0;
    switch (kindOfType(fs.fsTypeName)) {
      case TypeKind::Skip: continue;
      case TypeKind::Local: kind = isOptical(fs.mountedFrom) ? VolumeInfo::eOpticalDisc : VolumeInfo::eLocalDisk; break;
      case TypeKind::Network: kind = VolumeInfo::eNetworkVolume; break;
      case TypeKind::Optical: kind = VolumeInfo::eOpticalDisc; break;
      case TypeKind::AudioCD: kind = VolumeInfo::eAudioCD; break;
    }
    VolumeInfo info;
    if (!DETAIL::findVolume(volumes, fs.mountOnName, info.name, info.identifier)) continue;
    info.kind = kind;
    s_collVolumeInfos.push_back(std::move(info));
    s_collVolumePaths.push_back(fs.mountOnName);
  }
}

}  // namespace ZV::GP
