/*
 * Checks that DragEventData sends its format questions to whichever delegate setDragDropDelegate
 * installed, and that installing a null pointer leaves a delegate that answers no, null or empty
 * to everything and runs no callback. CountingDelegate shares an int with the test through a
 * reference. It bumps it only in the three methods the first half reaches, so a count still at 3
 * at the end shows that the do-nothing delegate never reached it.
 */
#include "ui/dnd/DragDropDelegate.h"

#include "ui/dnd/ExchangeData.h"

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

// Answers that the event carries every format and counts the questions.
class CountingDelegate final : public IDragDropDelegate {
public:
    // Only a reference is held, so the counter must outlive every call made through this delegate.
    explicit CountingDelegate(int& asked) : m_asked(asked) {}
    // The comma operator counts the question and then yields true, so the event sees the format as
    // present although nothing is written into it.
    bool getFormat(DragEventData const&, ClipBoardFormat&) const override { return ++m_asked, true; }
    bool containsFormat(DragEventData const&, ClipBoardFormatHandle const&) const override { return ++m_asked, true; }
    DragDropData const* getFormat(DragEventData const&, DragDropFormat const&) const override { return nullptr; }
    bool containsFormat(DragEventData const&, DragDropFormat const&) const override { return false; }
    std::optional<std::vector<boost::filesystem::path>> getExternalFileList(DragEventData const&) const override { return {}; }
    std::optional<std::string> getExternalText(DragEventData const&) const override { return {}; }
    // Counted like the two format questions but answers null, which the first check on
    // getInternalDragDropData expects.
    DragDropData* getInternalDragDropData(DragEventData const&) const override { return ++m_asked, nullptr; }
    bool isExternalText(DragEventData const&) const override { return false; }
    bool isExternalFileList(DragEventData const&) const override { return false; }
    unsigned registerDNDFormat(char const*) const override { return 0; }
    void DoAsyncDragText(std::string const&, DragDropSupport::DropEffect, DragImagePtr, std::function<void()>) const override {}
    void DoAsyncDrag(std::shared_ptr<DragDropData>, DragDropSupport::DropEffect, WindowBase*, DragImagePtr, std::function<void()>) const override {}
    void DoAsyncDragWithCallback(EventTarget*, std::shared_ptr<DragDropData>, DragDropSupport::DropEffect, WindowBase*, DragImagePtr,
        std::function<void()>) const override
    {
    }
    void const* getOSHandle(DragEventData const&) const override { return nullptr; }

private:
    // The methods are const, but the int behind the reference is not, so they can still count.
    int& m_asked;
};

TEST(DragDropDelegate, EventDataAsksTheInstalledDelegateAndAnEmptyPointerLeavesADoNothingOne)
{
    TextClipBoardFormat text;
    DragEventData event;
    int asked = 0;
    // From here on the event's questions go to CountingDelegate, and each of the next three checks
    // adds one to asked.
    setDragDropDelegate(std::make_unique<CountingDelegate>(asked));
    EXPECT_TRUE(event.getFormat(text));
    EXPECT_TRUE(event.containsFormat(text.getHandle()));
    EXPECT_EQ(DNDDelegate::getInternalDragDropData(event), nullptr);
    // Three: getFormat, containsFormat and getInternalDragDropData were each asked once.
    EXPECT_EQ(asked, 3);

    // A null pointer installs the do-nothing delegate, which getDragDropDelegate then hands back
    // by reference.
    setDragDropDelegate(nullptr);
    IDragDropDelegate const& nop = getDragDropDelegate();
    EXPECT_FALSE(event.getFormat(text));
    EXPECT_FALSE(event.containsFormat(text.getHandle()));
    EXPECT_EQ(nop.getFormat(event, DragDropFormat{7}), nullptr);
    EXPECT_FALSE(nop.containsFormat(event, DragDropFormat{7}));
    EXPECT_FALSE(nop.getExternalFileList(event));
    EXPECT_EQ(nop.getExternalText(event), std::string());
    EXPECT_EQ(nop.getInternalDragDropData(event), nullptr);
    EXPECT_FALSE(nop.isExternalText(event));
    EXPECT_FALSE(nop.isExternalFileList(event));
    EXPECT_EQ(nop.registerDNDFormat("x"), 0u);
    bool called = false;
    // The callback must stay uncalled, since the do-nothing delegate starts no drag that could
    // end.
    nop.DoAsyncDragText("t", DragDropSupport::kDropEffectCopy, nullptr, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(nop.getOSHandle(event), nullptr);
    // Still 3: no call after the swap reached the counting delegate.
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace ZV::UIA
