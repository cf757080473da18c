#include "ui/resource/HiDPI.h"

#include <boost/filesystem/path.hpp>

namespace ZV::UIA {

std::string resolveHiDPIUrl(const std::string& path, float scale) {
  // The comparison is exact, so any other scale, 1.5 included, yields the @2x name.
  if (scale == 1.0f) return path;
  const boost::filesystem::path p(path);
  const std::string name = p.stem().string() + "@2x" + p.extension().string();
  const boost::filesystem::path parent = p.parent_path();
  // Without a folder the bare name is returned.
  return parent.empty() ? name : (parent / name).string();
}

} // namespace ZV::UIA
