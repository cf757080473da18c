#pragma once
// A picture handle that loads its picture for a backing scale factor only when it is first
// drawn, and keeps one picture per scale. Copies share the pictures already loaded; a picture
// returned stays valid as long as a handle holding it lives. Main thread only.
#include <functional>
#include <map>
#include <memory>

namespace ZV::UIA { class Picture; }

namespace ZV::ZWL {

class LazyPicture {
public:
  // Gives the picture for a backing scale factor, or null when there is none at that scale.
  using Loader = std::function<std::shared_ptr<UIA::Picture const>(float scale)>;

  // Neither loader nor picture: resolves to nothing.
  LazyPicture();
  // No loader; a non-null picture is the picture at scale 1.0.
  explicit LazyPicture(std::shared_ptr<UIA::Picture const> picture);
  explicit LazyPicture(Loader loader);
  LazyPicture(LazyPicture const&);
  LazyPicture(LazyPicture&&) noexcept;
  LazyPicture& operator=(LazyPicture const&);
  LazyPicture& operator=(LazyPicture&&) noexcept;
  ~LazyPicture();

  // The picture for the scale: the one cached under exactly that scale; else the loader's
  // picture at that scale; else the picture at 1.0 (cached, or loaded) scaled by the factor
  // with nearest-neighbour sampling. Null when there is none, and for a scale that is not a
  // positive number.
  UIA::Picture const* resolve(float scale) const;

  // Neither a loader nor a cached picture: drawing it draws nothing.
  bool isEmpty() const { return !m_loader && m_cache.empty(); }

  // The handle with neither, the panel drawer's default picture.
  static LazyPicture const gEmptyPicture;

private:
  UIA::Picture const* store(float scale, std::shared_ptr<UIA::Picture const> picture) const;
  UIA::Picture const* scaledFromUnit(float scale) const;

  Loader m_loader;
  mutable std::map<float, std::shared_ptr<UIA::Picture const>> m_cache;
};

} // namespace ZV::ZWL
