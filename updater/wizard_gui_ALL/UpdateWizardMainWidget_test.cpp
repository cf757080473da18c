// The wizard's state machine on the headless window system and the virtual clock, driven through
// scripted callbacks in place of the update logic: every state, both buttons, the worker's
// result values, the version comparison, the wheel's twelve frames and the About overlay.

#include "cmake/TestPaths.h"
#include "updater/wizard_gui_ALL/UpdateWizardMainWidget.h"

#include "platform/darwin/Clock.h"
#include "updater/VPQ7_ALL/VPQ7UpdaterAppModule.h"
#include "updater/wizard_gui_ALL/WizardAttributes.h"
#include "zwl/widgets/Label.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <functional>

namespace {

using namespace std::chrono_literals;
using ZV::UpdateWizardMainWidget;
namespace attr = ZV::WizardAttributes;
using Wizard = UpdateWizardMainWidget;

// The update logic as the wizard sees it: each call takes the next scripted answer (false once
// the script is used up) and is counted.
struct ScriptedLogic {
    std::deque<bool> normal, reset, update, perform;
    int normalCalls = 0, resetCalls = 0, updateCalls = 0, performCalls = 0;
    std::string installed = "0.3.6";
    std::string serial = "VPQ7-000042";
    bool connected = false;
    // What the worker stores at once when a download starts (0: still running).
    std::int32_t storeOnPerform = 0;
    std::atomic<std::int32_t>* result = nullptr;

    static bool next(std::deque<bool>& answers)
    {
        if (answers.empty())
            return false;
        bool const answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class WizardTest : public ZV::ZWL::testing::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The program's own sheet, so that the tree is laid out as on screen.
        std::ifstream sheet(zv::test::sourceDir() + "/updater/skin/FirmwareUpdaterStyles.txt");
        std::ostringstream text;
        text << sheet.rdbuf();
        useSheet(text.str());
        // The program's module is the current one in this test program; QUIT reaches its
        // application.
        m_quitTarget = new ZV::UIA::testing::TestApplication;
        ASSERT_TRUE(ZV::theModule.attachApplication(m_quitTarget));
        m_wizard = std::make_shared<Wizard>("Vireo Pilota Q7", "VPQ7", "VPQ7", "VPQ7 Updater", "VIREO PILOTA Q7 UPDATER",
                                            "Notice", "1.4.0", "one", "two", "three", "four", "");
    }
    void TearDown() override
    {
        m_window.reset();
        m_wizard.reset();
        ZV::theModule.destroyApplication();
        WidgetTest::TearDown();
    }

    void run()
    {
        ScriptedLogic& s = m_logic;
        m_wizard->run([&s] { return (s.connected = ScriptedLogic::next(s.normal) || s.connected, ++s.normalCalls, s.connected); },
                      [&s] { return ++s.resetCalls, ScriptedLogic::next(s.reset); },
                      [&s] { return ++s.updateCalls, ScriptedLogic::next(s.update); },
                      [&s](std::atomic<std::int32_t>& result) {
                          ++s.performCalls;
                          s.result = &result;
                          bool const started = ScriptedLogic::next(s.perform);
                          result.store(started ? s.storeOnPerform : -1);
                          return started;
                      },
                      [&s](ZV::ZHL2::USBDeviceInfo& info, std::string& installed, std::string& newest, bool& available) {
                          newest = "0.3.7";
                          if (!s.connected) {
                              available = false;
                              return;
                          }
                          info.m_serialNumber = s.serial;
                          installed = s.installed;
                          available = s.installed < newest;
                      });
        openWindow(m_wizard);
    }

    // The worker ends with this result; the wizard sees it at its next tick.
    void workerEnds(std::int32_t result)
    {
        ASSERT_NE(m_logic.result, nullptr);
        m_logic.result->store(result);
        ticks(2);
    }

