// The view's keyboard and text input. Key events go with toApp set, so that a key the window
// leaves unhandled reaches the application.
#include "ui/window/cocoa/ZVCocoaViewInputDetail.h"

#include "platform/foundation/collections/CFArray.h"
#include "platform/foundation/strings/CFAttributedString.h"
#include "platform/foundation/strings/CFString.h"
#include "ui/keyboard/Keys.h"

#include <cctype>
#include <string>
#include <vector>

namespace ZV::UIA::COCOA {

namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
namespace cf = platform::foundation;

// The function-key characters of NSEvent.h and their UI keys.
u32 functionKey(char16_t c)
{
    // Maps by offset, so the UI keys from kKeyUp on must follow NSEvent's order of up, down, left
    // and right arrows.
    if (c >= NSUpArrowFunctionKey && c <= NSRightArrowFunctionKey)
        return kKeyUp + (c - NSUpArrowFunctionKey);
    // Covers F1 through F12 only: twelve consecutive characters mapped by offset from kKeyF1, e.g.
    // NSF1FunctionKey + 4 gives kKeyF1 + 4.
    if (c >= NSF1FunctionKey && c <= NSF1FunctionKey + 11)
        return kKeyF1 + (c - NSF1FunctionKey);
    switch (c) {
    case NSInsertFunctionKey: return kKeyInsert;
    case NSDeleteFunctionKey: return kKeyDelete;
    case NSHomeFunctionKey: return kKeyHome;
    case NSEndFunctionKey: return kKeyEnd;
    case NSPageUpFunctionKey: return kKeyPageUp;
    case NSPageDownFunctionKey: return kKeyPageDown;
    case NSClearLineFunctionKey: return kKeyClear;
    // Zero means no function key, which lets convertKeyEventToUIA use the result as a condition
    // and fall through to the key tables.
    default: return 0;
    }
}

// Converts to UTF-8, giving an empty string for a null string or a failed conversion.
std::string utf8(cf::CFStringRef s)
{
    if (!s)
        return {};
    // Four bytes per UTF-16 unit plus the terminator is room for any string; e.g. a length of 3
    // gives a 13-byte buffer.
    std::vector<char> buffer(static_cast<std::size_t>(cf::CFStringGetLength(s)) * 4 + 1);
    if (!cf::CFStringGetCString(s, buffer.data(), static_cast<cf::CFIndex>(buffer.size()), cf::kCFStringEncodingUTF8))
        return {};
    // Builds the string up to the first NUL, so the unused tail of the buffer is dropped.
    return buffer.data();
}

// The key was converted to nothing the window can use, but the key tables may know it.
bool sendFromTables(IViewInputSink* sink, NSEvent const* event, u32 eventId)
{
    // Only key codes up to 255 go to the tables, the same bound convertKeyEventToUIA uses.
    if (event->keyCode > 255)
        return false;
    u32 scan = 0;
    u32 const code = UIA::DETAIL::Keys::macOSToUIA(event->keyCode, scan);
    // Both zero means the tables do not know the key either, and the event is reported unhandled.
    if (code == 0 && scan == 0)
        return false;
    KeyEventData data;
    data.key = code;
    data.value = scan;
    data.firstPress = !event->isARepeat;
    // Here the scan value from the tables goes in data.value, not a character.
    return sink->sendEvent(eventId, &data, true);
}

// Hands the event to the next responder only if it implements the same selector, so unhandled keys
// go up the responder chain without an unrecognized-selector error.
void passOn(id self, SEL cmd, NSEvent* event)
{
    id next = send<id>(self, selector("nextResponder"));
    if (next && platform::objc::respondsTo(next, cmd))
        send(next, cmd, event);
}

void keyDown(id self, SEL cmd, NSEvent* event)
{
    if (!ViewInput::handleKeyDown(self, event))
        passOn(self, cmd, event);
}
void keyUp(id self, SEL cmd, NSEvent* event)
{
    if (!ViewInput::handleKeyUp(self, event))
        passOn(self, cmd, event);
}

void sendModifiers(IViewInputSink* sink, NSEvent const* event)
{
    ModifiersEventData data;
    data.modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    data.keyCode = event->keyCode;
    sink->sendEvent(kEventModifiersChanged, &data, true);
}

// Modifier changes are passed on after the sink has seen them, whether or not it handled them.
void flagsChanged(id self, SEL cmd, NSEvent* event)
{
    if (IViewInputSink* sink = DETAIL::sinkOf(self))
        sendModifiers(sink, event);
    passOn(self, cmd, event);
}

BOOL performKeyEquivalent(id self, SEL, NSEvent* event)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink)
        return NO;
    switch (event->type) {
    // Returns NO after notifying, so the key-equivalent search goes on to other views and the
    // menu.
    case NSEventTypeFlagsChanged: sendModifiers(sink, event); return NO;
    case NSEventTypeKeyUp: return ViewInput::handleKeyUp(self, event) ? YES : NO;
    case NSEventTypeKeyDown: return ViewInput::handleKeyDown(self, event) ? YES : NO;
    default: return NO;
    }
}

