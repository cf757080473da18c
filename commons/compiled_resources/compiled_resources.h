#pragma once
// Resource data built into the program (cmake/ZvCompiledResources.cmake), found by name or by
// type and index. The tables are filled at static initialisation by the generated sources and
// only read afterwards, so lookups are safe on any thread once main has started.

#include "commons/array_ref/array_ref.h"
#include "commons/symbol/Symbol.h"

#include <cstdint>

namespace zv::compiled_resources {

// The key of the type-and-index table and its hash: the type's hash × 0x9e3779b97f4a8000 plus
// the index, in unsigned 64-bit arithmetic.
struct type_index_key {
    zv::symbol type;
    std::uint32_t index;
    bool operator==(type_index_key const& other) const = default;
};

struct type_index_key_hash {
    static std::uint64_t combine(std::uint64_t typeHash, std::uint32_t index)
    {
        return typeHash * 0x9e3779b97f4a8000ull + index;
    }
    std::size_t operator()(type_index_key const& key) const { return combine(key.type.hash(), key.index); }
};

// The data registered under the name, or under (type, index). Throw std::runtime_error
// "resource not found" when there is none.
zv::array_ref<unsigned char const> resolve_resource_data(zv::symbol name);
zv::array_ref<unsigned char const> resolve_resource_data(zv::symbol type, unsigned int index);

// Registration, for the generated sources at static initialisation: the data must live until
// exit. A later registration under the same key replaces the earlier one.
void register_resource_data(zv::symbol name, zv::array_ref<unsigned char const> data);
void register_resource_data(zv::symbol type, unsigned int index,
                            zv::array_ref<unsigned char const> data);

} // namespace zv::compiled_resources
