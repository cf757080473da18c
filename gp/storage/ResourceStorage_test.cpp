/*
 * Tests ResourceStorage and ResourceStream against a bundle built on disk and the compiled
 * resources linked into the test. The bundle's resource map holds one resource by id, one named
 * resource and one named but empty resource. The tests expect the same compiled bytes under the
 * name compiled.css and under the STYL type with id 5.
 */
#include "gp/storage/ResourceStorage.h"

#include "gp/stream/ResourceStream.h"
#include "platform/foundation/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::foundation::Bundle;
using ZV::GP::IStorage;
using ZV::GP::ResourceStorage;

std::string readAll(IStorage& storage)
{
    // Reads at most 256 bytes in one call and trims the string to the count actually read.
    std::string text(256, '\0');
    text.resize(storage.read(text.data(), text.size()));
    return text;
}

class ResourceBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = fs::temp_directory_path() / ("zv_resource_storage_" + std::to_string(::getpid()))
            / "R.app";
        fs::path const map = m_app / "Contents" / "Resources" / "ResourceMap";
        fs::create_directories(map / "TTFd");
        fs::create_directories(map / "PICT");
        // The tests find the 200 file by the name logo, and the zero-byte 201 file by the name
        // empty, which must then count as missing.
        std::ofstream(map / "TTFd" / "128") << "\x01\x02\x03\x04";
        std::ofstream(map / "PICT" / "200.logo") << "logo bytes";
        std::ofstream(map / "PICT" / "201.empty");
        m_bundle = Bundle::create(m_app.string());
    }
    void TearDown() override { fs::remove_all(m_app.parent_path()); }

    fs::path m_app;
    std::unique_ptr<Bundle> m_bundle;
};

TEST_F(ResourceBundle, OpensABundleResourceByIdForReading)
{
    ZV::GP::ResourceStream stream;
    EXPECT_FALSE(stream.getStorage()->isOpen());
    ASSERT_TRUE(stream.init(m_bundle.get(), 128u, "TTFd"));
    IStorage& storage = *stream.getStorage();
    EXPECT_EQ(storage.getAccessMode(), IStorage::eAccessRead);
    EXPECT_EQ(storage.getState(), IStorage::eStateOk);
    stream.setByteOrder(ZV::GP::Endian::eBigEndian);
    // Four bytes read exactly to the end, so the state is end; the next byte makes it error.
    EXPECT_EQ(stream.readU32(), 0x01020304u);
    EXPECT_EQ(storage.getState(), IStorage::eStateEnd);
    stream.readU8();
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
    storage.seek64(1, IStorage::eSeekCurrent); // refused in the error state
    EXPECT_EQ(storage.getPos64(), 4);
    // Seeking from the beginning is allowed in the error state and restores ok; the byte at offset
    // 2 is 3.
    storage.seek64(2, IStorage::eSeekBegin);
    EXPECT_EQ(storage.getState(), IStorage::eStateOk);
    EXPECT_EQ(stream.readU8(), 3u);
}

TEST_F(ResourceBundle, IdsAreSixteenBitResourceIds)
{
    ResourceStorage storage;
    // The id is taken modulo 65536, so this finds resource 128.
    ASSERT_TRUE(storage.init(m_bundle.get(), 65536u + 128u, "TTFd"));
    EXPECT_EQ(readAll(storage), "\x01\x02\x03\x04");
}

TEST_F(ResourceBundle, OpensABundleResourceByName)
{
    ResourceStorage storage;
    // Only the first four characters of the type are used, so PICTURE finds the PICT resource.
    ASSERT_TRUE(storage.init(m_bundle.get(), "logo", "PICTURE"));
    EXPECT_EQ(readAll(storage), "logo bytes");
}

TEST_F(ResourceBundle, WritesAreRefused)
{
    ResourceStorage storage;
    ASSERT_TRUE(storage.initWithCompiledResource("compiled.css"));
    EXPECT_EQ(storage.write("x", 1), 0u);
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
    // The refused write leaves the error state, and a seek from the beginning is what clears it
    // before reading.
    storage.seek64(0, IStorage::eSeekBegin);
    EXPECT_EQ(readAll(storage), "body { color: red; }");
}

TEST_F(ResourceBundle, FallsBackToCompiledResources)
{
    ResourceStorage byId;
    // The bundle has no id 5, so the compiled resource is used; the second lookup has no bundle at
    // all.
    ASSERT_TRUE(byId.init(m_bundle.get(), 5u, "STYL"));
    EXPECT_EQ(readAll(byId), "body { color: red; }");
    ResourceStorage byName;
    ASSERT_TRUE(byName.init(nullptr, "compiled.css", "STYL"));
    EXPECT_EQ(readAll(byName), "body { color: red; }");
}

TEST_F(ResourceBundle, MissesAreReportedAndLeaveTheStorageClosed)
{
    // Each miss must print exactly one line to standard error and leave a closed storage with no
    // position. The empty case falls back to the compiled lookup by name, and the two-character
    // type mo finds nothing either.
    struct Case {
        std::function<bool(ResourceStorage&)> open;
        char const* line;
    } const cases[] = {
        {[&](ResourceStorage& s) { return s.init(m_bundle.get(), 129u, "TTFd"); },
         "cannot resolve resource: TTFd 129\n"},
        {[&](ResourceStorage& s) { return s.init(m_bundle.get(), "missing", "PICTURE"); },
         "cannot resolve resource: missing\n"},
        {[&](ResourceStorage& s) { return s.init(m_bundle.get(), "empty", "PICT"); },
         "cannot resolve resource: empty\n"},
        {[&](ResourceStorage& s) { return s.init(nullptr, 128u, "TTFd"); },
         "cannot resolve resource: TTFd 128\n"},
        {[&](ResourceStorage& s) { return s.init(m_bundle.get(), 128u, "mo"); },
         "cannot resolve resource: mo 128\n"},
    };
    for (Case const& c : cases) {
        ResourceStorage storage;
        testing::internal::CaptureStderr();
        bool const opened = c.open(storage);
        std::string const written = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened) << c.line;
        EXPECT_EQ(written, c.line);
        EXPECT_FALSE(storage.isOpen());
        EXPECT_EQ(storage.getPos64(), -1);
        char byte;
        EXPECT_EQ(storage.read(&byte, 1), 0u);
        storage.seek64(0, IStorage::eSeekBegin);
        EXPECT_EQ(storage.getState(), IStorage::eStateClosed);
    }
}

} // namespace
