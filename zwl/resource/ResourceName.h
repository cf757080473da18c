#pragma once
// The one check for resource names that come from style sheets (url(...), font and picture
// names, @import): such a name is a relative path that must stay inside the folder it is
// looked up in (a skin folder, the bundle's skin folder), because a sheet may come from
// outside the program (a skin in the working directory). The text of the name is checked
// here; where the name meets the disk, ResourceFile.h opens only what stays inside.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ZV::ZWL {

// Why the name is refused, as a text that names it (for the sheet's error messages), or none
// when it is safe. Refused: the empty name, a name holding a NUL byte, an absolute name
// (starting with "/"), and a name with a ".." element (which climbs out of the folder).
std::optional<std::string> whyResourceNameIsRefused(std::string_view name);

inline bool isSafeResourceName(std::string_view name) { return !whyResourceNameIsRefused(name); }

// The reason given for a name whose file lies outside its folder, by its text or through links.
std::string resourceNameLeavesFolder(std::string_view name);

} // namespace ZV::ZWL
