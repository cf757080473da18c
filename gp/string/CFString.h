#pragma once
// UTF-8 text to and from CoreFoundation strings.

#include "gp/string/CharSequence.h"
#include "platform/foundation/strings/CFString.h"

#include <string>

namespace ZV::GP {

// Owns one CoreFoundation string made from UTF-8 text (invalid sequences dropped) and releases
// it when destroyed. Not copyable.
class CFString {
public:
    // The flag has no effect; it is kept for the callers that pass it.
    explicit CFString(const CharSequence<char>& text, bool = false);
    ~CFString();
    CFString(const CFString&) = delete;
    CFString& operator=(const CFString&) = delete;

    // The held string; it stays owned by this object.
    platform::foundation::CFStringRef get() const { return m_string; }
    operator platform::foundation::CFStringRef() const { return m_string; }

private:
    platform::foundation::CFStringRef m_string = nullptr;
};

// The UTF-8 text of a CoreFoundation string: null or a string of length 0 gives the empty text.
class StringCF : public std::string {
public:
    explicit StringCF(platform::foundation::CFStringRef string);
};

} // namespace ZV::GP
