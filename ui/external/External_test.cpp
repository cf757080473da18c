/*
 * Tests External::openURL against a RecordingLauncher that ScopedLauncher installs for the test's
 * scope, so no browser starts. An absolute URL is passed on unchanged and reported as success.
 * Null and a non-URL text reach no launcher, and a failing launcher makes the call return false.
 */
#include "ui/external/External.h"

#include "platform/carbon/launch/test/RecordingLauncher.h"

#include <gtest/gtest.h>

namespace {

using platform::carbon::launch::RecordingLauncher;
using platform::carbon::launch::ScopedLauncher;

TEST(ExternalOpenURL, OpensAbsoluteURLs)
{
    RecordingLauncher launcher;
    ScopedLauncher installed(launcher);
    EXPECT_TRUE(ZV::UIA::External::openURL("https://www.zavel.example/support"));
    EXPECT_EQ(launcher.opened(), std::vector<std::string>{"https://www.zavel.example/support"});
}

TEST(ExternalOpenURL, NullAndNonURLsAreRefusedWithoutLaunching)
{
    RecordingLauncher launcher;
    ScopedLauncher installed(launcher);
    EXPECT_FALSE(ZV::UIA::External::openURL(nullptr));
    EXPECT_FALSE(ZV::UIA::External::openURL("--new-window evil"));
    EXPECT_TRUE(launcher.opened().empty());
}

TEST(ExternalOpenURL, ALaunchFailureIsFalse)
{
    RecordingLauncher launcher(platform::carbon::launch::kLaunchFailedError);
    ScopedLauncher installed(launcher);
    EXPECT_FALSE(ZV::UIA::External::openURL("https://www.zavel.example/"));
}

} // namespace
