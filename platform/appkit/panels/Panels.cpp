#include "platform/appkit/panels/Panels.h"

#include "platform/appkit/panels/dialog/PanelDialog.h"
#include "platform/appkit/windowsystem/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace platform::appkit {

namespace panels {
namespace {

// Without a display nobody can answer.
class CancellingBackEnd final : public IBackEnd {
public:
    PanelAnswer runModal(PanelRequest const&) override { return {}; }
};

std::atomic<IBackEnd*> s_installed{nullptr};

IBackEnd& defaultBackEnd()
{
    static CancellingBackEnd s_cancel;
    static PanelDialog s_dialog;
    if (std::string(windowSystem().name()) == "x11")
        return s_dialog;
    return s_cancel;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool hasAllowedExtension(PanelRequest const& request, std::filesystem::path const& path)
{
    if (request.allowedFileTypes.empty() || request.allowsOtherFileTypes)
        return true;
    std::string const ext = path.extension().string();
    if (ext.size() < 2)
        return false;
    return std::any_of(request.allowedFileTypes.begin(), request.allowedFileTypes.end(),
        [&](std::string const& allowed) { return lower(allowed) == lower(ext.substr(1)); });
}

} // namespace

void setBackEnd(IBackEnd* backEnd) { s_installed.store(backEnd); }

Choice checkChoice(PanelRequest const& request, std::string const& typed)
{
    namespace fs = std::filesystem;
    Choice choice;
    if (typed.empty()) {
        choice.problem = "Enter a path.";
        return choice;
    }
    fs::path path(typed);
    if (path.is_relative())
        path = (request.directory.empty() ? fs::current_path() : fs::path(request.directory)) / path;
    path = path.lexically_normal();
    if (path.filename().empty() && path.has_relative_path())
        path = path.parent_path(); // "/a/b/" names the folder b
    std::error_code ec;
    fs::file_status const status = fs::status(path, ec);
    bool const exists = fs::exists(status);
    bool const isDirectory = fs::is_directory(status);

    if (request.save) {
        if (path.filename().empty() || isDirectory) {
            choice.problem = "Enter a file name.";
            return choice;
        }
        if (!hasAllowedExtension(request, path))
            path += "." + request.allowedFileTypes.front();
        if (!fs::is_directory(path.parent_path(), ec)) {
            choice.problem = "The folder " + path.parent_path().string() + " does not exist.";
            return choice;
        }
        if (fs::is_directory(path, ec)) {
            choice.problem = path.filename().string() + " is a folder.";
            return choice;
        }
        choice.replaces = fs::exists(path, ec);
        choice.path = path.string();
        return choice;
    }

    if (!exists) {
        if (request.canChooseDirectories && !request.canChooseFiles && request.canCreateDirectories) {
            if (!fs::create_directories(path, ec) && ec) {
                choice.problem = "The folder " + path.string() + " cannot be made.";
                return choice;
            }
            choice.path = path.string();
            return choice;
        }
        choice.problem = path.string() + " does not exist.";
        return choice;
    }
    if (isDirectory ? !request.canChooseDirectories : !request.canChooseFiles) {
        choice.problem = isDirectory ? "Choose a file, not a folder." : "Choose a folder, not a file.";
        return choice;
    }
    if (!isDirectory && !hasAllowedExtension(request, path)) {
        choice.problem = "Files of this type cannot be opened.";
        return choice;
    }
    choice.path = path.string();
    return choice;
}

} // namespace panels

NSSavePanel::NSSavePanel(bool save)
{
    m_request.save = save;
    m_request.canCreateDirectories = save; // NSSavePanel YES, NSOpenPanel NO by default
}

std::unique_ptr<NSSavePanel> NSSavePanel::savePanel() { return std::unique_ptr<NSSavePanel>(new NSSavePanel(true)); }

std::unique_ptr<NSOpenPanel> NSOpenPanel::openPanel() { return std::unique_ptr<NSOpenPanel>(new NSOpenPanel()); }

void NSSavePanel::setDirectoryURL(foundation::NSURL const& url)
{
    if (auto path = url.fileSystemRepresentation())
        m_request.directory = *path;
}

NSModalResponse NSSavePanel::runModal()
{
    m_urls.clear();
    panels::IBackEnd* installed = panels::s_installed.load();
    panels::PanelAnswer const answer = (installed ? *installed : panels::defaultBackEnd()).runModal(m_request);
    if (!answer.confirmed)
        return NSModalResponseCancel;
    for (std::string const& path : answer.paths)
        m_urls.push_back(foundation::NSURL::fileURLWithPath(path));
    return NSModalResponseOK;
}

std::optional<foundation::NSURL> NSSavePanel::URL() const
{
    if (m_urls.empty())
        return std::nullopt;
    return m_urls.front();
}

} // namespace platform::appkit
