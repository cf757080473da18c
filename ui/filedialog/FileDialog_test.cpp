/*
 * Tests FileDialog against ScriptedPanels, which ScopedPanels installs for the test's scope; each
 * panel run takes the next scripted answer and records what the dialog set on the panel. The
 * checks cover how the action, caption, initial file, folder creation and file-type groups reach
 * the panel. They also cover which answers count as success.
 */
#include "ui/filedialog/FileDialog.h"

#include "gp/filetypes/FileTypeManager.h"
#include "platform/appkit/panels/test/ScriptedPanels.h"

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

using platform::appkit::panels::PanelAnswer;
using platform::appkit::panels::ScopedPanels;
using platform::appkit::panels::ScriptedPanels;

class FileDialogTest : public ::testing::Test {
protected:
    // The file type manager is set up and torn down around every test, because both the dialog and
    // the cases look up its standard groups.
    void SetUp() override { GP::FileTypeManager::init(); }
    void TearDown() override { GP::FileTypeManager::deInit(); }
};

TEST_F(FileDialogTest, SaveOpensInTheInitialFilesFolderWithItsNameProposed)
{
    ScriptedPanels panels({PanelAnswer{true, {"/Users/x/Documents/report 2.txt"}}});
    ScopedPanels installed(panels);
    FileDialog dialog;
    dialog.setCaption("Export");
    dialog.setInitialFile("/Users/x/Documents/report.txt");
    ASSERT_TRUE(dialog.doModal(FileDialog::eSaveFile, nullptr));
    EXPECT_EQ(dialog.getFileName(), "/Users/x/Documents/report 2.txt");
    EXPECT_EQ(dialog.getLastAction(), FileDialog::eSaveFile);
    ASSERT_EQ(panels.asked().size(), 1u);
    auto const& asked = panels.asked()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.title, "Export");
    // Folder and proposed name both come from the initial file, its parent path and its file name,
    // while the scripted answer returns a different name, which becomes the result.
    EXPECT_EQ(asked.directory, "/Users/x/Documents");
    EXPECT_EQ(asked.nameFieldValue, "report.txt");
    EXPECT_TRUE(asked.allowedFileTypes.empty());
}

TEST_F(FileDialogTest, OpenWithoutInitialFileLeavesTheFolderToTheSystem)
{
    ScriptedPanels panels({PanelAnswer{true, {"/tmp/a.png", "/tmp/b.png"}}});
    ScopedPanels installed(panels);
    FileDialog dialog;
    ASSERT_TRUE(dialog.doModal(FileDialog::eOpenFile, nullptr));
    // Two URLs were answered; only the first becomes the result.
    EXPECT_EQ(dialog.getFileName(), "/tmp/a.png");
    auto const& asked = panels.asked().at(0);
    EXPECT_FALSE(asked.save);
    // Without an initial file the dialog sets no directory, so the folder is left to the panel.
    EXPECT_TRUE(asked.directory.empty());
    EXPECT_TRUE(asked.nameFieldValue.empty());
    EXPECT_TRUE(asked.canChooseFiles);
    EXPECT_FALSE(asked.canCreateDirectories);
    EXPECT_TRUE(asked.title.empty());
}

TEST_F(FileDialogTest, ChooseFolderAsksForFoldersOnly)
{
    ScriptedPanels panels({PanelAnswer{true, {"/tmp"}}, PanelAnswer{true, {"/srv"}}});
    ScopedPanels installed(panels);
    FileDialog dialog;
    // Types are given but unused, because the choose-folder path skips the file-type step.
    dialog.setFileTypeGroups({GP::FileTypeManager::getStdGroup(GP::FileTypeManager::eStdGroupBitmap)});
    ASSERT_TRUE(dialog.doModal(FileDialog::eChooseFolder, nullptr));
    EXPECT_EQ(dialog.getFileName(), "/tmp");
    auto const& asked = panels.asked().at(0);
    EXPECT_FALSE(asked.canChooseFiles);
    EXPECT_TRUE(asked.canChooseDirectories);
    EXPECT_FALSE(asked.allowsMultipleSelection);
    EXPECT_TRUE(asked.canCreateDirectories);
    EXPECT_EQ(asked.prompt, "Choose");
    EXPECT_TRUE(asked.allowedFileTypes.empty()); // no types for folders

    // The same dialog is reused, and the setting reaches only the second panel run.
    dialog.setMayCreateFolders(false);
    ASSERT_TRUE(dialog.doModal(FileDialog::eChooseFolder, nullptr));
    EXPECT_FALSE(panels.asked().at(1).canCreateDirectories);
}

TEST_F(FileDialogTest, FileTypeGroupsGiveTheAllowedExtensions)
{
    using M = GP::FileTypeManager;
    struct Case {
        char const* name;
        std::vector<GP::FileTypeGroupDescr const*> groups;
        bool anyExtensions;
        bool allowsOthers;
    };
    // The unknown group alone, and null, allow other types with no extensions; audio gives its own
    // extensions and allows others only together with the unknown group.
    std::vector<Case> const cases = {
        {"standard group 0 only", {M::getStdGroup(M::eStdGroupUnknown)}, false, true},
        {"null stands for group 0", {nullptr}, false, true},
        {"audio", {M::getStdGroup(M::eStdGroupAudio)}, true, false},
        {"audio and others", {M::getStdGroup(M::eStdGroupAudio), M::getStdGroup(M::eStdGroupUnknown)}, true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPanels panels({PanelAnswer{true, {"/tmp/x"}}});
        ScopedPanels installed(panels);
        FileDialog dialog;
        dialog.setFileTypeGroups(c.groups);
        ASSERT_TRUE(dialog.doModal(FileDialog::eOpenFile, nullptr));
        auto const& asked = panels.asked().at(0);
        EXPECT_EQ(!asked.allowedFileTypes.empty(), c.anyExtensions);
        EXPECT_EQ(asked.allowsOtherFileTypes, c.allowsOthers);
        if (c.anyExtensions) {
            std::vector<std::string> expected;
            // The expected list is built in the dialog's order: the group's types, then each
            // type's extensions.
            for (auto const* type : M::getStdGroup(M::eStdGroupAudio)->getFileTypes())
                for (auto const& ext : type->getExtensions())
                    expected.push_back(ext);
            EXPECT_EQ(asked.allowedFileTypes, expected);
        }
    }
}

TEST_F(FileDialogTest, CancelNoPathAndUnknownActionsAreNoSuccess)
{
    // Three answers in turn: confirmed with a path, cancelled, and confirmed with no URLs.
    ScriptedPanels panels({PanelAnswer{true, {"/tmp/first"}}, PanelAnswer{}, PanelAnswer{true, {}}});
    ScopedPanels installed(panels);
    FileDialog dialog;
    ASSERT_TRUE(dialog.doModal(FileDialog::eSaveFile, nullptr));
    EXPECT_EQ(dialog.getFileName(), "/tmp/first");
    // Each run clears the previous result first.
    EXPECT_FALSE(dialog.doModal(FileDialog::eSaveFile, nullptr));
    EXPECT_EQ(dialog.getFileName(), "");
    // Confirmed, but no path to report.
    EXPECT_FALSE(dialog.doModal(FileDialog::eOpenFile, nullptr));
    EXPECT_EQ(dialog.getFileName(), "");
    // An out-of-range action returns before any panel runs, so only three runs were recorded.
    EXPECT_FALSE(dialog.doModal(static_cast<FileDialog::eFileAction>(3), nullptr));
    EXPECT_EQ(panels.asked().size(), 3u);
}

} // namespace
} // namespace ZV::UIA
