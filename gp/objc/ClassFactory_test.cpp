/*
 * Exercises ClassFactory against the live runtime. It covers a class built during static
 * initialisation, unique naming with the counter, the slot's life, instance variables of each
 * kind, overrides checked against the inherited encoding, a dealloc chain through sendSuper, and
 * protocol adoption. Class names are process-wide, so each test uses its own base name. The
 * classes live in static or local slots that their factories null when destroyed.
 */
#include "gp/objc/ClassFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZV::GP::OBJC {
namespace {

using platform::objc::selector;
using platform::objc::send;
using platform::objc::sendSuper;

// Returns an object holding one reference from alloc; each test releases what it makes.
id make(Class cls) { return send<id>(send<id>(cls, selector("alloc")), selector("init")); }

// A class made during static initialisation, before main, as the program's users do it.
objc_class* s_staticClass = nullptr;
int staticAnswer(id, SEL) { return 42; }
// s_staticUser's constructor runs before main, and factory is constructed first as a member, so
// the slot is filled before any test reads it.
struct StaticUser {
  ClassFactory factory{s_staticClass};
  StaticUser() {
    // NSView is the superclass, so the test below also checks that a run-time class can derive
    // from a framework class.
    if (factory.generateUniqueClass("ZVTestStaticView", "NSView")) {
      factory.addMethod(selector("answer"), &staticAnswer);
      factory.doRegister();
    }
  }
} s_staticUser;

TEST(ClassFactory, ClassMadeDuringStaticInitialisationWorks) {
  ASSERT_NE(s_staticClass, nullptr);
  EXPECT_EQ(class_getSuperclass(s_staticClass), platform::objc::getClass("NSView"));
  id obj = make(s_staticClass);
  EXPECT_EQ(send<int>(obj, selector("answer")), 42);
  send(obj, selector("release"));
}

// Each class is registered before the next factory asks for a name, so lookUpClass sees the
// earlier ones and the counter moves on by one each time.
TEST(ClassFactory, NamesAreUniqueWithFourDigitCounter) {
  std::vector<objc_class*> slots(4, nullptr);  // outlives the factories that empty them
  // unique_ptr is used because ClassFactory can be neither copied nor moved. The vector is
  // declared after slots, so the factories are destroyed first and empty slots that still exist.
  std::vector<std::unique_ptr<ClassFactory>> factories;
  std::vector<std::string> names;
  for (auto& slot : slots) {
    factories.push_back(std::make_unique<ClassFactory>(slot));
    ASSERT_TRUE(factories.back()->generateUniqueClass("ZVTestUnique", "NSObject"));
    factories.back()->doRegister();
    names.push_back(factories.back()->getClassName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ZVTestUnique", "ZVTestUnique0001",
                                             "ZVTestUnique0002", "ZVTestUnique0003"}));
}

TEST(ClassFactory, TakenNamesAreSkipped) {
  // The base name and 0001 and 0002 are taken by classes made directly with the run time.
  for (const char* taken : {"ZVTestTaken", "ZVTestTaken0001", "ZVTestTaken0002"}) {
    // These classes are made straight with the runtime, outside any factory, so nothing disposes
    // of them and their names stay taken. The base name, 0001 and 0002 are taken, so 0003 is the
    // first free name.
    Class cls = objc_allocateClassPair(platform::objc::getClass("NSObject"), taken, 0);
    objc_registerClassPair(cls);
  }
  objc_class* slot = nullptr;
  ClassFactory factory(slot);
  ASSERT_TRUE(factory.generateUniqueClass("ZVTestTaken", "NSObject"));
  EXPECT_STREQ(factory.getClassName(), "ZVTestTaken0003");
}

// Once registered the class is found by name; after the block the destructor has nulled the local
// slot.
TEST(ClassFactory, SlotLifecycle) {
  objc_class* slot = nullptr;
  {
    ClassFactory factory(slot);
    EXPECT_EQ(factory.getClassName(), nullptr);
    ASSERT_TRUE(factory.generateUniqueClass("ZVTestLifecycle", "NSObject"));
    EXPECT_NE(slot, nullptr);
    factory.doRegister();
    EXPECT_EQ(platform::objc::lookUpClass("ZVTestLifecycle"), slot);
  }
  EXPECT_EQ(slot, nullptr);
}

TEST(ClassFactory, UnknownSuperclassMakesRootClass) {
  objc_class* slot = nullptr;
  ClassFactory factory(slot);
  // getClass finds no such class, so the pair is allocated under Nil.
  ASSERT_TRUE(factory.generateUniqueClass("ZVTestRoot", "NoSuchClassAnywhere"));
  EXPECT_EQ(class_getSuperclass(slot), Nil);
}

