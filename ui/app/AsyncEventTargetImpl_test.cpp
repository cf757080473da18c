/*
 * Checks that dispatchEvent gives 0 both with no registry and with an empty one, that deInit may
 * run twice, and that init may skip the platform side.
 */
#include "ui/app/AsyncEventTargetImpl.h"

#include <gtest/gtest.h>

using ZV::UIA::AsyncEventTargetImpl;

namespace {

TEST(AsyncEventTargetImpl, AnUnknownDestinationOrNoRegistryGivesZero)
{
    EXPECT_EQ(AsyncEventTargetImpl::dispatchEvent(1, 2), 0u);
    EXPECT_TRUE(AsyncEventTargetImpl::init(false));
    EXPECT_EQ(AsyncEventTargetImpl::dispatchEvent(1, 2), 0u);
    AsyncEventTargetImpl::deInit();
    AsyncEventTargetImpl::deInit(); // twice: nothing more happens
    EXPECT_TRUE(AsyncEventTargetImpl::init(true));
    AsyncEventTargetImpl::deInit();
}

} // namespace
