/*
 * Reads GNU gettext MO catalogues into a map from source text to translation, and chooses the
 * language code that the library's text domain is loaded for. CatalogueReader wraps the stream's
 * storage: it checks every position and length against the file size, and it latches the first
 * fault, so loadDomain stops at once but keeps the entries it has already stored. initLocale
 * writes s_Locale. GetLibraryTextDomain reads s_Locale only when it first builds the domain, and
 * loads "lib" only if a code was chosen. loadLocaleDomain finds the catalogue file through the
 * bundle of the running module.
 */
#include "gp/gettext/GetText.h"

#include "gp/app/DSOHandle.h"
#include "gp/stream/FileStream.h"
#include "platform/foundation/bundle/Bundle.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace ZV::GP {
namespace {

// The MO magic read little-endian; reading the swapped value means the file was written
// big-endian.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

// The catalogue's view of the stream: positioned 32-bit reads and byte ranges that must lie
// wholly inside the file. Any fault makes every later call fail.
class CatalogueReader {
public:
    // Measures the file by seeking to its end and then rewinds. A negative size or a storage error
    // leaves the reader failed from the start.
    explicit CatalogueReader(Stream& stream) : m_stream(stream), m_storage(*stream.getStorage())
    {
        m_storage.seek64(0, IStorage::eSeekEnd);
        m_size = m_storage.getPos64();
        m_storage.seek64(0, IStorage::eSeekBegin);
        m_ok = m_size >= 0 && m_storage.getState() != IStorage::eStateError;
    }

    bool ok() const { return m_ok; }

    // Compares the length with the bytes left after the offset rather than adding them, so the sum
    // cannot wrap. With a 60-byte file, offset 40 and length 0xFFFFFFFF fail because only 20 bytes
    // remain.
    bool fits(std::uint64_t offset, std::uint64_t length) const
    {
        return m_ok && offset <= static_cast<std::uint64_t>(m_size)
            && length <= static_cast<std::uint64_t>(m_size) - offset;
    }

    // The length and offset pair of a table entry.
    bool readPair(std::uint64_t at, std::uint32_t& length, std::uint32_t& offset)
    {
        // Both values come through the stream, so the byte order set in loadDomain applies to
        // them.
        if (!seek(at, 8))
            return false;
        length = m_stream.readU32();
        offset = m_stream.readU32();
        return check();
    }

    // The string's bytes up to its first NUL.
    bool readString(std::uint32_t length, std::uint32_t offset, std::string& text)
    {
        if (!seek(offset, length))
            return false;
        // The raw bytes are read from storage and then cut at the first NUL. Of a plural entry,
        // only the text before its first NUL (the singular or the first form) is kept.
        text.assign(length, '\0');
        if (length && m_storage.read(text.data(), length) != length)
            return m_ok = false;
        text.resize(std::strlen(text.c_str()));
        return check();
    }

private:
    bool seek(std::uint64_t offset, std::uint64_t length)
    {
        if (!fits(offset, length))
            return m_ok = false;
        m_storage.seek64(static_cast<long long>(offset), IStorage::eSeekBegin);
        return check();
    }

    // Because of the &&, a reader that has failed never recovers.
    bool check() { return m_ok = m_ok && m_storage.getState() != IStorage::eStateError; }

    Stream& m_stream;
    IStorage& m_storage;
    long long m_size = -1;
    bool m_ok = false;
};

} // namespace

char GetTextLoader::s_Locale[16] = {};

namespace DETAIL {

// strncasecmp stops at a NUL, so a one-letter text such as "x" matches no prefix. Anything
// unlisted, such as "German", gives "ENG".
char const* getLocaleIdentifier(char const* text)
{
    struct Prefix {
        char const* prefix;
        char const* code;
    };
    static constexpr Prefix prefixes[] = {
        {"ja", "JPN"}, {"jp", "JPN"}, {"fr", "FRA"}, {"de", "DEU"},
        {"it", "ITA"}, {"es", "SPA"}, {"sp", "SPA"},
    };
    for (Prefix const& p : prefixes)
        if (strncasecmp(text, p.prefix, 2) == 0)
            return p.code;
    return "ENG";
}

} // namespace DETAIL

void GetTextLoader::initLocale(char const* locale) { initLocale(getCurrentDSOHandle(), locale); }

