#pragma once
// Walks a NUL-terminated UTF-8 text one code point at a time, plain or normalised.
//
// Modes: plain yields the code points as stored; NFC folds a base character and up to three
// following combining diacritical marks (U+0300..U+036F) into one composed code point (so a
// letter and its accent are measured and drawn as one glyph); NFD yields the first code point
// of each code point's canonical decomposition. Decoding and normalisation are utf8proc's.
//
// An invalid sequence ends the walk as the end of the text does, with the position left at
// the bad byte. The iterator is a small value; it keeps no state elsewhere.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace zv::string {

class utf8_iterator {
public:
    enum eMode : std::int32_t { ePlain = 0, eNFC = 1, eNFD = 2 };

    using iterator_category = std::forward_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    // At the end of the text.
    utf8_iterator() = default;
    // At the first code point of text (null is the end at once). A bounded range runs from an
    // iterator at its start to one made at its end.
    explicit utf8_iterator(const char* text, std::int32_t mode = ePlain);

    // The current code point; 0 at the end.
    char32_t operator*() const { return m_current[0]; }
    utf8_iterator& operator++();
    utf8_iterator operator++(int);

    // Iterators over one text are equal when their current code points start at the same byte.
    bool operator==(const utf8_iterator& other) const { return start() == other.start(); }

    bool at_end() const { return m_current[0] == 0; }
    // The first byte of the current code point.
    const char* start() const { return m_position - m_length; }
    // The byte after the current code point (with the marks folded into it).
    const char* position() const { return m_position; }
    // The bytes the current code point took; 0 at the end.
    std::size_t length() const { return m_length; }

    // One step of each mode; advancing calls the step of the iterator's mode.
    void import_next_codepoint();
    void import_next_nfc_codepoint();
    void import_next_nfd_codepoint();

private:
    // Resets the current code point; false when there is nothing more to read.
    bool beginImport();

    // Element 0 is the current code point; 1..3 are scratch space for normalisation.
    char32_t m_current[4] = {0, 0, 0, 0};
    const char* m_position = nullptr;
    std::size_t m_length = 0;
    std::int32_t m_mode = ePlain;
};

} // namespace zv::string