    ZV::ZWL::Widget* find(std::string const& id, std::string const& style = "") const
    {
        std::function<ZV::ZWL::Widget*(ZV::ZWL::Widget&)> search = [&](ZV::ZWL::Widget& w) -> ZV::ZWL::Widget* {
            if (w.getId() == zv::symbol(id) && (style.empty() || w.getStyle() == zv::symbol(style)))
                return &w;
            for (auto const& child : w.getChildren())
                if (auto* found = search(*child))
                    return found;
            return nullptr;
        };
        return search(*m_wizard);
    }
    ZV::ZWL::Button& action() const { return static_cast<ZV::ZWL::Button&>(*find("FirmwareUpdaterButtonAction")); }
    ZV::ZWL::Button& quit() const { return static_cast<ZV::ZWL::Button&>(*find("FirmwareUpdaterButtonQuit")); }
    ZV::ZWL::Label& value(char const* style) const { return static_cast<ZV::ZWL::Label&>(*find("Value", style)); }
    ZV::ZWL::Label& installed() const { return value("FirmwareUpdaterInstalledFirmwareRevisionValue"); }
    ZV::SpinningProgressWheel& wheel() const
    {
        return static_cast<ZV::SpinningProgressWheel&>(*find("FirmwareUpdaterSpinningProgressWheel"));
    }
    std::string attribute(ZV::ZWL::Widget const& w, zv::symbol const& name) const
    {
        std::string const* v = w.getAttribute(name);
        return v ? *v : "(none)";
    }
    std::string infoText() const
    {
        return static_cast<ZV::ZWL::MultilineLabel&>(*find("FirmwareUpdaterInfoPanelLabel")).getText();
    }
    bool quitPosted() const { return m_quitTarget->isQuitting(); }

    // What every page sets, in one line: state, info background, icon, action text and
    // activity, QUIT text and activity, focus marks, wheel, icon shown.
    std::string page() const
    {
        auto const* panel = find("FirmwareUpdaterInfoPanel");
        auto const* icon = find("FirmwareUpdaterInfoPanelIcon");
        return std::to_string(m_wizard->getState()) + " " + attribute(*panel, attr::background()) + "/" +
               attribute(*icon, attr::icon()) + (icon->isActive() ? "" : "(hidden)") + " [" + action().getText() +
               (action().isActive() ? "" : "(hidden)") + (attribute(action(), attr::hasFocus()) == "true" ? "*" : "") +
               "] [" + quit().getText() + (quit().isActive() ? "" : "(hidden)") +
               (attribute(quit(), attr::hasFocus()) == "true" ? "*" : "") + "]" +
               (wheel().isActive() ? " wheel" : "") + (wheel().isSpinning() ? " spinning" : "");
    }

