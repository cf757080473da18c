/*
 * Tests the Cocoa menu layer and the accelerator table against the native menu objects. MenuTest
 * saves the items of the process-wide application menu before each test and puts them back after
 * it, and clears the recorded shortcuts, so every test starts from the same menu whatever the
 * order. The cases cover title cleaning, key equivalents, states and submenus, the application
 * menu's layout, event routing, installing a bar and accelerator lookup. One test copies the
 * program into a temporary bundle and reruns one scenario there in a child process, because the
 * application menu's words come from the main bundle and are read once per process.
 */
#include "ui/menu/HMenu.h"

#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/MenuStrip.h"
#include "platform/appkit/menu/NSMenu.h"
#include "ui/app/UITestSupport_test.h"
#include "ui/keyboard/KeyCodes.h"
#include "ui/menu/AcceleratorManager.h"

#include "platform/foundation/bundle/Bundle.h"

#include <boost/filesystem.hpp>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own keeps the window system's names from reaching the other test sources
// compiled with this one.
namespace ZV::UIA::menu_test {
namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
using testing::UITest;

id itemAt(id menu, long index) { return send<id>(menu, selector("itemAtIndex:"), index); }
// Reads the key equivalent as UTF-16 units; units below 0x80 print as themselves, control
// characters included, which is why cases expect "\x1b" and "\r"; others print as U+XXXX, e.g.
// "U+F708".
std::string keyOf(id item)
{
    auto* s = send<platform::foundation::CFStringRef>(item, selector("keyEquivalent"));
    std::u16string out(static_cast<std::size_t>(platform::foundation::CFStringGetLength(s)), u'\0');
    platform::foundation::CFStringGetCharacters(s, {0, static_cast<platform::foundation::CFIndex>(out.size())},
        reinterpret_cast<platform::foundation::UniChar*>(out.data()));
    std::string text;
    for (char16_t c : out) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, c < 0x80 ? "%c" : "U+%04X", unsigned(c));
        text += buffer;
    }
    return text;
}
NSUInteger maskOf(id item) { return send<NSUInteger>(item, selector("keyEquivalentModifierMask")); }

// The application menu lives as long as the process and tests add to it (Preferences): each
// test gets it back as it was before, so that tests run in one process read a known menu.
class MenuTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // Each test starts with an empty shortcut map, so map checks see only its own insertions.
        HMenu::s_mapCommandShortcuts.clear();
        id appMenu = HMenuBar::getApplicationMenu().getNSMenu();
        for (long i = 0; i < send<long>(appMenu, selector("numberOfItems")); ++i)
            m_applicationMenuItems.push_back(send<id>(itemAt(appMenu, i), selector("retain")));
        // A fresh, empty pop-up for each test, so its first appended item lands at 0.
        ASSERT_TRUE(popup.create(0));
    }
    void TearDown() override
    {
        send(NSApp(), selector("setMainMenu:"), id(nil));
        id appMenu = HMenuBar::getApplicationMenu().getNSMenu();
        // Removes every item, a Preferences item and its separator among them, and re-adds the
        // saved ones in their old order; each release pairs with the retain in SetUp.
        while (send<long>(appMenu, selector("numberOfItems")) > 0)
            send(appMenu, selector("removeItemAtIndex:"), 0L);
        for (id item : m_applicationMenuItems) {
            send(appMenu, selector("addItem:"), item);
            send(item, selector("release"));
        }
        UITest::TearDown();
    }
    HPopupMenu popup;

private:
    std::vector<id> m_applicationMenuItems;
};

TEST_F(MenuTest, TitlesLoseTheirAccessKeyMarks)
{
    struct Case {
        char const* given;
        char const* shown;
    };
    Case const cases[] = {{"&Help", "Help"}, {"A&&B", "A&B"}, {"&&&x", "&x"}, {"Save && Quit", "Save & Quit"}, {"a&b&c", "abc"},
        {"plain", "plain"}, {"&", ""}};
    for (Case const& c : cases) {
        // The returned index locates the appended item, so each case reads back its own title.
        int const at = popup.insertCommandAt(-1, c.given, 40000, 0, 0);
        EXPECT_EQ(menuItemTitle(itemAt(popup.getNSMenu(), at)), c.shown) << c.given;
    }
}

