#pragma once
// Open and save panels (NSOpenPanel, NSSavePanel): application-modal questions for a path. The
// panel objects collect the settings; runModal hands them as a PanelRequest to the back end in
// use and turns its answer into the panel's URLs.
//
// Back ends: dialog/ (a small modal dialog of the window system: a path field with the directory
// and the proposed name filled in, the allowed extensions, asking before overwriting) and
// test/ (answers as scripted). The dialog is used when the window system has a display; without
// one (headless) nobody can answer, and every panel is cancelled. setBackEnd overrides this.
//
// Main thread only; runModal blocks in a nested run loop until the panel is answered.

#include "platform/foundation/url/NSURL.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

using NSModalResponse = long;
inline constexpr NSModalResponse NSModalResponseCancel = 0;
inline constexpr NSModalResponse NSModalResponseOK = 1;

namespace panels {

// Everything a back end needs to ask.
struct PanelRequest {
    bool save = false;            // a save panel (else an open panel)
    std::string title;            // empty: the back end's own
    std::string prompt;           // the confirming button's title; empty: "Open" / "Save"
    std::string directory;        // where the panel starts; empty: the working directory
    std::string nameFieldValue;   // the proposed file name (save panels)
    std::vector<std::string> allowedFileTypes; // extensions without the dot; empty: any
    bool allowsOtherFileTypes = false;
    bool canCreateDirectories = false;
    bool canChooseFiles = true;   // open panels
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
};

// What the user did: confirmed with these paths (absolute), or cancelled.
struct PanelAnswer {
    bool confirmed = false;
    std::vector<std::string> paths;
};

class IBackEnd {
public:
    virtual ~IBackEnd() = default;
    virtual PanelAnswer runModal(PanelRequest const& request) = 0;
};

// Installs a back end for the whole process (null: the default again). The caller keeps it
// alive until it is replaced.
void setBackEnd(IBackEnd* backEnd);

// The check a dialog makes of a typed path before it confirms: the absolute path to answer, or
// a problem to show. Relative paths are taken from the request's directory. A save panel's name
// without an allowed extension gets the first allowed one (unless other types are allowed);
// `replaces` tells that the answer names an existing file, which the dialog confirms first.
// An open panel's path must exist and be a file or folder as the request allows, a file with
// an allowed extension; a missing folder is created when folders may be made and only folders
// are chosen.
struct Choice {
    std::optional<std::string> path;
    std::string problem;
    bool replaces = false;
};
Choice checkChoice(PanelRequest const& request, std::string const& typed);

} // namespace panels

class NSSavePanel {
public:
    static std::unique_ptr<NSSavePanel> savePanel();
    virtual ~NSSavePanel() = default;

    void setTitle(std::string const& title) { m_request.title = title; }
    void setPrompt(std::string const& prompt) { m_request.prompt = prompt; }
    // Only file URLs name a directory; others are ignored.
    void setDirectoryURL(foundation::NSURL const& url);
    void setNameFieldStringValue(std::string const& name) { m_request.nameFieldValue = name; }
    void setAllowedFileTypes(std::vector<std::string> const& types) { m_request.allowedFileTypes = types; }
    void setAllowsOtherFileTypes(bool allows) { m_request.allowsOtherFileTypes = allows; }
    void setCanCreateDirectories(bool can) { m_request.canCreateDirectories = can; }

    // Asks the back end; NSModalResponseOK when the user confirmed.
    NSModalResponse runModal();
    // The chosen path's URL after a confirmation (no value when the answer named none).
    std::optional<foundation::NSURL> URL() const;

    panels::PanelRequest const& request() const { return m_request; }

protected:
    explicit NSSavePanel(bool save);
    panels::PanelRequest m_request;
    std::vector<foundation::NSURL> m_urls;
};

class NSOpenPanel final : public NSSavePanel {
public:
    static std::unique_ptr<NSOpenPanel> openPanel();

    void setCanChooseFiles(bool can) { m_request.canChooseFiles = can; }
    void setCanChooseDirectories(bool can) { m_request.canChooseDirectories = can; }
    void setAllowsMultipleSelection(bool allows) { m_request.allowsMultipleSelection = allows; }
    std::vector<foundation::NSURL> const& URLs() const { return m_urls; }

private:
    NSOpenPanel() : NSSavePanel(false) {}
};

} // namespace platform::appkit