TEST(ClassFactory, InstanceVariablesOfEachType) {
  objc_class* slot = nullptr;
  ClassFactory factory(slot);
  ASSERT_TRUE(factory.generateUniqueClass("ZVTestIvars", "NSObject"));
  // The fourth argument is the log2 of the alignment: 3 for 8-byte pointers, 2 for 4-byte scalars.
  EXPECT_TRUE(factory.addMemberVar("ptr", sizeof(void*), 3, "^v"));
  EXPECT_TRUE(factory.addMemberVar("obj", sizeof(id), 3, "@"));
  EXPECT_TRUE(factory.addMemberVar("count", 4, 2, "I"));
  EXPECT_TRUE(factory.addMemberVar("interval", 4, 2, "f"));
  EXPECT_FALSE(factory.addMemberVar("count", 4, 2, "I")) << "a name is taken once";
  factory.doRegister();
  // Once the class is registered its layout is fixed, so later variables are refused.
  EXPECT_FALSE(factory.addMemberVar("late", 4, 2, "I")) << "no variables after registration";

  id a = make(slot);
  id b = make(slot);
  // All variables start zeroed.
  EXPECT_EQ(getIvarPtr(a, "ptr"), nil);
  EXPECT_EQ(getIvarUInt32(a, "count"), 0u);
  EXPECT_EQ(getIvarFloat(a, "interval"), 0.0f);

  // Any pointer can go through the id accessors. setIvarPtr does not retain, so storing b below
  // does not change b's count.
  setIvarPtr(a, "ptr", reinterpret_cast<id>(&slot));
  setIvarPtr(a, "obj", b);
  setIvarUInt32(a, "count", 0xFEEDBEEF);
  setIvarFloat(a, "interval", 0.04f);
  EXPECT_EQ(getIvarPtr(a, "ptr"), reinterpret_cast<id>(&slot));
  EXPECT_EQ(getIvarPtr(a, "obj"), b);
  EXPECT_EQ(getIvarUInt32(a, "count"), 0xFEEDBEEFu);
  EXPECT_EQ(getIvarFloat(a, "interval"), 0.04f);
  // Each instance has its own storage at the same offsets.
  EXPECT_EQ(getIvarUInt32(b, "count"), 0u) << "instances do not share variables";

  // Variables the class does not have.
  EXPECT_EQ(getIvarUInt32(a, "missing"), 0u);
  EXPECT_EQ(getIvarFloat(a, "missing"), 0.0f);
  EXPECT_EQ(getIvarPtr(a, "missing"), nil);
  // Setters on an unknown name do nothing, and the reads that follow show the real variables
  // untouched.
  setIvarPtr(a, "missing", b);
  setIvarUInt32(a, "missing", 7);
  setIvarFloat(a, "missing", 7.0f);
  EXPECT_EQ(getIvarPtr(a, "obj"), b);
  EXPECT_EQ(getIvarUInt32(a, "count"), 0xFEEDBEEFu);
  EXPECT_EQ(getIvarFloat(a, "interval"), 0.04f);

  send(a, selector("release"));
  send(b, selector("release"));
}

// A base class with a method, and a subclass overriding it by lookup.
struct Rect {
  // Four doubles passed and returned by value, which checks that send and sendSuper carry struct
  // arguments and results.
  double x, y, w, h;
};
objc_class* s_shapeClass = nullptr;
objc_class* s_squareClass = nullptr;
double shapeArea(id, SEL, Rect r, double scale) { return r.w * r.h * scale; }
double squareArea(id self, SEL cmd, Rect r, double scale) {
  // Example: Rect 2 x 3 at scale 0.5 gives 3 from the superclass, so this method answers 1003.
  return 1000 + sendSuper<double>(s_squareClass, self, cmd, r, scale);
}
Rect squareBounds(id, SEL) { return Rect{1, 2, 3, 4}; }

TEST(ClassFactory, MethodByLookupOverridesWithTheInheritedEncoding) {
  ClassFactory shape(s_shapeClass);
  ASSERT_TRUE(shape.generateUniqueClass("ZVTestShape", "NSObject"));
  EXPECT_TRUE(shape.addMethod(selector("area:scale:"), &shapeArea));
  shape.doRegister();

  ClassFactory square(s_squareClass);
  ASSERT_TRUE(square.generateUniqueClass("ZVTestSquare", class_getName(s_shapeClass)));
  // The encoding is looked up in ZVTestShape, whose method has the same function type, so the
  // override is accepted.
  EXPECT_TRUE(square.addMethodByLookup(selector("area:scale:"), &squareArea));
  EXPECT_TRUE(square.addMethod(selector("bounds"), &squareBounds));
  // No class answers this selector, so there is nothing to disagree with and the method is added
  // with its own encoding, as checked below.
  EXPECT_TRUE(square.addMethodByLookup(selector("noSuchMethodAnywhere"), &squareBounds));
  square.doRegister();

  auto encoding = [](Class cls, const char* name) {
    return std::string(method_getTypeEncoding(class_getInstanceMethod(cls, selector(name))));
  };
  EXPECT_EQ(encoding(s_shapeClass, "area:scale:"), platform::objc::kMethodEncoding<decltype(&shapeArea)>.c_str());
  EXPECT_EQ(encoding(s_squareClass, "area:scale:"), encoding(s_shapeClass, "area:scale:"));
  EXPECT_EQ(encoding(s_squareClass, "noSuchMethodAnywhere"),
            platform::objc::kMethodEncoding<decltype(&squareBounds)>.c_str());

  id obj = make(s_squareClass);
  EXPECT_DOUBLE_EQ(send<double>(obj, selector("area:scale:"), Rect{0, 0, 2, 3}, 0.5), 1003.0);
  Rect b = send<Rect>(obj, selector("bounds"));
  EXPECT_EQ(b.h, 4.0);
  id plain = make(s_shapeClass);
  EXPECT_DOUBLE_EQ(send<double>(plain, selector("area:scale:"), Rect{0, 0, 2, 3}, 0.5), 3.0);
  send(obj, selector("release"));
  send(plain, selector("release"));
}

