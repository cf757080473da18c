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
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    EXPECT_FALSE(isSafeResourceName(c.name));
  }
}

// Names in messages: escaped so that every byte shows, and short.
TEST(ResourceName, NamesAreQuotedEscapedAndCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"a.png", "\"a.png\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {std::string("nul\0tab\tdel\x7f", 12), "\"nul\\x00tab\\x09del\\x7f\""},
      {"caf\xC3\xA9.png", "\"caf\xC3\xA9.png\""},
      {std::string(200, 'x'), "\"" + std::string(120, 'x') + "\"..."},
      // The cut does not split the two bytes of an e with acute accent.
      {std::string(119, 'x') + "\xC3\xA9", "\"" + std::string(119, 'x') + "\"..."},
  };
  for (auto const& [name, quoted] : cases) EXPECT_EQ(quotedResourceName(name), quoted);
}

} // namespace
} // namespace ZV::ZWL
