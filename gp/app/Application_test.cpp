/*
 * Tests the application statics, the elevation flag, tick conversion under an installed clock and
 * a table of rates, the registry facade with and without a fake implementation, and the running
 * module's bundle. Each test that changes a static value sets it back, so later tests still see
 * the defaults.
 */
#include "gp/app/Application.h"

#include "gp/app/DSOHandle.h"
#include "gp/app/Registry.h"
#include "gp/app/Timer.h"
#include "commons/system/current_bundle.h"
#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace ZV::GP {
namespace {

TEST(Application, NameIsCutTo255Bytes)
{
    // This holds only while no earlier code has renamed the application; the test restores the
    // name at its end.
    EXPECT_STREQ(Application::s_pAppName, "Zavel");
    std::string const longName(300, 'n');
    Application::setName(longName.c_str());
    // 300 bytes in, 255 kept plus the terminating NUL.
    EXPECT_EQ(std::strlen(Application::s_pAppName), 255u);
    Application::setName("VIREO PILOTA Q7 UPDATER");
    EXPECT_STREQ(Application::s_pAppName, "VIREO PILOTA Q7 UPDATER");
    Application::setName("Zavel");
}

TEST(Application, SignatureIsStored)
{
    // A default-constructed signature is the starting value; the last line resets to it.
    EXPECT_EQ(Application::s_appSignature, FileTypeMacMagic());
    Application::setSignature(FileTypeMacMagic("VQ7P"));
    EXPECT_EQ(Application::s_appSignature.value, 0x56513750u);
    Application::setSignature(FileTypeMacMagic());
}

TEST(Authentication, ElevatedOnlyAsRoot)
{
    EXPECT_TRUE(Authentication::init());
    // The expectation is computed from the same ids, so the test passes both with and without root
    // rights.
    EXPECT_EQ(Authentication::s_bProcessElevated, ::geteuid() == 0 && ::getuid() == 0);
    Authentication::deInit();
}

TEST(Timer, TicksAreNanosecondsOfTheProcessClock)
{
    // The exact 250 ms expectation below relies on this clock, installed for the test's scope,
    // advancing by the slept duration.
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock installed(clock);
    std::uint64_t const start = Timer::getCurrentTicks();
    platform::darwin::sleepFor(std::chrono::milliseconds(250));
    EXPECT_EQ(Timer::getTicksPerSec(), 1'000'000'000u);
    EXPECT_EQ(Timer::convertTicksToMS(Timer::getCurrentTicks() - start), 250u);
}

TEST(Timer, MillisecondsWithoutOverflow)
{
    struct Case {
        std::uint64_t ticks;
        std::uint64_t perSec;
        std::uint64_t ms;
    } const cases[] = {
        {1'000'000'000, 1'000'000'000, 1000},
        {999'999, 1'000'000'000, 0},
        {1'999'999, 1'000'000'000, 1},
        // 400 days of nanoseconds: ticks × 1000 would pass 2^64.
        {34'560'000'000'000'000, 1'000'000'000, 34'560'000'000},
        {UINT64_MAX, 1'000'000'000, 18'446'744'073'709},
        {3, 3, 1000},
        {UINT64_MAX, 24'000'000, 768'614'336'404'564},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Timer::convertTicksToMS(c.ticks, c.perSec), c.ms) << c.ticks << "/" << c.perSec;
}

// Answers every read with the key itself as the only value, and reports its shutdown through the
// caller's flag.
class FakeRegistry final : public Registry::Impl {
public:
    explicit FakeRegistry(bool& stopped) : m_stopped(stopped) {}
    bool get(char const* key, std::vector<std::string>& values, Registry::eGetMode) override
    {
        values = {key};
        return true;
    }
    void deInit() override { m_stopped = true; }

private:
    bool& m_stopped;
};

TEST(Registry, WithoutImplementationNothingIsRead)
{
    std::vector<std::string> values;
    // eGetMode has no enumerators, so any int is a valid mode here. False is expected because no
    // implementation is installed yet, which holds only when this test runs before the next one.
    EXPECT_FALSE(Registry::get("AppleLanguages", values, Registry::eGetMode(2)));
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(Registry::deInit());
}

TEST(Registry, AnInstalledImplementationIsAskedAndStopped)
{
    bool stopped = false;
    Registry::setImpl(std::make_unique<FakeRegistry>(stopped));
    std::vector<std::string> values;
    EXPECT_TRUE(Registry::get("AppleLanguages", values, Registry::eGetMode(2)));
    EXPECT_EQ(values, std::vector<std::string>{"AppleLanguages"});
    EXPECT_TRUE(Registry::deInit());
    EXPECT_TRUE(stopped);
    // deInit deleted the implementation, so reads fail again.
    EXPECT_FALSE(Registry::get("AppleLanguages", values, Registry::eGetMode(2)));
}

// This test program runs as the bundle GPTests.app (gp/CMakeLists.txt).
TEST(CurrentBundle, TheTestProgramIsABundle)
{
    auto const* bundle = getCurrentDSOHandle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->identifier(), "com.zavel.gp-tests");
    EXPECT_EQ(bundle->infoValue("CFBundleShortVersionString"), "1.0.0");
    EXPECT_EQ(zv::system::get_current_bundle_path().filename(), "GPTests.app");
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"DEU", "ENG", "FRA"}));
    // A repeated call gives the same pointer, because the handle is cached.
    EXPECT_EQ(getCurrentDSOHandle(), bundle);
    zv::system::release_current_dso_handle();
    // After the release, the next call obtains a handle again, with the same identifier.
    ASSERT_NE(getCurrentDSOHandle(), nullptr);
    EXPECT_EQ(getCurrentDSOHandle()->identifier(), "com.zavel.gp-tests");
}

} // namespace
}  // namespace ZV::GP
