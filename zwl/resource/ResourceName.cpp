#include "zwl/resource/ResourceName.h"

#include "zwl/style/MessageText.h"

#include <algorithm>

namespace ZV::ZWL {

std::string resourceNameLeavesFolder(std::string_view name) {
  return "resource name leaves its folder: " + quoteName(name);
}

std::optional<std::string> whyResourceNameIsRefused(std::string_view name) {
  auto quoted = [&] { return quoteName(name); };
  if (name.empty()) return std::string("empty resource name");
  // A NUL would end the name early where it becomes a C path, so the file opened would not be
  // the one checked.
  if (name.find('\0') != std::string_view::npos) return "resource name holds a NUL byte: " + quoted();
  if (name.front() == '/') return "absolute resource name: " + quoted();
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return resourceNameLeavesFolder(name);
    start = end + 1;
  }
  return std::nullopt;
}

std::string quotedResourceName(std::string_view name, std::size_t limit) {
  std::string quoted = "\"";
  size_t end = std::min(name.size(), limit);
  // The cut moves back to the start of a UTF-8 character: none is split.
  while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  for (char const c : name.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static char const digits[] = "0123456789abcdef";
      quoted += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + (end < name.size() ? "\"..." : "\"");
}

} // namespace ZV::ZWL
