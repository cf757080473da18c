#pragma once
// Hostile style sheets of earlier rounds, for the benchmarks that load them (the sheet benchmark
// loads each in the library, the skin benchmark in the shipped program): each made at the size
// asked for, nearly the sheet size limit. Benchmark code only.

#include <boost/filesystem/path.hpp>
#include <fmt/format.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace ZV::ZWL::bench {

namespace fs = boost::filesystem;

struct HostileShape {
    char const* name;
    std::string (*make)(std::size_t size);
    // Writes the further sheets the shape imports into the skin's sheet folder.
    void (*prepare)(fs::path const& sheets, std::size_t size) = nullptr;
};

inline std::string repeat(std::string const& piece, std::size_t size)
{
    std::string text;
    text.reserve(size);
    while (text.size() + piece.size() <= size)
        text += piece;
    return text;
}

// Distinct identifiers of four letters or more, for the i-th name: "aaaa", "baaa", ...
inline std::string letters(std::size_t i, std::size_t width)
{
    std::string name;
    for (std::size_t k = 0; k < width; ++k, i /= 26)
        name += char('a' + i % 26);
    return name;
}

// Pieces made by `piece(i)` until the next one would pass `size` bytes.
template <typename F>
std::string numbered(std::size_t size, F piece)
{
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0;; ++i) {
        std::string const next = piece(i);
        if (text.size() + next.size() > size)
            return text;
        text += next;
    }
}

// The chain's sheets: each imports the next and is filled to the size limit with a comment.
inline std::string chainSheet(std::size_t index, std::size_t size)
{
    std::string const head = fmt::format("@import url('chain{}.css');\nA{{b:{}}}\n/*", index + 1, index);
    return head + std::string(size - head.size() - 2, 'x') + "*/";
}

inline HostileShape const s_hostileShapes[] = {
    {"unclosed comments", [](std::size_t n) { return repeat("/*", n); }},
    {"top-level error every 3 bytes", [](std::size_t n) { return repeat(".x\n", n); }},
    {"one selector of 2M parts", [](std::size_t n) { return "A" + repeat(" B", n - 16) + " { x: 1; }"; }},
    {"one selector of 800k parent parts", [](std::size_t n) { return repeat("A :: ", n - 16) + "B { x: 1; }"; }},
    {"4 MiB of blanks in a selector", [](std::size_t n) { return "A" + std::string(n - 16, ' ') + "{ x: 1; }"; }},
    {"closing brace on every line", [](std::size_t n) { return repeat("}\n", n); }},
    {"rule every 6 bytes", [](std::size_t n) { return repeat("A{b:1}", n); }},
    {"one rule of 1M declarations", [](std::size_t n) { return "A{" + repeat("b:1;", n - 8) + "}"; }},
    {"one rule of 2M selectors", [](std::size_t n) { return "A" + repeat(",A", n - 8) + "{b:1}"; }},
    {"attribute error every 3 bytes", [](std::size_t n) { return "A" + repeat("[x]", n - 16) + "{b:1}"; }},
    {"value error in every rule", [](std::size_t n) { return repeat("A{b:rgb(1)}", n); }},
    {"import chain of 20 sheets of 4 MiB", [](std::size_t n) { return chainSheet(0, n); },
     [](fs::path const& sheets, std::size_t n) {
         for (std::size_t i = 1; i < 20; ++i)
             std::ofstream(sheets / fmt::format("chain{}.css", i), std::ios::binary) << chainSheet(i, n);
     }},
    {"250k distinct constants",
     [](std::size_t n) { return numbered(n, [](std::size_t i) { return "@define $" + letters(i, 4) + " 1;\n"; }); }},
    {"466k distinct attribute names in one selector",
     [](std::size_t n) {
         return "A" + numbered(n - 8, [](std::size_t i) { return "[" + letters(i, 5) + "=x]"; }) + "{b:1}";
     }},
    {"600k distinct states in one selector",
     [](std::size_t n) {
         return "A" + numbered(n - 8, [](std::size_t i) { return ":s" + letters(i, 5); }) + "{b:1}";
     }},
    {"2 MB constant in every declaration of a rule",
     [](std::size_t n) { return "@define $u " + std::string(n / 2, 'u') + ";\nA{" + repeat("x:$u;", n / 2 - 16) + "}"; }},
    {"1 MB url constant as the image of every rule",
     [](std::size_t n) {
         return "@define $n url('" + std::string(n / 4, 'n') + "');\n" + repeat("A{image:$n}", n / 4 * 3 - 32);
     }},
    {"2 MB attribute value in a selector of many declarations",
     [](std::size_t n) { return "A[a=" + std::string(n / 2, 'v') + "]{" + repeat("b:1;", n / 2 - 16) + "}"; }},
    {"64-part selectors with 1 kB attribute values, 280 declarations each",
     [](std::size_t n) {
         std::string const part = "P[a=" + std::string(1000, 'v') + "] ";
         std::string selector;
         for (int i = 0; i < 63; ++i)
             selector += part;
         std::string const rule = selector + "B{" + repeat("b:1;", 280) + "}\n";
         return repeat(rule, n);
     }},
    {"190 kB sheet: 10 kB attribute value in a selector of 45k declarations",
     [](std::size_t) { return "A[a=" + std::string(10000, 'v') + "]{" + repeat("b:1;", 4 * 45000) + "}"; }},
};

} // namespace ZV::ZWL::bench
