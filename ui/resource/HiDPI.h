#pragma once
#include <string>

namespace ZV::UIA {

// The path of a picture's double-resolution variant: the path itself at scale 1.0, otherwise
// stem + "@2x" + last extension in the same folder (for every scale other than 1.0, NaN
// included). Whether that file exists is the caller's concern.
std::string resolveHiDPIUrl(const std::string& path, float scale);

} // namespace ZV::UIA
