// A skin changed under the program as an attacker with write access to it would: folders swapped
// for links out of the skin while a sheet loads, and named pipes or sockets in place of files.
// Nothing outside the skin is read, and no load blocks.

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "platform/darwin/test/WaitUntil.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZV::ZWL {
namespace {

namespace bfs = boost::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using test::ClassWidget;
using platform::darwin::test::kWaitLimit;
using platform::darwin::test::waitUntil;

constexpr std::uint32_t kInsideColour = 0xFF00FF00;
constexpr std::uint32_t kOutsideColour = 0xFFFF0000;

// The library started on a skin folder of its own in the working directory.
class SkinFiles : public ::testing::Test {
protected:

    ManagerContainer& container() { return *ManagerContainer::get(); }
    // The sheet caches by widget: each class has a widget of its own for the test's life.
    Property const* find(StyleSheet const& sheet, std::string const& widgetClass, zv::symbol property)
    {
        auto [entry, made] = m_widgets.try_emplace(widgetClass, nullptr);
        if (made)
            entry->second = std::make_unique<ClassWidget>(widgetClass);
        return sheet.findProperty(*entry->second, property);
    }
    std::vector<std::string> sinkMessagesWith(std::string const& part) const
    {
        std::vector<std::string> found;
        for (std::string const& message : m_sinks.messages())
            if (message.find(part) != std::string::npos)
                found.push_back(message);
        return found;
    }

    TestSkin::TempFolder m_root;
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::CapturedMessages m_sinks;
    TestSkin::LibraryOnSkinSearch m_library; // started after the sinks are captured, stopped before
    std::map<std::string, std::unique_ptr<ClassWidget>> m_widgets;
};

// ---- folders swapped for links while a sheet loads ----

// Exchanges each folder with its link (renameat2, RENAME_EXCHANGE) over and over until destroyed.
class FolderSwapper {
public:
    explicit FolderSwapper(std::vector<std::pair<bfs::path, bfs::path>> pairs)
        : m_pairs(std::move(pairs)), m_thread([this] { run(); })
    {
    }
    ~FolderSwapper()
    {
        m_stop = true;
        m_thread.join();
    }
    FolderSwapper(FolderSwapper const&) = delete;
    FolderSwapper& operator=(FolderSwapper const&) = delete;

    int swaps() const { return m_swaps; }
    bool failed() const { return m_failed; }

private:
    void run()
    {
        while (!m_stop) {
            for (auto const& [folder, link] : m_pairs)
                if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
                    m_failed = true;
            ++m_swaps;
        }
    }

    std::vector<std::pair<bfs::path, bfs::path>> const m_pairs;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};

// In each folder of the skin, "d" is a real folder and "x" a link to a folder outside with the
// same names in it; the files outside hold what would show: rules of the class Out, red pictures
// and a font (the skin has none).
class SkinFolderSwapped : public SkinFiles {
protected:
    static constexpr int kSheets = 1000;
    static constexpr int kPictures = 100;
    static constexpr int kFonts = 20;

    SkinFolderSwapped()
    {
        std::string main;
        for (int i = 0; i < kSheets; ++i) {
            std::string const file = "s" + std::to_string(i) + ".css";
            m_root.write("skin/stylesheets/d/" + file, "In { n: 1; }\n");
            m_root.write("outside/" + file, "Out { n: 1; }\n");
            main += "@import url('d/" + file + "');\n";
        }
        auto const inside = TestPictures::solidPng(2, 2, kInsideColour);
        auto const inside2x = TestPictures::solidPng(4, 4, kInsideColour);
        auto const outside = TestPictures::solidPng(2, 2, kOutsideColour);
        auto const outside2x = TestPictures::solidPng(4, 4, kOutsideColour);
        for (int i = 0; i < kPictures; ++i) {
            for (char const* kind : {"p", "m"}) {
                std::string const stem = kind + std::to_string(i);
                m_root.write("skin/pictures/d/" + stem + ".png", inside);
                m_root.write("skin/pictures/d/" + stem + "@2x.png", inside2x);
                m_root.write("outside/" + stem + ".png", outside);
                m_root.write("outside/" + stem + "@2x.png", outside2x);
            }
            main += "P" + std::to_string(i) + " { image: url('d/p" + std::to_string(i) + ".png'); dye-mask: url('d/m"
                + std::to_string(i) + ".png'); }\n";
        }
        bfs::create_directories(m_root.path() / "skin/fonts/d");
        for (int i = 0; i < kFonts; ++i) {
            m_root.write("outside/f" + std::to_string(i) + ".ttf", UIA::TestFont::read());
            main += "F" + std::to_string(i) + " { font-name: url('d/f" + std::to_string(i) + ".ttf'); }\n";
        }
        m_root.write("skin/stylesheets/main.css", main);
        for (char const* folder : {"stylesheets", "pictures", "fonts"}) {
            bfs::create_directory_symlink(m_root.path() / "outside", m_root.path() / "skin" / folder / "x");
            m_pairs.emplace_back(m_root.path() / "skin" / folder / "d", m_root.path() / "skin" / folder / "x");
        }
    }

