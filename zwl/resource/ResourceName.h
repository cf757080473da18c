#pragma once
// The one check for resource names that come from style sheets (url(...), font and picture
// names, @import): such a name is a relative path that must stay inside the folder it is
// looked up in (a skin folder, the bundle's skin folder), because a sheet may come from
// outside the program (a skin in the working directory). The text of the name is checked
// first; then, where the name meets the disk, the file it reaches with links followed.
#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

namespace ZV::ZWL {

// Why the name is refused, as a text that names it (for the sheet's error messages), or none
// when it is safe. Refused: the empty name, a name holding a NUL byte, an absolute name
// (starting with "/"), and a name with a ".." element (which climbs out of the folder).
std::optional<std::string> whyResourceNameIsRefused(std::string_view name);

inline bool isSafeResourceName(std::string_view name) { return !whyResourceNameIsRefused(name); }

// The reason given for a name whose file lies outside its folder, by its text or through links.
std::string resourceNameLeavesFolder(std::string_view name);

// Where the file of a name (one that passed the check above) lies, links followed: inside the
// folder (its canonical path is within the folder's canonical path), outside it, or nowhere (no
// such file or folder, a dangling link, a loop of links).
struct tResourceFile {
  enum eWhere { eMissing, eInside, eOutside };
  eWhere where = eMissing;
  boost::filesystem::path canonical;  // the file's canonical path when inside
};
tResourceFile findResourceInFolder(boost::filesystem::path const& folder, std::string_view name);

} // namespace ZV::ZWL
