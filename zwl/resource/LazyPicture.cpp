/*
 * Resolves a picture per backing scale. The cache is tried first, then the loader at the asked
 * scale, then the unit-scale picture, cached or loaded, scaled by nearest neighbour. store and
 * scaledFromUnit put each result into the mutable map, so const handles fill it as they draw.
 */
#include "zwl/resource/LazyPicture.h"

#include <cmath>

#include "ui/picture/Picture.h"

namespace ZV::ZWL {

LazyPicture const LazyPicture::gEmptyPicture;

LazyPicture::LazyPicture() = default;

LazyPicture::LazyPicture(std::shared_ptr<UIA::Picture const> picture) {
  // A null picture leaves the cache empty, so the handle reports isEmpty.
  if (picture) m_cache.emplace(1.0f, std::move(picture));
}

LazyPicture::LazyPicture(Loader loader) : m_loader(std::move(loader)) {}

LazyPicture::LazyPicture(LazyPicture const&) = default;
LazyPicture::LazyPicture(LazyPicture&&) noexcept = default;
LazyPicture& LazyPicture::operator=(LazyPicture const&) = default;
LazyPicture& LazyPicture::operator=(LazyPicture&&) noexcept = default;
LazyPicture::~LazyPicture() = default;

UIA::Picture const* LazyPicture::store(float scale, std::shared_ptr<UIA::Picture const> picture) const {
  UIA::Picture const* raw = picture.get();
  m_cache[scale] = std::move(picture);
  return raw;
}

UIA::Picture const* LazyPicture::scaledFromUnit(float scale) const {
  const auto unit = m_cache.find(1.0f);
  if (unit == m_cache.end() || !unit->second) return nullptr;
  std::shared_ptr<UIA::Picture const> scaled = unit->second->cloneAndScale(scale, UIA::Picture::eNearestNeighbour);
  if (!scaled) return nullptr;
  return store(scale, std::move(scaled));
}

UIA::Picture const* LazyPicture::resolve(float scale) const {
  // A scale that is not a positive number has no picture (NaN fails the test too).
  if (!(scale > 0.0f) || !std::isfinite(scale)) return nullptr;
  if (const auto hit = m_cache.find(scale); hit != m_cache.end()) return hit->second.get();
  if (!m_loader) return scaledFromUnit(scale);
  if (auto picture = m_loader(scale)) return store(scale, std::move(picture));
  // At scale 1 a loader miss is final and nothing is cached, so the next call asks the loader
  // again.
  if (scale == 1.0f) return nullptr;
  // For example, scale 2 with a loader that has only scale 1: it asks for 2 and gets nothing,
  // loads 1 and keeps it, then scales it and keeps the result under 2.
  if (m_cache.count(1.0f)) return scaledFromUnit(scale);
  auto unit = m_loader(1.0f);
  if (!unit) return nullptr;
  store(1.0f, std::move(unit));
  return scaledFromUnit(scale);
}

} // namespace ZV::ZWL
