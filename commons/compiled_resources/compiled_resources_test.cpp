/*
 * Checks resource lookup against data embedded into the test program: misses in either table throw
 * with the documented message, embedded bytes come back exactly, including a NUL and a 0xff byte,
 * and the type-and-index hash follows its formula.
 */
#include "commons/compiled_resources/compiled_resources.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using zv::compiled_resources::resolve_resource_data;

// Builds the text with an explicit length so that embedded NULs are kept rather than ending it.
std::string text(zv::array_ref<unsigned char const> data)
{
    return std::string(reinterpret_cast<char const*>(data.data()), data.size());
}

TEST(CompiledResources, MissesThrowResourceNotFound)
{
    // Unary plus turns each captureless lambda into a plain function pointer, so both share one
    // type in the initializer list.
    for (auto lookup : {+[] { resolve_resource_data(zv::symbol("no such resource")); },
                        +[] { resolve_resource_data(zv::symbol("TTFd"), 128); }}) {
        try {
            lookup();
            FAIL() << "no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "resource not found");
        }
    }
}

// The test program embeds fixtures/greeting.bin under a name and under a type and index, and an
// empty file (commons/CMakeLists.txt).
TEST(CompiledResources, EmbeddedFilesAreFoundWithTheirExactBytes)
{
    // The length 17 must be given: read as a C string, the literal would stop at its \0 after 9
    // bytes.
    EXPECT_EQ(text(resolve_resource_data(zv::symbol("greeting"))), std::string("compiled \0\xff bytes", 17));
    EXPECT_EQ(text(resolve_resource_data(zv::symbol("TEST"), 7)), std::string("compiled \0\xff bytes", 17));
    // A neighbouring index and a type one letter off both miss, so the key compares both fields.
    EXPECT_THROW(resolve_resource_data(zv::symbol("TEST"), 8), std::runtime_error);
    EXPECT_THROW(resolve_resource_data(zv::symbol("TESU"), 7), std::runtime_error);
    EXPECT_EQ(resolve_resource_data(zv::symbol("empty")).size(), 0u);
}

TEST(CompiledResources, TypeIndexKeyHash)
{
    // With a type hash of 1 the product is the multiplier itself, and adding index 2 changes only
    // its last digit.
    EXPECT_EQ(zv::compiled_resources::type_index_key_hash::combine(1, 2), 0x9e3779b97f4a8002ull);
    zv::symbol const type("PICT");
    EXPECT_EQ(zv::compiled_resources::type_index_key_hash()({type, 5}), type.hash() * 0x9e3779b97f4a8000ull + 5);
}

} // namespace
