/*
 * Runs a table of names through whyResourceNameIsRefused, each with the start of its expected
 * reason or null when taken, and checks that isSafeResourceName agrees for every row.
 */
#include "zwl/resource/ResourceName.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ZV::ZWL {
namespace {

struct NameCase {
  std::string name;
  char const* refusal;  // what the reason starts with; null when the name is safe
};

TEST(ResourceName, NamesThatStayInTheirFolderAreTakenOthersAreRefusedWithTheirReason) {
  // Only a whole ".." element is refused, so "a..b.png" and "..hidden" are taken; the NUL row
  // gives its length 12 so the bytes past the NUL stay in the string.
  const NameCase cases[] = {
      {"button.png", nullptr},
      {"buttons/ok.png", nullptr},
      {"./ok.png", nullptr},
      {"a..b.png", nullptr},
      {"..hidden", nullptr},
      {"dir/..hidden/x", nullptr},
      {"", "empty resource name"},
      {"/etc/passwd", "absolute resource name: \"/etc/passwd\""},
      {"//server/share", "absolute resource name"},
      {"..", "resource name leaves its folder: \"..\""},
      {"../secret.css", "resource name leaves its folder"},
      {"a/../../b.css", "resource name leaves its folder"},
      {"a/..", "resource name leaves its folder"},
      {"a//../b", "resource name leaves its folder"},
      {std::string("ok.png\0/../x", 12), "resource name holds a NUL byte"},
  };
  for (NameCase const& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = whyResourceNameIsRefused(c.name);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << *refusal;
      EXPECT_TRUE(isSafeResourceName(c.name));
      continue;
    }
    // Stops this test before a missing reason would be dereferenced below.
    ASSERT_TRUE(refusal);
    // rfind from position 0 gives 0 only when the reason starts with the expected text.
    EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    EXPECT_FALSE(isSafeResourceName(c.name));
  }
}

} // namespace
} // namespace ZV::ZWL
