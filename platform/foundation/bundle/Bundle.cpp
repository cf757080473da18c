/*
 * Builds bundles from a folder path and answers questions about their layout, info values and
 * translations. create checks the folder and reads Contents/Info.plist once, through readInfo,
 * into the map the Bundle keeps. Resource, localisation and translation lookups go to the file
 * system on each call. localizedString chains the others: localizations lists the .lproj folders,
 * preferredLocalizations picks one by language through languageOf, resourcePath finds the table in
 * that folder and parseStringsTable reads it.
 */
#include "platform/foundation/bundle/Bundle.h"

#include "platform/foundation/bundle/StringsTable.h"
#include "platform/foundation/locale/Locale.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::foundation {
namespace fs = std::filesystem;
namespace {

// The string entries of the property list's top dictionary: <key>K</key><string>V</string>
// pairs in document order. Other value kinds are skipped.
std::map<std::string, std::string> readInfo(fs::path const& file)
{
    std::map<std::string, std::string> info;
    boost::property_tree::ptree tree;
    // A missing, unreadable or malformed file makes read_xml throw. That leaves the info empty
    // instead of failing create.
    try {
        boost::property_tree::read_xml(file.string(), tree,
                                       boost::property_tree::xml_parser::trim_whitespace);
    } catch (boost::property_tree::ptree_error const&) {
        return info;
    }
    auto const dict = tree.get_child_optional("plist.dict");
    if (!dict)
        return info;
    std::optional<std::string> key;
    // A key waits for the element after it. A string element stores the pair, any other element
    // drops the key, and a second key in a row replaces the first. When a key repeats, the later
    // string wins.
    for (auto const& [tag, node] : *dict) {
        if (tag == "key") {
            key = node.data();
        } else if (key) {
            if (tag == "string")
                info[*key] = node.data();
            key.reset();
        }
    }
    return info;
}

// Rejects a separator and the names . and .., so joining the name to a folder stays in that
// folder.
bool isPlainName(std::string const& name)
{
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The two-letter language of a localisation or language name; empty when unknown.
std::string languageOf(std::string const& name)
{
    struct Alias {
        char const* name;
        char const* language;
    };
    static constexpr Alias aliases[] = {
        {"english", "en"}, {"eng", "en"},  {"french", "fr"},   {"fra", "fr"}, {"fre", "fr"},
        {"german", "de"},  {"deu", "de"},  {"ger", "de"},      {"japanese", "ja"},
        {"jpn", "ja"},     {"spanish", "es"}, {"spa", "es"},   {"italian", "it"},
        {"ita", "it"},
    };
    // The base is the name up to the first _, -, . or @, lower-cased. "fr_CA" gives "fr", and
    // "DEU" gives "deu", which the table maps to "de". A two-letter base that no alias matches is
    // taken as the language itself, so "Base" gives empty.
    std::string const base = lower(name.substr(0, name.find_first_of("_-.@")));
    for (Alias const& alias : aliases)
        if (base == alias.name)
            return alias.language;
    return base.size() == 2 ? base : std::string();
}

} // namespace

Bundle::Bundle(std::string path, std::map<std::string, std::string> info)
    : m_path(std::move(path)), m_info(std::move(info))
{
}

std::unique_ptr<Bundle> Bundle::create(std::string const& path)
{
    std::error_code error;
    // An empty path, or any error from is_directory, counts as no folder. The path is kept as
    // given, not made absolute.
    if (path.empty() || !fs::is_directory(path, error))
        return nullptr;
    return std::unique_ptr<Bundle>(
        new Bundle(path, readInfo(fs::path(path) / "Contents" / "Info.plist")));
}

std::string Bundle::resourcesPath() const
{
    return (fs::path(m_path) / "Contents" / "Resources").string();
}

std::optional<std::string> Bundle::resourcePath(std::string const& name, std::string const& type,
                                                std::string const& subDirectory) const
{
    if (name.empty() || !isPlainName(name) || type.find('/') != std::string::npos)
        return std::nullopt;
    fs::path folder = resourcesPath();
    if (!subDirectory.empty()) {
        fs::path const sub(subDirectory);
        // Any .. component makes the lookup fail, so "../Resources/FRA.lproj" finds nothing
        // although it leads back inside. An absolute sub-folder fails as well, because /= would
        // put it in place of the resources folder.
        for (auto const& part : sub)
            if (part == ".." || sub.is_absolute())
                return std::nullopt;
        folder /= sub;
    }
    fs::path const file = folder / (type.empty() ? name : name + "." + type);
    std::error_code error;
    // Folders do not count, so the name "FRA.lproj" finds nothing. Errors from the check read as
    // absent.
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file.string();
}

std::vector<std::string> Bundle::localizations() const
{
    std::vector<std::string> names;
    std::error_code error;
    // An error from the iterator or from is_directory ends the listing and keeps the names found
    // so far. A missing Resources folder gives no names.
    for (fs::directory_iterator it(resourcesPath(), error), end; !error && it != end;
         it.increment(error)) {
        fs::path const& entry = it->path();
        if (entry.extension() == ".lproj" && it->is_directory(error))
            names.push_back(entry.stem().string());
    }
    // Sorts in byte order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Bundle::infoValue(std::string const& key) const
{
    auto const found = m_info.find(key);
    if (found == m_info.end())
        return std::nullopt;
    return found->second;
}

std::string Bundle::identifier() const { return infoValue("CFBundleIdentifier").value_or(""); }

std::string Bundle::localizedString(std::string const& key, std::string const& value, std::string const& table) const
{
    std::string const fallback = value.empty() ? key : value;
    // The preferred languages are asked for again on each call. Only the first chosen localisation
    // is read: when its folder has no table, the result is the fallback even if another
    // localisation has one.
    std::vector<std::string> const chosen = preferredLocalizations(localizations());
    if (chosen.empty())
        return fallback;
    auto const file = resourcePath(table.empty() ? "Localizable" : table, "strings", chosen.front() + ".lproj");
    if (!file)
        return fallback;
    // The whole file is read as bytes, and an unreadable file reads as empty text.
    // parseStringsTable keeps the entries before any malformed one, so a partly broken table still
    // translates its early keys.
    std::ifstream in(*file, std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto const entries = parseStringsTable(text);
    auto const found = entries.find(key);
    return found == entries.end() ? fallback : found->second;
}

std::vector<std::string> preferredLocalizations(std::vector<std::string> const& available)
{
    if (available.empty())
        return {};
    // Each preferred language is tried in turn against all available names, so the user's order
    // wins over the order of `available`. With preferences it then de, {"en","de","it"} gives
    // "it".
    for (std::string const& preferred : locale::preferredLanguages()) {
        std::string const language = languageOf(preferred);
        for (std::string const& name : available)
            if (!language.empty() && languageOf(name) == language)
                return {name};
    }
    // With preferences it then de, {"FRA","ENG"} reaches this loop and gives "ENG".
    for (std::string const& name : available)
        if (languageOf(name) == "en")
            return {name};
    return {available.front()};
}

std::string executablePath()
{
    std::error_code error;
    // read_symlink gives the link's target. Any error, such as a system without /proc, yields an
    // empty string.
    fs::path const path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace platform::foundation
