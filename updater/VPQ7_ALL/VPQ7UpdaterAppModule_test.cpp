// The app module's start: a library that does not start ends the start-up with a message, with
// nothing left half-started, and the shut-down that follows tolerates it.

#include "updater/VPQ7_ALL/VPQ7UpdaterAppModule.h"

#include "gp/src/Common/Init_GP.h"
#include "gp/volumes/DeviceNotification.h"
#include "ui/app/Lib.h"
#include "zwl/Core/Lib.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(VPQ7UpdaterAppModule, IsTheCurrentModule)
{
    EXPECT_EQ(ZV::UIA::AppModule::getCurrentModule(), &ZV::theModule);
}

TEST(VPQ7UpdaterAppModule, APlatformLibraryThatDoesNotStartEndsTheStartWithAMessage)
{
    // Without its observer class the platform library's device notifications cannot start.
    auto* const observerClass = std::exchange(ZV::GP::ZVDeviceNotificationListener::theClass, nullptr);
    ::testing::internal::CaptureStderr();
    bool const started = ZV::theModule.init();
    std::string const message = ::testing::internal::GetCapturedStderr();
    ZV::GP::ZVDeviceNotificationListener::theClass = observerClass;

    EXPECT_FALSE(started);
    EXPECT_EQ(ZV::theModule.getStartFailure(), "platform library");
    EXPECT_NE(message.find("VPQ7 Updater cannot start: the platform library did not start"), std::string::npos) << message;
    // Nothing after it was started: no UI or widget library, no logic, no configuration, no
    // application (so no window).
    EXPECT_FALSE(ZV::GP::Lib::s_bInitialized);
    EXPECT_FALSE(ZV::UIA::Lib::isInitialized());
    EXPECT_FALSE(ZV::ZWL::Lib::isInitialized());
    EXPECT_EQ(ZV::theModule.getLogic(), nullptr);
    EXPECT_EQ(ZV::theModule.getConfig(), nullptr);
    EXPECT_EQ(ZV::theModule.getApplication(), nullptr);

    // The shut-down road still runs deInit with the failed result: it stops nothing it did not
    // start.
    ZV::theModule.deInit(false);
    EXPECT_FALSE(ZV::UIA::Lib::isInitialized());
}

} // namespace
