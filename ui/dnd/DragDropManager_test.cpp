/*
 * Tests the manager's routing of request, drop and leave events, format-id allocation, a drag that
 * cannot start, and the rules for in-process references. Recorder logs each event as its name and
 * id, plus the effect or result, into the shared s_log, and answers requests through its public
 * fields. Each case of Sequences runs on fresh recorders after SetUp has reset the static state
 * with a leave, and the log is compared whole. Because the manager's state is static, each case
 * also ends with a leave so that no target or observer carries into the next.
 */
#include "ui/dnd/DragDropManager.h"

#include "gp/app/Application.h"
#include "ui/dnd/ExchangeData.h"
#include "ui/event/EventTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZV::UIA {
namespace {

// Shared by all recorders so the order across targets and observers lands in one list.
std::vector<std::string> s_log;

// Records every event and observer event; answers requests as told.
class Recorder final : public EventTarget {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}

    bool onEvent(u32 id, EventData* data) override
    {
        s_log.push_back(m_name + " " + std::to_string(id) + detail(id, data));
        // Copies its answer fields into the request, which is how the manager learns the drop
        // target, effect and observers.
        if (id == kEventDragRequest) {
            auto* request = static_cast<DragDropRequestEventData*>(data);
            request->answerEffect = answer;
            request->dropTarget = dropTarget;
            request->observers = observers;
            return handles;
        }
        // Drops and finishes count as handled but leaves do not, which is why
        // handleDragLeavedEvent returns false in the last case.
        return id == kEventDragReceive || id == kEventDragFinished;
    }
    void onObserverEvent(u32 id, EventData* data) override { s_log.push_back(m_name + " observes " + std::to_string(id) + detail(id, data)); }

    bool handles = true;
    // The default effect of 1 is what the observer case's drop reports.
    u32 answer = 1;
    EventTarget* dropTarget = nullptr;
    std::vector<EventTarget*> observers;

private:
    static std::string detail(u32 id, EventData* data)
    {
        if (id == kEventDragReceive)
            return " effect " + std::to_string(static_cast<DragDropReceiveEventData*>(data)->dropEffect);
        if (id == kEventDragFinished)
            return " result " + std::to_string(static_cast<DragDropFinishedEventData*>(data)->result);
        return "";
    }
    std::string m_name;
};

class DragDropManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_log.clear();
        DragDropLeavedEventData leave;
        // A leave clears any target, effect and observers left over; the log is cleared on both
        // sides of it.
        DragDropManager::handleDragLeavedEvent(&leave);
        s_log.clear();
    }
    bool request(Recorder& target)
    {
        DragDropRequestEventData data;
        // A null window and empty request data skip the family check, so every request reaches the
        // target.
        return DragDropManager::handleDragRequestEvent(nullptr, &data, &target);
    }
    bool drop()
    {
        DragDropReceiveEventData data;
        return DragDropManager::handleDragReceiveEvent(&data);
    }
};

