#pragma once
// zv::symbol: a process-wide interned byte string. Every distinct byte string is stored once in
// one table that lives until the process ends, so two symbols are equal exactly when they refer
// to the same entry: equality, hashing and ordering never read the text.
//
// Interning (the constructors that take text) may run on any thread; one mutex serialises the
// table. Reading a symbol takes no lock: entries never change and are freed only at process exit,
// after which no symbol's text may be read.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zv {

class symbol {
public:
    // One entry of the table.
    struct symbol_data {
        symbol_data* next;        // the next entry of the same bucket
        const std::string text;   // the bytes exactly as interned, NUL bytes included
        const std::uint64_t hash; // CityHash64 of text
    };

    // The empty symbol; the same entry as any empty text interned.
    symbol();
    // Interns the string's bytes (its full length).
    symbol(const std::string& text);
    // Interns exactly length bytes at text. Throws std::bad_alloc (or std::length_error), leaving
    // the table unchanged, when the entry cannot be made.
    symbol(const char* text, unsigned long length);

    // The text; valid until process exit.
    const std::string& string() const { return m_data->text; }
    // CityHash64 of the text, computed once when the entry was made.
    std::uint64_t hash() const { return m_data->hash; }

    // The same entry.
    bool operator==(const symbol& other) const { return m_data == other.m_data; }
    // strcmp of the texts is 0 (so both sides end at their first NUL). A null text is unequal.
    bool operator==(const char* text) const;

    // The entry's address, which orders symbols (stable within a run, not alphabetical).
    const symbol_data* data() const { return m_data; }

private:
    explicit symbol(const symbol_data* data) : m_data(data) {}
    friend const symbol& get_empty_symbol();

    const symbol_data* m_data;
};

// The entry of the empty text, made on first use.
const symbol& get_empty_symbol();

} // namespace zv

template <>
struct std::hash<zv::symbol> {
    std::size_t operator()(const zv::symbol& s) const noexcept { return s.hash(); }
};

template <>
struct std::equal_to<zv::symbol> {
    bool operator()(const zv::symbol& a, const zv::symbol& b) const noexcept { return a == b; }
};

// Ordered containers keyed by symbols iterate in the order of the entries' addresses.
template <>
struct std::less<zv::symbol> {
    bool operator()(const zv::symbol& a, const zv::symbol& b) const noexcept
    {
        return reinterpret_cast<std::uintptr_t>(a.data()) < reinterpret_cast<std::uintptr_t>(b.data());
    }
};

// Formats the text exactly as fmt formats a string view (fill, alignment, width, precision, "s").
template <>
struct fmt::formatter<zv::symbol> : fmt::formatter<fmt::string_view> {
    template <typename FormatContext>
    auto format(const zv::symbol& s, FormatContext& ctx) const
    {
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(s.string()), ctx);
    }
};
