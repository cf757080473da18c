#pragma once
// The vocabulary of drag and drop: effects, results, drag images, the data of in-process drags
// and the event payloads of 1300 to 1304.

#include "gp/geometry/Point.h"
#include "ui/event/EventData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZV::UIA {

class EventTarget;
class ExchangeData;
class ClipBoardFormat;
class ClipBoardFormatHandle;
class Picture;

namespace DragDropSupport {

enum DropEffect : u32 { kDropEffectNone = 0, kDropEffectCopy = 1, kDropEffectMove = 2, kDropEffectLink = 4 };

// 0: the drag could not start (or ended with an operation that has no mapping); otherwise the
// operation the system reported at its end.
enum DropResult : u32 {
    kDropResultFailed = 0,
    kDropResultCopy = 1,
    kDropResultMove = 2,
    kDropResultLink = 4,
    kDropResultGeneric = 8,
    kDropResultNone = 64,
    kDropResultDelete = 128,
};

// The picture shown under the pointer while dragging, and the point of it that the pointer holds.
struct DragImage {
    std::shared_ptr<Picture const> picture;
    std::int32_t hotSpotX = 0;
    std::int32_t hotSpotY = 0;
};

} // namespace DragDropSupport

// The data of a drag inside the program; subclasses carry the payload. Its format id tells the
// receiver what it is.
class DragDropData {
public:
    explicit DragDropData(u32 formatId) : m_formatId(formatId) {}
    virtual ~DragDropData() = default;
    u32 getFormatId() const { return m_formatId; }

private:
    u32 m_formatId;
};

// A drag format id from DragDropManager::registerFormat.
struct DragDropFormat {
    u32 id = 0;
};

// The common part of the drag payloads, filled by the view: view coordinates, modifier bits,
// and the drag's data over the dragging pasteboard.
struct DragEventData : EventData {
    GP::Point position;
    u32 modifiers = 0;
    ExchangeData const* data = nullptr;

    // Ask the installed drag-and-drop delegate.
    bool getFormat(ClipBoardFormat& format) const;
    bool containsFormat(ClipBoardFormatHandle const& handle) const;
};

// 1300. A target answers with an effect (bit 31 a flag: with the effect exactly 0x80000000 the
// first listed observer takes the drag), may name the drop target, and may list observers.
struct DragDropRequestEventData : DragEventData {
    static constexpr u32 kObserverFlag = 0x80000000;
    u32 answerEffect = 0;
    u32 offeredEffects = 0;
    std::vector<EventTarget*> observers;
    EventTarget* dropTarget = nullptr;
};

// 1301.
struct DragDropReceiveEventData : DragEventData {
    u32 dropEffect = 0;
};

// 1303.
struct DragDropLeavedEventData : EventData {
};

// 1304.
struct DragDropFinishedEventData : EventData {
    u32 result = DragDropSupport::kDropResultFailed;
};

} // namespace ZV::UIA
