/*
 * Takes a file's version from fstat on the open descriptor of a stream's file storage; a stream
 * without file storage, with a negative descriptor, or whose fstat fails gives none.
 */
#include "zwl/resource/FileVersion.h"

#include <sys/stat.h>

#include "gp/storage/FileStorage.h"
#include "gp/stream/Stream.h"

namespace ZV::ZWL {

std::optional<tFileVersion> fileVersion(GP::Stream& stream) {
  auto* file = dynamic_cast<GP::FileStorage*>(stream.getStorage());
  struct stat status {};
  if (!file || file->getDescriptor() < 0 || ::fstat(file->getDescriptor(), &status) != 0) return std::nullopt;
  return tFileVersion{status.st_dev,          status.st_ino,          status.st_size,        status.st_mtim.tv_sec,
                      status.st_mtim.tv_nsec, status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

} // namespace ZV::ZWL