// An override whose function type differs from the inherited method's is refused, loudly where
// sends are checked.
float wrongArea(id, SEL, Rect, float) { return 0; }
objc_class* s_areaBaseClass = nullptr;
objc_class* s_wrongClass = nullptr;

// wrongArea takes and returns float where shapeArea uses double, so the two encodings differ.
TEST(ClassFactory, AnOverrideOfAnotherSignatureIsRefused) {
  // With the threadsafe style EXPECT_DEATH re-executes the binary to run the statement, instead of
  // forking this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ClassFactory base(s_areaBaseClass);
  ASSERT_TRUE(base.generateUniqueClass("ZVTestAreaBase", "NSObject"));
  base.addMethod(selector("area:scale:"), &shapeArea);
  base.doRegister();
  ClassFactory wrong(s_wrongClass);
  ASSERT_TRUE(wrong.generateUniqueClass("ZVTestWrongShape", class_getName(s_areaBaseClass)));
#if ZV_OBJC_CHECKED_SENDS
  // The pattern matches the start of the line that agreesWithInherited prints before it aborts.
  EXPECT_DEATH(wrong.addMethodByLookup(selector("area:scale:"), &wrongArea), "area:scale: of ZVTestWrongShape overrides");
#else
  EXPECT_FALSE(wrong.addMethodByLookup(selector("area:scale:"), &wrongArea));
#endif
}

// Overridden dealloc along a chain of two run-time classes.
objc_class* s_outerClass = nullptr;
objc_class* s_innerClass = nullptr;
std::vector<std::string>* s_deallocLog = nullptr;
// Logs, then forwards through sendSuper so that the superclass's dealloc still runs.
void outerDealloc(id self, SEL cmd) {
  s_deallocLog->push_back("outer");
  sendSuper(s_outerClass, self, cmd);
}
void innerDealloc(id self, SEL cmd) {
  s_deallocLog->push_back("inner");
  sendSuper(s_innerClass, self, cmd);
}

TEST(ClassFactory, OverriddenDeallocRunsTheChain) {
  std::vector<std::string> log;
  s_deallocLog = &log;
  ClassFactory outer(s_outerClass);
  ASSERT_TRUE(outer.generateUniqueClass("ZVTestOuter", "NSWindow"));
  // NSWindow answers dealloc, so the lookup finds an inherited encoding to match.
  outer.addMethodByLookup(selector("dealloc"), &outerDealloc);
  outer.doRegister();
  ClassFactory inner(s_innerClass);
  ASSERT_TRUE(inner.generateUniqueClass("ZVTestInner", class_getName(s_outerClass)));
  // Here the inherited dealloc is outerDealloc, one level up.
  inner.addMethodByLookup(selector("dealloc"), &innerDealloc);
  inner.doRegister();

  id obj = make(s_innerClass);
  // alloc gave one reference and retain adds a second. The first release leaves one; the second
  // deallocates, running innerDealloc and then outerDealloc.
  send<id>(obj, selector("retain"));
  send(obj, selector("release"));
  EXPECT_TRUE(log.empty()) << "a retained object outlives one release";
  send(obj, selector("release"));
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST(ClassFactory, Protocols) {
  objc_class* slot = nullptr;
  ClassFactory factory(slot);
  ASSERT_TRUE(factory.generateUniqueClass("ZVTestWriter", "NSObject"));
  EXPECT_TRUE(factory.addProtocol("NSPasteboardWriting"));
  // A protocol is adopted only once, so the second call answers false.
  EXPECT_FALSE(factory.addProtocol("NSPasteboardWriting")) << "adopted once";
  EXPECT_FALSE(factory.addProtocol("NSNoSuchProtocol"));
  factory.doRegister();
  EXPECT_TRUE(platform::objc::conformsTo(slot, platform::objc::getProtocol("NSPasteboardWriting")));
  EXPECT_FALSE(platform::objc::conformsTo(slot, platform::objc::getProtocol("NSDraggingSource")));

  objc_class* subSlot = nullptr;
  ClassFactory sub(subSlot);
  // The subclass names its superclass by the generated name and adopts no protocol itself.
  ASSERT_TRUE(sub.generateUniqueClass("ZVTestWriterSub", factory.getClassName()));
  sub.doRegister();
  EXPECT_TRUE(platform::objc::conformsTo(subSlot, platform::objc::getProtocol("NSPasteboardWriting")))
      << "conformance is inherited";
}

}  // namespace
}  // namespace ZV::GP::OBJC
