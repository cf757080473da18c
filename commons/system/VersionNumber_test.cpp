/*
 * Checks that isNull holds for the default and all-zero versions and fails once any part,
 * including the last, is non-zero.
 */
#include "commons/system/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumber, NullIsTheAllZeroVersion)
{
    EXPECT_TRUE(zv::commons::isNull({}));
    EXPECT_TRUE(zv::commons::isNull({0, 0, 0, 0}));
    EXPECT_FALSE(zv::commons::isNull({10, 15, 7, 0}));
    EXPECT_FALSE(zv::commons::isNull({0, 0, 0, 1}));
}

} // namespace