    // Nothing of the outside folder in the sheet or in the pictures it names, at either scale.
    void expectNothingFromOutside(StyleSheet const& sheet)
    {
        EXPECT_EQ(find(sheet, "Out", zv::symbol(std::string("n"))), nullptr) << "a sheet outside the skin was read";
        int outsidePictures = 0;
        for (int i = 0; i < kPictures; ++i)
            for (zv::symbol property : {properties::picture, properties::dyeMaskPicture})
                if (Property const* p = find(sheet, "P" + std::to_string(i), property))
                    for (float scale : {1.0f, 2.0f})
                        if (UIA::Picture const* picture = p->get<LazyPicture>()->resolve(scale))
                            outsidePictures += picture->getRow(0)[0] == kOutsideColour;
        EXPECT_EQ(outsidePictures, 0) << "pictures outside the skin were read";
        int outsideFonts = 0;
        for (int i = 0; i < kFonts; ++i)
            if (Property const* p = find(sheet, "F" + std::to_string(i), properties::font))
                outsideFonts += *p->get<UIA::Font const*>() != nullptr;
        EXPECT_EQ(outsideFonts, 0) << "fonts outside the skin were read";
    }

    std::vector<std::pair<bfs::path, bfs::path>> m_pairs;
};

TEST_F(SkinFolderSwapped, NothingOutsideTheSkinIsReadWhileAFolderIsSwappedForALinkOut)
{
    FolderSwapper swapper(m_pairs);
    ASSERT_TRUE(waitUntil([&] { return swapper.swaps() > 0; })) << "the folders are not being swapped";
    StyleSheet sheet(container());
    sheet.load("main.css");
    expectNothingFromOutside(sheet);
    EXPECT_FALSE(swapper.failed());
}

// Without a manager the parser reads imports beside the importing file, and holds to its folder
// just as well.
TEST_F(SkinFolderSwapped, WithoutAManagerNothingOutsideTheImportingFolderIsReadEither)
{
    FolderSwapper swapper(m_pairs);
    ASSERT_TRUE(waitUntil([&] { return swapper.swaps() > 0; })) << "the folders are not being swapped";
    StyleParser2 parser;
    parser.processFile(m_root.path() / "skin/stylesheets/main.css");
    int outside = 0;
    for (StyleParser2::tRule const& rule : parser.getRules())
        outside += test::describeSelector(rule.selectors.front()) == "Out";
    EXPECT_EQ(outside, 0) << "sheets outside the folder were read";
    EXPECT_FALSE(swapper.failed());
}

// Imports made by an imported sheet are looked up in the folder that sheet was read from, held
// open, not by its path: while that folder is swapped for a link out, none is read outside.
TEST_F(SkinFolderSwapped, WithoutAManagerTheImportsOfAnImportedSheetStayInItsFolder)
{
    std::string nested;
    for (int i = 0; i < kSheets; ++i)
        nested += "@import url('s" + std::to_string(i) + ".css');\n";
    m_root.write("skin/stylesheets/d/nested.css", nested);
    m_root.write("outside/nested.css", nested);
    m_root.write("skin/stylesheets/top.css", "@import url('d/nested.css');\n");
    FolderSwapper swapper(m_pairs);
    ASSERT_TRUE(waitUntil([&] { return swapper.swaps() > 0; })) << "the folders are not being swapped";
    // A load reads the nested sheet only when its folder is in place at the time: loads are
    // tried until one has, each counted.
    int inside = 0, outside = 0;
    waitUntil([&] {
        StyleParser2 parser;
        parser.processFile(m_root.path() / "skin/stylesheets/top.css");
        for (StyleParser2::tRule const& rule : parser.getRules()) {
            inside += test::describeSelector(rule.selectors.front()) == "In";
            outside += test::describeSelector(rule.selectors.front()) == "Out";
        }
        return inside > 0;
    });
    EXPECT_GT(inside, 0) << "the nested sheet was never read";
    EXPECT_EQ(outside, 0) << "sheets outside the folder were read";
    EXPECT_FALSE(swapper.failed());
}

// ---- pipes and sockets in place of files ----

// Ends a load that blocks on a named pipe: unless the test marks itself done within the limit,
// a writer opens and closes each pipe until it does, so that a reader blocked on one gets an
// empty file.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::vector<bfs::path> pipes)
        : m_thread([this, pipes = std::move(pipes), done = m_done.get_future()] {
              if (done.wait_for(kWaitLimit) == std::future_status::ready)
                  return;
              m_blocked = true;
              do {
                  for (bfs::path const& pipe : pipes)
                      if (int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                          ::close(fd);
              } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
          })
    {
    }
    ~PipeWatchdog()
    {
        finish();
        m_thread.join();
    }
    PipeWatchdog(PipeWatchdog const&) = delete;
    PipeWatchdog& operator=(PipeWatchdog const&) = delete;

    // Whether the load had blocked (asked once the load is over).
    bool finish()
    {
        if (!m_finished) {
            m_finished = true;
            m_done.set_value();
        }
        return m_blocked;
    }

private:
    std::promise<void> m_done;
    bool m_finished = false;
    std::atomic<bool> m_blocked{false};
    std::thread m_thread;
};

enum class eSpecial { ePipe, eSocket };

// Makes a named pipe or a bound Unix socket at the path (relative, to keep within the socket
// address's length); true when made. The socket stays bound while its descriptor lives.
bool makeSpecialFile(bfs::path const& relative, eSpecial kind, std::vector<int>& sockets)
{
    bfs::create_directories(relative.parent_path());
    if (kind == eSpecial::ePipe)
        return ::mkfifo(relative.c_str(), 0600) == 0;
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockets.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (relative.string().size() >= sizeof address.sun_path)
        return false;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", relative.c_str());
    return ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
}

struct SpecialCase {
    char const* name;
    char const* file;  // in the skin, made a pipe or a socket
    char const* sheet; // main.css; empty when the sheet itself is the special file
    bool reported;     // false for a double-resolution file, whose absence is not reported either
    bool plainPicture; // the sheet's pictures are the plain picture
};

void PrintTo(SpecialCase const& c, std::ostream* out) { *out << c.name; }

class SkinSpecialFiles : public SkinFiles, public ::testing::WithParamInterface<std::tuple<SpecialCase, eSpecial>> {
protected:
    ~SkinSpecialFiles() override
    {
        for (int fd : m_sockets)
            ::close(fd);
    }
    std::vector<int> m_sockets;
};

// The load ends; the file counts as missing, and the message names it.
TEST_P(SkinSpecialFiles, ALoadEndsAndTheMessageNamesTheFile)
{
    auto const& [c, kind] = GetParam();
    m_root.write("skin/pictures/plain.png", TestPictures::solidPng(2, 2, kInsideColour));
    if (*c.sheet)
        m_root.write("skin/stylesheets/main.css", c.sheet);
    ASSERT_TRUE(makeSpecialFile(bfs::path("skin") / c.file, kind, m_sockets));

    PipeWatchdog watchdog({m_root.path() / "skin" / c.file});
    StyleSheet sheet(container());
    bool const loaded = sheet.load("main.css");
    // Pictures are read when first drawn, at the scale of the screen.
    std::map<std::pair<std::string, float>, UIA::Picture const*> pictures;
    for (zv::symbol property : {properties::picture, properties::dyeMaskPicture})
        if (Property const* p = find(sheet, "A", property))
            for (float scale : {1.0f, 2.0f})
                pictures[{property.string(), scale}] = p->get<LazyPicture>()->resolve(scale);
    Property const* font = find(sheet, "A", properties::font);
    ASSERT_FALSE(watchdog.finish()) << "the load blocked on " << c.file;

    if (c.reported) {
        EXPECT_THAT(sinkMessagesWith("not a regular file"), Contains(HasSubstr(c.file)));
    }
    if (!*c.sheet) {
        EXPECT_FALSE(loaded) << "a sheet that is no file is missing";
        return;
    }
    EXPECT_TRUE(loaded);
    EXPECT_NE(find(sheet, "B", zv::symbol(std::string("n"))), nullptr) << "the rest of the sheet was read";
    for (auto const& [which, picture] : pictures) {
        SCOPED_TRACE(which.first + " at " + std::to_string(which.second));
        if (c.plainPicture) {
            ASSERT_NE(picture, nullptr) << "the plain picture takes the place of the missing one";
            EXPECT_EQ(picture->getRow(0)[0], kInsideColour);
        } else {
            EXPECT_EQ(picture, nullptr);
        }
    }
    EXPECT_TRUE(!font || !*font->get<UIA::Font const*>());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SkinSpecialFiles,
    ::testing::Combine(
        ::testing::Values(
            SpecialCase{"Sheet", "stylesheets/main.css", "", true, false},
            SpecialCase{"Import", "stylesheets/pipe.css", "@import url('pipe.css');\nB { n: 1; }\n", true, false},
            SpecialCase{"Picture", "pictures/pipe.png", "A { image: url('pipe.png'); }\nB { n: 1; }\n", true, false},
            SpecialCase{"DoubleResolutionPicture", "pictures/plain@2x.png",
                        "A { image: url('plain.png'); dye-mask: url('plain.png'); }\nB { n: 1; }\n", false, true},
            SpecialCase{"DyeMask", "pictures/pipe.png", "A { dye-mask: url('pipe.png'); }\nB { n: 1; }\n", true, false},
            SpecialCase{"Font", "fonts/pipe.ttf", "A { font-name: url('pipe.ttf'); }\nB { n: 1; }\n", true, false}),
        ::testing::Values(eSpecial::ePipe, eSpecial::eSocket)),
    [](auto const& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == eSpecial::ePipe ? "AsAPipe" : "AsASocket");
    });

} // namespace
} // namespace ZV::ZWL
