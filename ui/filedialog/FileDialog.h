#pragma once
// The standard open, save and choose-folder panels, run application-modally; the chosen path
// stays readable afterwards. Main thread only: doModal blocks while the panel runs.

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZV::GP {
class FileTypeGroupDescr;
}

namespace ZV::UIA {

class WindowBase;

class FileDialog {
public:
    enum eFileAction : std::int32_t { eOpenFile = 0, eSaveFile = 1, eChooseFolder = 2 };

    FileDialog() = default;
    ~FileDialog() = default;

    void setCaption(std::string const& caption) { m_caption = caption; }
    void setInitialFile(boost::filesystem::path const& file) { m_initialFile = file; }
    // The groups whose types' extensions the panel allows (open and save panels); standard group
    // 0 adds none but lets other types be chosen too. The groups are not owned.
    void setFileTypeGroups(std::vector<GP::FileTypeGroupDescr const*> groups) { m_groups = std::move(groups); }
    void setMayCreateFolders(bool may) { m_mayCreateFolders = may; }

    // The UTF-8 path chosen by the last successful doModal; empty otherwise.
    std::string const& getFileName() const { return m_fileName; }
    eFileAction getLastAction() const { return m_lastAction; }

    // Runs the panel; true when the user confirmed it and it named a path. The parent is not
    // used: the panel is application-modal. An unknown action returns false at once.
    bool doModal(eFileAction action, WindowBase* parent);

private:
    std::string m_fileName;
    boost::filesystem::path m_initialFile;
    eFileAction m_lastAction = eOpenFile;
    std::vector<GP::FileTypeGroupDescr const*> m_groups;
    bool m_mayCreateFolders = true;
    std::string m_caption;
};

} // namespace ZV::UIA
