// Path mode: folders are cut out of the middle of a path, optionally after well-known folders
// were replaced by short aliases.

#include "gp/cropper/CropperText.h"

#include "commons/filesystem/filesystem.h"

#include <boost/filesystem/exception.hpp>
#include <fmt/format.h>

#include <cstring>

namespace ZV::GP {

namespace DETAIL {

StringCropper::AbbreviationMap s_mapSymbolicFolders;
bool s_bSymbolicFoldersInitialized = false;

void addAlias(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return;
    s_mapSymbolicFolders[folder] = fmt::format("[{}]", folder.substr(slash + 1));
}

void initFileNameAliasMap()
{
    if (s_bSymbolicFoldersInitialized)
        return;
    s_bSymbolicFoldersInitialized = true;
    namespace fs = zv::filesystem;
    for (auto folder : {fs::system_data_dir, fs::home_dir, fs::user_documents_dir, fs::user_music_dir,
                        fs::user_pictures_dir}) {
        // A folder the system does not name simply has no alias.
        try {
            addAlias(fs::to_utf8_string(folder()));
        } catch (const boost::filesystem::filesystem_error&) {
        }
    }
}

} // namespace DETAIL

std::string StringCropper::cropStringPath(const std::string& text, const Measures& m) const
{
    std::string s = text;
    if (m_mode == ePathAliases) {
        DETAIL::initFileNameAliasMap();
        // Longest folders first, so the most specific alias wins. Every folder is tried: the map
        // is ordered by length before bytes, so a folder that sorts after the text's beginning
        // says nothing about the shorter folders still to come.
        for (const auto& [folder, alias] : DETAIL::s_mapSymbolicFolders) {
            if (folder.size() <= s.size() && std::memcmp(folder.data(), s.data(), folder.size()) == 0) {
                s = alias + s.substr(folder.size());
                break;
            }
        }
    }
    if (m.fits(s))
        return s;
    if (m.insertWidth > m.width)
        return cropStringPrepend(s, m);

    std::size_t first = s.find('/');
    std::size_t last = s.rfind('/');
    if (first == std::string::npos || first == last)
        return cropStringPrepend(s, m);
    if (last == s.size() - 1) {
        last = s.rfind('/', last - 1);
        if (last == first)
            return cropStringPrepend(s, m);
    }

    const auto candidateOf = [&](std::size_t keepTo, std::size_t keepFrom) {
        return s.substr(0, keepTo + 1) + m.insert + s.substr(keepFrom);
    };
    std::string best = candidateOf(first, last);
    if (!m.fits(best))
        return cropStringPrepend(s, m);

    // Grow by one folder at a time, alternately at the end and at the start.
    for (bool atEnd = true;; atEnd = !atEnd) {
        if (m.widthOf(best) >= m.width - 10)
            return best;
        if (atEnd)
            last = s.rfind('/', last - 1);
        else
            first = s.find('/', first + 1);
        if (first == last)
            return best;
        std::string grown = candidateOf(first, last);
        if (!m.fits(grown))
            return best;
        best = std::move(grown);
    }
}

} // namespace ZV::GP
