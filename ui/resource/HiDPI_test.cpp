/*
 * Checks the @2x name for each kind of scale and path shape, row by row.
 */
#include "ui/resource/HiDPI.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

TEST(HiDPI, DoubleResolutionNames) {
  // archive.tar.gz shows that only the last extension moves after @2x, and README shows that a
  // name without an extension just gains @2x.
  struct Case { const char* path; float scale; const char* expected; } cases[] = {
      {"pictures/button.png", 2.0f, "pictures/button@2x.png"},
      {"pictures/button.png", 1.0f, "pictures/button.png"},
      {"pictures/button.png", 1.5f, "pictures/button@2x.png"},
      {"pictures/button.png", std::nanf(""), "pictures/button@2x.png"},
      {"button.png", 2.0f, "button@2x.png"},
      {"archive.tar.gz", 2.0f, "archive.tar@2x.gz"},
      {"skin/pictures/README", 2.0f, "skin/pictures/README@2x"},
  };
  // The path is streamed into each failure so the failing row can be told apart.
  for (const auto& c : cases) EXPECT_EQ(resolveHiDPIUrl(c.path, c.scale), c.expected) << c.path;
}

} // namespace
} // namespace ZV::UIA
