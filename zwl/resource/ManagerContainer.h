#pragma once
// The widget library's one service object: the style-sheet manager, the font and picture
// caches, and the lookup of resource files (pictures, style sheets, fonts) in a skin folder,
// in the application bundle or among the linked resources. Caches are never trimmed: what is
// loaded stays until the container goes. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/filesystem/path.hpp>

#include "gp/string/CharSequence.h"
#include "ui/font/Font.h"
#include "ui/picture/PictureProperties.h"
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
  // named font file that is missing; the next call tries again).
  UIA::Font const* getFont(UIA::Font::CreateData const& data);
  // Empty name, resource id 1, size 12, hinting bit when the library enables hinting, the
  // system font engine. Built once.
  static UIA::Font::CreateData const& getDefaultFontData();

  // A handle whose loader finds the picture of the url through this container at the scale
  // asked for ("@2x" names first at scales other than 1). The loader gives nothing once the
  // container is gone.
  LazyPicture getImage(std::string const& url, UIA::PictureProperties const& properties);
  // Reads one picture file and gives it the properties, fixed borders times the scale. No
  // stream leaves `picture` as it was; a file that cannot be decoded makes it null.
  void loadImage(std::shared_ptr<UIA::Picture>& picture, std::string const& url, UIA::PictureProperties const& properties,
                 float scale);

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

  // Fields in the order of their destruction's reverse: the style-sheet manager goes last.
  std::unique_ptr<StyleSheetManager> m_styleSheetManager;
  eResourceLocation m_resourceLocation = eUndecided;
  boost::filesystem::path m_skinPath;
  bool m_noBundleSkin = false;
  std::map<UIA::Font::CreateData, std::shared_ptr<UIA::Font>, tCompareFontCreateData> m_fontCache;
  std::map<tPictureKey, std::shared_ptr<UIA::Picture const>> m_pictureCache;
  // Alive exactly as long as the container: picture loaders hold it weakly, so a handle that
  // outlives the container resolves to nothing instead of reaching a deleted container.
  std::shared_ptr<ManagerContainer*> m_self;
};

} // namespace ZV::ZWL
