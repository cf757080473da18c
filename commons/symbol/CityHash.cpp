/*
 * Computes the 64-bit CityHash of a byte string by dispatching on its length. Inputs of up to 16,
 * 17 to 32 and 33 to 64 bytes each have their own mixer, which reads fixed 8- or 4-byte windows
 * from both ends of the text. Longer inputs run a loop over 64-byte blocks, seeded from the last
 * 64 bytes. All loads go through fetch64 and fetch32, so the result does not depend on the host's
 * byte order. The helpers share only the constants and keep no state, so every call depends on its
 * arguments alone.
 */
#include "commons/symbol/CityHash.h"

#include <bit>
#include <cstring>
#include <utility>

namespace zv {

namespace {

// Primes between 2^63 and 2^64 chosen by the algorithm's authors.
constexpr std::uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr std::uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr std::uint64_t k2 = 0x9ae16a3b2f90404fULL;
// kMul is the multiplier used by the two-argument hashLen16 when a caller does not pass a
// length-dependent one.
constexpr std::uint64_t kMul = 0x9ddfea08eb382d69ULL;

using Pair = std::pair<std::uint64_t, std::uint64_t>;

// The hash is defined on little-endian loads.
std::uint64_t fetch64(const char* p)
{
    std::uint64_t v;
    // memcpy reads the bytes at any alignment without breaking aliasing rules.
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

std::uint32_t fetch32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

std::uint64_t rotate(std::uint64_t v, int shift)
{
    return std::rotr(v, shift);
}

std::uint64_t shiftMix(std::uint64_t v)
{
    return v ^ (v >> 47);
}

// Mixes two words by multiplying and xor-shifting twice. Callers pass mul = k2 + 2 * len, so the
// same words at different lengths give different hashes.
std::uint64_t hashLen16(std::uint64_t u, std::uint64_t v, std::uint64_t mul)
{
    std::uint64_t a = (u ^ v) * mul;
    a ^= a >> 47;
    std::uint64_t b = (v ^ a) * mul;
    b ^= b >> 47;
    return b * mul;
}

std::uint64_t hashLen16(std::uint64_t u, std::uint64_t v)
{
    return hashLen16(u, v, kMul);
}

std::uint64_t hashLen0to16(const char* s, std::size_t len)
{
    // For 8 to 16 bytes, the loads at s and s + len - 8 overlap when len < 16. For example, len 10
    // reads bytes 0 to 7 and 2 to 9, which covers every byte.
    if (len >= 8) {
        const std::uint64_t mul = k2 + len * 2;
        const std::uint64_t a = fetch64(s) + k2;
        const std::uint64_t b = fetch64(s + len - 8);
        const std::uint64_t c = rotate(b, 37) * mul + a;
        const std::uint64_t d = (rotate(a, 25) + b) * mul;
        return hashLen16(c, d, mul);
    }
    // For 4 to 7 bytes, there are two overlapping 4-byte loads. For example, len 5 reads bytes 0
    // to 3 and 1 to 4, and len is added in as well.
    if (len >= 4) {
        const std::uint64_t mul = k2 + len * 2;
        const std::uint64_t a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4), mul);
    }
    // For 1 to 3 bytes, it uses the first, middle and last byte. With len 2, len >> 1 is 1, so the
    // middle and last are the same byte; with len 1, all three are byte 0.
    if (len > 0) {
        const auto a = static_cast<std::uint8_t>(s[0]);
        const auto b = static_cast<std::uint8_t>(s[len >> 1]);
        const auto c = static_cast<std::uint8_t>(s[len - 1]);
        const std::uint32_t y = static_cast<std::uint32_t>(a) + (static_cast<std::uint32_t>(b) << 8);
        const std::uint32_t z = static_cast<std::uint32_t>(len) + (static_cast<std::uint32_t>(c) << 2);
        return shiftMix(y * k2 ^ z * k0) * k2;
    }
    // The empty input reads nothing and returns k2, so s is never dereferenced when len is 0.
    return k2;
}

std::uint64_t hashLen17to32(const char* s, std::size_t len)
{
    const std::uint64_t mul = k2 + len * 2;
    const std::uint64_t a = fetch64(s) * k1;
    const std::uint64_t b = fetch64(s + 8);
    // The first 16 and last 16 bytes are read. At len 17 the windows overlap by 15 bytes, and at
    // len 32 they meet exactly.
    const std::uint64_t c = fetch64(s + len - 8) * mul;
    const std::uint64_t d = fetch64(s + len - 16) * k2;
    return hashLen16(rotate(a + b, 43) + rotate(c, 30) + d, a + rotate(b + k2, 18) + c, mul);
}

// Folds four words and two seeds into a pair of words. The loop in CityHash64 uses it to carry two
// 128-bit halves of its state.
Pair weakHashLen32WithSeeds(std::uint64_t w, std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t a,
                            std::uint64_t b)
{
    a += w;
    b = rotate(b + a + z, 21);
    const std::uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

Pair weakHashLen32WithSeeds(const char* s, std::uint64_t a, std::uint64_t b)
{
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a, b);
}

std::uint64_t hashLen33to64(const char* s, std::size_t len)
{
    const std::uint64_t mul = k2 + len * 2;
    std::uint64_t a = fetch64(s) * k2;
    std::uint64_t b = fetch64(s + 8);
    // Together with the loads at the start, this reads the first 32 and last 32 bytes. At len 33
    // these overlap by 31 bytes.
    const std::uint64_t c = fetch64(s + len - 24);
    const std::uint64_t d = fetch64(s + len - 32);
    const std::uint64_t e = fetch64(s + 16) * k2;
    const std::uint64_t f = fetch64(s + 24) * 9;
    const std::uint64_t g = fetch64(s + len - 8);
    const std::uint64_t h = fetch64(s + len - 16) * mul;
    const std::uint64_t u = rotate(a + g, 43) + (rotate(b, 30) + c) * 9;
    const std::uint64_t v = ((a + g) ^ d) + f + 1;
    // Here the byte swap is a mixing step, done on every platform, unlike the conditional swap in
    // fetch64.
    const std::uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const std::uint64_t x = rotate(e + f, 42) + c;
    const std::uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const std::uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = shiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

} // namespace

std::uint64_t CityHash64(const char* s, std::size_t len)
{
    // Example: len 16 goes to hashLen0to16, len 17 to hashLen17to32, and len 64 to hashLen33to64.
    // Only len 65 and above reaches the loop.
    if (len <= 32)
        return len <= 16 ? hashLen0to16(s, len) : hashLen17to32(s, len);
    if (len <= 64)
        return hashLen33to64(s, len);

    // Longer texts: 56 bytes of state, mixed 64 bytes at a time; the last 64 bytes seed it.
    std::uint64_t x = fetch64(s + len - 40);
    std::uint64_t y = fetch64(s + len - 16) + fetch64(s + len - 56);
    std::uint64_t z = hashLen16(fetch64(s + len - 48) + len, fetch64(s + len - 24));
    Pair v = weakHashLen32WithSeeds(s + len - 64, len, z);
    Pair w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    // The first word of the text enters the state here, before the loop consumes the text from its
    // start.
    x = x * k1 + fetch64(s);

    // This is the number of bytes covered by whole rounds. For len 65 it is 64 & ~63 = 64, giving
    // one round; for len 128 it is 127 & ~63 = 64, still one round; for len 129 it is 128, giving
    // two rounds. Bytes after the last full block were already mixed in by the seed loads from the
    // end. Because len > 64, remaining is at least 64, so the do-while never starts at zero.
    std::size_t remaining = (len - 1) & ~static_cast<std::size_t>(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + fetch64(s + 16));
        // Swapping exchanges the roles of x and z between rounds; the reference result depends on
        // this exact order.
        std::swap(z, x);
        s += 64;
        remaining -= 64;
    } while (remaining != 0);
    // The two pair halves and the three scalars are folded into one word by nested hashLen16
    // calls.
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z, hashLen16(v.second, w.second) + x);
}

} // namespace zv
