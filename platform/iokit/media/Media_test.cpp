/*
 * Tests mediaChain against a fake sysfs tree built in a temporary directory and installed as the
 * system root. The tree holds a partitioned disk and an optical drive, linked from sys/class/block
 * by relative symlinks. Each test makes its own fixture, whose destructor restores "/" and deletes
 * the tree.
 */
#include "platform/iokit/media/Media.h"
#include "platform/darwin/system/Sysctl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform::iokit::media;
namespace fs = std::filesystem;

namespace {

struct SysFixture {
  // The process id keeps concurrently running test processes from sharing one tree.
  fs::path root = fs::temp_directory_path() / ("zv-media-" + std::to_string(getpid()));
  SysFixture() {
    // Clears anything left by an earlier run that did not reach the destructor.
    fs::remove_all(root);
    // A disk with one partition, and an optical drive, as sysfs links them.
    fs::create_directories(root / "sys/devices/pci/ata1/block/sda/sda1");
    std::ofstream(root / "sys/devices/pci/ata1/block/sda/sda1/partition") << "1\n";
    fs::create_directories(root / "sys/devices/pci/ata1/block/sda/device");
    // Type 0 is not 5, so sda must come out without cdMedia.
    std::ofstream(root / "sys/devices/pci/ata1/block/sda/device/type") << "0\n";
    fs::create_directories(root / "sys/devices/pci/ata2/block/sr0/device");
    std::ofstream(root / "sys/devices/pci/ata2/block/sr0/device/type") << "5\n";
    fs::create_directories(root / "sys/class/block");
    // Relative targets resolve against sys/class/block, so canonical lands inside the temporary
    // root and not in the real /sys.
    fs::create_symlink("../../devices/pci/ata1/block/sda", root / "sys/class/block/sda");
    fs::create_symlink("../../devices/pci/ata1/block/sda/sda1", root / "sys/class/block/sda1");
    fs::create_symlink("../../devices/pci/ata2/block/sr0", root / "sys/class/block/sr0");
    platform::darwin::setSystemRoot(root);
  }
  ~SysFixture() {
    platform::darwin::setSystemRoot("/");
    fs::remove_all(root);
  }
};

TEST(Media, PartitionThenWholeDisk) {
  SysFixture fixture;
  const auto chain = mediaChain("sda1");
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].bsdName, "sda1");
  EXPECT_FALSE(chain[0].whole);
  EXPECT_EQ(chain[1].bsdName, "sda");
  EXPECT_TRUE(chain[1].whole);
  EXPECT_FALSE(chain[1].cdMedia);
}

TEST(Media, OpticalDriveIsWholeCdMedia) {
  SysFixture fixture;
  const auto chain = mediaChain("sr0");
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_TRUE(chain[0].whole);
  EXPECT_TRUE(chain[0].cdMedia);
}

TEST(Media, UnknownOrUnsafeNames) {
  SysFixture fixture;
  // "sdz9" has no link, so canonical fails; the others are refused by the name check before any
  // path is built.
  for (const char* name : {"", "sdz9", "..", "../sda", "sda1/.."}) EXPECT_TRUE(mediaChain(name).empty()) << name;
}

}  // namespace