TEST_F(MenuTest, ShortcutsBecomeKeyEquivalents)
{
    struct Case {
        u32 shortcut;
        char const* key;
        NSUInteger mask;
    };
    // Worked values: kKeyF1 + 4 gives U+F708 with Command and function flags, 0x900000; keypad 5
    // keeps '5' and adds the numeric-pad flag to Command, 0x300000; Up with Control gives U+F700
    // and 0x40000.
    Case const cases[] = {
        {0x53 | kModifierCommand | kModifierShift, "S", 0x120000},
        {0x53 | kModifierCommand, "s", 0x100000},
        {(kKeyF1 + 4) | kModifierCommand, "U+F708", 0x900000},
        {(kKeyKeypad + 0x35) | kModifierCommand, "5", 0x300000},
        {kKeyEscape, "\x1b", 0},
        {kKeyReturn | kModifierOption, "\r", 0x80000},
        {kKeyUp | kModifierControl, "U+F700", 0x40000},
        {kKeyDelete | kModifierCommand, "U+F728", 0x100000},
        {kKeyClear, "U+F739", 0},
        {0x2C | kModifierCommand, ",", 0x100000},
    };
    // Each case gets its own command, 40000 upwards, so the map check shows which insertion
    // recorded the shortcut.
    int command = 40000;
    for (Case const& c : cases) {
        int const at = popup.insertCommandAt(-1, "x", command, 0, c.shortcut);
        id item = itemAt(popup.getNSMenu(), at);
        EXPECT_EQ(keyOf(item), c.key) << std::hex << c.shortcut;
        EXPECT_EQ(maskOf(item), c.mask) << std::hex << c.shortcut;
        EXPECT_EQ(HMenu::s_mapCommandShortcuts[c.shortcut], command);
        ++command;
    }
    // The later command of a shortcut given twice wins.
    popup.insertCommandAt(-1, "again", 41000, 0, 0x53 | kModifierCommand);
    EXPECT_EQ(HMenu::s_mapCommandShortcuts[0x53 | kModifierCommand], 41000);
}

TEST_F(MenuTest, StatesIndexesAndSubmenus)
{
    // "zero" at index 0 pushes "one" to 1; state 1 disables "two", and state 2 checks "zero", read
    // back as state 1.
    EXPECT_EQ(popup.insertCommandAt(-1, "one", 40000, 0, 0), 0);
    EXPECT_EQ(popup.insertCommandAt(-1, "two", 40001, 1, 0), 1);
    EXPECT_EQ(popup.insertCommandAt(0, "zero", 40002, 2, 0), 0);
    id menu = popup.getNSMenu();
    EXPECT_EQ(menuItemTitle(itemAt(menu, 0)), "zero");
    EXPECT_EQ(send<long>(itemAt(menu, 0), selector("state")), 1);
    EXPECT_TRUE(popup.getItemEnabledId(40000));
    EXPECT_FALSE(popup.getItemEnabledId(40001));
    // No item carries tag 12345, which reads as not enabled.
    EXPECT_FALSE(popup.getItemEnabledId(12345));
    EXPECT_EQ(send<long>(itemAt(menu, 1), selector("tag")), 40000);

    HMenuBar bar;
    ASSERT_TRUE(bar.create());
    HPopupMenu empty;
    empty.create(0);
    // The empty pop-up is refused with -1 and the bar keeps only its application item; Help then
    // lands at index 1, and item and submenu both take the title "Help".
    EXPECT_EQ(bar.insertSubMenuAt(-1, "&Empty", empty), -1);
    EXPECT_EQ(send<long>(bar.getNSMenu(), selector("numberOfItems")), 1);
    EXPECT_EQ(bar.insertSubMenuAt(-1, "&Help", popup), 1);
    EXPECT_EQ(menuItemTitle(itemAt(bar.getNSMenu(), 1)), "Help");
    EXPECT_EQ(menuTitle(menu), "Help");
    EXPECT_EQ(send<id>(itemAt(bar.getNSMenu(), 1), selector("submenu")), menu);
}

