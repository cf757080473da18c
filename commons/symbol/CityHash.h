#pragma once
// CityHash64, exactly as published in CityHash version 1.1 (64-bit hashes of byte strings, 8- and
// 4-byte fetches read little-endian). Symbols are hashed with it, so values must match the
// published reference vectors on every platform.

#include <cstddef>
#include <cstdint>

namespace zv {

// The 64-bit hash of length bytes at data. Pure; safe on any thread. The empty text hashes to
// 0x9ae16a3b2f90404f.
std::uint64_t CityHash64(const char* data, std::size_t length);

} // namespace zv
