/*
 * Checks the error codes of sysctlbyname and the values it reads from the machine running the
 * test, under the default root.
 */
#include "platform/darwin/system/Sysctl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

using namespace platform::darwin;

namespace {

TEST(Sysctl, Errors) {
  std::int32_t value = 0;
  std::size_t size = sizeof value;
  errno = 0;
  EXPECT_EQ(sysctlbyname("kern.nosuchthing", &value, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(sysctlbyname("hw.logicalcpu", &value, &size, &value, sizeof value), -1);
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(sysctlbyname("hw.logicalcpu", nullptr, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  char odd[3];
  size = sizeof odd;
  // A 3-byte buffer matches neither integer width, so even a known name gives EINVAL.
  EXPECT_EQ(sysctlbyname("hw.logicalcpu", odd, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST(Sysctl, ThisMachine) {
  std::int32_t logical = 0;
  std::size_t size = sizeof logical;
  ASSERT_EQ(sysctlbyname("hw.logicalcpu", &logical, &size, nullptr, 0), 0);
  EXPECT_GT(logical, 0);
  std::int64_t logical64 = 0;
  size = sizeof logical64;
  ASSERT_EQ(sysctlbyname("hw.logicalcpu", &logical64, &size, nullptr, 0), 0);
  EXPECT_EQ(logical64, logical);
  char brand[4];
  size = sizeof brand;
  // The brand is checked only where the machine lists a model name. The 4-byte buffer forces a cut
  // to three characters plus the NUL.
  if (sysctlbyname("machdep.cpu.brand_string", brand, &size, nullptr, 0) == 0) {
    EXPECT_LE(size, sizeof brand);
    EXPECT_EQ(brand[size - 1], '\0') << "cut to fit, with its NUL";
  }
  EXPECT_GT(hostBasicInfo().logicalCpu, 0);
}

}  // namespace
