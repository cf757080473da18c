// The pane's tick work: alignment passes, the collection of invalid regions and painting only
// what was collected.

#include "zwl/widget/ProbeWidget_test.h"

#include "ui/picture/Picture.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"

namespace ZV::ZWL::testing {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

std::vector<GP::Rect> rectsOf(GP::Region const& region)
{
    // A single rectangle may be held as the extents alone.
    if (region.isSingleRect())
        return region.isEmpty() ? std::vector<GP::Rect>{} : std::vector<GP::Rect>{region.getExtents()};
    std::vector<GP::Rect> rects;
    for (auto const* item = region.getFirstItem(); item; item = item->next)
        rects.push_back(item->value);
    return rects;
}

// A root painted white with two children: a red one at (10, 10, 60, 60) and a blue one at
// (100, 10, 150, 60), painted into a 200 by 100 canvas at scale 1.
class PaneUpdateTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        root->fill = kWhite;
        red = addProbe(*root, "red", {10, 10, 60, 60});
        red->fill = kRed;
        blue = addProbe(*root, "blue", {100, 10, 150, 60});
        blue->fill = kBlue;
        canvas.setBackingScaleFactor(1.0f);
        canvas.onSize({200, 100});
        tick();
        pane->paint(canvas, collected, Pane::kPaintAll);
        resetCounts();
    }
    void TearDown() override
    {
        red.reset();
        blue.reset();
        collected.clear();
        PaneTest::TearDown();
    }

    void resetCounts()
    {
        for (ProbeWidget* probe : {root.get(), red.get(), blue.get()}) {
            probe->paints = 0;
            probe->aligns = 0;
        }
    }
    std::uint32_t pixel(int x, int y) const { return canvas.getPicture()->getRow(y)[x]; }

    BackgroundDrawingCanvas canvas;
    std::shared_ptr<ProbeWidget> red, blue;
};

TEST_F(PaneUpdateTest, FirstPaintDrawsTheWholeTree)
{
    EXPECT_EQ(pixel(5, 5), kWhite);
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(pixel(59, 59), kRed);
    EXPECT_EQ(pixel(60, 59), kWhite);
    EXPECT_EQ(pixel(120, 30), kBlue);
    EXPECT_EQ(red->postPaints, 0); // only the root gets the post-paint step
    EXPECT_EQ(root->postPaints, 1);
}

TEST_F(PaneUpdateTest, AQuietTickCollectsAndPaintsNothing)
{
    tick();
    EXPECT_TRUE(collected.isEmpty());
    EXPECT_EQ(pane->getFlags(), 0u);
    EXPECT_EQ(red->aligns, 0);
}

// A changed widget yields exactly its rectangle, and painting that region runs its painter and
// the root's, never its sibling's, and leaves every pixel outside it alone.
TEST_F(PaneUpdateTest, OnlyTheChangedRegionIsCollectedAndPainted)
{
    red->setInvalid(0);
    tick();
    EXPECT_EQ(rectsOf(collected), std::vector<GP::Rect>{GP::Rect(10, 10, 60, 60)});

    red->fill = kGreen;
    blue->fill = kGreen;
    canvas.fillRect({0, 0, 200, 100}, 0xFF123456); // anything outside the region stays so
    pane->paint(canvas, collected, Pane::kPaintAll);
    EXPECT_EQ(red->paints, 1);
    EXPECT_EQ(root->paints, 1);
    EXPECT_EQ(blue->paints, 0);
    EXPECT_EQ(pixel(10, 10), kGreen);
    EXPECT_EQ(pixel(59, 59), kGreen);
    EXPECT_EQ(pixel(9, 10), 0xFF123456u);
    EXPECT_EQ(pixel(60, 30), 0xFF123456u);
    EXPECT_EQ(pixel(120, 30), 0xFF123456u);
}

TEST_F(PaneUpdateTest, AWidgetsOwnRegionIsCollectedWhenNoAspectIsSet)
{
    red->getOwnInvalidRegion().addFast({5, 5, 10, 10});
    pane->requestUpdate();
    tick();
    EXPECT_EQ(rectsOf(collected), std::vector<GP::Rect>{GP::Rect(15, 15, 20, 20)});
}

TEST_F(PaneUpdateTest, AChildOfAWhollyInvalidWidgetAddsNothing)
{
    auto inner = addProbe(*red, "inner", {0, 0, 10, 10});
    tick();
    inner->setInvalid(0);
    red->setInvalid(0);
    tick();
    EXPECT_EQ(rectsOf(collected), std::vector<GP::Rect>{GP::Rect(10, 10, 60, 60)});
    EXPECT_EQ(inner->getInvalidAspects(), 0u);
}

TEST_F(PaneUpdateTest, MovingRepaintsTheOldAndTheNewPlace)
{
    red->setNoAlign(true);
    red->setPos({20, 40});
    tick();
    EXPECT_EQ(collected.testRect({10, 10, 60, 60}), GP::Region::eInside);
    EXPECT_EQ(collected.testRect({20, 40, 70, 90}), GP::Region::eInside);
    EXPECT_EQ(collected.testRect({100, 10, 150, 60}), GP::Region::eOutside);
    pane->paint(canvas, collected, Pane::kPaintAll);
    EXPECT_EQ(pixel(12, 12), kWhite);
    EXPECT_EQ(pixel(30, 80), kRed);
}