    ScriptedLogic m_logic;
    std::shared_ptr<Wizard> m_wizard;
    ZV::UIA::testing::TestApplication* m_quitTarget = nullptr; // owned by the module
};

TEST_F(WizardTest, StartsOnTheNoDevicePageAndSearchesAtOnce)
{
    run();
    EXPECT_EQ(page(), "0 info/error [RESCAN*] [QUIT]");
    EXPECT_EQ(m_logic.normalCalls, 1);
    EXPECT_EQ(installed().getText(), "-");
    EXPECT_EQ(value("FirmwareUpdaterSerialNumberValue").getText(), "-");
    EXPECT_EQ(value("FirmwareUpdaterNewestFirmwareRevisionValue").getText(), "0.3.7");
    EXPECT_TRUE(find("FirmwareUpdaterFirmwarePanelDeviceImageOverlay")->isActive());
    EXPECT_EQ(infoText(), "Please connect your Vireo Pilota Q7 and click RESCAN.");

    m_wizard->onAction(); // RESCAN, still nothing
    EXPECT_EQ(page(), "0 info/error [RESCAN*] [QUIT]");
    EXPECT_EQ(m_logic.normalCalls, 2);
}

// Device found at RESCAN: the version decides the page.
struct FoundCase {
    char const* installed;
    char const* page;
    char const* state;
};

void PrintTo(FoundCase const& c, std::ostream* out) { *out << c.installed; }

class WizardFoundTest : public WizardTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(WizardFoundTest, ComparesTheInstalledVersion)
{
    m_logic.normal = {false, true};
    m_logic.installed = GetParam().installed;
    run();
    m_wizard->onAction();
    EXPECT_EQ(page(), GetParam().page);
    EXPECT_EQ(attribute(installed(), attr::state()), GetParam().state);
    EXPECT_EQ(installed().getText(), GetParam().installed);
    EXPECT_EQ(value("FirmwareUpdaterSerialNumberValue").getText(), "VPQ7-000042");
    EXPECT_FALSE(find("FirmwareUpdaterFirmwarePanelDeviceImageOverlay")->isActive());
}

INSTANTIATE_TEST_SUITE_P(Versions, WizardFoundTest,
                         ::testing::Values(FoundCase{"0.3.6", "2 info/error [UPDATE*] [QUIT]", "fail"},
                                           FoundCase{"0.3.7", "1 ok/ok [<disabled>(hidden)] [QUIT*]", "success"},
                                           FoundCase{"0.4.0", "1 ok/ok [<disabled>(hidden)] [QUIT*]", "success"}));

TEST_F(WizardTest, UpdateStartsTheDownloadAndSpinsTheWheel)
{
    m_logic.normal = {true};
    m_logic.reset = {true};
    m_logic.perform = {true};
    run();
    m_wizard->onAction(); // UPDATE
    // The focus marks stay as they were.
    EXPECT_EQ(page(), "3 info/error(hidden) [<disabled>(hidden)*] [QUIT(hidden)] wheel spinning");
    EXPECT_EQ(attribute(installed(), attr::state()), "neutral");
    EXPECT_EQ(m_logic.performCalls, 1);

    m_wizard->onQuit(); // ignored while updating
    EXPECT_FALSE(quitPosted());

    ticks(10); // the worker still runs: the wheel turns one frame every second tick
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateUpdating);
    EXPECT_GT(wheel().getTick(), 0u);
    EXPECT_EQ(attribute(wheel(), attr::step()), "S" + std::to_string(wheel().getStep()));
}

TEST_F(WizardTest, ResetFailureShowsNoUpdateModeAndRetryFollowsTheTable)
{
    m_logic.normal = {true};
    m_logic.reset = {false};
    run();
    m_wizard->onAction(); // UPDATE
    EXPECT_EQ(page(), "4 error/error [RETRY*] [QUIT]");
    EXPECT_EQ(attribute(installed(), attr::state()), "neutral");

    // RETRY: not in update mode, not found in normal mode either: stays.
    m_logic.connected = false;
    m_wizard->onAction();
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateNoUpdateMode);
    // Found in normal mode but the reset fails again: stays.
    m_logic.normal = {true};
    m_logic.reset = {false};
    m_wizard->onAction();
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateNoUpdateMode);
    EXPECT_EQ(m_logic.resetCalls, 2);
    // Found in update mode: the download starts.
    m_logic.update = {true};
    m_logic.perform = {true};
    m_wizard->onAction();
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateUpdating);
    EXPECT_EQ(m_logic.performCalls, 1);
}

TEST_F(WizardTest, RetryResetsADeviceFoundInNormalMode)
{
    m_logic.normal = {true};
    m_logic.reset = {false, true};
    m_logic.perform = {true};
    run();
    m_wizard->onAction(); // UPDATE fails
    m_wizard->onAction(); // RETRY: not in update mode, found in normal mode, reset works
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateUpdating);
    EXPECT_EQ(m_logic.updateCalls, 1);
}

// The end of a download: the worker's result and what the device says afterwards.
struct EndCase {
    char const* name;
    bool started;
    std::int32_t result;
    std::deque<bool> foundAgain; // the searches after a written image
    char const* installedAfter;
    std::int32_t state;
    char const* text; // the part of the info text that tells the outcome
};

void PrintTo(EndCase const& c, std::ostream* out) { *out << c.name; }

