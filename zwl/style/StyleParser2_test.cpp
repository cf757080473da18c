// Reading sheets from real files: byte-order marks, refused encodings, imports (in place, once per
// load, bounded) and where the messages are filed.

#include "zwl/style/StyleParser2.h"

#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZV::ZWL {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using test::describeSelector;

// The selectors of every rule, in rule order, one text per rule.
std::vector<std::string> ruleSelectors(std::vector<StyleParser2::tRule> const& rules)
{
    // Builds one text per rule by joining its selectors' descriptions with ", ", so a rule with
    // selectors A and B::C gives "A, B::C"; a rule without selectors would give the empty text.
    std::vector<std::string> described;
    for (auto const& rule : rules) {
        std::string text;
        for (Selector const& s : rule.selectors)
            text += (text.empty() ? "" : ", ") + describeSelector(s);
        described.push_back(text);
    }
    return described;
}

// Messages of one file, in line order.
std::vector<std::string> messagesOf(StyleParser2 const& parser, boost::filesystem::path const& file)
{
    std::vector<std::string> texts;
    // Errors are keyed by the file's name as a string, and each file's multimap is ordered by
    // line, so the texts come in line order; a file with no entry gives an empty list.
    auto const it = parser.getErrors().find(file.string());
    if (it != parser.getErrors().end())
        for (auto const& [line, text] : it->second)
            texts.push_back(text);
    return texts;
}

// Each test writes its sheets into a fresh temporary folder and captures what is passed to the log
// sinks.
class StyleFiles : public ::testing::Test {
protected:
    // The name may hold subfolders, such as "skin/main.css"; the returned path is the file's full
    // path, and it is the key its messages are filed under.
    boost::filesystem::path write(std::string const& name, std::string const& text) { return m_root.write(name, text); }

    TestSkin::TempFolder m_root;
    TestSkin::CapturedMessages m_sinks;
};

TEST_F(StyleFiles, AUtf8ByteOrderMarkIsSkipped)
{
    std::string const text = "A { x: 1; }\nB::C { y: #ff0000; }";
    // The same rules, once without and once behind the byte-order mark, must read to equal
    // selectors, so the mark is dropped before parsing rather than kept as text.
    StyleParser2 plain, marked;
    ASSERT_TRUE(plain.processFile(write("plain.css", text)));
    ASSERT_TRUE(marked.processFile(write("marked.css", "\xEF\xBB\xBF" + text)));
    EXPECT_EQ(marked.getEncoding(), StyleParser2::eUTF8);
    EXPECT_EQ(ruleSelectors(marked.getRules()), ruleSelectors(plain.getRules()));
    EXPECT_EQ(ruleSelectors(marked.getRules()), (std::vector<std::string>{"A", "B::C"}));
    EXPECT_THAT(marked.getErrors(), IsEmpty());
}

// Texts under four bytes are not examined: a lone mark is text, and no statement.
TEST_F(StyleFiles, ALoneByteOrderMarkIsAnErrorAtTheTopLevel)
{
    StyleParser2 parser;
    auto const file = write("bom.css", "\xEF\xBB\xBF");
    EXPECT_TRUE(parser.processFile(file));
    EXPECT_EQ(parser.getEncoding(), StyleParser2::eNone);
    EXPECT_THAT(messagesOf(parser, file),
                ElementsAre("PARSER ERROR at line 1: Expecting statement, whitespace or eoi"));
}

TEST_F(StyleFiles, Utf16AndUtf32AreRefused)
{
    // Each case pairs a four-byte byte-order mark with the encoding processFile must report before
    // refusing the text.
    struct Case {
        std::string bytes;
        StyleParser2::eEncoding encoding;
    };
    // The explicit length of 4 is needed because the marks hold NUL bytes, at which the
    // constructor from a plain C string would stop. The UTF-32LE case shares its first two bytes
    // with the UTF-16LE one, so the expectation needs the four-byte mark to win.
    for (Case const& c : {Case{std::string("\xFF\xFE\x41\x00", 4), StyleParser2::eUTF16LE},
                          Case{std::string("\xFE\xFF\x00\x41", 4), StyleParser2::eUTF16BE},
                          Case{std::string("\x00\x00\xFE\xFF", 4), StyleParser2::eUTF32BE},
                          Case{std::string("\xFF\xFE\x00\x00", 4), StyleParser2::eUTF32LE}}) {
        StyleParser2 parser;
        auto const file = write("wide.css", c.bytes + "A { x: 1; }");
        EXPECT_FALSE(parser.processFile(file));
        EXPECT_EQ(parser.getEncoding(), c.encoding);
        EXPECT_THAT(parser.getRules(), IsEmpty());
        ASSERT_EQ(parser.getErrors().size(), 1u);
        auto const& lines = parser.getErrors().at(file.string());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.begin()->first, 0u);
        EXPECT_EQ(lines.begin()->second, "Unsupported buffer encoding");
    }
}

