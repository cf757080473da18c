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

} // namespace ZV::ZWL
