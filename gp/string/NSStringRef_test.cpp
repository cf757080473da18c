/*
 * Tests NSStringRef conversion, its nil-or-empty rule and its reference counting by reading retain
 * counts after each step.
 */
#include "gp/string/NSStringRef.h"

#include <gtest/gtest.h>

namespace pf = platform::foundation;

namespace {

// Copies the UTF-16 units out so they can be compared with a u16string literal.
std::u16string unitsOf(pf::NSString* s)
{
    std::u16string units(pf::CFStringGetLength(s), u'\0');
    std::vector<pf::UniChar> buffer(units.size());
    pf::CFStringGetCharacters(s, pf::CFRangeMake(0, buffer.size()), buffer.data());
    return std::u16string(buffer.begin(), buffer.end());
}

TEST(NSStringRef, CreateWithMakesUtf16)
{
    ZV::GP::NSStringRef ref;
    // The trailing 0xFF byte is invalid and is dropped.
    ref.createWith("Caf\xc3\xa9\xff");
    ASSERT_NE(ref.get(), nullptr);
    EXPECT_EQ(unitsOf(ref), u"Caf\u00e9");

    ref.createWith(std::string("Q7"));
    EXPECT_EQ(unitsOf(ref), u"Q7");
}

TEST(NSStringRef, EmptyTextGivesNilOrAnEmptyString)
{
    ZV::GP::NSStringRef ref;
    ref.createWith("", false);
    EXPECT_EQ(ref.get(), nullptr);
    ref.createWith(static_cast<const char*>(nullptr), false);
    EXPECT_EQ(ref.get(), nullptr);
    ref.createWith("", true);
    ASSERT_NE(ref.get(), nullptr);
    EXPECT_EQ(pf::CFStringGetLength(ref), 0);
    // An empty std::string follows the same rule as an empty C text.
    ref.createWith(std::string(), false);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(NSStringRef, AssignRetainsOrTakesOver)
{
    // shared starts with one reference owned by the test.
    pf::NSString* shared = pf::NSStringInit();
    {
        ZV::GP::NSStringRef ref;
        ref.assign(shared, true);
        // 2 = the test's reference plus the one the object added.
        EXPECT_EQ(pf::CFGetRetainCount(shared), 2);
        ref.assign(shared, true);  // the held one: nothing happens
        EXPECT_EQ(pf::CFGetRetainCount(shared), 2);

        pf::NSString* handedOver = pf::NSStringInit();
        pf::NSStringRetain(handedOver);  // the test keeps one reference to look at it
        // The object takes over one of handedOver's two references without adding one, and
        // releases shared back to 1.
        ref.assign(handedOver, false);
        EXPECT_EQ(pf::CFGetRetainCount(shared), 1);
        EXPECT_EQ(pf::CFGetRetainCount(handedOver), 2);
        // Assigning nil releases handedOver, leaving the test's single reference.
        ref.assign(nullptr, true);
        EXPECT_EQ(pf::CFGetRetainCount(handedOver), 1);
        pf::NSStringRelease(handedOver);
        // shared goes back to 2 here, and the destructor at scope end drops it to 1.
        ref.assign(shared, true);
    }
    EXPECT_EQ(pf::CFGetRetainCount(shared), 1);
    pf::NSStringRelease(shared);
}

TEST(NSStringRef, Str2NSStringBelongsToTheCaller)
{
    pf::NSString* s = ZV::GP::NSStringRef::str2NSString(std::string("x"), false);
    EXPECT_EQ(pf::CFGetRetainCount(s), 1);
    pf::NSStringRelease(s);
    // An empty text without createEmpty gives nil, so there is nothing for the caller to release.
    EXPECT_EQ(ZV::GP::NSStringRef::str2NSString(std::string(), false), nullptr);
}

} // namespace