TEST_F(MenuTest, TheApplicationMenu)
{
    id menu = HMenuBar::getApplicationMenu().getNSMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(HMenuBar::getApplicationMenu().getNSMenu(), menu);
    EXPECT_EQ(menuTitle(menu), "Apple");
    ASSERT_EQ(send<long>(menu, selector("numberOfItems")), 9);
    // Outside a bundle the application name is the executable's file name.
    std::string const name = " zv_ui_tests";
    EXPECT_EQ(menuItemTitle(itemAt(menu, 0)), "About" + name);
    EXPECT_EQ(send<long>(itemAt(menu, 0), selector("tag")), long(kCommandAbout));
    EXPECT_TRUE(send<BOOL>(itemAt(menu, 1), selector("isSeparatorItem")));
    EXPECT_EQ(menuItemTitle(itemAt(menu, 2)), "Services");
    EXPECT_EQ(send<id>(itemAt(menu, 2), selector("submenu")), send<id>(NSApp(), selector("servicesMenu")));
    EXPECT_TRUE(send<BOOL>(itemAt(menu, 3), selector("isSeparatorItem")));
    EXPECT_EQ(menuItemTitle(itemAt(menu, 4)), "Hide" + name);
    EXPECT_EQ(keyOf(itemAt(menu, 4)), "h");
    EXPECT_EQ(send<SEL>(itemAt(menu, 4), selector("action")), selector("hide:"));
    EXPECT_EQ(menuItemTitle(itemAt(menu, 5)), "Hide Others");
    // 0x180000 is Command plus Option.
    EXPECT_EQ(maskOf(itemAt(menu, 5)), 0x180000u);
    EXPECT_EQ(menuItemTitle(itemAt(menu, 6)), "Show All");
    EXPECT_EQ(keyOf(itemAt(menu, 6)), "");
    EXPECT_TRUE(send<BOOL>(itemAt(menu, 7), selector("isSeparatorItem")));
    EXPECT_EQ(menuItemTitle(itemAt(menu, 8)), "Quit" + name);
    EXPECT_EQ(keyOf(itemAt(menu, 8)), "q");
    EXPECT_EQ(send<long>(itemAt(menu, 8), selector("tag")), long(kCommandQuit));

    // Quit and About insert nothing but the Quit shortcut; Preferences goes before a new
    // separator at index 2 of the application menu.
    HMenuBar bar;
    bar.create();
    // The pop-up is empty, so appending gives index 0, and it stays empty after both calls.
    EXPECT_EQ(popup.insertCommandAt(-1, "&Quit", int(kCommandQuit), 0, 0), 0);
    EXPECT_EQ(popup.insertCommandAt(-1, "About", int(kCommandAbout), 0, 0), 0);
    EXPECT_EQ(send<long>(popup.getNSMenu(), selector("numberOfItems")), 0);
    EXPECT_EQ(HMenu::s_mapCommandShortcuts[0x51 | kModifierCommand], int(kCommandQuit));
    // Preferences lands at index 2 of the shared application menu and its new separator at 3;
    // TearDown takes both out again.
    popup.insertCommandAt(-1, "&Preferences...", int(kCommandPreferences), 0, 0);
    EXPECT_EQ(menuItemTitle(itemAt(menu, 2)), "Preferences...");
    EXPECT_EQ(keyOf(itemAt(menu, 2)), ",");
    EXPECT_TRUE(send<BOOL>(itemAt(menu, 3), selector("isSeparatorItem")));
    EXPECT_EQ(HMenu::s_mapCommandShortcuts[0x2C | kModifierCommand], int(kCommandPreferences));
}

