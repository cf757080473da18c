#pragma once
// What tells one version of a file from another, for a cache that must notice a file changed:
// its device and inode, its size and its times of modification and of change (to the
// nanosecond). The time of change is the one no user can set back: a file rewritten with its
// old size and modification time put back (as cp -p, tar and unzip do), or made anew on a
// reused inode, still differs in it. Any thread.
#include <optional>

namespace ZV::GP { class Stream; }

namespace ZV::ZWL {

struct tFileVersion {
  unsigned long long device = 0, inode = 0;
  long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0, changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(tFileVersion const& other) const = default;
};

// The version of the file a stream reads, from its open descriptor; none when the stream reads
// no file (a compiled-in resource, which never changes) or the file's status cannot be read.
std::optional<tFileVersion> fileVersion(GP::Stream& stream);

} // namespace ZV::ZWL
