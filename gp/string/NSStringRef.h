#pragma once
// Owns one Cocoa string pointer (or nil) and releases it when destroyed or replaced.

#include "platform/foundation/strings/NSString.h"

#include <string>

namespace ZV::GP {

class NSStringRef {
public:
    using NSString = platform::foundation::NSString;

    NSStringRef() = default;
    ~NSStringRef();
    NSStringRef(const NSStringRef&) = delete;
    NSStringRef& operator=(const NSStringRef&) = delete;

    // Releases the held string, then holds one made from the UTF-8 text (invalid sequences
    // dropped). A null or empty text gives nil, or an empty string when createEmpty is true.
    void createWith(const char* text, bool createEmpty = false);
    void createWith(const std::string& text, bool createEmpty = false);

    // Holds string instead of the held one; nothing happens when it is the held one. With
    // retain true the object becomes a further owner; with retain false it takes over the
    // caller's reference.
    void assign(NSString* string, bool retain);

    // The held string (nil when none); it stays owned by this object.
    NSString* get() const { return m_string; }
    operator NSString*() const { return m_string; }

    // A new string owned by the caller, made as createWith makes it; nil for a null or empty
    // text unless createEmpty is true.
    static NSString* str2NSString(const char* text, bool createEmpty);
    static NSString* str2NSString(const std::string& text, bool createEmpty);

private:
    NSString* m_string = nullptr;
};

} // namespace ZV::GP
