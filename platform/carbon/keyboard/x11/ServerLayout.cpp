/*
 * Reads the X server's XKB rule names from a root-window property of the default display and
 * splits them into the five fields of RuleNames.
 */
#include "platform/carbon/keyboard/x11/ServerLayout.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace platform::carbon::x11 {

std::optional<RuleNames> serverRuleNames()
{
    // The deleter closes the connection on every return below.
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return std::nullopt;
    // Passing True asks only for an atom that already exists, so if the property was never set the
    // call gives None and creates nothing.
    Atom const property = XInternAtom(display.get(), "_XKB_RULES_NAMES", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 1024 counts 32-bit units, so at most 4096 bytes are read.
    if (XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), property, 0, 1024, False, XA_STRING, &type,
            &format, &count, &after, &data)
            != Success
        || !data)
        return std::nullopt;
    // Five zero-terminated strings in a row: rules, model, layout, variant, options.
    RuleNames names;
    std::string* fields[] = {&names.rules, &names.model, &names.layout, &names.variant, &names.options};
    std::size_t field = 0;
    // Each NUL ends a field, and counting stops at five fields. So "evdev\0pc105\0us\0\0\0" gives
    // rules evdev, model pc105, layout us and an empty variant and options. Bytes after the fifth
    // NUL are ignored.
    for (unsigned long i = 0; i < count && field < 5; ++i) {
        if (data[i] == 0)
            ++field;
        else
            fields[field]->push_back(static_cast<char>(data[i]));
    }
    XFree(data);
    // A result without a layout counts as no answer.
    if (names.layout.empty())
        return std::nullopt;
    return names;
}

} // namespace platform::carbon::x11
