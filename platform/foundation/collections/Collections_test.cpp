/*
 * Exercises CFNumber and CFDictionary through their public calls. Numbers move integers between
 * widths and report when a read cuts the value. A dictionary made with the CFType callbacks
 * retains its keys and values, matches string keys by their text, and releases what it holds when
 * it is freed. Every object a test creates is released at its end, so each retain count checked
 * along the way starts from the create rule's 1.
 */
#include "platform/foundation/collections/CFDictionary.h"
#include "platform/foundation/collections/CFNumber.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform::foundation;

TEST(CFNumber, KeepsIntegersAndReportsLossyReads)
{
    std::int32_t const vendor = 0x20B1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &vendor);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
    std::int16_t small = 0;
    // 0x20B1 fits in 16 bits, so the narrowing read succeeds and writes the same value.
    EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt16Type, &small));
    EXPECT_EQ(small, 0x20B1);
    CFRelease(number);

    std::int64_t const big = 0x12345;
    number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    // 0x12345 needs 17 bits, so the read returns false yet still writes the low 16 bits, 0x2345.
    EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt16Type, &small));
    EXPECT_EQ(small, 0x2345);
    CFRelease(number);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
}

TEST(CFDictionary, StringKeysRetainedValues)
{
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(nullptr, "idVendor", kCFStringEncodingUTF8);
    std::int32_t const one = 1, two = 2;
    CFNumberRef first = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
    CFNumberRef second = CFNumberCreate(nullptr, kCFNumberSInt32Type, &two);
    CFDictionarySetValue(dictionary, key, first);
    // The dictionary's value callback retains: the test's owner plus the dictionary's make 2.
    EXPECT_EQ(CFGetRetainCount(first), 2);
    CFDictionarySetValue(dictionary, key, second);
    EXPECT_EQ(CFGetRetainCount(first), 1) << "a replaced value is released";
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);

    // Another string object with the same text finds the value.
    static const UniChar units[] = {'i', 'd', 'V', 'e', 'n', 'd', 'o', 'r'};
    CFStringRef same = CFStringCreateWithCharacters(nullptr, units, 8);
    EXPECT_EQ(CFDictionaryGetValue(dictionary, same), second);
    CFDictionarySetValue(dictionary, first, second); // a key that is no string is refused
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);

    const void* keys[1];
    const void* values[1];
    CFDictionaryGetKeysAndValues(dictionary, keys, values);
    // The single entry keeps the key object first stored, not the equal string used for the
    // lookup.
    EXPECT_EQ(keys[0], key);
    EXPECT_EQ(values[0], second);

    CFRelease(dictionary);
    // Freeing the dictionary dropped its owners of the key and of the current value, leaving only
    // the test's own.
    EXPECT_EQ(CFGetRetainCount(second), 1);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    for (CFTypeRef object : {CFTypeRef(key), CFTypeRef(same), CFTypeRef(first), CFTypeRef(second)})
        CFRelease(object);
}
