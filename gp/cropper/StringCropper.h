#pragma once
// Fits a UTF-8 text into a pixel width by one of nine crop modes. The cropper knows no fonts:
// the caller supplies a width measure (pixels of a NUL-terminated text) and a fitting measure
// (the byte offset of the character under a pixel position of a text). Where text is removed,
// the insert text (typically an ellipsis) is put in. A cropper is a value that never changes.

#include "gp/string/CharSequence.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ZV::GP {

class StringCropper {
public:
    enum eCropMode : std::int32_t {
        eNone = 0,
        eAppend = 1,         // keep the start, the insert text after it
        ePrepend = 2,        // keep the end, the insert text before it
        ePath = 3,           // cut folders out of the middle of a path
        ePathAliases = 4,    // the same after replacing well-known folders by short aliases
        eShrink = 5,         // remove spaces, punctuation, doubled letters and vowels
        eShrink2 = 6,        // the same word by word, words joined in camel case
        eShrink3 = 7,        // abbreviate by the table, then as eShrink2
        eMiddle = 8,         // keep start and end
        eMiddle2 = 9,        // keep start and end by code points, shortening the insert text last
    };

    // Longer strings first; strings of one length in byte order.
    struct AbbreviationCompare {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using AbbreviationMap = std::map<std::string, std::string, AbbreviationCompare>;

    using WidthMeasure = std::function<int(const char*)>;
    using FitMeasure = std::function<int(const char*, int)>;

    StringCropper() = default;
    StringCropper(eCropMode mode, const CharSequence<char>& insertText);
    // With abbreviations (long form to short form) for eShrink3.
    StringCropper(eCropMode mode, const CharSequence<char>& insertText, AbbreviationMap abbreviations);

    // The text fitted into width pixels. An empty text gives an empty result; eNone and unknown
    // modes give the text unchanged. Throws std::out_of_range on invalid UTF-8 met while
    // stepping backwards, std::bad_function_call for an empty measure.
    std::string cropString(const CharSequence<char>& text, int width, const WidthMeasure& measure,
                           const FitMeasure& fit) const;

    eCropMode mode() const { return m_mode; }
    const std::string& insertText() const { return m_insertText; }

private:
    struct Measures;

    std::string cropStringAppend(const std::string& text, const Measures& m) const;
    std::string cropStringPrepend(const std::string& text, const Measures& m) const;
    std::string cropStringPath(const std::string& text, const Measures& m) const;
    std::string cropStringShrink(const std::string& text, const Measures& m) const;
    std::string cropStringShrink2(const std::string& text, const Measures& m) const;
    std::string cropStringShrink3(const std::string& text, const Measures& m) const;
    std::string cropStringMiddle(const std::string& text, const Measures& m) const;
    std::string cropStringMiddle2(const std::string& text, const Measures& m) const;

    eCropMode m_mode = eNone;
    std::string m_insertText;
    AbbreviationMap m_abbreviations;
};

namespace DETAIL {

// Well-known folders (UTF-8, no trailing '/') and their aliases, longest first; built once by
// initFileNameAliasMap on the first crop in ePathAliases mode. Main thread.
extern StringCropper::AbbreviationMap s_mapSymbolicFolders;
extern bool s_bSymbolicFoldersInitialized;
void initFileNameAliasMap();
// Stores "[<last component>]" as the alias of the path (one trailing '/' removed); a path
// without '/' adds nothing.
void addAlias(const std::string& path);

} // namespace DETAIL

} // namespace ZV::GP
