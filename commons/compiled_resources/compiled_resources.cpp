/*
 * Keeps two process-wide tables of embedded resource data, one keyed by name and one by type and
 * index, and answers lookups against them. Registration assigns into a table, so a repeated key
 * overwrites the earlier entry. Both lookups share one helper that throws when the key is absent.
 */
#include "commons/compiled_resources/compiled_resources.h"

#include <stdexcept>
#include <unordered_map>

namespace zv::compiled_resources {
namespace {

using resource_map = std::unordered_map<zv::symbol, zv::array_ref<unsigned char const>>;
using type_index_resource_map =
    std::unordered_map<type_index_key, zv::array_ref<unsigned char const>, type_index_key_hash>;

// A load factor of 1.0 keeps lookups near one entry per bucket.
template <typename Map>
Map make_table()
{
    Map map;
    map.max_load_factor(1.0f);
    return map;
}

// Function-local static, built at the first call, whether that is a registration or a lookup, so a
// generated source registering during its own static initialisation never meets an unbuilt table.
resource_map& get_resource_map()
{
    static resource_map g_map = make_table<resource_map>();
    return g_map;
}

type_index_resource_map& get_type_index_resource_map()
{
    static type_index_resource_map g_map = make_table<type_index_resource_map>();
    return g_map;
}

// Returns the stored view, pointer and size; a miss throws rather than yielding an empty view.
template <typename Map, typename Key>
zv::array_ref<unsigned char const> find(Map const& map, Key const& key)
{
    auto const found = map.find(key);
    if (found == map.end())
        throw std::runtime_error("resource not found");
    return found->second;
}

} // namespace

zv::array_ref<unsigned char const> resolve_resource_data(zv::symbol name)
{
    return find(get_resource_map(), name);
}

zv::array_ref<unsigned char const> resolve_resource_data(zv::symbol type, unsigned int index)
{
    return find(get_type_index_resource_map(), type_index_key{type, index});
}

void register_resource_data(zv::symbol name, zv::array_ref<unsigned char const> data)
{
    // operator[] inserts an empty view and then overwrites it, so a second registration under the
    // same name replaces the first.
    get_resource_map()[name] = data;
}

void register_resource_data(zv::symbol type, unsigned int index,
                            zv::array_ref<unsigned char const> data)
{
    get_type_index_resource_map()[type_index_key{type, index}] = data;
}

} // namespace zv::compiled_resources
