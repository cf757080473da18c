#pragma once
// A four-character classic Mac OS type code ('WAVE', the creator code 'VQ7P'), first character in
// the most significant byte.
#include <cstdint>

namespace ZV::GP {

struct FileTypeMacMagic {
  std::uint32_t value = 0;

  constexpr FileTypeMacMagic() = default;
  constexpr explicit FileTypeMacMagic(std::uint32_t code) : value(code) {}
  // From the four characters of a literal: FileTypeMacMagic("WAVE") is 0x57415645.
  constexpr FileTypeMacMagic(const char (&code)[5])
      : value(std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
              std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]))) {}

  friend constexpr bool operator==(FileTypeMacMagic, FileTypeMacMagic) = default;
};

}  // namespace ZV::GP