class WizardEndTest : public WizardTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WizardEndTest, ShowsTheOutcome)
{
    EndCase const& c = GetParam();
    m_logic.normal = {true};
    m_logic.reset = {true};
    m_logic.perform = {c.started};
    run();
    m_wizard->onAction(); // UPDATE
    if (c.started) {
        m_logic.connected = false;
        m_logic.normal = c.foundAgain;
        m_logic.installed = c.installedAfter;
        auto const before = platform::darwin::now();
        workerEnds(c.result);
        // A device that is not back at once gets a second search 5 s later.
        bool const secondSearch = c.result > 0 && !c.foundAgain.empty() && !c.foundAgain.front();
        EXPECT_EQ(platform::darwin::now() - before >= 5s, secondSearch);
    }
    EXPECT_EQ(m_wizard->getState(), c.state);
    EXPECT_NE(infoText().find(c.text), std::string::npos) << infoText();
    if (c.state == Wizard::kStateUpdateSuccessful) {
        EXPECT_EQ(page(), "5 ok/ok [<disabled>(hidden)] [FINISH*]");
        EXPECT_EQ(attribute(installed(), attr::state()), "success");
    } else {
        EXPECT_EQ(page(), "6 error/error [<disabled>(hidden)] [QUIT*]");
    }
    m_wizard->onAction(); // no way back
    EXPECT_EQ(m_wizard->getState(), c.state);
    m_wizard->onQuit();
    EXPECT_TRUE(quitPosted());
}