TEST_F(StyleFiles, AMissingFileIsFalseWithoutMessage)
{
    // A file that cannot be opened is false, and nothing is filed: the caller learns of it only
    // from the result.
    StyleParser2 parser;
    EXPECT_FALSE(parser.processFile(m_root.path() / "none.css"));
    EXPECT_THAT(parser.getErrors(), IsEmpty());
}

TEST_F(StyleFiles, MessagesGoToTheSinksWithFileAndLine)
{
    StyleParser2 parser;
    auto const file = write("bad.css", "\n.x");
    parser.processFile(file);
    EXPECT_THAT(m_sinks.messages(),
                ElementsAre("Stylesheet error: " + file.string()
                            + ":2 - PARSER ERROR at line 2: Expecting statement, whitespace or eoi"));
}

// A sheet that imports itself is read twice: the copy in place of the import, then the rest.
TEST_F(StyleFiles, ASheetImportingItselfIsReadOnceMore)
{
    auto const file = write("self.css", "A { x: 1; }\n@import url('self.css');\nB { y: 2; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(file));
    // The top-level file is not yet counted as imported, so its own import is read in place: A,
    // then the copy's A and B (the copy's import is refused), then the outer B.
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"A", "A", "B", "B"}));
    EXPECT_THAT(messagesOf(parser, file),
                ElementsAre("PARSER ERROR at line 2: recursive import of stylesheet self.css"));
}

// Two sheets importing a third: it is read once; differently written names of one file are one
// sheet.
TEST_F(StyleFiles, ASheetIsImportedOncePerLoadHoweverItsNameIsWritten)
{
    write("b.css", "@import url('d.css');\nB { x: 1; }");
    auto const c = write("c.css", "@import url('./d.css');\nC { x: 1; }");
    write("d.css", "D { x: 1; }");
    auto const main = write("main.css", "@import url('b.css');\n@import url('c.css');\nM { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    // Imports are read where they stand, before the importer's own rules: d.css comes in through
    // b.css, so c.css's import of it is refused and D appears once.
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"D", "B", "C", "M"}));
    // The message goes under the importing file c.css and repeats the name as written there, not
    // as resolved.
    EXPECT_THAT(messagesOf(parser, c), ElementsAre("PARSER ERROR at line 1: recursive import of stylesheet ./d.css"));
}

