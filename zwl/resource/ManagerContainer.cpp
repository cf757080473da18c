#include "zwl/resource/ManagerContainer.h"

#include "zwl/style/MessageText.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include "commons/system/current_bundle.h"
#include "gp/app/DSOHandle.h"
#include "gp/stream/ResourceStream.h"
#include "platform/foundation/bundle/Bundle.h"
#include "ui/font/FontEngine.h"
#include "ui/font/SfntSignature.h"
#include "ui/picture/Picture.h"
#include "ui/resource/HiDPI.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ResourceFile.h"
#include "zwl/resource/ResourceName.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"
#include "zwl/style/StyleSheetManager.h"

namespace ZV::ZWL {

namespace bfs = boost::filesystem;

char const* const ManagerContainer::s_pResTypePath[3] = {"pictures", "stylesheets", "fonts"};
char const* const ManagerContainer::s_pResTypes[3] = {"PICTURE", "STYLESHEET", "TTFd"};

namespace {

// Anything at the path counts, a folder or any other kind of entry; a status that cannot be
// read counts as nothing.
bool entryExists(bfs::path const& path) {
  boost::system::error_code error;
  return bfs::exists(bfs::status(path, error)) && !error;
}

// A special file where a skin file should be is taken as missing; the message says which.
void reportNotAFile(bfs::path const& skin, char const* typeFolder, std::string const& name) {
  StyleSheetErrorsLogSource::log(
      fmt::format("ZWL::ManagerContainer::getResourceStream - not a regular file, taken as missing: {} in {}",
                  quoteName(std::string(typeFolder) + "/" + name), skin.string()));
}

// Borders come from style sheets. No picture is 2^27 pixels wide (the picture code caps them far
// below), so holding them within +-2^27 changes no real picture, and keeps the picture code's
// sums of borders and extents (a frame less both its borders), also of copies scaled up to 4
// times, within 32 bits.
int32_t scaledBorder(int32_t value, float scale) {
  constexpr double kLimit = double(1 << 27);
  return int32_t(std::clamp(std::round(double(value) * double(scale)), -kLimit, kLimit));
}

// The size of the storage's file, read at its end; the storage is left at its start.
long long sizeOfStorage(GP::IStorage& storage) {
  storage.seek64(0, GP::IStorage::eSeekEnd);
  const long long size = storage.getPos64();
  storage.seek64(0, GP::IStorage::eSeekBegin);
  return size;
}

// Why a skin file of the kind ("font", "picture") and size may not be read, past the bound on
// one file or on all the files of its kind read so far (`used` bytes), or none.
std::optional<std::string> whyFileSizeIsRefused(char const* kind, long long size, long long maxFile, long long maxAll,
                                                long long used) {
  if (size > maxFile)
    return fmt::format("is larger than the limit of {} bytes for a {} file ({} bytes)", maxFile, kind, size);
  if (size > maxAll - used)
    return fmt::format("would pass the limit of {} bytes for all the skin's {} files ({} bytes after {})", maxAll,
                       kind, size, used);
  return std::nullopt;
}

} // namespace

bool tCompareFontCreateData::operator()(UIA::Font::CreateData const& a, UIA::Font::CreateData const& b) const {
  return std::tie(a.resourceId, a.size, a.style, a.name) < std::tie(b.resourceId, b.size, b.style, b.name);
}

bool ManagerContainer::tPictureKey::operator<(tPictureKey const& other) const {
  auto fields = [](tPictureKey const& k) {
    UIA::PictureProperties const& p = k.properties;
    return std::make_tuple(std::string_view(k.url), int32_t(p.getNumAnimations()), p.getFixedTop(), p.getFixedBottom(),
                           p.getFixedLeft(), p.getFixedRight(), uint32_t(p.getAnimationOrientation()),
                           p.getResizeFlags() & 3u);
  };
  return fields(*this) < fields(other);
}

ManagerContainer::ManagerContainer()
    : m_styleSheetManager(std::make_unique<StyleSheetManager>(*this)), m_self(std::make_shared<ManagerContainer*>(this)) {}

ManagerContainer::~ManagerContainer() = default;

ManagerContainer* ManagerContainer::get() { return Lib::getManagerContainer(); }

void ManagerContainer::decideResourceLocation() {
  // A program outside any bundle has no folder beside its bundle and no bundle skin.
  bfs::path const& bundle = zv::system::get_current_bundle_path();
  m_resourceLocation = eBundle;
  if (Lib::getSearchSkinDirectory()) {
    if (!bundle.empty() && entryExists(bundle.parent_path() / "skin")) {
      m_resourceLocation = eSkinFolder;
      m_skinPath = bundle.parent_path() / "skin";
      return;
    }
    boost::system::error_code error;
    bfs::path const inWorkingDirectory = bfs::current_path(error) / "skin";
    if (!error && entryExists(inWorkingDirectory)) {
      m_resourceLocation = eSkinFolder;
      m_skinPath = inWorkingDirectory;
      return;
    }
  }
  m_noBundleSkin = bundle.empty() || !entryExists(bundle / "Contents" / "Resources" / "skin");
}

bfs::path ManagerContainer::skinFolderInUse() const {
  if (m_resourceLocation == eSkinFolder) return m_skinPath;
  if (m_noBundleSkin) return {};
  platform::foundation::Bundle const* bundle = GP::getCurrentDSOHandle();
  if (!bundle) return {};
  const std::string resources = bundle->resourcesPath();
  return resources.empty() ? bfs::path() : bfs::path(resources) / "skin";
}

std::optional<std::string> ManagerContainer::locate(std::string const& name, eResourceType type,
                                                    tResourceFile& file) const {
  // Names come from style sheets, which may come from outside the program: a name never
  // leaves the folder it is looked up in, whichever location is in use; nor does the folder of
  // the type leave the skin. The file is opened as it is found, so what is read is what was
  // checked.
  if (auto refusal = whyResourceNameIsRefused(name)) return refusal;
  bfs::path const skin = skinFolderInUse();
  if (skin.empty()) return std::nullopt;
  FileDescriptor const skinFolder = openFolder(skin);
  if (!skinFolder) return std::nullopt;
  tResourceFile const folder = openInFolder(skinFolder.get(), s_pResTypePath[type], eResourceKind::eFolder);
  if (folder.where == tResourceFile::eOutside) return resourceNameLeavesFolder(name);
  if (folder.where != tResourceFile::eInside) return std::nullopt;
  return openResourceFile(folder.fd.get(), name, file);
}

std::optional<std::string> ManagerContainer::whyResourceIsRefused(std::string const& name, eResourceType type) {
  if (m_resourceLocation == eUndecided) decideResourceLocation();
  if (type < ePicture || type > eFont) return std::nullopt;
  tResourceFile file;
  return locate(name, type, file);
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(GP::CharSequence<char> const& name, eResourceType type,
                                                                bool report, std::string* refusal) {
  if (m_resourceLocation == eUndecided) decideResourceLocation();
  if (type < ePicture || type > eFont) return nullptr;
  const std::string text = name.str();
  tResourceFile file;
  if (auto why = locate(text, type, file)) {
    if (refusal)
      *refusal = *why;
    else if (report)
      StyleSheetErrorsLogSource::log(fmt::format("ZWL::ManagerContainer::getResourceStream - refused {}", *why));
    return nullptr;
  }
  if (m_resourceLocation == eSkinFolder) return getStreamFromSkinFolder(std::move(file), text, type, report);
  if (!m_noBundleSkin)
    if (auto stream = getStreamFromBundleResources(std::move(file), text, type, report)) return stream;
  return getStreamFromGPResources(text, type, report);
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromSkinFolder(tResourceFile file, std::string const& name,
                                                                      eResourceType type, bool report) const {
  const bool notAFile = file.where == tResourceFile::eNotAFile;
  if (auto stream = readingStream(std::move(file), m_skinPath / s_pResTypePath[type] / name)) return stream;
  if (report && notAFile) {
    reportNotAFile(m_skinPath, s_pResTypePath[type], name);
  } else if (report) {
    StyleSheetErrorsLogSource::log(fmt::format("ZWL::ManagerContainer::getResourceStream - can't find resource: {0}",
                                               (m_skinPath / s_pResTypePath[type] / name).string()));
  }
  return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromBundleResources(tResourceFile file, std::string const& name,
                                                                           eResourceType type, bool report) const {
  bfs::path const skin = skinFolderInUse();
  if (skin.empty()) return nullptr;
  const bool notAFile = file.where == tResourceFile::eNotAFile;
  if (auto stream = readingStream(std::move(file), skin / s_pResTypePath[type] / name)) return stream;
  if (report && notAFile) reportNotAFile(skin, s_pResTypePath[type], name);
  if (report)
    StyleSheetErrorsLogSource::log(
        fmt::format("ZWL::ManagerContainer::getResourceStream - warning: can't load resource {} from app bundle", name));
  return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromGPResources(std::string const& name, eResourceType type,
                                                                       bool report) const {
  // The resource storage falls back to the compiled resource of the name by itself.
  auto stream = std::make_shared<GP::ResourceStream>();
  if (stream->init(GP::getCurrentDSOHandle(), name.c_str(), s_pResTypes[type])) return stream;
  if (report)
    StyleSheetErrorsLogSource::log(
        fmt::format("ZWL::ManagerContainer::getStreamFromGPResources - can't load linked resource {}", name));
  return nullptr;
}

std::string ManagerContainer::fileInMessage(eResourceType type, std::string const& name) const {
  return fmt::format("{} in {}", quoteName(std::string(s_pResTypePath[type]) + "/" + name),
                     nameInMessage(skinFolderInUse().string()));
}

std::optional<std::string> ManagerContainer::whyFontFileIsRefused(std::string const& name, GP::Stream& stream) {
  if (m_fontFiles.count(name)) return std::nullopt;
  GP::IStorage* storage = stream.getStorage();
  if (!storage) return std::nullopt;
  const long long size = sizeOfStorage(*storage);
  if (auto why = whyFileSizeIsRefused("font", size, sc_maxFontFileBytes, sc_maxFontBytes, m_fontBytes)) return why;
  uint8_t signature[4] = {};
  const unsigned long got = storage->read(signature, sizeof signature);
  storage->seek64(0, GP::IStorage::eSeekBegin);
  if (UIA::sfntKind(signature, got) == UIA::eSfntKind::eNone)
    return std::string("is no TrueType or OpenType font (it does not begin with an sfnt signature)");
  m_fontBytes += std::max(size, 0ll);
  m_fontFiles.insert(name);
  return std::nullopt;
}

UIA::Font const* ManagerContainer::getFont(UIA::Font::CreateData const& data) {
  std::shared_ptr<UIA::Font>& entry = m_fontCache[data];
  if (entry) return entry.get();
  if ((data.style & UIA::Font::eByResourceId) != 0 || data.resourceId != 0) {
    entry = std::make_shared<UIA::Font>(data);
  } else if (m_refusedFontFiles.count(data.name)) {
    return nullptr;
  } else if (auto stream = getResourceStream(data.name, eFont, true)) {
    if (auto why = whyFontFileIsRefused(data.name, *stream)) {
      m_refusedFontFiles.insert(data.name);
      StyleSheetErrorsLogSource::log(fmt::format("ZWL::ManagerContainer::getFont - font file {} {}: taken as missing",
                                                 fileInMessage(eFont, data.name), *why));
      return nullptr;
    }
    entry = std::make_shared<UIA::Font>(*stream, data);
  }
  return entry.get();
}

UIA::Font::CreateData const& ManagerContainer::getDefaultFontData() {
  static UIA::Font::CreateData const data{
      "", 1, 12, Lib::isFontHintingEnabled() ? uint32_t(UIA::Font::eHinting) : 0u, UIA::getSystemFontEngine().handle()};
  return data;
}

LazyPicture ManagerContainer::getImage(std::string const& url, UIA::PictureProperties const& properties) {
  std::weak_ptr<ManagerContainer*> container = m_self;
  return LazyPicture([container, url, properties](float scale) -> std::shared_ptr<UIA::Picture const> {
    auto alive = container.lock();
    if (!alive) return nullptr;
    return (*alive)->findOrLoadPicture(url, properties, scale);
  });
}

std::shared_ptr<UIA::Picture const> ManagerContainer::findOrLoadPicture(std::string const& url,
                                                                        UIA::PictureProperties const& properties,
                                                                        float scale) {
  tPictureKey key{UIA::resolveHiDPIUrl(url, scale), properties};
  if (auto hit = m_pictureCache.find(key); hit != m_pictureCache.end()) return hit->second;
  tDecoded* const decoded = decodedPicture(key.url, scale);
  if (!decoded || !decoded->picture) return nullptr;
  // The decoded picture serves its first properties; others get a copy of its pixels, counted
  // like a decode.
  std::shared_ptr<UIA::Picture> picture = decoded->picture;
  if (std::exchange(decoded->taken, true)) {
    const uint64_t pixels = uint64_t(picture->getWidth()) * uint64_t(picture->getHeight());
    if (pixels > sc_maxPixels - m_pixels) {
      StyleSheetErrorsLogSource::log(fmt::format(
          "ZWL::ManagerContainer::getImage - picture {} with other properties would pass the limit of {} pixels for all "
          "the skin's pictures: taken as missing",
          fileInMessage(ePicture, key.url), sc_maxPixels));
      m_pictureCache.emplace(std::move(key), nullptr);
      return nullptr;
    }
    m_pixels += pixels;
    picture = decoded->picture->cloneAndScale(1.0f, UIA::Picture::eNearestNeighbour);
  }
  picture->setAnimationOrientation(properties.getAnimationOrientation());
  picture->setNumAnimations(properties.getNumAnimations());
  picture->setFixedTop(scaledBorder(properties.getFixedTop(), scale));
  picture->setFixedBottom(scaledBorder(properties.getFixedBottom(), scale));
  picture->setFixedLeft(scaledBorder(properties.getFixedLeft(), scale));
  picture->setFixedRight(scaledBorder(properties.getFixedRight(), scale));
  picture->setVertResizable(properties.isVertResizable());
  picture->setHorzResizable(properties.isHorzResizable());
  picture->initEmptyAreaFlags();
  m_pictureCache.emplace(std::move(key), picture);
  return picture;
}

std::optional<std::string> ManagerContainer::whyPictureFileIsRefused(GP::Stream& stream) {
  GP::IStorage* storage = stream.getStorage();
  if (!storage) return std::nullopt;
  const long long size = sizeOfStorage(*storage);
  if (auto why = whyFileSizeIsRefused("picture", size, sc_maxPictureFileBytes, sc_maxPictureBytes, m_pictureBytes))
    return why;
  m_pictureBytes += std::max(size, 0ll);
  return std::nullopt;
}

ManagerContainer::tDecoded* ManagerContainer::decodedPicture(std::string const& url, float scale) {
  auto outcome = [](tDecoded& decoded) { return decoded.picture ? &decoded : nullptr; };
  // A name keeps its file's outcome, unless another name found the file changed since and it
  // failed: then it too looks again.
  if (auto settled = m_settledPictureUrls.find(url); settled != m_settledPictureUrls.end()) {
    tDecoded& decoded = m_decodedPictures.at(settled->second);
    if (!decoded.failed) return outcome(decoded);
  }
  auto stream = getResourceStream(url, ePicture, scale == 1.0f);
  if (!stream) return nullptr;
  // Names such as "a.png" and "./a.png" lead to one file, which is decoded once for all of them;
  // a file that failed is decoded again only once it changed (it may have been mended): not for
  // every name, nor at every paint that asks for it.
  std::optional<tFileVersion> const version = fileVersion(*stream);
  tPictureFile const file = version ? tPictureFile{version->device, version->inode, {}} : tPictureFile{0, 0, url};
  auto known = m_decodedPictures.find(file);
  if (known == m_decodedPictures.end() || known->second.version != version) {
    tDecoded decoded = decodePictureFile(*stream, url);
    decoded.version = version;
    known = m_decodedPictures.insert_or_assign(file, std::move(decoded)).first;
  }
  if (!known->second.failed) m_settledPictureUrls.emplace(url, file);
  return outcome(known->second);
}

ManagerContainer::tDecoded ManagerContainer::decodePictureFile(GP::Stream& stream, std::string const& url) {
  std::string const file = fileInMessage(ePicture, url);
  if (auto why = whyPictureFileIsRefused(stream)) {
    StyleSheetErrorsLogSource::log(
        fmt::format("ZWL::ManagerContainer::getImage - picture {} {}: taken as missing", file, *why));
    return {};
  }
  stream.setByteOrder(GP::Endian::eLittleEndian);
  UIA::Picture::DecodeLimits limits = UIA::SkinPictureBounds::decodeLimits(sc_maxPixels - m_pixels);
  auto picture = std::make_shared<UIA::Picture>();
  const bool decoded = picture->readDetect(stream, UIA::PictureProperties::eOrientation(0), true, &limits);
  if (limits.warnings > 0)
    StyleSheetErrorsLogSource::log(fmt::format("ZWL::ManagerContainer::getImage - picture {}: {} ({} warnings of its "
                                               "decoder)",
                                               file, limits.firstWarning, limits.warnings));
  if (limits.exceeded == UIA::Picture::DecodeLimits::eScans) {
    StyleSheetErrorsLogSource::log(fmt::format(
        "ZWL::ManagerContainer::getImage - picture {} has more than {} scans, the limit of a progressive JPEG: taken "
        "as missing",
        file, sc_maxJpegScans));
  } else if (limits.exceeded == UIA::Picture::DecodeLimits::ePixels && limits.pixels > sc_maxPicturePixels) {
    StyleSheetErrorsLogSource::log(fmt::format(
        "ZWL::ManagerContainer::getImage - picture {} is larger than the limit of {} pixels for a picture ({} pixels): "
        "taken as missing",
        file, sc_maxPicturePixels, limits.pixels));
  } else if (limits.exceeded == UIA::Picture::DecodeLimits::ePixels) {
    StyleSheetErrorsLogSource::log(fmt::format(
        "ZWL::ManagerContainer::getImage - picture {} would pass the limit of {} pixels for all the skin's pictures "
        "({} pixels after {}): taken as missing",
        file, sc_maxPixels, limits.pixels, m_pixels));
  } else if (!decoded) {
    // The decoder's own reason, else its first warning (the readers' refusals come as warnings).
    std::string const why = !limits.failure.empty()     ? limits.failure
                            : !limits.firstWarning.empty() ? limits.firstWarning
                                                           : "no PNG, JPEG or TGA decoder can read it";
    StyleSheetErrorsLogSource::log(
        fmt::format("ZWL::ManagerContainer::getImage - picture {} cannot be decoded ({}): taken as missing", file, why));
  }
  // Every decode that passed the pixel bounds cost the pixels its header declares, however it
  // ended: many files that fail late cost no more than the bound of all pictures.
  if (limits.exceeded != UIA::Picture::DecodeLimits::ePixels) m_pixels += limits.pixels;
  if (!decoded) return {{}, nullptr, limits.exceeded == UIA::Picture::DecodeLimits::eNone};
  return {{}, std::move(picture)};
}

} // namespace ZV::ZWL