// Called back by the text system during interpretKeyEvents:; the sink's result is stored in
// textHandled for handleKeyDown to return.
void insertText(id self, SEL, cf::CFStringRef text, NSRange)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink)
        return;
    TextEventData data;
    data.text = utf8(text);
    // Empty text leaves textHandled as handleKeyDown set it, false.
    if (!data.text.empty())
        DETAIL::textInputState(self)->textHandled = sink->sendEvent(kEventTextInsert, &data, true);
}

void setMarkedText(id self, SEL, cf::CFStringRef text, NSRange selected, NSRange)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink)
        return;
    MarkedTextEventData data;
    data.text = utf8(text);
    // The caret sits at the end of the selection, e.g. selected {2, 3} gives index 5.
    data.caretIndex = selected.location + selected.length;
    // Sent even when the text is empty.
    DETAIL::textInputState(self)->textHandled = sink->sendEvent(kEventMarkedText, &data, true);
}

// A command selector means the key produced no text, so handleKeyDown returns false and keyDown
// passes the key to the next responder.
void doCommandBySelector(id self, SEL, SEL) { DETAIL::textInputState(self)->textHandled = false; }
void unmarkText(id, SEL) {}
// The view keeps no text of its own: it reports no marked text, not-found ranges, index 0 and an
// empty rect.
BOOL hasMarkedText(id, SEL) { return NO; }
NSRange noRange(id, SEL) { return {NSNotFound, 0}; }
NSUInteger characterIndexForPoint(id, SEL, NSPoint) { return 0; }
NSRect firstRectForCharacterRange(id, SEL, NSRange, NSRange*) { return {}; }
// No window here has a text-input client: no attributes, no text.
cf::CFArrayRef validAttributesForMarkedText(id, SEL)
{
    // An empty autoreleased array, so the caller does not own it.
    return static_cast<cf::CFArrayRef>(cf::CFAutorelease(cf::CFArrayCreate(nullptr, nullptr, 0, &cf::kCFTypeArrayCallBacks)));
}
cf::CFAttributedStringRef attributedSubstringForProposedRange(id, SEL, NSRange, NSRange*)
{
    return static_cast<cf::CFAttributedStringRef>(cf::CFAutorelease(cf::CFAttributedStringCreate(nullptr, nullptr, nullptr)));
}

} // namespace

namespace DETAIL {

// Creates the state lazily on first use and keeps it in the view's pTextInputState ivar;
// releaseViewState deletes it.
TextInputState* textInputState(id view)
{
    auto* state = reinterpret_cast<TextInputState*>(ZV::GP::OBJC::getIvarPtr(view, "pTextInputState"));
    if (!state) {
        state = new TextInputState;
        ZV::GP::OBJC::setIvarPtr(view, "pTextInputState", reinterpret_cast<id>(state));
    }
    return state;
}

void addKeyboardMethods(ZV::GP::OBJC::ClassFactory& f)
{
    // Declaring NSTextInputClient lets interpretKeyEvents: send its text calls back to the
    // functions above.
    f.addProtocol("NSTextInputClient");
    f.addMethod(selector("keyDown:"), &keyDown);
    f.addMethod(selector("keyUp:"), &keyUp);
    f.addMethod(selector("flagsChanged:"), &flagsChanged);
    f.addMethod(selector("performKeyEquivalent:"), &performKeyEquivalent);
    f.addMethod(selector("insertText:replacementRange:"), &insertText);
    f.addMethod(selector("setMarkedText:selectedRange:replacementRange:"), &setMarkedText);
    f.addMethod(selector("doCommandBySelector:"), &doCommandBySelector);
    f.addMethod(selector("unmarkText"), &unmarkText);
    f.addMethod(selector("hasMarkedText"), &hasMarkedText);
    f.addMethod(selector("markedRange"), &noRange);
    f.addMethod(selector("selectedRange"), &noRange);
    f.addMethod(selector("characterIndexForPoint:"), &characterIndexForPoint);
    f.addMethod(selector("firstRectForCharacterRange:actualRange:"), &firstRectForCharacterRange);
    f.addMethod(selector("validAttributesForMarkedText"), &validAttributesForMarkedText);
    f.addMethod(selector("attributedSubstringForProposedRange:actualRange:"), &attributedSubstringForProposedRange);
}

} // namespace DETAIL

