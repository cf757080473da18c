/*
 * Implements dictionaries keyed by CFString content. unitsOf copies each key's UTF-16 units, and
 * those units index a std::map whose entries hold the retained key and value objects. Setting,
 * getting and listing all go through those units. The destructor releases both objects of every
 * entry.
 */
#include "platform/foundation/collections/CFDictionary.h"

#include <map>
#include <string>

namespace platform::foundation {

namespace {
std::u16string unitsOf(CFStringRef key)
{
    // Copies all units of the string. Two different string objects with the same units therefore
    // reach the same entry.
    std::u16string units(static_cast<std::size_t>(CFStringGetLength(key)), u'\0');
    CFStringGetCharacters(key, CFRangeMake(0, static_cast<CFIndex>(units.size())),
                          reinterpret_cast<UniChar*>(units.data()));
    return units;
}

bool isString(const void* object) { return object && CFGetTypeID(object) == CFStringGetTypeID(); }
} // namespace

struct __CFDictionary final : __CFType {
    struct Entry {
        CFTypeRef key;
        CFTypeRef value;
    };
    ~__CFDictionary() override
    {
        for (auto& [units, entry] : entries) {
            CFRelease(entry.key);
            CFRelease(entry.value);
        }
    }
    CFTypeID typeID() const override { return CFDictionaryGetTypeID(); }

    std::map<std::u16string, Entry> entries;
};

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};

CFTypeID CFDictionaryGetTypeID()
{
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*)
{
    return new __CFDictionary;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    if (!dictionary || !value || !isString(key))
        return;
    auto units = unitsOf(static_cast<CFStringRef>(key));
    // The new value is retained before the old one is released. Setting the value that is already
    // stored therefore keeps it alive throughout.
    CFRetain(value);
    auto it = dictionary->entries.find(units);
    if (it != dictionary->entries.end()) {
        CFRelease(it->second.value);
        // A replacement keeps the key object first stored; only the value changes.
        it->second.value = value;
        return;
    }
    // A new entry retains its own key object.
    dictionary->entries.emplace(std::move(units), __CFDictionary::Entry{CFRetain(key), value});
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    if (!dictionary || !isString(key))
        return nullptr;
    auto it = dictionary->entries.find(unitsOf(static_cast<CFStringRef>(key)));
    return it == dictionary->entries.end() ? nullptr : it->second.value;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return dictionary ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
    if (!dictionary)
        return;
    std::size_t i = 0;
    // Entries come out in ascending order of their key units, which is the std::map order. Keys
    // and values at the same index belong together. The caller's arrays must hold
    // CFDictionaryGetCount entries.
    for (auto const& [units, entry] : dictionary->entries) {
        if (keys)
            keys[i] = entry.key;
        if (values)
            values[i] = entry.value;
        ++i;
    }
}

} // namespace platform::foundation
