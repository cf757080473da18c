#pragma once
// Application bundles (CFBundle): a program laid out as a folder
//
//   <Name>.app/Contents/Info.plist          identifier, name, executable and versions
//   <Name>.app/Contents/MacOS/<executable>
//   <Name>.app/Contents/Resources/...        resources, *.lproj folders for localisations
//
// as cmake/ZvBundle.cmake lays it out. A Bundle reads its info file once when it is made;
// everything else looks at the file system when asked. Any thread; the calls only read small
// files and folders and never wait otherwise. The paths returned are POSIX paths in UTF-8.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class Bundle {
public:
    // CFBundleCreate: the bundle whose folder is `path` (absolute). Null when the path is not
    // a folder. A folder without (or with an unreadable) Contents/Info.plist is still a bundle,
    // with an empty info dictionary. The caller owns the result.
    static std::unique_ptr<Bundle> create(std::string const& path);

    // CFBundleCopyBundleURL: the bundle's folder as given to create.
    std::string const& bundlePath() const { return m_path; }

    // CFBundleCopyResourcesDirectoryURL: <bundle>/Contents/Resources.
    std::string resourcesPath() const;

    // CFBundleCopyResourceURL: the file <name>.<type> (just <name> when the type is empty) in
    // the resources folder, or in its sub-folder `subDirectory` when that is not empty; none
    // when no such file exists. Names that would leave the resources folder ("..", or a name
    // or type holding "/") find nothing.
    std::optional<std::string> resourcePath(std::string const& name, std::string const& type,
                                            std::string const& subDirectory) const;

    // CFBundleCopyBundleLocalizations: the names of the resources folder's "*.lproj"
    // sub-folders without the extension ("ENG", "FRA"), sorted; empty when there are none.
    std::vector<std::string> localizations() const;

    // CFBundleGetValueForInfoDictionaryKey for string values ("CFBundleIdentifier",
    // "CFBundleName", "CFBundleExecutable", "CFBundleShortVersionString", "CFBundleVersion",
    // "CFBundleDevelopmentRegion"); none when the info file has no such string.
    std::optional<std::string> infoValue(std::string const& key) const;

    // CFBundleGetIdentifier: the info value "CFBundleIdentifier", or empty.
    std::string identifier() const;

    // -[NSBundle localizedStringForKey:value:table:]: the translation of `key` in the table
    // `table` ("Localizable" when empty) of the localisation that best matches the user's
    // preferred languages (preferredLocalizations of localizations()), the file
    // <Resources>/<localisation>.lproj/<table>.strings (bundle/StringsTable.h). Without a
    // translation: `value`, or the key when `value` is empty.
    std::string localizedString(std::string const& key, std::string const& value, std::string const& table) const;

private:
    Bundle(std::string path, std::map<std::string, std::string> info);

    std::string m_path;
    std::map<std::string, std::string> m_info;
};

// CFBundleCopyPreferredLocalizationsFromArray: of the given localisation names, the one that
// best matches the user's preferred languages (locale::preferredLanguages), as a list of one
// name; empty when `available` is empty. Names are matched by language: ISO 639-1 codes
// ("de", "fr_CA"), ISO 639-2 codes ("DEU", "FRA", "ger") and the English names of the
// classic localisation folders ("German", "French") all count. Without a match the first of
// "en" / "ENG" / "English" among them is taken, else the first name.
std::vector<std::string> preferredLocalizations(std::vector<std::string> const& available);

// The file of the running executable (/proc/self/exe, links resolved); empty when the system
// does not tell. Stands in for asking the dynamic loader which module holds the calling code:
// the system's libraries are linked statically, so that module is the executable.
std::string executablePath();

} // namespace platform::foundation