u32 ViewInput::convertKeyEventToUIA(NSEvent const* event, u32* value, bool& isControlKey)
{
    // Starts as a control key; only tab, return and printable characters clear it below.
    isControlKey = true;
    *value = 0;
    u32 code = 0;
    std::u16string const& chars = event->charactersIgnoringModifiers;
    // Only single-character events are mapped; empty or multi-character events keep code 0 and
    // return just the modifier bits.
    if (chars.size() == 1) {
        char16_t const c = chars[0];
        // Named keys set code and value to the same UI key.
        if (c == 8 || c == 127) {
            code = *value = kKeyBackspace;
        } else if (c == 9 || c == 25) {
            code = *value = kKeyTab;
            isControlKey = false;
        } else if (c == 13) {
            code = *value = kKeyReturn;
            isControlKey = false;
        } else if (c == 27) {
            code = *value = kKeyEscape;
        } else if (u32 const f = functionKey(c)) {
            code = *value = f;
        } else {
            if (event->keyCode <= 255) {
                code = UIA::DETAIL::Keys::macOSToUIA(event->keyCode, *value);
                // When the table has no code, ASCII characters fall back to their uppercase form,
                // e.g. 'a' gives 65 ('A'); other characters keep 0.
                if (code == 0)
                    code = c <= 127 ? static_cast<u32>(std::toupper(c)) : 0;
            }
            // Characters above 31 and outside the 0xF700 to 0xF8FF range of NSEvent function-key
            // characters count as text, not control keys.
            if (c > 31 && (c < 0xF700 || c > 0xF8FF))
                isControlKey = false;
        }
    }
    // Modifier bits are ORed onto the key code; callers test the key part with kKeyMask.
    return code | modifiersFromCocoaFlags(event->modifierFlags);
}

bool ViewInput::handleKeyDown(id view, NSEvent* event)
{
    IViewInputSink* sink = DETAIL::sinkOf(view);
    if (!sink)
        return false;
    DETAIL::TextInputState* state = DETAIL::textInputState(view);
    // A key arriving while another is handled is left to the next responder.
    if (state->keyDownDepth > 0)
        return false;
    // Raises the depth for the rest of the call and lowers it again on every return path.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(state->keyDownDepth);

    u32 value = 0;
    bool isControlKey = false;
    u32 const code = convertKeyEventToUIA(event, &value, isControlKey);
    bool const firstPress = !event->isARepeat;
    // Sends only what was recognized: a key code, a value or a control key.
    if ((code & kKeyMask) != 0 || value != 0 || isControlKey) {
        KeyEventData data;
        data.key = code;
        data.value = value;
        data.firstPress = firstPress;
        if (sink->sendEvent(kEventKeyDown, &data, true))
            return true;
        // Reset before interpreting, so only text callbacks made during this call decide the
        // result.
        state->textHandled = false;
        NSEvent* events[] = {event};
        // Runs the text system on this single event; it calls insertText, setMarkedText or
        // doCommandBySelector back on this view.
        send(view, selector("interpretKeyEvents:"), static_cast<NSEvent* const*>(events), NSUInteger{1});
        return state->textHandled;
    }
    // Nothing recognized: the key tables are the last try.
    return sendFromTables(sink, event, kEventKeyDown);
}

bool ViewInput::handleKeyUp(id view, NSEvent* event)
{
    IViewInputSink* sink = DETAIL::sinkOf(view);
    // Clears textHandled on every key up, before the sink check.
    if (view)
        DETAIL::textInputState(view)->textHandled = false;
    if (!sink)
        return false;
    u32 value = 0;
    bool isControlKey = false;
    u32 const code = convertKeyEventToUIA(event, &value, isControlKey);
    // Unlike key down, a control key alone is not enough to send the event.
    if ((code & kKeyMask) != 0 || value != 0) {
        KeyEventData data;
        data.key = code;
        data.value = value;
        data.firstPress = !event->isARepeat;
        return sink->sendEvent(kEventKeyUp, &data, true);
    }
    return sendFromTables(sink, event, kEventKeyUp);
}

} // namespace ZV::UIA::COCOA