TEST_F(PaneUpdateTest, ResizingAnAlignedWidgetRepaintsItsParent)
{
    red->setSize({20, 20});
    tick();
    EXPECT_EQ(collected.testRect({0, 0, 200, 100}), GP::Region::eInside);
}

TEST_F(PaneUpdateTest, AWidgetOutsideItsParentIsNeitherPaintedNorHit)
{
    auto outside = addProbe(*red, "outside", {60, 0, 70, 10});
    outside->fill = kGreen;
    tick();
    EXPECT_TRUE(outside->getClipRect().isEmpty());
    pane->paint(canvas, GP::Region(), Pane::kPaintAll); // an empty region stands for the whole root
    EXPECT_EQ(outside->paints, 0);
    EXPECT_EQ(root->paints, 1);
    EXPECT_EQ(red->paints, 1);
    EXPECT_EQ(blue->paints, 1);
    UIA::MouseEventData at;
    at.position = {75, 15};
    EXPECT_EQ(pane->filterMouseEventAndLocateTarget(UIA::kEventMouseMove, at).second, root);
}

TEST_F(PaneUpdateTest, PaintModes)
{
    auto overlay = addProbe(*root, "overlay", {40, 40, 120, 80});
    overlay->fill = 0x80000000 | 0x00FF00; // half-transparent green
    pane->addOverlayWidget(overlay);
    tick();
    resetCounts();

    // Mode 2 draws only the overlays, over what is there.
    pane->paint(canvas, collected, Pane::kPaintOverlays);
    EXPECT_EQ(root->paints, 0);
    EXPECT_EQ(overlay->paints, 1);
    std::uint32_t const blended = pixel(50, 50);
    EXPECT_NE(blended, kRed);
    EXPECT_NE(blended, overlay->fill);

    // Mode 0 only clears, within the region.
    GP::Region part;
    part.addFast({40, 40, 60, 60});
    pane->paint(canvas, part, Pane::kPaintClear);
    EXPECT_EQ(pixel(50, 50), 0u);
    EXPECT_EQ(pixel(30, 30), kRed);

    // Mode 1 paints the root's tree, the overlay included as a child.
    overlay->paints = 0;
    pane->paint(canvas, part, Pane::kPaintRoot);
    EXPECT_EQ(pixel(50, 50), blended);
    EXPECT_EQ(overlay->paints, 1);

    // Mode 3 paints the overlays again after the root.
    pane->paint(canvas, part, Pane::kPaintAll);
    EXPECT_EQ(overlay->paints, 3);
}

TEST_F(PaneUpdateTest, PaintingAfterTheChildrenIsTheSecondPass)
{
    red->setStateFlags(Widget::kFlagPaintBefore, false);
    red->setStateFlags(Widget::kFlagPaintAfter, true);
    auto inner = addProbe(*red, "inner", {0, 0, 50, 50});
    inner->fill = kBlue;
    tick();
    red->passes.clear();
    pane->paint(canvas, collected, Pane::kPaintAll);
    EXPECT_EQ(red->passes, std::vector<PaintContext::ePass>{PaintContext::ePassAfterChildren});
    EXPECT_EQ(pixel(30, 30), kRed); // drawn over its child
}

// A widget that asks for alignment in every onAlign is aligned five times per tick; what the
// fifth pass asks for is dropped, so the widget is left alone until it is marked again.
TEST_F(PaneUpdateTest, AlignmentPassesAreCapped)
{
    red->alignHook = [](ProbeWidget& self) { self.setAlign(); };
    red->setAlign();
    tick();
    EXPECT_EQ(red->aligns, 5);
    EXPECT_EQ(pane->getFlags(), 0u);
    tick();
    EXPECT_EQ(red->aligns, 5);
    red->alignHook = nullptr;
    red->setAlign();
    tick();
    EXPECT_EQ(red->aligns, 6);
    tick();
    EXPECT_EQ(red->aligns, 6);
    EXPECT_EQ(pane->getFlags(), 0u);
}

TEST_F(PaneUpdateTest, ResizingThePaneResizesTheRootAndDropsOverlays)
{
    pane->addOverlayWidget(red);
    pane->setSize({100, 50});
    EXPECT_EQ(root->getSize(), (GP::Point{100, 50}));
    EXPECT_TRUE(pane->getOverlays().empty());
    tick();
    EXPECT_EQ(root->getClipRect(), (GP::Rect{0, 0, 100, 50}));
    EXPECT_EQ(blue->getClipRect(), GP::Rect());
    EXPECT_EQ(collected.getExtents(), (GP::Rect{0, 0, 100, 50}));
}

TEST_F(PaneUpdateTest, ANewRootIsAlignedAtOnce)
{
    auto next = std::make_shared<ProbeWidget>();
    auto child = addProbe(*next, "child", {0, 0, 10, 10});
    pane->setRoot(next, "next");
    EXPECT_EQ(next->shows, std::vector<bool>{true});
    EXPECT_EQ(child->getPane(), pane.get());
    EXPECT_EQ(root->getPane(), nullptr);
    EXPECT_EQ(root->shows.back(), false);
    tick();
    EXPECT_EQ(next->getClipRect(), (GP::Rect{0, 0, 200, 100}));
    EXPECT_EQ(collected.getExtents(), (GP::Rect{0, 0, 200, 100}));
}

} // namespace
} // namespace ZV::ZWL::testing
