#include "platform/darwin/mounts/Mounts.h"

#include "platform/darwin/system/Sysctl.h"

#include <blkid/blkid.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace platform::darwin {
namespace {

namespace fs = std::filesystem;

// The mount table escapes blank, tab, newline and backslash as \ooo (octal).
std::string decodeOctal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() &&
        text.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
      out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// udev names links by label with \xNN escapes for unsafe bytes.
std::string decodeHex(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool under(std::string_view path, std::string_view area) {
  return path == area || (path.starts_with(area) && path.size() > area.size() && path[area.size()] == '/');
}

bool systemArea(std::string_view mountPoint) {
  for (std::string_view area : {"/boot", "/efi", "/proc", "/sys", "/dev", "/snap", "/var", "/tmp"})
    if (under(mountPoint, area)) return true;
  return under(mountPoint, "/run") && !under(mountPoint, "/run/media");
}

struct Entry {
  std::string id;
  std::string parentId;
  MountedFileSystem fs;
};

std::vector<Entry> readMountInfo() {
  std::vector<Entry> entries;
  std::ifstream in(systemRoot() / "proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source super
    std::istringstream fields(line);
    Entry e;
    std::string majorMinor, root, mountPoint, options, word;
    if (!(fields >> e.id >> e.parentId >> majorMinor >> root >> mountPoint >> options)) continue;
    while (fields >> word && word != "-") {
    }
    if (word != "-" || !(fields >> e.fs.fsTypeName >> e.fs.mountedFrom)) continue;
    e.fs.mountOnName = decodeOctal(mountPoint);
    e.fs.mountedFrom = decodeOctal(e.fs.mountedFrom);
    entries.push_back(std::move(e));
  }
  return entries;
}

// The canonical path of a file under the root, symbolic links followed as far as they go.
std::string resolved(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path.string() : p.string();
}

// device path (resolved) -> text, from the links of one /dev/disk folder.
std::map<std::string, std::string> linksByDevice(const char* folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(systemRoot() / "dev/disk" / folder, ec))
    out.emplace(resolved(entry.path()), decodeHex(entry.path().filename().string()));
  return out;
}

std::string blkidTag(const char* tag, const std::string& device) {
  char* value = blkid_get_tag_value(nullptr, tag, device.c_str());
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

}  // namespace

std::vector<MountedFileSystem> getMountedFileSystems() {
  const std::vector<Entry> entries = readMountInfo();
  std::map<std::string, const Entry*> byId;
  for (const auto& e : entries) byId[e.id] = &e;
  std::vector<MountedFileSystem> out;
  for (const auto& e : entries) {
    MountedFileSystem fs = e.fs;
    if (systemArea(fs.mountOnName)) fs.flags |= MNT_DONTBROWSE;
    const auto parent = byId.find(e.parentId);
    if (fs.fsTypeName == "autofs" || (parent != byId.end() && parent->second->fs.fsTypeName == "autofs"))
      fs.flags |= MNT_AUTOMOUNTED;
    out.push_back(std::move(fs));
  }
  return out;
}

std::vector<MountedVolume> getMountedVolumes() {
  const auto labels = linksByDevice("by-label");
  const auto uuids = linksByDevice("by-uuid");
  std::vector<MountedVolume> out;
  for (const Entry& e : readMountInfo()) {
    MountedVolume v;
    v.path = e.fs.mountOnName;
    if (e.fs.mountedFrom.starts_with("/dev/")) {
      const fs::path device = systemRoot() / e.fs.mountedFrom.substr(1);
      const std::string key = resolved(device);
      if (auto it = labels.find(key); it != labels.end()) v.name = it->second;
      if (auto it = uuids.find(key); it != uuids.end()) v.uuid = it->second;
      if (v.name.empty()) v.name = blkidTag("LABEL", device.string());
      if (v.uuid.empty()) v.uuid = blkidTag("UUID", device.string());
    }
    if (v.name.empty()) v.name = fs::path(v.path).filename().string();
    if (v.name.empty()) v.name = fs::path(e.fs.mountedFrom).filename().string();
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace platform::darwin