TEST_F(DragDropManagerTest, Sequences)
{
    struct Case {
        char const* name;
        std::function<void(Recorder& a, Recorder& b, Recorder& o)> run;
        std::vector<std::string> log;
    };
    std::vector<Case> const cases = {
        {"accepted with a drop target, then dropped",
            [this](Recorder& a, Recorder&, Recorder&) {
                a.dropTarget = &a;
                // The flag is masked off, so the drop reports effect 2 and the target then gets
                // its leave.
                a.answer = 2 | DragDropRequestEventData::kObserverFlag;
                EXPECT_TRUE(request(a));
                EXPECT_TRUE(drop());
            },
            {"a 1300", "a 1301 effect 2", "a 1303"}},
        {"accepted without drop target and effect 0: the drop finds nobody",
            [this](Recorder& a, Recorder&, Recorder&) {
                // Handled, but with no drop target and not the flag alone, so no target is kept
                // and the drop sends nothing.
                a.answer = 0;
                EXPECT_TRUE(request(a));
                EXPECT_FALSE(drop());
            },
            {"a 1300"}},
        {"moving to another target leaves the first during the request that chose the second",
            [this](Recorder& a, Recorder& b, Recorder&) {
                a.dropTarget = &a;
                b.dropTarget = &b;
                // The same target twice sends no leave; switching to b sends a its leave only
                // after b has had the request.
                request(a);
                request(a);
                request(b);
            },
            {"a 1300", "a 1300", "b 1300", "a 1303"}},
        {"dropping with effect 0 sends no 1301 but the leave",
            [this](Recorder& a, Recorder&, Recorder&) {
                a.dropTarget = &a;
                // Effect 0 keeps a as the target but makes the drop skip 1301.
                a.answer = 0;
                request(a);
                EXPECT_FALSE(drop());
            },
            {"a 1300", "a 1303"}},
        {"a target that does not handle the request",
            [this](Recorder& a, Recorder&, Recorder&) {
                a.handles = false;
                a.dropTarget = &a;
                // An unhandled request keeps no target even though dropTarget was filled in.
                EXPECT_FALSE(request(a));
                EXPECT_FALSE(drop());
            },
            {"a 1300"}},
        {"observers hear requests after they joined, the drop and the leave",
            [this](Recorder& a, Recorder&, Recorder& o) {
                a.dropTarget = &a;
                // o is listed twice but joins once, and it misses the first request because
                // observers are added after being told.
                a.observers = {&o, &o};
                request(a);
                request(a);
                EXPECT_TRUE(drop());
            },
            {"a 1300", "a 1300", "o observes 1300", "a 1301 effect 1", "o observes 1301 effect 1", "a 1303", "o observes 1303"}},
        {"the observer flag alone hands the drag to the first observer",
            [this](Recorder& a, Recorder&, Recorder& o) {
                a.answer = DragDropRequestEventData::kObserverFlag;
                a.observers = {&o};
                EXPECT_TRUE(request(a));
                // The first observer becomes the target with effect 0, so the drop sends only the
                // leave, to it and to the observers.
                EXPECT_FALSE(drop()); // its effect is 0
            },
            {"a 1300", "o 1303", "o observes 1303"}},
        {"a leave goes to the target and the observers",
            [](Recorder& a, Recorder&, Recorder& o) {
                a.dropTarget = &a;
                a.observers = {&o};
                DragDropRequestEventData data;
                DragDropManager::handleDragRequestEvent(nullptr, &data, &a);
                DragDropLeavedEventData leave;
                // Recorders do not handle 1303, so the first leave returns false; the second finds
                // no target and no observers and logs nothing.
                EXPECT_FALSE(DragDropManager::handleDragLeavedEvent(&leave));
                EXPECT_FALSE(DragDropManager::handleDragLeavedEvent(&leave));
            },
            {"a 1300", "a 1303", "o observes 1303"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, since all cases share the manager's static state.
        SetUp();
        Recorder a("a"), b("b"), o("o");
        c.run(a, b, o);
        EXPECT_EQ(s_log, c.log);
        DragDropLeavedEventData leave;
        // Clears the target and observers that point at this case's recorders before the recorders
        // go out of scope.
        DragDropManager::handleDragLeavedEvent(&leave);
    }
}

TEST_F(DragDropManagerTest, RegisteredFormatsCountFromTheCreatorSignature)
{
    // Only the distances from first are checked, so the test holds whatever names the static table
    // already held.
    GP::Application::s_appSignature = GP::FileTypeMacMagic("VQ7P");
    unsigned const first = DragDropManager::registerFormat("zavel.test.first");
    EXPECT_EQ(DragDropManager::registerFormat("zavel.test.second"), first + 1);
    EXPECT_EQ(DragDropManager::registerFormat("zavel.test.first"), first);
    EXPECT_EQ(DragDropManager::registerFormat("zavel.test.third"), first + 2);
}

TEST_F(DragDropManagerTest, ADragThatCannotStartEndsAtOnceAndKeepsItsCallback)
{
    Recorder receiver("r");
    int called = 0;
    TextClipBoardFormat text; // empty text still makes one item; there is no mouse event to start from
    text.setValue("x");
    // With no mouse event to start from, beginSession fails, so 1304 with result 0 comes at once
    // and the callback is stored but not called.
    DragDropManager::DoDragAsyncWithCallback(&receiver, text, 1, nullptr, [&] { ++called; });
    EXPECT_EQ(s_log, std::vector<std::string>{"r 1304 result 0"});
    EXPECT_FALSE(DragDropManager::isDragInProgress());
    EXPECT_EQ(called, 0);
    // The next drag replaces the stored callback without calling it; without a receiver no 1304.
    FileListClipBoardFormat none;
    // An empty file list yields no items; the new callback replaces the stored one, and without a
    // receiver nothing is logged.
    DragDropManager::DoDragAsync(none, 1, nullptr, [&] { called += 10; });
    EXPECT_EQ(s_log.size(), 1u);
    // Ending the drag runs the stored callback, which adds 10.
    DragDropManager::setDragInProgress(false);
    EXPECT_EQ(called, 10);
}

TEST_F(DragDropManagerTest, InternalReferencesCountOnlyForTheRunningDrag)
{
    auto data = std::make_shared<DragDropData>(77);
    platform::appkit::NSPasteboard& pasteboard = platform::appkit::NSPasteboard::dragPasteboard();
    // Writes a private-format reference to the given address onto the drag pasteboard, replacing
    // what was there.
    auto put = [&](DragDropData const* words) {
        InternalClipBoardFormat format(words, nullptr);
        std::vector<platform::appkit::PasteboardData> blocks;
        format.writeToContext({&blocks});
        auto item = std::make_shared<platform::appkit::NSPasteboardItem>();
        item->setDataForType(blocks.front(), InternalClipBoardFormat::FormatHandle().typeName());
        pasteboard.clearContents();
        pasteboard.writeObjects({item});
    };
    ExchangeData const exchange(ExchangeData::IOContext{&pasteboard});
    DragEventData event;
    event.data = &exchange;

    // A reference while no drag runs: nothing.
    put(data.get());
    EXPECT_EQ(DragDropManager::getInternalData(event), nullptr);
    // A drag that could not start holds its data, but no drag runs: nothing.
    DragDropManager::DoDragAsync(data, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(DragDropManager::getInternalData(event), nullptr);
    // While the drag runs (as the view reports it), the reference counts.
    DragDropManager::setDragInProgress(true);
    EXPECT_EQ(DragDropManager::getInternalData(event), data.get());
    // A forged address is never followed.
    put(reinterpret_cast<DragDropData const*>(0x1234));
    EXPECT_EQ(DragDropManager::getInternalData(event), nullptr);
    put(data.get());
    // Ending the drag resets the kept data, so even the right address no longer counts.
    DragDropManager::setDragInProgress(false); // the drag ended and let its data go
    EXPECT_EQ(DragDropManager::getInternalData(event), nullptr);
}

} // namespace
} // namespace ZV::UIA
