#include "zwl/resource/ResourceFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "gp/stream/FileStream.h"

namespace ZV::ZWL {

namespace {

// The kernel's own limit on the links of one lookup.
constexpr int kMaxLinks = 40;
// Elements walked in one lookup, links' included: far more than a skin's names and links need,
// few enough that names in a sheet that all pass long links cost little each.
constexpr int kMaxSteps = 256;

// Opened so that nothing blocks: a named pipe without a writer opens at once, a terminal does not
// become the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The elements of the path, without empty and "." ones.
std::vector<std::string> elementsOf(std::string_view path) {
  std::vector<std::string> elements;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    std::string_view const element = path.substr(start, end - start);
    if (!element.empty() && element != ".") elements.emplace_back(element);
    start = end + 1;
  }
  return elements;
}

// The path of the folder as the kernel knows it (links resolved); none without /proc.
std::optional<std::string> pathOfFolder(int folder) {
  std::string path(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || size_t(length) >= path.size() || path.front() != '/') return std::nullopt;
  path.resize(size_t(length));
  return path;
}

// What follows the folder's path in an absolute link's text, when the text leads through the
// folder's path itself.
std::optional<std::vector<std::string>> withinFolder(std::string_view target, std::string const& folder) {
  std::vector<std::string> elements = elementsOf(target);
  std::vector<std::string> const prefix = elementsOf(folder);
  if (elements.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), elements.begin()))
    return std::nullopt;
  elements.erase(elements.begin(), elements.begin() + std::ptrdiff_t(prefix.size()));
  return elements;
}

// The text of the link that the descriptor (O_PATH, not followed) holds.
std::optional<std::string> linkText(int link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
  if (length <= 0 || size_t(length) >= text.size()) return std::nullopt;
  text.resize(size_t(length));
  return text;
}

// The file that `entry` (an O_PATH descriptor) holds, opened for reading when it is a regular
// file. The type is learnt from the O_PATH descriptor, which opens nothing, so that a device is
// never opened (its driver's open code would run); the reading descriptor is opened from the
// very same file through /proc/self/fd. Without /proc the name is opened again, not followed, and
// kept only when it is still the file checked.
tResourceFile readableRegularFile(FileDescriptor entry, int folder, char const* name) {
  struct stat checked {};
  if (::fstat(entry.get(), &checked) != 0 || S_ISDIR(checked.st_mode)) return {};
  if (!S_ISREG(checked.st_mode)) return {tResourceFile::eNotAFile, {}};
  const std::string reopen = "/proc/self/fd/" + std::to_string(entry.get());
  FileDescriptor file(::open(reopen.c_str(), kReadFlags));
  if (!file && errno == ENOENT) file = FileDescriptor(::openat(folder, name, kReadFlags | O_NOFOLLOW));
  struct stat opened {};
  if (!file || ::fstat(file.get(), &opened) != 0) return {};
  if (opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino) return {};
  return {tResourceFile::eInside, std::move(file)};
}

} // namespace

FileDescriptor::~FileDescriptor() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = other.release();
  }
  return *this;
}

FileDescriptor openFolder(boost::filesystem::path const& path) {
  return FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

tResourceFile openInFolder(int folder, std::string_view name, eResourceKind kind) {
  // Once the kernel says it has no openat2, it is not asked again.
  static std::atomic<bool> s_noOpenat2{false};
  if (!s_noOpenat2) {
    std::string const path(name);
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC | (kind == eResourceKind::eFolder ? O_DIRECTORY : 0);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // A rename anywhere meanwhile may make the kernel unsure (EAGAIN): asked again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
      const int fd = int(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
      if (fd >= 0) {
        FileDescriptor opened(fd);
        return kind == eResourceKind::eFolder ? tResourceFile{tResourceFile::eInside, std::move(opened)}
                                              : readableRegularFile(std::move(opened), folder, path.c_str());
      }
      const int error = errno;
      if (error == EAGAIN || error == EINTR) continue;
      if (error == ENOSYS) s_noOpenat2 = true;
      // EXDEV: an absolute link, or one that passes above the folder, which the walk may find
      // comes back inside. EPERM: a system that filters the call.
      if (error == ENOSYS || error == EXDEV || error == EPERM) break;
      return {};
    }
  }
  return openInFolderByWalk(folder, name, kind);
}

tResourceFile openInFolderByWalk(int folder, std::string_view name, eResourceKind kind) {
  std::vector<FileDescriptor> entered;  // the folders entered below `folder`, innermost last
  auto here = [&] { return entered.empty() ? folder : entered.back().get(); };
  std::optional<std::string> folderPath;  // learnt at the first absolute link

  const std::vector<std::string> elements = elementsOf(name);
  std::deque<std::string> rest(elements.begin(), elements.end());
  int links = 0;
  for (int steps = 1; !rest.empty(); ++steps) {
    if (steps > kMaxSteps) return {};
    std::string const element = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (element == "..") {
      if (entered.empty()) return {tResourceFile::eOutside, {}};
      entered.pop_back();
      continue;
    }
    FileDescriptor entry(::openat(here(), element.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entry || ::fstat(entry.get(), &status) != 0) return {};
    if (S_ISLNK(status.st_mode)) {
      const std::optional<std::string> target = linkText(entry.get());
      if (!target || ++links > kMaxLinks) return {};
      std::optional<std::vector<std::string>> next = elementsOf(*target);
      if (target->front() == '/') {
        if (!folderPath) folderPath = pathOfFolder(folder);
        next = folderPath ? withinFolder(*target, *folderPath) : std::nullopt;
        if (!next) return {tResourceFile::eOutside, {}};
        entered.clear();
      }
      rest.insert(rest.begin(), next->begin(), next->end());
      continue;
    }
    if (S_ISDIR(status.st_mode) && (!last || kind == eResourceKind::eFolder)) {
      entered.push_back(std::move(entry));
      continue;
    }
    if (!last || kind == eResourceKind::eFolder) return {};
    return readableRegularFile(std::move(entry), here(), element.c_str());
  }
  // The name ended on a folder.
  if (kind == eResourceKind::eFile) return {};
  if (!entered.empty()) return {tResourceFile::eInside, std::move(entered.back())};
  FileDescriptor same(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  return same ? tResourceFile{tResourceFile::eInside, std::move(same)} : tResourceFile{};
}

std::shared_ptr<GP::Stream> readingStream(tResourceFile&& file, boost::filesystem::path const& path) {
  if (!file.fd) return nullptr;
  auto stream = std::make_shared<GP::FileStream>();
  if (!stream->getFileStorage().adoptForReading(file.fd.release(), path)) return nullptr;
  return stream;
}

} // namespace ZV::ZWL
