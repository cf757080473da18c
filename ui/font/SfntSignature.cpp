/*
 * Sorts bytes by their first four into the sfnt kinds the engine accepts, giving eNone for null,
 * shorter or any other data.
 */
#include "ui/font/SfntSignature.h"

#include <cstring>

namespace ZV::UIA {

eSfntKind sfntKind(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 4) return eSfntKind::eNone;
  const auto is = [bytes](const char (&signature)[5]) { return std::memcmp(bytes, signature, 4) == 0; };
  if (is("\0\1\0\0") || is("true")) return eSfntKind::eTrueType;
  if (is("OTTO")) return eSfntKind::eOpenType;
  if (is("ttcf")) return eSfntKind::eCollection;
  return eSfntKind::eNone;
}

} // namespace ZV::UIA
