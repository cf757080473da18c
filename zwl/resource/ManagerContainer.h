#pragma once
// The widget library's one service object: the style-sheet manager, the font and picture
// caches, and the lookup of resource files (pictures, style sheets, fonts) in a skin folder,
// in the application bundle or among the linked resources. Caches are never trimmed: what is
// loaded stays until the container goes. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <boost/filesystem/path.hpp>

#include "gp/string/CharSequence.h"
#include "ui/font/Font.h"
#include "ui/picture/PictureProperties.h"
#include "ui/picture/SkinPictureBounds.h"
#include "zwl/resource/FileVersion.h"
#include "zwl/resource/LazyPicture.h"
#include "zwl/resource/ResourceFile.h"

namespace ZV::GP { class Stream; }
namespace ZV::UIA { class Picture; }

namespace ZV::ZWL {

class StyleSheetManager;

// Font cache order: resource id, point size, style bits, then the name byte-wise; the font
// engine takes no part.
struct tCompareFontCreateData {
  bool operator()(UIA::Font::CreateData const& a, UIA::Font::CreateData const& b) const;
};

class ManagerContainer {
public:
  enum eResourceType : int32_t { ePicture = 0, eStyleSheet = 1, eFont = 2 };
  // Where resources come from, decided once at the first lookup.
  enum eResourceLocation : int32_t { eUndecided = 0, eBundle = 1, eSkinFolder = 2 };

  // Bounds on what a skin's fonts and pictures may cost, far above what a skin for a window of
  // 627 by 335 pixels needs (its fonts are a few hundred kilobytes, its pictures together well
  // under a megapixel). A file past one is reported once, naming it and the bound, and taken as
  // missing: widgets draw with the default font, or without the picture.
  // A font file's bytes, held for the program's life; and those of all the skin's font files.
  static constexpr long long sc_maxFontFileBytes = 8ll << 20;
  static constexpr long long sc_maxFontBytes = 16ll << 20;
  // Pixels of one decoded picture; and of all decodes and copies. A decode counts the pixels its
  // header declares whether it succeeds or fails, since a failure may come after the last row.
  static constexpr uint64_t sc_maxPicturePixels = UIA::SkinPictureBounds::kMaxPixels;
  static constexpr uint64_t sc_maxPixels = uint64_t(8) << 20;
  // Scans of a progressive JPEG. A file stopped there counts against the pixels of all pictures
  // as if it had been decoded, since its decode cost as much.
  static constexpr int32_t sc_maxJpegScans = UIA::SkinPictureBounds::kMaxJpegScans;
  // Bytes of one picture file, checked before it is decoded; and of all the picture files read
  // (a file read again, once it changed after failing, counts again).
  static constexpr long long sc_maxPictureFileBytes = UIA::SkinPictureBounds::kMaxFileBytes;
  static constexpr long long sc_maxPictureBytes = 64ll << 20;

  // Per resource type: its folder in a skin, and its linked-resource type.
  static char const* const s_pResTypePath[3];
  static char const* const s_pResTypes[3];

  // A picture cache key: the url after HiDPI resolution and the properties asked for. Ordered
  // by url, frame count, the four fixed borders, orientation, then the resizable bits; the
  // alpha flag takes no part.
  struct tPictureKey {
    std::string url;
    UIA::PictureProperties properties;
    bool operator<(tPictureKey const& other) const;
  };

  // Creates the style-sheet manager (which holds the built-in default sheet).
  ManagerContainer();
  ~ManagerContainer();
  ManagerContainer(ManagerContainer const&) = delete;
  ManagerContainer& operator=(ManagerContainer const&) = delete;

  // The library's container (Lib::getManagerContainer); null when the library is stopped.
  static ManagerContainer* get();

  StyleSheetManager& getStyleSheetManager() { return *m_styleSheetManager; }

  // A stream over the resource `name` (a relative path, "/" between sub-folders) of the
  // type, or null on a miss. A name that would leave its folder (see ResourceName.h), by its
  // text or through a link, is never opened. With report set, misses go to the library's
  // message sinks, and so do refused names unless `refusal` is given: it then receives why.
  std::shared_ptr<GP::Stream> getResourceStream(GP::CharSequence<char> const& name, eResourceType type, bool report,
                                                std::string* refusal = nullptr);
  // Why a name of the type would be refused by getResourceStream, or none: for the sheet's own
  // error when the lookup itself comes later (pictures are read when first drawn).
  std::optional<std::string> whyResourceIsRefused(std::string const& name, eResourceType type);

