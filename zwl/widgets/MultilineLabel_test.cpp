#include "zwl/widgets/MultilineLabel.h"

#include "ui/font/Font.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using GP::Point;

// Records the texts of the lines it draws (the drawer hands each text to its cropping function).
class RecordingLabel : public MultilineLabel {
public:
    RecordingLabel()
    {
        m_drawer.setCropFunction([this](GP::CharSequence<char> const& text, UIA::Font const&, int) {
            drawn.push_back(text.str());
            return text.str();
        });
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < getLineCount(); ++i)
            result.push_back(getText().substr(getLineStarts()[i], getLineStarts()[i + 1] - getLineStarts()[i]));
        return result;
    }
    std::vector<std::string> drawn;
};

using Lines = std::vector<std::string>;

// A multiline label as the root of a pane of its own, in Liberation Sans 12 on white.
class MultilineLabelTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        testing::WidgetTest::SetUp();
        restyle("");
    }
    // A new label under a sheet with these rules besides the font and colours.
    void restyle(std::string const& rules)
    {
        useSheet(std::string("* { ") + testing::kFontRule + " foreground-color: rgb(0, 0, 0); background-color: rgb(255, 255, 255); }"
                 + rules);
        m_pane.setRoot(nullptr, "");
        m_label = std::make_shared<RecordingLabel>();
        m_label->styleDefault("Text");
    }
    // The label `width` wide (the pane's width), aligned.
    void place(int width, int height = 200)
    {
        m_pane.setSize({width, height});
        if (!m_pane.getRoot())
            m_pane.setRoot(m_label, "text");
        align();
    }
    void align()
    {
        GP::Region region;
        m_pane.update(region);
    }
    // Logical width of a text in the label's font.
    int widthOf(std::string const& text) const
    {
        return m_label->getDrawer().getFont(*m_label)->getStringWidth(text.data(), static_cast<int>(text.size()));
    }
    int lineHeight() const { return m_label->getLineHeight(); }
    void paint()
    {
        m_canvas.onSize(m_pane.getSize());
        m_label->drawn.clear();
        m_pane.paint(m_canvas, GP::Region(), Pane::kPaintAll);
    }
    std::uint32_t pixel(int x, int y) const { return m_canvas.getPicture()->getRow(y)[x]; }

    Pane m_pane;
    std::shared_ptr<RecordingLabel> m_label;
    BackgroundDrawingCanvas m_canvas;
};

TEST_F(MultilineLabelTest, BreaksAfterBreakCharactersOrBeforeTheLetterThatDoesNotFit)
{
    place(100);
    ASSERT_NE(m_label->getDrawer().getFont(*m_label), nullptr);
    ASSERT_GT(lineHeight(), 8);
    struct Case {
        char const* text;
        std::string fits; // the widest text that fits
        Lines lines;
    } const cases[] = {
        {"one two", "one ", {"one ", "two"}},
        {"abcdef", "abc", {"abc", "def"}},
        {"a--b", "a--", {"a--", "b"}},
        {"first\nsecond", "first second", {"first\n", "second"}},
    };
    for (Case const& c : cases) {
        m_label->setText(c.text);
        m_pane.setSize({widthOf(c.fits), 200});
        align();
        EXPECT_EQ(m_label->lines(), c.lines) << c.text;
    }
}

TEST_F(MultilineLabelTest, TheTextIsFilteredAndAnEqualTextChangesNothing)
{
    place(300);
    m_label->setText(std::string("a\tb\rc\x01" "d\xFF" "e\nf"));
    EXPECT_EQ(m_label->getText(), "a\tbcde\nf");
    align();
    EXPECT_EQ(m_label->getInvalidAspects(), 0u);
    std::vector<std::size_t> const starts = m_label->getLineStarts();
    m_label->setText("a\tbcde\nf");
    EXPECT_EQ(m_label->getInvalidAspects(), 0u);
    EXPECT_EQ(m_label->getLineStarts(), starts);
    m_label->setText("other");
    EXPECT_NE(m_label->getInvalidAspects(), 0u);
}

