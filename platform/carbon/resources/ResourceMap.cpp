/*
 * Finds a bundle's resources as files in its ResourceMap folder. A type code becomes a sub-folder
 * name, and each file name there is split into a numeric id and an optional name. The first file
 * the caller's match accepts is read whole into a ResourceHandle. open only checks that the folder
 * exists; each lookup scans the type's folder again and keeps nothing between calls, and a failure
 * at any step gives null.
 */
#include "platform/carbon/resources/ResourceMap.h"

#include "platform/foundation/bundle/Bundle.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace platform::carbon {
namespace fs = std::filesystem;
namespace {

// Bytes are read from the most significant down, so 0x54544664 gives "TTFd". A NUL or "/" byte
// gives no name, so "mo" (6D 6F 00 00) and "../R" name no folder.
std::optional<std::string> typeFolderName(OSType type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char const c = static_cast<char>((type >> shift) & 0xFF);
        if (c == '\0' || c == '/')
            return std::nullopt;
        name += c;
    }
    if (name == "." || name == "..")
        return std::nullopt;
    return name;
}

// Splits "128" or "128.Name" into id and name; none for any other file name.
bool parseEntry(std::string const& file, std::int16_t& id, std::string_view& name)
{
    // Only the first dot splits. "129.logo.png" gives id 129 and name "logo.png", and
    // "-2.Fallback" gives -2 and "Fallback". A number outside the int16 range, a "+" sign or
    // trailing text such as "12a" fails. The name is a view into file, so it must not outlive it.
    auto const dot = file.find('.');
    std::string_view const number(file.data(), dot == std::string::npos ? file.size() : dot);
    auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
    if (error != std::errc() || end != number.data() + number.size() || number.empty())
        return false;
    name = dot == std::string::npos ? std::string_view() : std::string_view(file).substr(dot + 1);
    return true;
}

std::unique_ptr<ResourceHandle> readWhole(fs::path const& file)
{
    std::error_code error;
    // The size is taken first. A file that shrinks fails the read and one that grows fails the
    // end-of-file check, so only a file read whole is returned. An empty file gives an empty
    // handle.
    auto const size = fs::file_size(file, error);
    if (error)
        return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))
        || in.peek() != std::ifstream::traits_type::eof())
        return nullptr;
    return std::make_unique<ResourceHandle>(std::move(bytes));
}

template <typename Match>
std::unique_ptr<ResourceHandle> find(std::string const& folder, OSType type, Match match)
{
    auto const typeName = typeFolderName(type);
    if (!typeName)
        return nullptr;
    std::error_code error;
    // A missing type folder sets error, so the loop never runs and null is returned.
    for (fs::directory_iterator it(fs::path(folder) / *typeName, error), end; !error && it != end;
         it.increment(error)) {
        std::string const file = it->path().filename().string();
        std::int16_t id = 0;
        std::string_view name;
        // The first entry in directory order wins, and that order is unspecified: when both "128"
        // and "128.A" exist, either may answer id 128. Entries that match but are not regular
        // files are skipped.
        if (parseEntry(file, id, name) && match(id, name) && it->is_regular_file(error))
            return readWhole(it->path());
    }
    return nullptr;
}

} // namespace

OSType makeOSType(char const* text)
{
    // A text shorter than four characters is not read past its end; the missing characters
    // count as NUL, which no resource type folder holds.
    OSType type = 0;
    // Once a NUL is seen, later bytes are never read and count as 0. So "mo" gives 0x6D6F0000, and
    // "PICTURE" gives the same as "PICT".
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        ended = ended || text[i] == '\0';
        type = (type << 8) | (ended ? 0u : static_cast<unsigned char>(text[i]));
    }
    return type;
}

std::unique_ptr<BundleResourceMap> BundleResourceMap::open(foundation::Bundle const& bundle)
{
    fs::path const folder = fs::path(bundle.resourcesPath()) / "ResourceMap";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return nullptr;
    // The object is built with new because the constructor is private.
    return std::unique_ptr<BundleResourceMap>(new BundleResourceMap(folder.string()));
}

std::unique_ptr<ResourceHandle> BundleResourceMap::get1Resource(OSType type, std::int16_t id) const
{
    return find(m_folder, type, [id](std::int16_t entry, std::string_view) { return entry == id; });
}

std::unique_ptr<ResourceHandle> BundleResourceMap::get1NamedResource(OSType type,
                                                                     std::string_view name) const
{
    // An empty name is refused; otherwise it would match every file with a bare id, such as "128".
    if (name.empty() || name.size() > 255)
        return nullptr;
    return find(m_folder, type,
                [name](std::int16_t, std::string_view entry) { return entry == name; });
}

} // namespace platform::carbon
