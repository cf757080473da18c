/*
 * Runs one AppKit open, save or choose-folder panel per doModal call. The action picks and
 * configures the panel, then the stored caption, initial file and file-type groups are applied to
 * it. After a confirmed run, the chosen URL's file-system path becomes the result. The setters
 * only store values, so they take effect at the next doModal.
 */
#include "ui/filedialog/FileDialog.h"

#include "gp/filetypes/FileTypeManager.h"
#include "platform/appkit/panels/Panels.h"

#include <memory>

namespace ZV::UIA {

namespace pa = platform::appkit;

bool FileDialog::doModal(eFileAction action, WindowBase*)
{
    // Cleared first, so every early return, cancel or pathless answer leaves an empty name.
    m_fileName.clear();
    m_lastAction = action;

    std::unique_ptr<pa::NSSavePanel> panel;
    pa::NSOpenPanel* open = nullptr;
    switch (action) {
    // A single folder and no files; whether a new folder may be made follows setMayCreateFolders.
    case eChooseFolder: {
        auto p = pa::NSOpenPanel::openPanel();
        p->setCanCreateDirectories(m_mayCreateFolders);
        p->setCanChooseDirectories(true);
        p->setAllowsMultipleSelection(false);
        p->setCanChooseFiles(false);
        p->setPrompt("Choose");
        open = p.get();
        panel = std::move(p);
        break;
    }
    case eSaveFile:
        panel = pa::NSSavePanel::savePanel();
        break;
    case eOpenFile: {
        auto p = pa::NSOpenPanel::openPanel();
        p->setCanCreateDirectories(false);
        p->setCanChooseFiles(true);
        open = p.get();
        panel = std::move(p);
        break;
    }
    default:
        return false;
    }

    if (!m_caption.empty())
        panel->setTitle(m_caption);
    if (!m_initialFile.empty()) {
        // The panel opens in the initial file's parent folder; only the save panel also proposes
        // its file name.
        panel->setDirectoryURL(platform::foundation::NSURL::fileURLWithPath(m_initialFile.parent_path().string()));
        if (action == eSaveFile)
            panel->setNameFieldStringValue(m_initialFile.filename().string());
    }
    if (action != eChooseFolder && !m_groups.empty()) {
        std::vector<std::string> extensions;
        bool allowsOthers = false;
        GP::FileTypeGroupDescr const* const standard = GP::FileTypeManager::getStdGroup(GP::FileTypeManager::eStdGroupUnknown);
        for (GP::FileTypeGroupDescr const* group : m_groups) {
            GP::FileTypeGroupDescr const* descr = GP::FileTypeManager::getGroupDescrFor(group);
            // The unknown standard group (a null entry is mapped to it as well) adds no extensions
            // but lets other types be picked.
            if (descr == standard) {
                allowsOthers = true;
                continue;
            }
            for (GP::FileTypeDescr const* type : descr->getFileTypes())
                for (std::string const& extension : type->getExtensions())
                    extensions.push_back(extension);
        }
        // Allowed types are set only when some were collected; duplicates between groups are kept,
        // in group order.
        if (!extensions.empty())
            panel->setAllowedFileTypes(extensions);
        panel->setAllowsOtherFileTypes(allowsOthers);
    }

    if (panel->runModal() != pa::NSModalResponseOK)
        return false;
    std::optional<platform::foundation::NSURL> url;
    // Of an open panel's chosen URLs only the first counts, and an empty list leaves no URL.
    if (open) {
        if (!open->URLs().empty())
            url = open->URLs().front();
    } else {
        url = panel->URL();
    }
    if (url)
        if (auto path = url->fileSystemRepresentation())
            m_fileName = *path;
    // A confirmed panel that names no path is no success: the caller would act on an empty name.
    return !m_fileName.empty();
}

} // namespace ZV::UIA
