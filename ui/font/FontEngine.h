#pragma once
// The process-wide font engine: one FreeType library and every font file loaded so far, with
// weak links to the render caches made from each, so that fonts of the same file, size and
// hinting share one face. Main thread only (the first construction is thread-safe).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ui/font/FTRenderCache.h"

namespace ZV::UIA {

namespace DETAIL {

// A font file's key: its resource id, or its file name when it has none.
using FontKey = std::variant<uint32_t, std::string>;
// A render cache's key: pixel size and hinting.
using FaceKey = std::pair<int32_t, bool>;

struct FaceKeyHash {
  size_t operator()(const FaceKey& k) const { return std::hash<int64_t>()((int64_t(k.first) << 1) | int64_t(k.second)); }
};

struct FTFontData {
  FontBytes bytes;
  std::unordered_map<FaceKey, std::weak_ptr<FTRenderCache>, FaceKeyHash> caches;
};

class FreeType {
public:
  FreeType();
  // The cache for the key's file at face: found in the table, or made. Bytes are stored under
  // a new key (a key keeps the bytes it was first stored with); without bytes, an unknown key
  // gives null.
  std::shared_ptr<FTRenderCache> createRenderCache(const FontKey& key, FaceKey face, std::optional<std::vector<uint8_t>> bytes);
  FTFontData& addFont(const FontKey& key, std::vector<uint8_t> bytes);
  // Whether bytes are stored under the key.
  bool hasFont(const FontKey& key) const { return m_fonts.count(key) != 0; }
  std::shared_ptr<FTRenderCache> generateFontFace(FTFontData& font, FaceKey face);

private:
  std::shared_ptr<FTLibrary> m_library;
  std::unordered_map<FontKey, FTFontData> m_fonts;
};

} // namespace DETAIL

class FontEngine {
public:
  FontEngine() : m_handle(std::make_unique<DETAIL::FreeType>()) {}
  DETAIL::FreeType* handle() const { return m_handle.get(); }

private:
  std::unique_ptr<DETAIL::FreeType> m_handle;
};

FontEngine& getSystemFontEngine();

} // namespace ZV::UIA
