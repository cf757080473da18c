/*
 * Looks up or makes the render cache of a font file at a size and hinting. createRenderCache
 * stores new bytes under their key, and generateFontFace returns a cache still alive through its
 * weak link or makes a new one.
 */
#include "ui/font/FontEngine.h"

namespace ZV::UIA {

namespace DETAIL {

FreeType::FreeType() : m_library(std::make_shared<FTLibrary>()) {}

std::shared_ptr<FTRenderCache> FreeType::createRenderCache(const FontKey& key, FaceKey face, std::optional<std::vector<uint8_t>> bytes) {
  auto it = m_fonts.find(key);
  if (it == m_fonts.end()) {
    if (!bytes) return nullptr;
    return generateFontFace(addFont(key, std::move(*bytes)), face);
  }
  return generateFontFace(it->second, face);
}

FTFontData& FreeType::addFont(const FontKey& key, std::vector<uint8_t> bytes) {
  auto [it, added] = m_fonts.try_emplace(key);
  if (added) it->second.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return it->second;
}

std::shared_ptr<FTRenderCache> FreeType::generateFontFace(FTFontData& font, FaceKey face) {
  if (auto it = font.caches.find(face); it != font.caches.end()) {
    if (auto live = it->second.lock()) return live;
    // An expired link is erased first, so a face that fails to build leaves no entry behind.
    font.caches.erase(it);
  }
  auto cache = FTRenderCache::create(m_library, font.bytes, face.first, face.second);
  // Failures are not recorded, so the next request tries to build the face again.
  if (cache) font.caches[face] = cache;
  return cache;
}

} // namespace DETAIL

FontEngine& getSystemFontEngine() {
  static FontEngine engine;
  return engine;
}

} // namespace ZV::UIA
