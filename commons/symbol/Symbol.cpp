#include "commons/symbol/Symbol.h"

#include "commons/symbol/CityHash.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace zv {

namespace {

// The one table: a fixed number of buckets chosen by the low bits of the hash, never rehashed.
class symbol_table {
public:
    static constexpr std::size_t kBuckets = 4096;

    symbol_table() { m_buckets.fill(nullptr); }

    // Entries are freed only at process exit.
    ~symbol_table()
    {
        for (symbol::symbol_data*& head : m_buckets) {
            while (head) {
                symbol::symbol_data* entry = head;
                head = entry->next;
                delete entry;
            }
        }
    }

    symbol_table(const symbol_table&) = delete;
    symbol_table& operator=(const symbol_table&) = delete;

    const symbol::symbol_data* intern(const char* text, std::size_t length)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t hash = CityHash64(text, length);
        symbol::symbol_data*& head = m_buckets[hash & (kBuckets - 1)];
        for (const symbol::symbol_data* entry = head; entry; entry = entry->next) {
            if (entry->text.size() == length && (length == 0 || std::memcmp(entry->text.data(), text, length) == 0))
                return entry;
        }
        // Made completely before it is linked, so a throwing allocation leaves the table as it was.
        auto entry = std::make_unique<symbol::symbol_data>(symbol::symbol_data{head, std::string(text, length), hash});
        head = entry.release();
        return head;
    }

private:
    std::array<symbol::symbol_data*, kBuckets> m_buckets;
    std::mutex m_mutex;
};

symbol_table& get_symbol_table()
{
    static symbol_table s_symboltable;
    return s_symboltable;
}

} // namespace

const symbol& get_empty_symbol()
{
    static const symbol s_empty_symbol(get_symbol_table().intern("", 0));
    return s_empty_symbol;
}

symbol::symbol() : m_data(get_empty_symbol().m_data) {}

symbol::symbol(const std::string& text) : m_data(get_symbol_table().intern(text.data(), text.size())) {}

symbol::symbol(const char* text, unsigned long length) : m_data(get_symbol_table().intern(text, length)) {}

bool symbol::operator==(const char* text) const
{
    return text && std::strcmp(text, m_data->text.c_str()) == 0;
}

} // namespace zv
