#pragma once
// The text of a localisation table (<table>.strings in a bundle's <localisation>.lproj folder):
// UTF-8, an optional byte-order mark, entries
//
//   /* comment */  "key" = "value";   // comment
//
// with the escapes \" \\ \n \t \r inside the quotes. Reading stops at the first entry that
// does not follow this form; the entries before it are kept. Any thread.

#include <map>
#include <string>
#include <string_view>

namespace platform::foundation {

std::map<std::string, std::string> parseStringsTable(std::string_view text);

} // namespace platform::foundation
