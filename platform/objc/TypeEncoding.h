#pragma once
// Objective-C type encodings derived from C++ types at compile time, so that a method's
// registered encoding is always that of the function that implements it, and a message send
// can be checked against it (Runtime.h).
//
//   encodingOf<T>()         the encoding of one type
//   kMethodEncoding<F>      a method implementation R (*)(id self, SEL, A...): R "@:" A...
//   kCallEncoding<R, A...>  a send that expects R and passes A...: the same form
//
// The notation is the run time's: v void, @ id, # Class, : SEL, B bool, c char and signed
// char (BOOL), C unsigned char, s/S short, i/I int, q/Q long and long long, f float, d double,
// D long double, * char*, ^ pointer, ^? function pointer; const is left out (a call may pass a
// pointer to mutable data where the method reads through a const one). Structures, classes and
// unions are named by their qualified C++ name, without fields: {platform::coregraphics::CGRect},
// (Name) for a union; enumerations encode as their underlying type. Self is always "@" (also
// for class methods, whose self is a Class). A null pointer constant has no type to encode:
// pass a typed null (id(nil), static_cast<T*>(nullptr)).
#include <objc/runtime.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace platform::objc {

// An encoding as it is built: a fixed buffer usable in constant expressions, longer encodings
// are refused at compile time.
class TypeEncoding {
 public:
  static constexpr std::size_t kCapacity = 400;

  constexpr TypeEncoding() = default;
  // Implicit, so that encodings read as their text.
  constexpr TypeEncoding(const char* text) { append(std::string_view(text)); }

  constexpr TypeEncoding& append(std::string_view text) {
    for (char c : text) m_text[m_size++] = c;  // past the capacity: not a constant expression
    m_text[m_size] = '\0';
    return *this;
  }

  constexpr std::string_view view() const { return {m_text, m_size}; }
  constexpr const char* c_str() const { return m_text; }

 private:
  char m_text[kCapacity + 1] = {};
  std::size_t m_size = 0;
};

namespace detail {

// The qualified name of T as the compiler spells it.
template <class T>
constexpr std::string_view typeName() {
  // GCC: "... typeName() [with T = ns::Name; std::string_view = ...]"; Clang: "[T = ns::Name]".
  const std::string_view f = __PRETTY_FUNCTION__;
  const std::size_t start = f.find("T = ") + 4;
  return f.substr(start, f.find_first_of(";]", start) - start);
}

template <class T>
inline constexpr bool kAlwaysFalse = false;

}  // namespace detail

template <class T>
constexpr TypeEncoding encodingOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_void_v<U>) {
    return "v";
  } else if constexpr (std::is_same_v<U, id>) {
    return "@";
  } else if constexpr (std::is_same_v<U, Class>) {
    return "#";
  } else if constexpr (std::is_same_v<U, SEL>) {
    return ":";
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    static_assert(detail::kAlwaysFalse<T>, "a null pointer constant has no type: pass a typed null");
    return "";
  } else if constexpr (std::is_same_v<U, bool>) {
    return "B";
  } else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char>) {
    return "c";
  } else if constexpr (std::is_same_v<U, unsigned char> || std::is_same_v<U, char8_t>) {
    return "C";
  } else if constexpr (std::is_same_v<U, short>) {
    return "s";
  } else if constexpr (std::is_same_v<U, unsigned short> || std::is_same_v<U, char16_t>) {
    return "S";
  } else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, wchar_t>) {
    return "i";
  } else if constexpr (std::is_same_v<U, unsigned> || std::is_same_v<U, char32_t>) {
    return "I";
  } else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>) {
    return "q";
  } else if constexpr (std::is_same_v<U, unsigned long> || std::is_same_v<U, unsigned long long>) {
    return "Q";
  } else if constexpr (std::is_same_v<U, float>) {
    return "f";
  } else if constexpr (std::is_same_v<U, double>) {
    return "d";
  } else if constexpr (std::is_same_v<U, long double>) {
    return "D";
  } else if constexpr (std::is_enum_v<U>) {
    return encodingOf<std::underlying_type_t<U>>();
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_pointer_t<U>;
    if constexpr (std::is_same_v<std::remove_cv_t<P>, char>)
      return "*";
    else if constexpr (std::is_function_v<P>)
      return "^?";
    else
      return TypeEncoding("^").append(encodingOf<P>().view());
  } else if constexpr (std::is_union_v<U>) {
    return TypeEncoding("(").append(detail::typeName<U>()).append(")");
  } else if constexpr (std::is_class_v<U>) {
    return TypeEncoding("{").append(detail::typeName<U>()).append("}");
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no Objective-C encoding for this type");
    return "";
  }
}

namespace detail {

template <class R, class... A>
constexpr TypeEncoding signatureEncoding() {
  TypeEncoding e = encodingOf<R>();
  e.append("@:");
  (e.append(encodingOf<A>().view()), ...);
  return e;
}

template <class F>
struct MethodSignature {
  static_assert(kAlwaysFalse<F>, "a method implementation is R (*)(id self, SEL _cmd, A...)");
};
template <class R, class Self, class... A>
struct MethodSignature<R (*)(Self, SEL, A...)> {
  static_assert(std::is_same_v<Self, id> || std::is_same_v<Self, Class>,
                "a method's first parameter is its receiver, an id or a Class");
  static constexpr TypeEncoding value = signatureEncoding<R, A...>();
};

}  // namespace detail

template <class F>
inline constexpr TypeEncoding kMethodEncoding = detail::MethodSignature<F>::value;

template <class R, class... A>
inline constexpr TypeEncoding kCallEncoding = detail::signatureEncoding<R, A...>();

}  // namespace platform::objc