TEST_F(MultilineLabelTest, AnEmptyTextHasNoLineBeforeItHasAPaneAndOneEmptyLineAfter)
{
    EXPECT_EQ(m_label->getLineCount(), 0);
    place(100);
    EXPECT_EQ(m_label->getLineCount(), 1);
    EXPECT_EQ(m_label->lines(), Lines{""});
    paint();
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFFFu);
}

TEST_F(MultilineLabelTest, AWidthChangeBreaksTheLinesAgain)
{
    place(1000);
    m_label->setText("one two three");
    align();
    EXPECT_EQ(m_label->getLineCount(), 1);
    m_pane.setSize({widthOf("one two "), 200});
    align();
    EXPECT_EQ(m_label->lines(), (Lines{"one two ", "three"}));
}

TEST_F(MultilineLabelTest, AutoResizeTakesTheHeightOfTheLinesWithTheirSpacingButNoMargins)
{
    restyle("*.Text { line-spacing: 2; margin: 3; }");
    place(300);
    m_label->setAutoResize(true);
    m_label->setText("one\ntwo\nthree");
    align();
    EXPECT_EQ(m_label->getLineSpacing(), 2);
    EXPECT_EQ(m_label->getSize().y, 3 * (lineHeight() + 2));
    // A maximum height caps it.
    m_label->setMaxSize({0, 20});
    m_label->updateLineBreaks();
    EXPECT_EQ(m_label->getSize().y, 20);
}

TEST_F(MultilineLabelTest, ALabelTooShortForItsLinesEndsItsLastVisibleLineWithTwoDots)
{
    place(300, 0);
    m_label->setText("first line\nsecond line\nthird line");
    int const step = lineHeight();
    m_pane.setSize({300, 2 * step + step / 2});
    align();
    paint();
    EXPECT_EQ(m_label->drawn, (Lines{"first line\n", "second line.."}));
    // Exactly tall enough for all three: the last line ends on the bottom edge and is drawn.
    m_pane.setSize({300, 3 * step});
    align();
    paint();
    EXPECT_EQ(m_label->drawn, (Lines{"first line\n", "second line\n", "third line"}));
    m_pane.setSize({300, 3 * step - 1});
    align();
    paint();
    EXPECT_EQ(m_label->drawn, (Lines{"first line\n", "second line.."}));
}

TEST_F(MultilineLabelTest, LinesAreDrawnInsideTheMarginsAtTheirAlignment)
{
    // Black text on white: with a left margin of 20, nothing is drawn left of it; right-aligned
    // text with a right margin of 20 ends before it; a bottom-aligned line sits on the bottom
    // margin.
    struct Case {
        char const* rules;
        int firstInk, lastInk; // columns where ink may be
        bool bottom;
    } const cases[] = {
        {"*.Text { margin-left: 20; }", 20, 299, false},
        {"*.Text { margin-right: 20; horizontal-alignment: right; }", 0, 279, false},
        {"*.Text { margin-bottom: 10; vertical-alignment: bottom; }", 0, 299, true},
    };
    for (Case const& c : cases) {
        restyle(c.rules);
        place(300, 60);
        m_label->setText("IIIII IIIII");
        align();
        paint();
        int left = 300, right = -1, top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x)
                if (pixel(x, y) != 0xFFFFFFFFu) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LE(left, right) << c.rules << ": no text drawn";
        EXPECT_GE(left, c.firstInk) << c.rules;
        EXPECT_LE(right, c.lastInk) << c.rules;
        if (c.bottom) {
            EXPECT_LT(bottom, 50) << c.rules;
            EXPECT_GT(top, 60 - 10 - lineHeight() - 1) << c.rules;
        } else {
            EXPECT_LT(top, lineHeight()) << c.rules;
        }
        if (std::string(c.rules).find("right") != std::string::npos) {
            EXPECT_GT(left, 150) << c.rules;
        }
    }
}

} // namespace
} // namespace ZV::ZWL
