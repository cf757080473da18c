#pragma once
// Opening the file of a resource name (one that passed whyResourceNameIsRefused) inside its
// folder, so that what is read is what was checked: the name is resolved from a descriptor of
// the folder, and no step that leaves the folder is taken, however the folders on the way are
// changed meanwhile (a folder swapped for a link). Links that stay inside are followed, absolute
// ones too when their text leads through the folder's own path; a link that passes above the
// folder leaves it, even to come back. Only regular files are opened for reading, and nothing
// blocks: a named pipe, a socket or a device counts as no file. The kind is checked on a
// descriptor that opens nothing (O_PATH), and only the file checked is then opened for reading,
// so a device's driver never sees an open. Any thread.
#include <memory>
#include <string_view>
#include <utility>

#include <boost/filesystem/path.hpp>

namespace ZV::GP { class Stream; }

namespace ZV::ZWL {

// An owned descriptor, closed with the object; invalid when below 0.
class FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : m_descriptor(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;

  int get() const { return m_descriptor; }
  explicit operator bool() const { return m_descriptor >= 0; }
  int release() { return std::exchange(m_descriptor, -1); }

private:
  int m_descriptor = -1;
};

// The folder at the path, links followed all the way: the folder a lookup starts from is the
// program's choice (a skin folder, the bundle's, the folder of a sheet given by its path).
// Invalid when there is none.
FileDescriptor openFolder(boost::filesystem::path const& path);

// What a name reaches from its folder, links followed.
struct tResourceFile {
  enum eWhere {
    eMissing,  // no such entry, a dangling link, a loop of links, not of the kind asked for
    eInside,   // `fd` is the file open for reading, or the folder
    eOutside,  // reached only by leaving the folder
    eNotAFile, // inside, but a named pipe, a socket or a device: taken as missing
  };
  eWhere where = eMissing;
  FileDescriptor fd;
};

enum class eResourceKind { eFile, eFolder };

// With openat2 (RESOLVE_BENEATH) where the kernel has it; by the walk below where it has not, or
// where it refuses a link for leaving the folder (it refuses absolute ones as such).
tResourceFile openInFolder(int folder, std::string_view name, eResourceKind kind);
// The same step by step: each element opened, not followed, from the folder reached so far; a
// link's text read from the link itself and walked in turn, an absolute one from the folder on
// (its path as /proc/self/fd gives it; without /proc an absolute link leaves the folder).
// Nothing outside the folder is opened at all.
tResourceFile openInFolderByWalk(int folder, std::string_view name, eResourceKind kind);

// A stream over a file found inside (kind eFile); `path` is the name the stream's storage reports.
// Null when the file is not open.
std::shared_ptr<GP::Stream> readingStream(tResourceFile&& file, boost::filesystem::path const& path);

} // namespace ZV::ZWL
