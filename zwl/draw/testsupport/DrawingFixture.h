#pragma once
// A small styled widget tree painted into an in-memory canvas: the library started with a skin
// in a working directory of its own (the test font, pictures written by the test), a pane whose
// default sheet is the test's text, and panels that draw themselves with a panel drawer.
// Test code only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gp/region/Region.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "zwl/Core/Lib.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"
#include "zwl/draw/PaintContext.h"
#include "zwl/draw/PanelDrawer.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widget/Pane.h"
#include "zwl/widget/Widget.h"

namespace ZV::ZWL::DrawingTest {

// A panel with an optional text, painted as labels are: panel, dye mask, then the text in the
// inner rectangle.
class Panel : public Widget {
public:
  explicit Panel(char const* className = "Label") : m_class(className) {}
  zv::symbol getClass() const override { return m_class; }
  void onPaint(PaintContext& context) override {
    m_drawer.drawPanelItem(*this, context);
    if (!text.empty()) m_drawer.drawTextItem(*this, text, context, rotation);
  }
  using Widget::setStateFlags;

  PanelDrawer m_drawer;
  std::string text;
  eTextRotation rotation = eTextHorizontal;

private:
  zv::symbol m_class;
};

class Fixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_font = UIA::TestFont::read(); }

  Fixture() : m_cwd(m_root.path()) {}

  void SetUp() override {
    ASSERT_FALSE(s_font.empty()) << "the build did not make the test font";
    m_root.write("skin/fonts/test.ttf", s_font);
    Lib::setSearchSkinDirectory(true);
    ASSERT_TRUE(Lib::init());
    m_pane = std::make_unique<Pane>();
    m_root_widget = std::make_shared<Panel>("Root");
    m_pane->setRoot(m_root_widget, "root");
  }
  void TearDown() override {
    m_pane.reset();
    m_root_widget.reset();
    Lib::deInit();
    Lib::setSearchSkinDirectory(false);
  }

  // The sheet in force from now on; it must read without errors.
  void useSheet(std::string const& text) {
    const size_t before = m_sinks.messages().size();
    StyleSheetManager::get()->getDefaultStyleSheet().createDirect(text);
    for (size_t i = before; i < m_sinks.messages().size(); ++i)
      ADD_FAILURE() << "the test's sheet has an error: " << m_sinks.messages()[i];
    m_root_widget->setStyleSheetChanged();
  }

  // A panel of the root at the place, styled anew.
  std::shared_ptr<Panel> addPanel(std::string const& name, GP::Rect const& place, char const* style = nullptr,
                                  char const* className = "Label") {
    auto panel = std::make_shared<Panel>(className);
    panel->setNoAlign(true);
    if (style) panel->setStyle(style);
    panel->setMinSize({1, 1});
    m_root_widget->insertChildWidget(panel, name);
    panel->setPos({place.left, place.top});
    panel->setSize({place.width(), place.height()});
    return panel;
  }

  // Aligns the tree at the pane's size and paints the region (everything when it is empty)
  // into a fresh canvas at the scale.
  // Aligns the tree at the size: styles are read and drawing caches built.
  void align(GP::Point size) {
    m_pane->setSize(size);
    m_root_widget->setSize(size);
    GP::Region collected;
    m_pane->update(collected);
  }

  std::unique_ptr<BackgroundDrawingCanvas> paint(GP::Point size, float scale = 1.0f, GP::Region const* region = nullptr) {
    align(size);
    auto canvas = std::make_unique<BackgroundDrawingCanvas>();
    canvas->setBackingScaleFactor(scale);
    canvas->onSize(size);
    GP::Region all;
    m_pane->paint(*canvas, region ? *region : all, Pane::kPaintAll);
    return canvas;
  }

  static uint32_t pixel(Canvas const& canvas, int x, int y) { return canvas.getPicture()->getRow(y)[x]; }

  static UIA::TestFont::Bytes s_font;
  TestSkin::TempFolder m_root;
  TestSkin::WorkingDirectory m_cwd;
  TestSkin::CapturedMessages m_sinks;
  std::unique_ptr<Pane> m_pane;
  std::shared_ptr<Panel> m_root_widget;
};

inline UIA::TestFont::Bytes Fixture::s_font;

} // namespace ZV::ZWL::DrawingTest
