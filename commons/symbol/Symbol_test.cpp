/*
 * Exercises zv::symbol interning. The tests check that equal bytes give one entry, that every
 * empty input is the empty symbol, and that embedded NULs count for identity but not for
 * comparison with C strings. They also check that texts sharing a bucket stay apart, and cover
 * ordering, hashing and formatting. The last test races sixteen threads on the same names and
 * checks that each name still gets exactly one entry.
 */
#include "commons/symbol/Symbol.h"

#include "commons/symbol/CityHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_set>
#include <vector>

using zv::symbol;

namespace {

TEST(Symbol, SameBytesSameEntry)
{
    const std::string text = "FirmwareUpdaterMainWidget";
    const symbol a(text);
    const symbol b(text.c_str(), text.size());
    EXPECT_EQ(a, b);
    // Comparing data() shows the two constructors found the very same entry, not two equal ones.
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.string(), text);
    EXPECT_EQ(a.hash(), zv::CityHash64(text.data(), text.size()));
    EXPECT_NE(symbol("background"), symbol("foreground"));
}

TEST(Symbol, AllEmptyTextsAreTheEmptySymbol)
{
    const symbol byDefault;
    EXPECT_EQ(byDefault, symbol(std::string()));
    EXPECT_EQ(byDefault, symbol("ignored", 0));
    // A null pointer with length 0 works because the hash reads nothing. The lookup then matches
    // the existing empty entry by size alone, since memcmp is skipped when the length is 0.
    EXPECT_EQ(byDefault, symbol(nullptr, 0));
    EXPECT_EQ(byDefault, zv::get_empty_symbol());
    // This is CityHash64 of zero bytes, which hashLen0to16 returns without reading input.
    EXPECT_EQ(byDefault.hash(), 0x9ae16a3b2f90404fULL);
    EXPECT_EQ(byDefault.string(), "");
}

TEST(Symbol, EmbeddedNulBytesCount)
{
    const symbol a("a", 1);
    // The literal holds 'a', an embedded NUL and a terminator; length 2 takes the first two bytes.
    const symbol aNul("a\0", 2);
    EXPECT_NE(a, aNul);
    EXPECT_EQ(aNul.string().size(), 2u);
    EXPECT_TRUE(a == "a");
    EXPECT_TRUE(aNul == "a");  // strcmp stops at the first NUL
    EXPECT_FALSE(a == "ab");
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
}

TEST(Symbol, TextsOfOneBucketAreKeptApart)
{
    // Find a second text whose hash has the same low 12 bits as the first one's.
    const std::string first = "bucket-0";
    // The mask 4095 equals kBuckets - 1 in Symbol.cpp. If the table size changes, this test stops
    // forcing a shared bucket.
    const std::uint64_t bucket = zv::CityHash64(first.data(), first.size()) & 4095;
    std::string second;
    // An empty second means no match has been found yet, so the loop keeps trying bucket-1,
    // bucket-2 and so on.
    for (int i = 1; second.empty(); ++i) {
        const std::string candidate = "bucket-" + std::to_string(i);
        if ((zv::CityHash64(candidate.data(), candidate.size()) & 4095) == bucket)
            second = candidate;
    }
    const symbol a(first);
    const symbol b(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(symbol(first), a);
    EXPECT_EQ(symbol(second), b);
    EXPECT_EQ(a.string(), first);
    EXPECT_EQ(b.string(), second);
}

TEST(Symbol, MapsIterateInEntryAddressOrder)
{
    std::map<symbol, int> map;
    for (const char* name : {"zeta", "alpha", "mu", "beta", "omega"})
        map.emplace(symbol(name), 0);
    std::vector<const symbol::symbol_data*> addresses;
    for (const auto& [key, value] : map)
        addresses.push_back(key.data());
    // std::less<const void*> gives a total order over pointers, which matches the address ordering
    // that std::less<symbol> uses.
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end(), std::less<const void*>()));
}

TEST(Symbol, HashesAndComparesInUnorderedContainers)
{
    // Two of the three elements intern "x" and collapse into one entry, so the set holds 2
    // elements.
    std::unordered_set<symbol> set{symbol("x"), symbol("y"), symbol(std::string("x"))};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(std::hash<symbol>()(symbol("x")), symbol("x").hash());
}

TEST(Symbol, FormatsAsItsText)
{
    const symbol s("state");
    EXPECT_EQ(fmt::format("{}", s), "state");
    EXPECT_EQ(fmt::format("[{:>7}]", s), "[  state]");
    // The spec means fill '*', left-aligned, width 7, precision 3; the precision cuts the text to
    // "sta" before padding.
    EXPECT_EQ(fmt::format("[{:*<7.3s}]", s), "[sta****]");
    EXPECT_EQ(fmt::format("[{:^9}]", s), "[  state  ]");
}

TEST(Symbol, InternedOnceUnderConcurrentUse)
{
    constexpr int kThreads = 16;
    constexpr int kNames = 2048;  // a power of two: every odd step visits all names
    std::vector<std::vector<const symbol::symbol_data*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            // Each thread walks the names in its own order, so first insertions race.
            seen[t].resize(kNames);
            for (int i = 0; i < kNames; ++i) {
                // Since 2t + 1 is odd and 2048 is a power of two, i maps to n one to one. For
                // example, with t = 1, i = 0 gives 131 and i = 1 gives 134. The largest
                // intermediate value, 2047 * 31 + 15 * 131 = 65422, fits in an int.
                const int n = (i * (2 * t + 1) + t * 131) % kNames;
                seen[t][n] = symbol("concurrent-" + std::to_string(n)).data();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int n = 0; n < kNames; ++n) {
        const symbol expected("concurrent-" + std::to_string(n));
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(seen[t][n], expected.data()) << "name " << n << " thread " << t;
    }
}

} // namespace