TEST_F(MenuTest, ClicksValidationAndOpeningReachTheApplication)
{
    HMenuBar bar;
    ASSERT_TRUE(bar.create());
    popup.insertCommandAt(-1, "Guide", 40000, 0, 0);
    bar.insertSubMenuAt(-1, "Help", popup);
    std::vector<std::string> seen;
    bool handleValidation = true;
    // Records every event; only the Quit command is reported unhandled, and validation of 40000
    // disables the item and reports handleValidation.
    m_app->handler = [&](u32 eventId, EventData* data) {
        if (eventId == kEventCommand) {
            seen.push_back("command " + std::to_string(static_cast<CommandEventData*>(data)->commandId));
            return static_cast<CommandEventData*>(data)->commandId != kCommandQuit;
        }
        if (eventId == kEventCommandValidate) {
            auto* d = static_cast<MenuEventData*>(data);
            seen.push_back("validate " + std::to_string(d->commandId));
            if (d->commandId == 40000)
                send(send<id>(d->menu->getNSMenu(), selector("itemWithTag:"), long{d->commandId}), selector("setEnabled:"), BOOL(NO));
            return handleValidation;
        }
        if (eventId == kEventMenuWillOpen) {
            seen.push_back("open " + std::to_string(static_cast<MenuEventData*>(data)->commandId) + " "
                + menuTitle(static_cast<MenuEventData*>(data)->menu->getNSMenu()));
            return true;
        }
        return false;
    };
    id appMenu = HMenuBar::getApplicationMenu().getNSMenu();
    EXPECT_TRUE(menuItemPerform(itemAt(appMenu, 0))); // About
    // Validation ran and was handled with the item disabled, so choosing it sends no command.
    EXPECT_FALSE(menuItemPerform(itemAt(popup.getNSMenu(), 0))); // validated to disabled
    handleValidation = false;
    // With validation unhandled the same item is chosen and sends its command, though the handler
    // disabled it again.
    EXPECT_TRUE(menuItemPerform(itemAt(popup.getNSMenu(), 0))); // unhandled validation: enabled
    // The opening event carries -1 as command and the menu titled by insertSubMenuAt.
    menuWillOpen(popup.getNSMenu());
    EXPECT_EQ(seen, (std::vector<std::string>{"validate " + std::to_string(kCommandAbout), "command " + std::to_string(kCommandAbout), "validate 40000", "validate 40000",
                        "command 40000", "open -1 Help"}));
    // Hide goes straight to the application object and sends nothing.
    seen.clear();
    id hide = itemAt(appMenu, 4);
    EXPECT_EQ(send<id>(hide, selector("target")), NSApp());
    EXPECT_TRUE(menuItemValidate(hide));
    EXPECT_TRUE(menuItemPerform(hide));
    EXPECT_TRUE(seen.empty());
}

TEST_F(MenuTest, SetMenuInstallsTheBarAndTheAccelerators)
{
    HMenuBar bar;
    ASSERT_TRUE(bar.create());
    // The shortcut 0x47 | Command only reaches the accelerator table through setMenu's copy of the
    // shortcut map.
    popup.insertCommandAt(-1, "Guide", 40000, 0, 0x47 | kModifierCommand);
    bar.insertSubMenuAt(-1, "&Help", popup);
    m_app->setMenu(bar);
    EXPECT_EQ(send<id>(NSApp(), selector("mainMenu")), bar.getNSMenu());
    EXPECT_EQ(m_app->getAcceleratorManager().getCommand(0x47 | kModifierCommand), 40000);
    // The strip shows the application menu and Help.
    turn();
    EXPECT_NE(m_system->window(kMenuStripTitle), nullptr);
    EXPECT_FALSE(menuStripTitleRect(1).empty());
    EXPECT_TRUE(menuStripTitleRect(2).empty());

    // Ctrl+Q arrives as Command-Q: the Quit item asks the quit question.
    bool asked = false;
    m_app->handler = [&](u32 id, EventData* data) {
        if (id == kEventQueryQuit) {
            asked = true;
            static_cast<BoolEventData*>(data)->answer = false;
        }
        return false;
    };
    NSEvent key;
    key.type = NSEventTypeKeyDown;
    key.characters = key.charactersIgnoringModifiers = u"q";
    key.modifierFlags = NSEventModifierFlagCommand;
    // The key event goes to the bar; the test expects it to find the Quit item in the application
    // menu by its key equivalent and raise kEventQueryQuit.
    EXPECT_TRUE(send<BOOL>(bar.getNSMenu(), selector("performKeyEquivalent:"), &key));
    EXPECT_TRUE(asked);
}

