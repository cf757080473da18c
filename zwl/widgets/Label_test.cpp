/*
 * These tests check Label inside a Pane whose root is a left-aligned Bar. The sheet gives every
 * widget the test font and black text, and gives Padded labels the margins 3, 5, 2 and 4. add
 * inserts a label and runs alignment through a pane update. The tests cover the order in which
 * style works, which text changes mark the label invalid, and how auto-size combines the text
 * extent with the margins, several lines, a maximum and rotation.
 */
#include "zwl/widgets/Label.h"

#include "ui/font/Font.h"
#include "zwl/widgets/Bar.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <string>

namespace ZV::ZWL {
namespace {

using GP::Point;

// Labels in a pane of their own (a horizontal bar as the root keeps their widths their own).
class LabelTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        testing::WidgetTest::SetUp();
        // The Padded margins are left 3, right 5, top 2 and bottom 4. They reappear in the
        // expected sizes as + 3 + 5 and + 2 + 4.
        useSheet(std::string("* { ") + testing::kFontRule + " foreground-color: rgb(0, 0, 0); }\n"
                 "Label.Padded { margin-left: 3; margin-right: 5; margin-top: 2; margin-bottom: 4; }\n");
        m_root = std::make_shared<Bar>();
        m_root->style(kWidgetAlignmentLeft, nullptr);
        m_pane.setSize({600, 200});
        m_pane.setRoot(m_root, "root");
    }
    std::shared_ptr<Label> add(std::string const& text, char const* style)
    {
        auto label = std::make_shared<Label>();
        label->style(text, style);
        m_root->insertChildWidget(label, "label");
        align();
        return label;
    }
    void align()
    {
        GP::Region region;
        // An update with an empty region aligns the tree and clears invalid aspects, which later
        // tests rely on.
        m_pane.update(region);
    }
    static UIA::Font const& fontOf(Label const& label) { return *label.getDrawer().getFont(label); }

    Pane m_pane;
    std::shared_ptr<Bar> m_root;
};

TEST_F(LabelTest, StyleSetsTheTextBeforeTheStyleDefaults)
{
    auto label = std::make_shared<Label>();
    label->style("Version", "Caption");
    EXPECT_EQ(label->getText(), "Version");
    EXPECT_EQ(label->getClass(), zv::symbol("Label"));
    EXPECT_EQ(label->getStyle(), zv::symbol("Caption"));
    EXPECT_EQ(label->getMinSize(), Point(18, 18));
    EXPECT_NE(label->getInvalidAspects(), 0u);
}

TEST_F(LabelTest, SettingTheSameTextMarksNothingAndANewTextMarksTheLabel)
{
    auto label = add("Same", nullptr);
    // After alignment the label starts with nothing invalid.
    ASSERT_EQ(label->getInvalidAspects(), 0u);
    label->setText("Same");
    EXPECT_EQ(label->getInvalidAspects(), 0u);
    label->setText("Other");
    EXPECT_NE(label->getInvalidAspects(), 0u);
}

TEST_F(LabelTest, AutoSizeTakesTheTextsExtentWithTheMargins)
{
    auto label = add("Firmware", "Padded");
    Point const fixed = label->getSize();
    label->setAutoSize(true);
    UIA::Font const& font = fontOf(*label);
    // 8 is the byte length of "Firmware".
    int const width = font.getStringWidth("Firmware", 8) + 3 + 5;
    EXPECT_EQ(label->getSize(), Point(width, font.getCharHeight() + 2 + 4));
    // Two lines: the widest line, twice the height.
    label->setText("Firmware\nv1");
    // The width stays that of "Firmware", the wider of the two lines.
    EXPECT_EQ(label->getSize(), Point(width, 2 * font.getCharHeight() + 2 + 4));
    // A maximum caps both.
    label->setMaxSize({40, 20});
    label->setText("Firmware version 1.2.3");
    // The long text would exceed 40 by 20, so the maximum caps both extents.
    EXPECT_EQ(label->getSize(), Point(40, 20));
    // Turned by 90 degrees, the two extents exchange.
    label->setMaxSize({0, 0});
    label->setText("Up");
    label->setTextRotation(eTextRotated90);
    // Turned 90 degrees, the width comes from the character height and the height from the string
    // width. The margins stay on their own sides.
    EXPECT_EQ(label->getSize(), Point(font.getCharHeight() + 3 + 5, font.getStringWidth("Up", 2) + 2 + 4));
    EXPECT_NE(fixed, label->getSize());
}

TEST_F(LabelTest, WithoutAutoSizeTheSizeIsTheLabelsOwn)
{
    auto label = add("Firmware", "Padded");
    Point const size = label->getSize();
    // Without auto-size, a longer text and a realignment leave the size as it was.
    label->setText("A much longer text than before");
    align();
    EXPECT_EQ(label->getSize(), size);
}

} // namespace
} // namespace ZV::ZWL