  // The cached font for the description, made on first use; null when it cannot be made (a
  // named font file that is missing, and the next call tries again; or one refused for its
  // size, which stays refused). A font file is read once, whatever sizes and styles use it.
  UIA::Font const* getFont(UIA::Font::CreateData const& data);
  // Empty name, resource id 1, size 12, hinting bit when the library enables hinting, the
  // system font engine. Built once.
  static UIA::Font::CreateData const& getDefaultFontData();

  // A handle whose loader finds the picture of the url through this container at the scale
  // asked for ("@2x" names first at scales other than 1). The loader gives nothing once the
  // container is gone.
  LazyPicture getImage(std::string const& url, UIA::PictureProperties const& properties);

  eResourceLocation getResourceLocation() const { return m_resourceLocation; }
  // The skin folder in use (location eSkinFolder only).
  boost::filesystem::path const& getSkinPath() const { return m_skinPath; }

private:
  void decideResourceLocation();
  // The skin folder whose files the location in use reads: the skin folder, the bundle's skin, or
  // none (linked resources only).
  boost::filesystem::path skinFolderInUse() const;
  // Refuses a name that leaves its folder, by its text or through links; otherwise `file` is
  // what the name reaches in the skin folder in use (missing when there is none), opened.
  std::optional<std::string> locate(std::string const& name, eResourceType type, tResourceFile& file) const;
  std::shared_ptr<GP::Stream> getStreamFromSkinFolder(tResourceFile file, std::string const& name, eResourceType type,
                                                      bool report) const;
  std::shared_ptr<GP::Stream> getStreamFromBundleResources(tResourceFile file, std::string const& name,
                                                           eResourceType type, bool report) const;
  std::shared_ptr<GP::Stream> getStreamFromGPResources(std::string const& name, eResourceType type, bool report) const;
  std::shared_ptr<UIA::Picture const> findOrLoadPicture(std::string const& url, UIA::PictureProperties const& properties,
                                                        float scale);
  // A picture file as the cache knows it: its device and inode, whatever names lead to it; a
  // compiled-in resource, which is no file, by its name.
  struct tPictureFile {
    unsigned long long device = 0, inode = 0;
    std::string resource;
    auto operator<=>(tPictureFile const&) const = default;
  };
  // What one version of a picture file gave: its picture, or null when a bound refused it or it
  // could not be decoded; and whether a cache entry holds that very picture already.
  struct tDecoded {
    std::optional<tFileVersion> version;  // none for a compiled-in resource
    std::shared_ptr<UIA::Picture> picture;
    bool failed = false;  // could not be decoded: decoded again once the file changes
    bool taken = false;
  };
  // The picture of the url's file, decoded once for each version of the file within the bounds,
  // whatever names lead to it: null when the file is missing, cannot be decoded or passes a
  // bound. A name of a file that was decoded or refused keeps that outcome.
  tDecoded* decodedPicture(std::string const& url, float scale);
  // Decodes the file within the bounds, says what failed, and counts what it cost.
  tDecoded decodePictureFile(GP::Stream& stream, std::string const& url);
  // Why the picture file may not be decoded, or none; counts an accepted file's bytes.
  std::optional<std::string> whyPictureFileIsRefused(GP::Stream& stream);
  // Why the font file may not be read (past a bound, or no TrueType or OpenType font), or none;
  // counts an accepted file's bytes once.
  std::optional<std::string> whyFontFileIsRefused(std::string const& name, GP::Stream& stream);
  // The quoted name of a file of the type in the skin in use, for messages.
  std::string fileInMessage(eResourceType type, std::string const& name) const;

  // Fields in the order of their destruction's reverse: the style-sheet manager goes last.
  std::unique_ptr<StyleSheetManager> m_styleSheetManager;
  eResourceLocation m_resourceLocation = eUndecided;
  boost::filesystem::path m_skinPath;
  bool m_noBundleSkin = false;
  std::map<UIA::Font::CreateData, std::shared_ptr<UIA::Font>, tCompareFontCreateData> m_fontCache;
  std::map<tPictureKey, std::shared_ptr<UIA::Picture const>> m_pictureCache;
  // The last version decoded of each picture file; the files of the urls whose outcome stays
  // (decoded, or refused for a bound); and the pixels of all decodes and copies.
  std::map<tPictureFile, tDecoded> m_decodedPictures;
  std::map<std::string, tPictureFile> m_settledPictureUrls;
  uint64_t m_pixels = 0;
  long long m_pictureBytes = 0;
  // Font files accepted (their bytes counted) and refused, by name.
  std::set<std::string> m_fontFiles;
  std::set<std::string> m_refusedFontFiles;
  long long m_fontBytes = 0;
  // Alive exactly as long as the container: picture loaders hold it weakly, so a handle that
  // outlives the container resolves to nothing instead of reaching a deleted container.
  std::shared_ptr<ManagerContainer*> m_self;
};

} // namespace ZV::ZWL
