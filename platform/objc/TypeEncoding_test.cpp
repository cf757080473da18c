/*
 * Checks that encodings derived from C++ types give the expected strings, and that sends whose
 * types match the registered method run. When ZV_OBJC_CHECKED_SENDS is set, death tests also show
 * that a send or a replacement with other types ends the program with both encodings in its
 * message. makeMeasurer registers one test class on first use, and the later tests reuse it.
 */
#include "platform/objc/Runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace platform::objc;

namespace encoding_test {
// Declared in a named namespace so that its encoding carries the qualified name
// encoding_test::Pair that the expectations spell out.
struct Pair {
  double a, b;
};
}  // namespace encoding_test

namespace {

using encoding_test::Pair;
// The underlying type is uint8_t, an unsigned char, so the encoding is "C" rather than that of an
// enum.
enum class Small : std::uint8_t { eOne = 1 };

TEST(TypeEncoding, DerivedFromTheCxxTypes) {
  struct Case {
    // A std::string copy, because each c_str() points into a temporary TypeEncoding that is gone
    // after its initializer.
    std::string encoding;
    const char* expected;
  } const cases[] = {
      {encodingOf<void>().c_str(), "v"},
      {encodingOf<id>().c_str(), "@"},
      {encodingOf<Class>().c_str(), "#"},
      {encodingOf<SEL>().c_str(), ":"},
      {encodingOf<bool>().c_str(), "B"},
      {encodingOf<signed char>().c_str(), "c"},
      {encodingOf<unsigned char>().c_str(), "C"},
      {encodingOf<int>().c_str(), "i"},
      {encodingOf<unsigned>().c_str(), "I"},
      {encodingOf<long>().c_str(), "q"},
      {encodingOf<unsigned long>().c_str(), "Q"},
      {encodingOf<float>().c_str(), "f"},
      {encodingOf<double>().c_str(), "d"},
      {encodingOf<Small>().c_str(), "C"},
      {encodingOf<const char*>().c_str(), "*"},
      {encodingOf<void*>().c_str(), "^v"},
      {encodingOf<const void*>().c_str(), "^v"},
      {encodingOf<int**>().c_str(), "^^i"},
      {encodingOf<void (*)(int)>().c_str(), "^?"},
      {encodingOf<Pair>().c_str(), "{encoding_test::Pair}"},
      {encodingOf<Pair*>().c_str(), "^{encoding_test::Pair}"},
      {kMethodEncoding<void (*)(id, SEL)>.c_str(), "v@:"},
      {kMethodEncoding<id (*)(Class, SEL)>.c_str(), "@@:"},
      {kMethodEncoding<Pair (*)(id, SEL, Pair, float, SEL)>.c_str(),
       "{encoding_test::Pair}@:{encoding_test::Pair}f:"},
      {kCallEncoding<unsigned long, id, long>.c_str(), "Q@:@q"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.encoding, c.expected);
}

double half(id, SEL, double value) { return value / 2; }
Pair swapped(id, SEL, Pair p) { return Pair{p.b, p.a}; }

id makeMeasurer() {
  // The static local registers the class only once, since a second class pair with the same name
  // could not be allocated.
  static Class const s_class = [] {
    Class c = objc_allocateClassPair(getClass("NSObject"), "ZVTestMeasurer", 0);
    addMethod(c, selector("half:"), &half);
    addMethod(c, selector("swapped:"), &swapped);
    objc_registerClassPair(c);
    return c;
  }();
  return send<id>(send<id>(s_class, selector("alloc")), selector("init"));
}

TEST(TypeEncoding, SendsOfTheRegisteredTypesPass) {
  id m = makeMeasurer();
  // The double argument matches the registered "d@:d", and 3.0 / 2 gives 1.5.
  EXPECT_EQ(send<double>(m, selector("half:"), 3.0), 1.5);
  // {1, 2} comes back as {2, 1}, so a is 2.
  EXPECT_EQ(send<Pair>(m, selector("swapped:"), Pair{1, 2}).a, 2.0);
  send(m, selector("half:"), 3.0);  // a result returned in registers may be ignored
  send(m, selector("release"));
}

#if ZV_OBJC_CHECKED_SENDS
// A send whose types differ from the method's ends the program with both encodings, before the
// method runs through the wrong function type.
TEST(TypeEncoding, ASendOfOtherTypesEndsTheProgram) {
  // The threadsafe style re-runs the test binary for each death, so the class is registered again
  // inside that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  id m = makeMeasurer();
  // The literal 3 is an int, so the call is encoded "d@:i" and differs from "d@:d".
  EXPECT_DEATH(send<double>(m, selector("half:"), 3), "half: of ZVTestMeasurer is registered as \"d@:d\" but sent as \"d@:i\"");
  EXPECT_DEATH(send<float>(m, selector("half:"), 3.0), "registered as \"d@:d\" but sent as \"f@:d\"");
  // No result and no argument gives "v@:".
  EXPECT_DEATH(send(m, selector("half:")), "but sent as \"v@:\"");
  // A structure result comes back through a hidden argument: it may not be ignored.
  EXPECT_DEATH(send(m, selector("swapped:"), Pair{1, 2}), "swapped: of ZVTestMeasurer");
  send(m, selector("release"));
}

// The replaced implementation is called with the replacement's type, so both must agree.
float halfAsFloat(id, SEL, float value) { return value / 2; }

TEST(TypeEncoding, AReplacementOfAnotherTypeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // replaceMethod looks the class up by name, so it must already be registered.
  send(makeMeasurer(), selector("release"));  // the class exists from here on
  EXPECT_DEATH(replaceMethod(getClass("ZVTestMeasurer"), selector("half:"), &halfAsFloat),
               "half: of ZVTestMeasurer is registered as \"d@:d\" but replaced by \"f@:f\"");
}
#endif

}  // namespace
