/*
 * Builds the mount lists from the mountinfo file under systemRoot(): readMountInfo finds where the
 * entries start, hands that text to libmount and keeps each entry's id, parent id, type, source
 * and target. getMountedFileSystems adds flags from the mount point's area and from an autofs
 * parent found by id. getMountedVolumes looks each /dev source up in the by-label and by-uuid link
 * maps, keyed by resolved device path, then asks libblkid, then falls back to path names.
 */
#include "platform/darwin/mounts/Mounts.h"

#include "platform/darwin/system/Sysctl.h"

#include <blkid/blkid.h>
#include <libmount/libmount.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>

namespace platform::darwin {
namespace {

namespace fs = std::filesystem;

// udev names links by label with \xNN escapes for unsafe bytes.
std::string decodeHex(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs four characters from i, so i + 3 must lie inside the text; a short or
    // malformed one is copied as is, while \x20 becomes a blank.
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
  // Requires a slash right after the area, so /bootstrap is not taken as under /boot.
  return path == area || (path.starts_with(area) && path.size() > area.size() && path[area.size()] == '/');
}

bool systemArea(std::string_view mountPoint) {
  for (std::string_view area : {"/boot", "/efi", "/proc", "/sys", "/dev", "/snap", "/var", "/tmp"})
    if (under(mountPoint, area)) return true;
  // Removable media under /run/media stay browsable; the rest of /run does not.
  return under(mountPoint, "/run") && !under(mountPoint, "/run/media");
}

struct Entry {
  int id = 0;
  int parentId = 0;
  MountedFileSystem fs;
};

struct TableRelease {
  void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterRelease {
  void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The kernel's table (proc(5) mountinfo) read by libmount, which splits the fields, skips the
// optional ones and decodes the \ooo escapes. A line it cannot read is skipped.
std::vector<Entry> readMountInfo() {
  const fs::path path = systemRoot() / "proc/self/mountinfo";
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // libmount tells a table's format by its first line: start at the first line that begins
  // like a mountinfo entry ("id parent-id"), so damage before it does not hide the rest.
  std::size_t start = 0;
  // sscanf skips leading blanks and needs two numbers at the start of the line; a last line
  // without a newline ends the search at the end of the text.
  for (unsigned id = 0, parent = 0; start < text.size() && std::sscanf(text.c_str() + start, "%u %u", &id, &parent) != 2;) {
    const std::size_t next = text.find('\n', start);
    start = next == std::string::npos ? text.size() : next + 1;
  }
  std::vector<Entry> entries;
  // No entry-like line: an empty or unreadable table gives an empty list.
  if (start == text.size()) return entries;
  std::unique_ptr<FILE, FileClose> stream(fmemopen(text.data() + start, text.size() - start, "r"));
  std::unique_ptr<libmnt_table, TableRelease> table(mnt_new_table());
  std::unique_ptr<libmnt_iter, IterRelease> iter(mnt_new_iter(MNT_ITER_FORWARD));
  if (!stream || !table || !iter) return entries;
  // Returning 1 from the error callback makes libmount skip the bad line and go on instead of
  // failing the whole parse.
  mnt_table_set_parser_errcb(table.get(), [](libmnt_table*, const char*, int) { return 1; });
  if (mnt_table_parse_stream(table.get(), stream.get(), path.c_str()) != 0) return entries;
  libmnt_fs* entry = nullptr;
  while (mnt_table_next_fs(table.get(), iter.get(), &entry) == 0) {
    const char* type = mnt_fs_get_fstype(entry);
    const char* source = mnt_fs_get_source(entry);
    const char* target = mnt_fs_get_target(entry);
    if (!type || !target) continue;
    // A missing source becomes empty; flags start at zero and only getMountedFileSystems sets
    // them.
    entries.push_back({mnt_fs_get_id(entry), mnt_fs_get_parent_id(entry), {type, source ? source : "", target, 0}});
  }
  return entries;
}

// The canonical path of a file under the root, symbolic links followed as far as they go.
std::string resolved(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  // On error the unresolved path is kept, so a lookup by it simply misses.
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
  // The returned value is heap memory the caller frees; null yields an empty string.
  std::free(value);
  return out;
}

}  // namespace

std::vector<MountedFileSystem> getMountedFileSystems() {
  const std::vector<Entry> entries = readMountInfo();
  std::map<int, const Entry*> byId;
  for (const auto& e : entries) byId[e.id] = &e;
  std::vector<MountedFileSystem> out;
  for (const auto& e : entries) {
    MountedFileSystem fs = e.fs;
    if (systemArea(fs.mountOnName)) fs.flags |= MNT_DONTBROWSE;
    const auto parent = byId.find(e.parentId);
    // An autofs mount and any mount whose parent id is an autofs mount both count as automounted.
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
      // Drops the leading slash so the device path joins under systemRoot() instead of replacing
      // it.
      const fs::path device = systemRoot() / e.fs.mountedFrom.substr(1);
      const std::string key = resolved(device);
      if (auto it = labels.find(key); it != labels.end()) v.name = it->second;
      if (auto it = uuids.find(key); it != uuids.end()) v.uuid = it->second;
      // libblkid is asked only when the udev links gave nothing.
      if (v.name.empty()) v.name = blkidTag("LABEL", device.string());
      if (v.uuid.empty()) v.uuid = blkidTag("UUID", device.string());
    }
    // A mount point of / has no file name, so the root falls back to the source device's last
    // component, such as sda1.
    if (v.name.empty()) v.name = fs::path(v.path).filename().string();
    if (v.name.empty()) v.name = fs::path(e.fs.mountedFrom).filename().string();
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace platform::darwin