void GetTextLoader::initLocale(platform::foundation::Bundle const* bundle, char const* locale)
{
    std::string code;
    // A bundle with a non-empty locale text uses the text. A bundle alone uses its preferred
    // localisation, or "ENG" when there is none. With no bundle, any non-null text is mapped, and
    // an empty text gives "ENG". With neither, the code stays empty.
    if (bundle && locale && *locale) {
        code = DETAIL::getLocaleIdentifier(locale);
    } else if (bundle) {
        auto const preferred = platform::foundation::preferredLocalizations(bundle->localizations());
        code = preferred.empty() || preferred.front().empty()
            ? "ENG"
            : DETAIL::getLocaleIdentifier(preferred.front().c_str());
    } else if (locale) {
        code = DETAIL::getLocaleIdentifier(locale);
    }

    if (code.empty()) {
        // 1 marks "none chosen", which differs from 0 ("not set yet"). Either value stops
        // GetLibraryTextDomain from loading a catalogue.
        s_Locale[0] = 1;
        s_Locale[1] = 0;
        return;
    }
    // Longer codes are cut to 15 characters, leaving room for the NUL.
    std::size_t const length = std::min(code.size(), sizeof s_Locale - 1);
    std::memcpy(s_Locale, code.data(), length);
    s_Locale[length] = 0;
}

void GetTextLoader::loadLocaleDomain(char const* domain, char const* locale)
{
    auto const* bundle = getCurrentDSOHandle();
    if (!bundle)
        return;
    auto const path = bundle->resourcePath(domain, "mo", std::string(locale) + ".lproj");
    // The path passes through a 4,096-byte buffer with its NUL.
    if (!path || path->size() >= 4096)
        return;
    FileStream stream;
    // A failure to open leaves the loader empty and is not reported.
    if (!stream.getFileStorage().open(*path, IStorage::eAccessRead, IStorage::eLockNone))
        return;
    loadDomain(stream);
}

void GetTextLoader::loadDomain(Stream& stream)
{
    CatalogueReader reader(stream);
    // The first 20 bytes hold the magic, the revision, the count and the two table offsets.
    if (!reader.ok() || !reader.fits(0, 20))
        return;

    stream.setByteOrder(Endian::eLittleEndian);
    std::uint32_t const magic = stream.readU32();
    if (magic == kMagicSwapped)
        stream.setByteOrder(Endian::eBigEndian);
    else if (magic != kMagic)
        return;
    if (stream.readU32() != 0) // revision
        return;
    std::uint32_t const count = stream.readU32();
    // The offsets are widened to 64 bits, so with i below 2^32, sources + 8*i cannot wrap.
    std::uint64_t const sources = stream.readU32();
    std::uint64_t const translations = stream.readU32();

    std::string source;
    std::string translation;
    // The count is not checked against the file size. The walk ends at the first pair or string
    // that lies outside the file, so a huge count costs no more reads than the file can hold.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        if (!reader.readPair(sources + 8 * i, length, offset))
            return;
        // Skipping the header entry keeps the empty string untranslated.
        if (length == 0) // the catalogue's header entry
            continue;
        if (!reader.readString(length, offset, source)
            || !reader.readPair(translations + 8 * i, length, offset)
            || !reader.readString(length, offset, translation))
            return;
        // A repeated source replaces the earlier translation.
        m_texts[source] = translation;
    }
}

// A miss returns a view of the caller's key, which lives only as long as that key does.
CharSequence<char> GetTextLoader::getLoadedText(char const* key) const
{
    auto const found = m_texts.find(key);
    if (found == m_texts.end())
        return CharSequence<char>(key);
    return CharSequence<char>(found->second);
}

GetTextDomain<char const*, std::string>& GetLibraryTextDomain()
{
    static GetTextDomain<char const*, std::string> s_Text = [] {
        GetTextDomain<char const*, std::string> domain;
        // Loads only when the first byte is above 1, meaning a code was chosen. The domain keeps
        // whatever was loaded on its first use.
        if (static_cast<unsigned char>(GetTextLoader::s_Locale[0]) > 1)
            domain.getLoader().loadLocaleDomain("lib", GetTextLoader::s_Locale);
        return domain;
    }();
    return s_Text;
}

} // namespace ZV::GP
