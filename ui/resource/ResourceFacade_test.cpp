/*
 * Checks type keys and the lookup order of getResource against the shared map, which the second
 * test fills and then clears again.
 */
#include "ui/resource/ResourceFacade.h"

#include <memory>

#include <gtest/gtest.h>

#include "gp/stream/Stream.h"

namespace ZV::UIA {
namespace {

TEST(ResourceFacade, TypeKeysAreBigEndianCharacters) {
  // PICTURE keeps only its first four characters, and ab is padded with zero bytes.
  EXPECT_EQ(ResourceFacade::typeKey("TTFd"), 0x54544664u);
  EXPECT_EQ(ResourceFacade::typeKey("PICTURE"), 0x50494354u);
  EXPECT_EQ(ResourceFacade::typeKey("ab"), 0x61620000u);
}

TEST(ResourceFacade, MapEntriesComeFirstThenTheBundle) {
  uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  auto& types = ResourceFacade::resourceMap().types;
  // The map holds one entry: id 7 of type TTFd over four bytes.
  types[ResourceFacade::typeKey("TTFd")] = std::make_unique<ResourceMap::IdMap>();
  (*types[ResourceFacade::typeKey("TTFd")])[7] = {bytes, sizeof bytes};

  std::unique_ptr<ZV::GP::Stream> stream(ResourceFacade::getResource(7, "TTFd", ZV::GP::Endian::eBigEndian));
  ASSERT_TRUE(stream);
  // Read big-endian, the four bytes give 0x12345678.
  EXPECT_EQ(stream->readU32(), 0x12345678u);
  EXPECT_EQ(stream->getStorage()->getAccessMode(), ZV::GP::IStorage::eAccessRead);

  // Other ids and types fall through to the bundle, which has none of them.
  EXPECT_EQ(ResourceFacade::getResource(8, "TTFd", ZV::GP::Endian::eLittleEndian), nullptr);
  EXPECT_EQ(ResourceFacade::getResource(7, "PICT", ZV::GP::Endian::eLittleEndian), nullptr);
  // Once the map is emptied the same lookups go to the bundle, which has no TTFd resources, so id
  // 7 is now null too.
  ResourceFacade::clearResourceMap();
  EXPECT_TRUE(ResourceFacade::resourceMap().types.empty());
  EXPECT_EQ(ResourceFacade::getResource(7, "TTFd", ZV::GP::Endian::eLittleEndian), nullptr);
  EXPECT_EQ(ResourceFacade::getResource(0, "TTFd", ZV::GP::Endian::eLittleEndian), nullptr);
}

} // namespace
} // namespace ZV::UIA
