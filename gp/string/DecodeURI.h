#pragma once
// Percent-decoding of URI text.

#include <string>

namespace ZV::GP::util {

// Decodes "%" followed by two hexadecimal digits into that byte and "+" into a blank; every other
// byte stays. The empty text when a "%" is not followed by two hexadecimal digits. The result is
// not checked for UTF-8.
std::string decodeURI(const std::string& uri);

} // namespace ZV::GP::util
