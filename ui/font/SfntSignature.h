#pragma once
// Which font files the font engine takes: TrueType and OpenType files, known by the sfnt
// signature their bytes begin with. FreeType has drivers for many more formats (WOFF, PCF
// compressed with gzip, BDF, Type 1...), and each driver tries the bytes before a face is known
// to be usable: a small WOFF or gzip stream inflates to gigabytes on the way. The program's
// fonts are TrueType, so bytes without the signature never reach FreeType, and bytes with one
// are opened by the driver of that signature only. Any thread.
#include <cstddef>
#include <cstdint>

namespace ZV::UIA {

enum class eSfntKind {
  eNone,        // no sfnt signature: a file the engine does not take
  eTrueType,    // 00 01 00 00 or "true": TrueType outlines
  eOpenType,    // "OTTO": OpenType with CFF outlines
  eCollection,  // "ttcf": a collection of either kind
};

// The kind the bytes' signature shows; eNone for fewer than four bytes.
eSfntKind sfntKind(const uint8_t* bytes, size_t size);

} // namespace ZV::UIA
