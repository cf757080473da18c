#pragma once
// NSDraggingItem: one item of a dragging session, a pasteboard writer with the frame it occupies
// in the source view and a provider of the images it shows while it moves. Main thread only.

#include "platform/appkit/pasteboard/Pasteboard.h"
#include "platform/coregraphics/Bitmap.h"
#include "platform/coregraphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {

inline constexpr char NSDraggingImageComponentIconKey[] = "icon";

struct NSDraggingImageComponent {
    std::string key;
    coregraphics::CGRect frame;
    std::shared_ptr<coregraphics::Bitmap const> contents;
};

class NSDraggingItem {
public:
    using ImageComponentsProvider = std::function<std::vector<NSDraggingImageComponent>()>;

    // initWithPasteboardWriter: the item shares the writer, which the session puts on the drag
    // pasteboard when it begins.
    explicit NSDraggingItem(std::shared_ptr<NSPasteboardWriting> writer) : m_writer(std::move(writer)) {}

    std::shared_ptr<NSPasteboardWriting> const& item() const { return m_writer; }
    void setDraggingFrame(coregraphics::CGRect frame) { m_frame = frame; }
    coregraphics::CGRect draggingFrame() const { return m_frame; }
    void setImageComponentsProvider(ImageComponentsProvider provider) { m_provider = std::move(provider); }
    // The provider's components; none without a provider.
    std::vector<NSDraggingImageComponent> imageComponents() const { return m_provider ? m_provider() : std::vector<NSDraggingImageComponent>{}; }

private:
    std::shared_ptr<NSPasteboardWriting> m_writer;
    coregraphics::CGRect m_frame{};
    ImageComponentsProvider m_provider;
};

} // namespace platform::appkit