// The application menu is built once per process, from the main bundle: the bundle that holds
// the executable. So the test program runs one scenario of itself from inside a temporary
// bundle that carries a German table, in a process of its own, and the scenario reads the menu.
char const* const kInBundleVariable = "ZV_UI_MENU_IN_BUNDLE";
constexpr auto kChildDeadline = std::chrono::seconds(120);

// Runs the scenario in the bundle's copy of this program with the variables added to the
// environment; its output goes to `log`. False when it did not end before the deadline (it is
// then killed).
bool runScenario(std::string const& executable, std::string const& scenario, std::vector<std::string> const& added,
    std::string const& log, int& status)
{
    // Everything the child needs is made before the fork: it only redirects and executes.
    std::vector<std::string> environment = added;
    // The child's environment is the added entries followed by each inherited entry whose name
    // they do not set: with LC_ALL=de_DE.UTF-8 added, an inherited LC_ALL=C is dropped. An
    // inherited entry without '=' gives an empty name, which prefixes every added entry, so it is
    // dropped as well.
    for (char** each = environ; *each; ++each) {
        std::string const entry = *each;
        std::string const name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(added.begin(), added.end(), [&](std::string const& a) { return a.rfind(name, 0) == 0; }))
            environment.push_back(entry);
    }
    // envp points into environment, which must stay alive and unchanged until execve.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + scenario;
    std::string program = executable;
    char* argv[] = {program.data(), filter.data(), nullptr};
    // O_CLOEXEC closes this descriptor at execve, while its dup2 copies on 1 and 2 stay open in
    // the child.
    int const out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    pid_t const child = fork();
    if (child == 0) {
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv, envp.data());
        // Reached only when execve fails; 127 is the usual status for a program that could not be
        // run.
        _exit(127);
    }
    ::close(out);
    // A failed fork leaves status as the caller set it.
    if (child < 0)
        return false;
    auto const deadline = std::chrono::steady_clock::now() + kChildDeadline;
    // Polls every 20 ms; past the deadline the child is killed with SIGKILL and reaped, and status
    // then describes the kill.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string readFile(boost::filesystem::path const& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    // A missing file gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(boost::filesystem::path const& file, std::string const& text)
{
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary) << text;
}

