#pragma once
// Where tests find the source tree and the build tree. The two paths are compiled into one
// generated source of the build (cmake/ZvLibrary.cmake), not into every test object, so that no
// test object depends on where the tree lies and the compiler cache serves it to every clone.

#include <string>

namespace zv::test {

std::string const& sourceDir();
std::string const& binaryDir();

} // namespace zv::test
