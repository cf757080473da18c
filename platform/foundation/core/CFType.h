#pragma once
// The reference-counted object model of the CoreFoundation stand-in. Every CF object (strings
// here; other kinds add their own subclass of __CFType in their own folder) starts with a retain
// count of 1 owned by whoever created it ("Create" rule); CFRetain adds an owner, CFRelease drops
// one and frees the object when the last owner is gone.
//
// All operations run on the calling thread, never block and may be called from any thread: the
// count is atomic and objects are immutable once created.

#include <atomic>

namespace platform::foundation {

using CFIndex = long;
using CFTypeID = unsigned long;
using Boolean = unsigned char;
// One UTF-16 code unit (MacTypes' UniChar): CoreFoundation strings, Cocoa strings and Carbon's key
// translation all take this one type.
using UniChar = unsigned short;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

// Allocators are not modelled: the default allocator (null) is the only one.
using CFAllocatorRef = const struct __CFAllocator*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Base of every object. Subclasses derive from it alone (so the object and its base share one
// address, which lets any CF pointer travel as a CFTypeRef), are created with new and a retain
// count of 1, and name their kind through typeID().
struct __CFType {
    __CFType() = default;
    __CFType(const __CFType&) = delete;
    __CFType& operator=(const __CFType&) = delete;
    virtual ~__CFType() = default;
    virtual CFTypeID typeID() const = 0;

    mutable std::atomic<CFIndex> retainCount{1};
};
// Any CF object, as in CoreFoundation: every CF pointer converts to it without a cast.
using CFTypeRef = const void*;

// Adds an owner and returns the object. Null is returned unchanged.
CFTypeRef CFRetain(CFTypeRef object);
// Drops an owner; the last one frees the object. Null is ignored.
void CFRelease(CFTypeRef object);
// Hands one owner over to the main thread's autorelease pool, which drops it when the main run
// loop is next about to wait (runloop/CFAutorelease.cpp); returns the object. Main thread.
CFTypeRef CFAutorelease(CFTypeRef object);
// The number of owners (for tests of ownership). 0 for null.
CFIndex CFGetRetainCount(CFTypeRef object);
// The kind of the object, to be compared with CFStringGetTypeID() and the like. 0 for null.
CFTypeID CFGetTypeID(CFTypeRef object);

namespace detail {
// A type id not handed out before; each kind calls it once for its *GetTypeID function.
CFTypeID newTypeID();
} // namespace detail

} // namespace platform::foundation
