/*
 * Checks CityHash64 against fixed expected values. It regenerates the deterministic 1 MiB byte
 * buffer and hashes a slice of each listed length, taken at offset length squared.
 */
#include "commons/symbol/CityHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The reference data of CityHash v1.1's own test: 1 MiB of pseudo-random bytes, hashed at offset
// i * i for length i.
std::vector<char> referenceData()
{
    constexpr std::uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    // The largest slice, length 140 at offset 19600, ends well inside the 1 MiB buffer.
    std::vector<char> data(1 << 20);
    std::uint64_t a = 9;
    std::uint64_t b = 777;
    for (std::size_t i = 0; i < data.size(); ++i) {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        // Each byte takes bits 37 to 44 of b. Changing a seed, the multiplier or this shift
        // changes every slice and breaks every expected value.
        data[i] = static_cast<char>(static_cast<std::uint8_t>(b >> 37));
    }
    return data;
}

TEST(CityHash64, MatchesTheVersion11ReferenceVectors)
{
    struct Vector {
        std::size_t length;  // hashed at offset length * length
        std::uint64_t expected;
    };
    // Every length class: 0, 1-3, 4-7, 8-16, 17-32, 33-64, and above 64 with one to three rounds.
    const Vector vectors[] = {
        {0, 0x9ae16a3b2f90404fULL},   {1, 0x541150e87f415e96ULL},   {2, 0x0f3786a4b25827c1ULL},
        {3, 0xef923a7a1af78eabULL},   {4, 0x11df592596f41d88ULL},   {5, 0x831f448bdc5600b3ULL},
        {7, 0x1b5a063fb4c7f9f1ULL},   {8, 0xa0f10149a0e538d6ULL},   {9, 0xfb8d9c70660b910bULL},
        {15, 0x44473e03be306c88ULL},  {16, 0x03ead5f21d344056ULL},  {17, 0x6abbfde37ee03b5bULL},
        {24, 0x36a097aa49519d97ULL},  {31, 0x55bdb0e71e3edebdULL},  {32, 0x0782fa1b08b475e7ULL},
        {33, 0xc5dc19b876d37a80ULL},  {44, 0x159f4d9e0307b111ULL},  {48, 0x584f28543864844fULL},
        {63, 0x12807833c463737cULL},  {64, 0xe88419922b87176fULL},  {65, 0x105191e0ec8f7f60ULL},
        {66, 0xa5b88bf7399a9f07ULL},  {100, 0x6369163565814de6ULL}, {127, 0xcbaa3cb8f64f54e0ULL},
        {128, 0xb2e23e8116c2ba9fULL}, {129, 0x8aa77f52d7868eb9ULL}, {140, 0xdbe4b1b2d174757fULL},
    };
    const std::vector<char> data = referenceData();
    for (const Vector& v : vectors) {
        // SCOPED_TRACE labels any failure inside this iteration with the length that produced it.
        SCOPED_TRACE(v.length);
        // Example: the length-33 vector hashes the 33 bytes starting at offset 1089.
        EXPECT_EQ(zv::CityHash64(data.data() + v.length * v.length, v.length), v.expected);
    }
}

} // namespace
