#include "platform/appkit/panels/Panels.h"

#include "platform/appkit/alert/test/ScriptedBackEnd.h"
#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/appkit/panels/dialog/PanelDialog.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::appkit::panels {

namespace {

namespace fs = std::filesystem;

class PanelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-panels-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "sub");
        std::ofstream(m_dir / "old.txt") << "x";
        std::ofstream(m_dir / "pic.PNG") << "x";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string at(std::string const& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(PanelsTest, ChecksOfATypedPath)
{
    PanelRequest save;
    save.save = true;
    save.directory = m_dir.string();
    save.allowedFileTypes = {"txt"};
    PanelRequest open;
    open.directory = m_dir.string();
    open.allowedFileTypes = {"png"};
    PanelRequest folder;
    folder.canChooseFiles = false;
    folder.canChooseDirectories = true;
    folder.directory = m_dir.string();
    PanelRequest makeFolder = folder;
    makeFolder.canCreateDirectories = true;

    struct Case {
        char const* name;
        PanelRequest const& request;
        std::string typed;
        std::optional<std::string> path; // none: a problem is shown
        bool replaces = false;
    };
    std::vector<Case> const cases = {
        {"save: a new name gets the allowed extension", save, "report", at("report.txt")},
        {"save: an existing file is replaced after asking", save, "old.txt", at("old.txt"), true},
        {"save: into a missing folder", save, "nowhere/x.txt", std::nullopt},
        {"save: a folder is no file name", save, at("sub"), std::nullopt},
        {"save: nothing typed", save, "", std::nullopt},
        {"open: an allowed file, any case", open, "pic.PNG", at("pic.PNG")},
        {"open: a file of another type", open, "old.txt", std::nullopt},
        {"open: a missing file", open, "gone.png", std::nullopt},
        {"open: a folder where files are asked", open, "sub", std::nullopt},
        {"folder: an existing folder, trailing slash", folder, at("sub") + "/", at("sub")},
        {"folder: files cannot be chosen", folder, "old.txt", std::nullopt},
        {"folder: a missing one without making folders", folder, "new", std::nullopt},
        {"folder: a missing one is made", makeFolder, "made/deep", at("made/deep")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Choice const choice = checkChoice(c.request, c.typed);
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.replaces, c.replaces);
        EXPECT_EQ(choice.problem.empty(), c.path.has_value());
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "made/deep"));
}

TEST_F(PanelsTest, PanelsPassTheirSettingsAndAnswerUrls)
{
    class Fixed final : public IBackEnd {
    public:
        PanelAnswer runModal(PanelRequest const& request) override
        {
            last = request;
            return answer;
        }
        PanelRequest last;
        PanelAnswer answer;
    } backEnd;
    setBackEnd(&backEnd);
    auto save = NSSavePanel::savePanel();
    save->setDirectoryURL(platform::foundation::NSURL::fileURLWithPath(m_dir.string()));
    save->setNameFieldStringValue("a b.txt");
    backEnd.answer = {true, {at("a b.txt")}};
    EXPECT_EQ(save->runModal(), NSModalResponseOK);
    EXPECT_EQ(backEnd.last.directory, m_dir.string());
    EXPECT_TRUE(backEnd.last.canCreateDirectories);
    ASSERT_TRUE(save->URL());
    EXPECT_EQ(save->URL()->fileSystemRepresentation(), at("a b.txt"));
    backEnd.answer = {};
    EXPECT_EQ(save->runModal(), NSModalResponseCancel);
    EXPECT_FALSE(save->URL());
    setBackEnd(nullptr);
}

// Acts on the panel from inside its nested loop.
void whenShown(std::string title, std::function<void(headless::HeadlessWindowSystem&, headless::HeadlessWindow&)> action)
{
    platform::dispatch::dispatch_async(platform::dispatch::dispatch_get_main_queue(), [title, action] {
        auto* system = headless::HeadlessWindowSystem::current();
        auto* window = system->window(title);
        ASSERT_NE(window, nullptr);
        action(*system, *window);
    });
}

// One key per character; the field takes the characters whatever the key.
void type(headless::HeadlessWindowSystem& system, headless::HeadlessWindow& window, std::u16string const& text)
{
    for (char16_t c : text)
        system.injectKeyDown(window, platform::carbon::kVK_ANSI_A, std::u16string(1, c));
}

TEST_F(PanelsTest, TheDialogTypesChecksAsksBeforeOverwritingAndCancels)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    alert::ScriptedBackEnd alerts({0, 1}); // first Cancel, then Replace
    alert::ScopedBackEnd alertInstalled(alerts);
    PanelDialog dialog;
    PanelRequest request;
    request.save = true;
    request.title = "Export";
    request.directory = m_dir.string();
    request.nameFieldValue = "old.txt";

    // Return on the proposed name asks about replacing; Cancel there keeps the dialog open, so
    // the second Return asks again and Replace answers.
    whenShown("Export", [](auto& system, auto& window) {
        EXPECT_FALSE(window.resizable());
        system.injectKeyDown(window, platform::carbon::kVK_Return, u"\r");
        system.injectKeyDown(window, platform::carbon::kVK_Return, u"\r");
    });
    PanelAnswer answer = dialog.runModal(request);
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.paths, std::vector<std::string>{at("old.txt")});
    ASSERT_EQ(alerts.asked().size(), 2u);
    EXPECT_EQ(alerts.asked()[0].messageText, "\u201Cold.txt\u201D already exists. Do you want to replace it?");

    // Editing the field: three BackSpaces remove "txt", typing "md" makes a new name.
    whenShown("Export", [](auto& system, auto& window) {
        for (int i = 0; i < 3; ++i)
            system.injectKeyDown(window, platform::carbon::kVK_Delete, u"\x7f");
        type(system, window, u"md");
        system.injectKeyDown(window, platform::carbon::kVK_Return, u"\r");
    });
    answer = dialog.runModal(request);
    EXPECT_EQ(answer.paths, std::vector<std::string>{at("old.md")});
    EXPECT_EQ(alerts.asked().size(), 2u);

    // Escape cancels.
    whenShown("Export", [](auto& system, auto& window) { system.injectKeyDown(window, platform::carbon::kVK_Escape, u"\x1b"); });
    EXPECT_FALSE(dialog.runModal(request).confirmed);

    // A choose-folder panel: the field starts with the directory; a file is refused, the
    // close button cancels.
    PanelRequest folder;
    folder.canChooseFiles = false;
    folder.canChooseDirectories = true;
    folder.directory = m_dir.string();
    folder.prompt = "Choose";
    whenShown("Choose", [](auto& system, auto& window) {
        type(system, window, u"old.txt");
        system.injectKeyDown(window, platform::carbon::kVK_Return, u"\r");
        system.injectCloseRequest(window);
    });
    EXPECT_FALSE(dialog.runModal(folder).confirmed);
    whenShown("Choose", [](auto& system, auto& window) {
        type(system, window, u"sub");
        auto const c = window.client();
        system.injectButtonDown(window, 0, c.width() - 40, c.height() - 30);
    });
    answer = dialog.runModal(folder);
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.paths, std::vector<std::string>{at("sub")});
    EXPECT_EQ(headless::HeadlessWindowSystem::current()->windows().size(), 0u);
}

} // namespace
}  // namespace platform::appkit::panels
