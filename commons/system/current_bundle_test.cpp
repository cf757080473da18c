/*
 * Tests bundle_folder_of_module on paths without the marker and on a temporary bundle tree. It
 * also checks that this test binary is reported as lying in no bundle.
 */
#include "commons/system/current_bundle.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

namespace {

namespace bfs = boost::filesystem;
using zv::system::bundle_folder_of_module;

TEST(CurrentBundle, ABareExecutableHasNoBundle)
{
    EXPECT_FALSE(bundle_folder_of_module("/usr/bin/vireo-updater"));
    EXPECT_FALSE(bundle_folder_of_module("relative/tool"));
}

TEST(CurrentBundle, TheBundleIsThreeFoldersUp)
{
    // The process id in the folder name keeps concurrent test runs from sharing the tree.
    bfs::path const root = bfs::temp_directory_path() / ("zv_current_bundle_" + std::to_string(::getpid()));
    bfs::create_directories(root / "Updater.app" / "Contents" / "MacOS");
    EXPECT_EQ(bundle_folder_of_module(root / "Updater.app" / "Contents" / "MacOS" / "Updater"),
              bfs::canonical(root / "Updater.app"));
    // Missing.app is never created, so canonical fails and the result is none.
    EXPECT_FALSE(bundle_folder_of_module(root / "Missing.app" / "Contents" / "MacOS" / "Updater"));
    bfs::remove_all(root);
}

// This test program is no bundle (the platform library's test program is one).
TEST(CurrentBundle, ThisTestProgramHasNone)
{
    EXPECT_EQ(zv::system::get_current_dso_handle(), nullptr);
    EXPECT_TRUE(zv::system::get_current_bundle_path().empty());
    // Releasing at the end leaves the cache empty for any later test.
    zv::system::release_current_dso_handle();
}

} // namespace
