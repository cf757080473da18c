#pragma once
// Where the stand-in's own drawing (dialogs, panels, the menu strip) finds its fonts: fontconfig
// (libfontconfig), which knows the installed fonts and the desktop's substitutions, so the
// dialogs work wherever some font is installed, not only where one file lies at one path.
//
// Any thread; calls are serialised. A lookup may read fontconfig's cache on first use.

#include <optional>
#include <string>

namespace platform::appkit::alert {

struct FontFile {
    std::string path;
    int index = 0; // the face inside a font collection
};

// The installed font that fontconfig finds best for the pattern, in fontconfig's pattern syntax
// ("DejaVu Sans", "DejaVu Sans:bold"); its substitutions pick another family when that one is
// missing. Nothing when no font is installed at all or fontconfig cannot start.
std::optional<FontFile> findFont(std::string const& pattern);

// For tests: later lookups see only the fonts in this folder (an empty folder stands for a
// machine without fonts); the empty path returns to the system's fonts.
void useFontFolder(std::string const& folder);

} // namespace platform::appkit::alert