INSTANTIATE_TEST_SUITE_P(
    Results, WizardEndTest,
    ::testing::Values(EndCase{"NotInUpdateMode", false, -1, {}, "", Wizard::kStateUpdateFailed, "(error -1)"},
                      EndCase{"WriteFailed", true, -2, {}, "", Wizard::kStateUpdateFailed, "(error -2)"},
                      EndCase{"Written", true, 1, {true}, "0.3.7", Wizard::kStateUpdateSuccessful, "successfully updated"},
                      EndCase{"WrittenFoundLate", true, 1, {false, true}, "0.3.7", Wizard::kStateUpdateSuccessful,
                              "successfully updated"},
                      EndCase{"WrittenNeverBack", true, 1, {false, false}, "", Wizard::kStateUpdateFailed, "(error 1)"},
                      EndCase{"WrittenOldVersion", true, 1, {true}, "0.3.6", Wizard::kStateUpdateFailed, "(error 1)"},
                      // Equal means the same text: a newer version than the carried one is no success.
                      EndCase{"WrittenOtherVersion", true, 1, {true}, "0.3.8", Wizard::kStateUpdateFailed, "(error 1)"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(WizardTest, FailureTextNamesProductErrorAndApplication)
{
    m_logic.normal = {true};
    m_logic.reset = {true};
    m_logic.perform = {false};
    run();
    m_wizard->onAction();
    EXPECT_EQ(infoText(), "An error occurred while updating your Vireo Pilota Q7 (error -1). Please disconnect the Vireo "
                          "Pilota Q7, unpower it and quit the VPQ7 Updater. Then reconnect the Vireo Pilota Q7, restart "
                          "VPQ7 Updater and try performing the update again. Alternatively contact the ZV Technical "
                          "Support.");
}

TEST_F(WizardTest, QuitEndsTheProgramOnEveryPageButUpdating)
{
    run();
    m_wizard->onQuit(); // no-device page
    EXPECT_TRUE(quitPosted());
}

TEST_F(WizardTest, TheButtonsActOnClicks)
{
    m_logic.normal = {false, true};
    run();
    ticks(2);
    auto const& rescan = action();
    ZV::GP::Point const centre{rescan.getAbsolutePos().x + rescan.getSize().x / 2,
                               rescan.getAbsolutePos().y + rescan.getSize().y / 2};
    EXPECT_EQ(centre.x, 557); // where the skin puts it
    EXPECT_EQ(centre.y, 301);
    mouse(ZV::UIA::kEventMouseMove, centre);
    mouseButton(ZV::UIA::kMouseButtonLeft, ZV::UIA::kMouseButtonDown, centre);
    mouseButton(ZV::UIA::kMouseButtonLeft, ZV::UIA::kMouseButtonUp, centre);
    ticks(2);
    EXPECT_EQ(m_wizard->getState(), Wizard::kStateUpdateAvailable);
    EXPECT_EQ(m_logic.normalCalls, 2);
}

TEST(SpinningProgressWheel, ShowsEachOfTwelveFramesOncePerTwentyFourCalls)
{
    auto wheel = std::make_shared<ZV::SpinningProgressWheel>();
    wheel->onTimer();
    EXPECT_EQ(wheel->getTick(), 0u) << "a wheel that does not spin does not count";
    wheel->setSpinning(true);
    std::vector<std::string> frames;
    for (int call = 1; call <= 24; ++call) {
        wheel->onTimer();
        std::string const* step = wheel->getAttribute(attr::step());
        if (call % 2 == 0) {
            ASSERT_NE(step, nullptr);
            frames.push_back(*step);
        }
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S0"}));
    EXPECT_EQ(wheel->getStep(), 0u);
    wheel->setSpinning(true);
    EXPECT_EQ(wheel->getTick(), 0u);
}

TEST_F(WizardTest, AboutOverlayCentresItsCardAndClosesOnAClick)
{
    run();
    m_wizard->showAbout();
    auto const& overlay = *find("FirmwareUpdaterOverlay");
    EXPECT_TRUE(overlay.isActive());
    EXPECT_EQ(overlay.getSize().x, 627);
    EXPECT_EQ(overlay.getSize().y, 335);
    EXPECT_EQ(overlay.getMargin().left, 88);
    EXPECT_EQ(overlay.getMargin().top, 30);
    EXPECT_EQ(overlay.getMargin().right, 89);
    EXPECT_EQ(overlay.getMargin().bottom, 31);
    ticks(2);
    click({300, 200});
    ticks(2);
    EXPECT_FALSE(overlay.isActive());
}

// With the program's own texts outside its bundle (the longest version text it shows), the card
// gives the version and the copyright a line each: side by side they did not fit, and the
// version was cut off where the copyright began.
TEST_F(WizardTest, TheAboutCardGivesTheVersionAndTheCopyrightALineEach)
{
    m_wizard = std::make_shared<Wizard>("Vireo Pilota Q7", "VPQ7", "VPQ7", "VPQ7 Updater", "VIREO PILOTA Q7 UPDATER",
                                        "\xC2\xA9 2026 Zavel. All rights reserved.", "1.4.0 (R286)", "one", "two",
                                        "three", "four", "");
    run();
    m_wizard->showAbout();
    ticks(2);
    auto const& infos = *find("FirmwareUpdaterAboutInfos");
    auto const& version = static_cast<ZV::ZWL::Label const&>(*find("FirmwareUpdaterAboutVersion"));
    auto const& copyright = static_cast<ZV::ZWL::Label const&>(*find("FirmwareUpdaterAboutCopyright"));
    EXPECT_EQ(version.getText(), "VPQ7 Updater 1.4.0 (R286)");
    for (auto const* label : {&version, &copyright}) {
        SCOPED_TRACE(label->getId().string());
        EXPECT_GE(label->getPos().x, 0);
        EXPECT_GE(label->getPos().y, 0);
        EXPECT_LE(label->getPos().x + label->getSize().x, infos.getSize().x);
        EXPECT_LE(label->getPos().y + label->getSize().y, infos.getSize().y);
        EXPECT_LE(label->getWidthForText(label->getText()), label->getSize().x);
    }
    // One above the other.
    EXPECT_LE(version.getPos().y + version.getSize().y, copyright.getPos().y);
}

TEST_F(WizardTest, ALongTitleIsMarkedLarge)
{
    for (std::size_t length : {36u, 37u}) {
        auto wizard = std::make_shared<Wizard>("P", "C", "C", "A", std::string(length, 'T'), "", "", "", "", "", "", "");
        auto const& overlay = *wizard->getChildren().back();
        auto const& title = *overlay.getChildren().front()->getChildren().front();
        ASSERT_EQ(title.getId(), zv::symbol("FirmwareUpdaterAboutTitle"));
        EXPECT_EQ(attribute(title, attr::titleLength()), length >= 37 ? "large" : "(none)");
    }
}

} // namespace