// A cycle through two spellings of each name ends at the first repetition.
TEST_F(StyleFiles, ACycleThroughDifferentlyWrittenNamesEnds)
{
    auto const a = write("a.css", "@import url('./b.css');\nA { x: 1; }");
    write("b.css", "@import url('.//a.css');\nB { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(a));
    // a.css is read a second time through b.css (the top file is not yet recorded), and that
    // copy's import of b.css ends the cycle: the rules are the copy's A, then B, then the outer A.
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(StyleFiles, ImportsNestAtMostSixteenDeep)
{
    // Twenty files, each importing the next: s19 imports an s20 that does not exist, but the depth
    // bound is reached first.
    for (int i = 0; i < 20; ++i)
        write("s" + std::to_string(i) + ".css", "@import url('s" + std::to_string(i + 1) + ".css');\nS { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(m_root.path() / "s0.css"));
    // s0 is at depth 0 and s1 to s16 at depths 1 to 16; s16's import of s17 would be the
    // seventeenth level, so it is refused and filed under s16.
    EXPECT_EQ(parser.getRules().size(), 17u); // s0 and the sixteen it nests
    EXPECT_THAT(messagesOf(parser, m_root.path() / "s16.css"),
                ElementsAre("PARSER ERROR at line 1: imports nested too deeply at stylesheet s17.css"));
}

TEST_F(StyleFiles, NamesLeavingTheFolderAreRefused)
{
    write("secret.css", "Secret { x: 1; }");
    auto const main =
        write("skin/main.css", "@import url('/etc/passwd');\n@import url('../secret.css');\n@import url('a/../../secret.css');"
                               "\nM { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"M"}));
    auto const messages = messagesOf(parser, main);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_THAT(messages[0], HasSubstr("line 1: refused import of stylesheet /etc/passwd"));
    EXPECT_THAT(messages[1], HasSubstr("line 2: refused import of stylesheet ../secret.css"));
    EXPECT_THAT(messages[2], HasSubstr("line 3: refused import of stylesheet a/../../secret.css"));
}

// Beside the importing file, links are followed: out of its folder they are refused like "..",
// within it they are read.
TEST_F(StyleFiles, LinksLeavingTheFolderAreRefusedLinksWithinItAreRead)
{
    namespace bfs = boost::filesystem;
    write("secret.css", "Secret { x: 1; }");
    write("skin/inner.css", "Inner { x: 1; }");
    // link.css points at a file one folder above skin, updir is a folder link back to the root,
    // and alias.css is a relative link to a file inside skin.
    bfs::create_symlink(m_root.path() / "secret.css", m_root.path() / "skin/link.css");
    bfs::create_directory_symlink(m_root.path(), m_root.path() / "skin/updir");
    bfs::create_symlink("inner.css", m_root.path() / "skin/alias.css");
    auto const main = write("skin/main.css", "@import url('link.css');\n@import url('updir/secret.css');\n"
                                             "@import url('alias.css');\nM { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    // Only the link that stays inside the folder is read, in place before M; the two leaving it
    // are refused with the reason given for each.
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"Inner", "M"}));
    EXPECT_THAT(messagesOf(parser, main),
                ElementsAre("PARSER ERROR at line 1: refused import of stylesheet link.css: resource name leaves its "
                            "folder: \"link.css\"",
                            "PARSER ERROR at line 2: refused import of stylesheet updir/secret.css: resource name leaves "
                            "its folder: \"updir/secret.css\""));
}

// A chain of folders under `base` whose path is longer than PATH_MAX (made and removed relative
// to each folder's descriptor, since no call takes so long a path), with a file at its end.
class DeepFolder {
public:
    // With a PATH_MAX of 4096 and "secret.css", the length is 4076: sixteen folders of 250 letters
    // and a slash make 4016, and the last has 59 letters, ending at 4076. Names are kept to 250
    // bytes so that each stays a valid single name.
    DeepFolder(boost::filesystem::path const& base, std::string const& file, std::string const& text)
    {
        // Short enough that "../" and the path still make the text of a link.
        std::size_t const length = PATH_MAX - 10 - file.size();
        // O_PATH descriptors serve only as starting points for the calls relative to them;
        // descriptor i is the folder holding the name at index i.
        m_descriptors.push_back(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        while (m_relative.size() < length) {
            std::string const name(std::clamp<std::size_t>(length - m_relative.size() - 1, 1, 250), 'd');
            // The folder is made relative to its parent's descriptor, so no call ever receives the
            // full long path.
            EXPECT_EQ(::mkdirat(m_descriptors.back(), name.c_str(), 0700), 0);
            m_descriptors.push_back(::openat(m_descriptors.back(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            m_names.push_back(name);
            m_relative += name + "/";
        }
        int const fd = ::openat(m_descriptors.back(), file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        m_file = file;
    }
    // Cleanup runs deepest first, because a folder can be removed only when empty: the file goes,
    // then each folder's own descriptor is closed and the folder is removed through its parent's
    // descriptor.
    ~DeepFolder()
    {
        ::unlinkat(m_descriptors.back(), m_file.c_str(), 0);
        // Counting down with "i-- > 0" visits the last index to 0 without the unsigned index
        // wrapping around.
        for (std::size_t i = m_names.size(); i-- > 0;) {
            ::close(m_descriptors[i + 1]);
            ::unlinkat(m_descriptors[i], m_names[i].c_str(), AT_REMOVEDIR);
        }
        ::close(m_descriptors.front());
    }
    // A copy would close and remove the same descriptors and folders a second time.
    DeepFolder(DeepFolder const&) = delete;
    DeepFolder& operator=(DeepFolder const&) = delete;

    // The file's path from `base`.
    std::string relative() const { return m_relative + m_file; }

private:
    // Holds one more entry than m_names: the base folder's descriptor is first.
    std::vector<int> m_descriptors;
    std::vector<std::string> m_names;
    std::string m_relative;
    std::string m_file;
};

// A link whose full path is longer than PATH_MAX is judged like any other: out of the folder it
// is refused and not read; within it, it is read.
TEST_F(StyleFiles, LinksLongerThanAPathAreRefusedOrReadLikeOthers)
{
    namespace bfs = boost::filesystem;
    bfs::create_directories(m_root.path() / "skin");
    DeepFolder const outside(m_root.path(), "secret.css", "Secret { x: 1; }");
    DeepFolder const inside(m_root.path() / "skin", "inner.css", "Inner { x: 1; }");
    // Both full paths pass PATH_MAX, so these links cannot be judged by handing their whole
    // resolved path to one call.
    ASSERT_GT((m_root.path() / outside.relative()).size(), std::size_t(PATH_MAX));
    ASSERT_GT((m_root.path() / "skin" / inside.relative()).size(), std::size_t(PATH_MAX));
    // The text of out.css climbs out of skin and leads to the secret file; the text of in.css
    // stays inside skin.
    ASSERT_EQ(::symlink(("../" + outside.relative()).c_str(), (m_root.path() / "skin/out.css").c_str()), 0);
    ASSERT_EQ(::symlink(inside.relative().c_str(), (m_root.path() / "skin/in.css").c_str()), 0);
    auto const main = write("skin/main.css", "@import url('out.css');\n@import url('in.css');\nM { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"Inner", "M"}));
    EXPECT_THAT(messagesOf(parser, main),
                ElementsAre("PARSER ERROR at line 1: refused import of stylesheet out.css: resource name leaves its "
                            "folder: \"out.css\""));
}

TEST_F(StyleFiles, AMissingOrOversizedImportFailsAndReadingGoesOn)
{
    // One byte over the per-sheet limit, so the import is refused as unreadable, like a missing
    // file.
    write("huge.css", std::string(StyleParser2::sc_maxSheetSize + 1, ' '));
    auto const main = write("main.css", "@import url('gone.css');\n@import url('huge.css');\nM { x: 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"M"}));
    // Failed imports name the resolved full path, unlike refused ones, which repeat the name as
    // written; reading still goes on to M.
    EXPECT_THAT(messagesOf(parser, main),
                ElementsAre("PARSER ERROR at line 1: Failed to import stylesheet " + (m_root.path() / "gone.css").string(),
                            "PARSER ERROR at line 2: Failed to import stylesheet " + (m_root.path() / "huge.css").string()));
    // The size refusal itself is filed under the oversized file's own name.
    EXPECT_THAT(messagesOf(parser, m_root.path() / "huge.css"), ElementsAre(HasSubstr("Stylesheet too large")));
}

TEST_F(StyleFiles, AnOversizedSheetIsRefusedUnread)
{
    StyleParser2 parser;
    // Eleven bytes of rule on top of sc_maxSheetSize bytes pass the limit, so the file is refused
    // before any text is parsed, and even A is not kept.
    EXPECT_FALSE(parser.processFile(write("huge.css", "A { x: 1; }" + std::string(StyleParser2::sc_maxSheetSize, ' '))));
    EXPECT_THAT(parser.getRules(), IsEmpty());
}

// Constants are shared by a sheet and the sheets it imports, each known after its definition.
TEST_F(StyleFiles, ConstantsCrossImports)
{
    // inner.css uses $outer, defined by main.css before the import; main.css uses $inner, defined
    // inside the import, so both resolve and no message is filed.
    write("inner.css", "@define $inner 2;\nI { x: $outer; }");
    auto const main = write("main.css", "@define $outer 1;\n@import url('inner.css');\nM { x: $inner; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    ASSERT_EQ(parser.getRules().size(), 2u);
    // Rule 0 is I, read in place of the import, so it holds $outer's 1; rule 1 is M with $inner's
    // 2.
    EXPECT_TRUE(test::sameValue(parser.getRules()[0].declarations[0].getValue(), std::int32_t(1)));
    EXPECT_TRUE(test::sameValue(parser.getRules()[1].declarations[0].getValue(), std::int32_t(2)));
    EXPECT_THAT(parser.getErrors(), IsEmpty());
}

TEST(StyleStrings, ACharSequenceIsReadUpToItsFirstNul)
{
    // The explicit length of 23 keeps the NUL and the second rule in the string, so the sequence
    // given to processString spans both.
    std::string const text("A { x: 1; }\0B { y: 2; }", 23);
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString(GP::CharSequence<char>(text.data(), text.size())));
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"A"}));
}

// Through a sheet's manager container: imports come from the skin's stylesheets folder, and a
// name that would leave it is refused with a sheet error, not looked up.
class StyleSkin : public StyleFiles {
protected:
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::LibraryOnSkinSearch m_library;
};

TEST_F(StyleSkin, ImportsAreResourcesOfTheSkin)
{
    write("skin/stylesheets/parts/inner.css", "I { x: 1; }");
    write("outside.css", "O { x: 1; }");
    write("skin/stylesheets/main.css",
          "@import url('parts/inner.css');\n@import url('../../outside.css');\n@import url('parts/./inner.css');\n"
          "M { x: 1; }");
    // With an owner, imports are opened through its manager container, relative to the skin's
    // stylesheets folder rather than beside the file.
    StyleSheet sheet(*ManagerContainer::get());
    StyleParser2 parser(&sheet);
    ASSERT_TRUE(parser.processFile(m_root.path() / "skin/stylesheets/main.css"));
    EXPECT_EQ(ruleSelectors(parser.getRules()), (std::vector<std::string>{"I", "M"}));
    auto const messages = messagesOf(parser, m_root.path() / "skin/stylesheets/main.css");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages[0], HasSubstr("line 2: refused import of stylesheet ../../outside.css"));
    // "parts/./inner.css" names the same resource as the first import, so it is refused as
    // recursive, with no further detail appended.
    EXPECT_EQ(messages[1], "PARSER ERROR at line 3: recursive import of stylesheet parts/./inner.css");
}

} // namespace
} // namespace ZV::ZWL