TEST(ApplicationMenuWords, AreTheMainBundlesTranslationsWithTheEnglishWordsAsFallback)
{
    namespace bfs = boost::filesystem;
    // Each % becomes a random hex digit, so separate runs get separate directories.
    bfs::path const root = bfs::temp_directory_path() / bfs::unique_path("zv_menu_bundle_%%%%-%%%%-%%%%");
    bfs::path const contents = root / "Updater.app" / "Contents";
    bfs::create_directories(contents / "MacOS");
    bfs::path const executable = contents / "MacOS" / "zv_ui_tests";
    boost::system::error_code linkError;
    // A hard link is tried first, with a copy as fallback, e.g. when the temporary directory is on
    // another file system.
    bfs::create_hard_link(platform::foundation::executablePath(), executable, linkError);
    if (linkError)
        bfs::copy_file(platform::foundation::executablePath(), executable);
    // CFBundleName makes the application name "Updater" inside the bundle.
    writeFile(contents / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>CFBundleName</key><string>Updater</string>\n</dict></plist>\n");
    // The German table translates only Quit and Hide Others, so About, Hide, Services and Show All
    // test the English fallback.
    writeFile(contents / "Resources" / "DEU.lproj" / "Localizable.strings",
        "/* Application menu */\n\"Quit\" = \"Beenden\";\n\"Hide Others\" = \"Andere ausblenden\";\n");
    bfs::create_directories(contents / "Resources" / "ENG.lproj");

    bfs::path const log = root / "scenario.log";
    int status = -1;
    bool const ended = runScenario(executable.string(), "ChildOnlyApplicationMenuInBundle.*",
        {std::string(kInBundleVariable) + "=1", "LC_ALL=de_DE.UTF-8", "LANGUAGE=de"}, log.string(), status);
    // The log is read before the directory is removed, since it lives inside it.
    std::string const output = readFile(log);
    bfs::remove_all(root);
    ASSERT_TRUE(ended) << "the scenario did not end within " << kChildDeadline.count() << " s:\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // Exit status 0 alone would also pass a skipped scenario or a filter that matched nothing;
    // this summary line shows that one test ran and passed.
    EXPECT_THAT(output, ::testing::HasSubstr("[  PASSED  ] 1 test")) << output;
}

// The scenario, run only inside the temporary bundle made above (ChildOnly: ctest does not list it).
class ChildOnlyApplicationMenuInBundle : public MenuTest {
protected:
    void SetUp() override
    {
        // Outside the child the scenario skips; GTEST_SKIP in SetUp still leads to TearDown, so
        // m_inBundle keeps TearDown from undoing a MenuTest::SetUp that never ran.
        if (!std::getenv(kInBundleVariable))
            GTEST_SKIP() << "runs inside a temporary bundle made by ApplicationMenuWords";
        m_inBundle = true;
        MenuTest::SetUp();
    }
    void TearDown() override
    {
        if (m_inBundle)
            MenuTest::TearDown();
    }

private:
    bool m_inBundle = false;
};

TEST_F(ChildOnlyApplicationMenuInBundle, ShowsTheTranslatedWords)
{
    id menu = HMenuBar::getApplicationMenu().getNSMenu();
    ASSERT_EQ(send<long>(menu, selector("numberOfItems")), 9);
    // About and Hide have no German entry and keep the English word, joined to the bundle's name.
    EXPECT_EQ(menuItemTitle(itemAt(menu, 0)), "About Updater");
    EXPECT_EQ(menuItemTitle(itemAt(menu, 2)), "Services");
    EXPECT_EQ(menuItemTitle(itemAt(menu, 4)), "Hide Updater");
    EXPECT_EQ(menuItemTitle(itemAt(menu, 5)), "Andere ausblenden");
    EXPECT_EQ(menuItemTitle(itemAt(menu, 6)), "Show All");
    EXPECT_EQ(menuItemTitle(itemAt(menu, 8)), "Beenden Updater");
}

TEST(AcceleratorManager, Lookup)
{
    AcceleratorManagerImplMap map;
    map.add(0x35 | kModifierCommand, 1);
    map.add(0x53 | kModifierCommand, 2);
    // The second add of the same key replaces 2 with 3.
    map.add(0x53 | kModifierCommand, 3);
    // For the keypad five below, the exact code 0x800035 | Command misses, and clearing 0x00FE0000
    // leaves 0x35 | Command, whose command is 1.
    EXPECT_EQ(map.getCommand(0x53 | kModifierCommand), 3);
    // The keypad five finds the entry of the plain five.
    EXPECT_EQ(map.getCommand((kKeyKeypad + 0x35) | kModifierCommand), 1);
    // Caps Lock needs an exact entry.
    EXPECT_EQ(map.getCommand(0x35 | kModifierCommand | kModifierCapsLock), 0);
    map.add(0x35 | kModifierCommand | kModifierCapsLock, 4);
    EXPECT_EQ(map.getCommand(0x35 | kModifierCommand | kModifierCapsLock), 4);
    // 0x36 has no entry, exact or loose, so the result is 0.
    EXPECT_EQ(map.getCommand(0x36), 0);
    map.removeAll();
    EXPECT_EQ(map.getCommand(0x53 | kModifierCommand), 0);
}

} // namespace
} // namespace ZV::UIA::menu_test
