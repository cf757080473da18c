/*
 * Looks fonts up through fontconfig under one mutex. The configuration is either the system one,
 * started once on first need, or a private one that useFontFolder builds from a single folder.
 * findFont parses the pattern, applies the configured and default substitutions, matches, and
 * returns the file and face index.
 */
#include "platform/appkit/alert/dialog/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::appkit::alert {

namespace {

std::mutex s_mutex;
// Passing null as the configuration makes fontconfig use its current configuration, which is the
// system one here.
FcConfig* s_folderConfig = nullptr; // owned; null: the system's configuration

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Starts fontconfig's system configuration once and hands it back at exit, so that the process
// ends with fontconfig's memory returned (the leak checker sees no leftovers).
bool systemFontsStarted()
{
    // The static is initialised once. atexit is registered only when FcInit succeeds, and the
    // comma expression turns that registration into true.
    static bool const s_started = FcInit() && (std::atexit(FcFini), true);
    return s_started;
}

} // namespace

std::optional<FontFile> findFont(std::string const& pattern)
{
    std::lock_guard lock(s_mutex);
    // A folder configuration needs no FcInit.
    FcConfig* const config = s_folderConfig;
    if (!config && !systemFontsStarted())
        return std::nullopt;
    Pattern wanted(FcNameParse(reinterpret_cast<FcChar8 const*>(pattern.c_str())));
    if (!wanted)
        return std::nullopt;
    // Substitutions must run before FcFontMatch; this is what lets a missing family match another
    // installed font.
    FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern const match(FcFontMatch(config, wanted.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    int index = 0;
    // A match without an index is treated as face 0.
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    // The path is copied into the string before match is destroyed; file points into match.
    return FontFile{reinterpret_cast<char const*>(file), index};
}

void useFontFolder(std::string const& folder)
{
    std::lock_guard lock(s_mutex);
    // Replaced under the lock, so no running lookup uses a destroyed configuration.
    if (s_folderConfig)
        FcConfigDestroy(s_folderConfig);
    s_folderConfig = nullptr;
    if (folder.empty())
        return;
    s_folderConfig = FcConfigCreate();
    // If creation fails the configuration stays null, and lookups use the system fonts again.
    if (s_folderConfig)
        FcConfigAppFontAddDir(s_folderConfig, reinterpret_cast<FcChar8 const*>(folder.c_str()));
}

} // namespace platform::appkit::alert
