/*
 * Builds a bundle with a ResourceMap folder in a temporary directory. It then checks type codes,
 * lookups by id and by name, misses, and a bundle without a map. The text helper reads a handle as
 * a string and gives "(none)" for null, so an empty resource and a miss can be told apart.
 */
#include "platform/carbon/resources/ResourceMap.h"

#include "platform/foundation/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::carbon::BundleResourceMap;
using platform::carbon::makeOSType;
using platform::foundation::Bundle;

std::string text(std::unique_ptr<platform::carbon::ResourceHandle> const& handle)
{
    return handle ? std::string(reinterpret_cast<char const*>(handle->data()), handle->size())
                  : std::string("(none)");
}

class ResourceMapFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle sits under a folder named by the process id, and TearDown removes that whole
        // parent folder, not only R.app.
        m_app = fs::temp_directory_path() / ("zv_rsrc_" + std::to_string(::getpid())) / "R.app";
        fs::path const map = m_app / "Contents" / "Resources" / "ResourceMap";
        fs::create_directories(map / "TTFd");
        fs::create_directories(map / "PICT");
        std::ofstream(map / "TTFd" / "128") << "font 128";
        std::ofstream(map / "TTFd" / "-2.Fallback") << "font -2";
        std::ofstream(map / "PICT" / "129.logo.png") << "logo";
        // "empty.png" has no numeric id, so it is never found. "130" is created as an empty file.
        std::ofstream(map / "PICT" / "empty.png") << "no id";
        std::ofstream(map / "PICT" / "130");
        m_bundle = Bundle::create(m_app.string());
    }
    void TearDown() override { fs::remove_all(m_app.parent_path()); }

    fs::path m_app;
    std::unique_ptr<Bundle> m_bundle;
};

TEST(ResourceType, FirstCharacterIsTheMostSignificantByte)
{
    EXPECT_EQ(makeOSType("TTFd"), 0x54544664u);
    EXPECT_EQ(makeOSType("PICTURE"), makeOSType("PICT"));
    EXPECT_EQ(makeOSType("mo"), 0x6D6F0000u);
}

TEST_F(ResourceMapFolder, FindsResourcesByIdAndByName)
{
    auto map = BundleResourceMap::open(*m_bundle);
    ASSERT_TRUE(map);
    EXPECT_EQ(text(map->get1Resource(makeOSType("TTFd"), 128)), "font 128");
    EXPECT_EQ(text(map->get1Resource(makeOSType("TTFd"), -2)), "font -2");
    EXPECT_EQ(text(map->get1NamedResource(makeOSType("TTFd"), "Fallback")), "font -2");
    EXPECT_EQ(text(map->get1NamedResource(makeOSType("PICT"), "logo.png")), "logo");
    // The empty file is found and reads as "" rather than "(none)".
    EXPECT_EQ(text(map->get1Resource(makeOSType("PICT"), 130)), "");
}

TEST_F(ResourceMapFolder, MissesAreNull)
{
    auto map = BundleResourceMap::open(*m_bundle);
    // 129 exists only as a PICT resource, and STYL has no folder. "png" is not the whole name, and
    // 256 characters pass the 255 limit. "mo" contains a NUL and "../R" a slash.
    EXPECT_FALSE(map->get1Resource(makeOSType("TTFd"), 129));
    EXPECT_FALSE(map->get1Resource(makeOSType("STYL"), 128));
    EXPECT_FALSE(map->get1NamedResource(makeOSType("PICT"), "empty.png"));
    EXPECT_FALSE(map->get1NamedResource(makeOSType("PICT"), "png"));
    EXPECT_FALSE(map->get1NamedResource(makeOSType("TTFd"), std::string(256, 'x')));
    EXPECT_FALSE(map->get1Resource(makeOSType("mo"), 128));
    EXPECT_FALSE(map->get1Resource(makeOSType("../R"), 128));
}

TEST_F(ResourceMapFolder, ABundleWithoutMapHasNone)
{
    // Without the folder, open returns null for the bundle.
    fs::remove_all(m_app / "Contents" / "Resources" / "ResourceMap");
    EXPECT_FALSE(BundleResourceMap::open(*m_bundle));
}

} // namespace
