// Hostile message catalogues: any bytes must load or be refused without reading outside them
// or allocating more than they could hold.
#include "gp/gettext/GetText.h"
#include "gp/stream/MemoryStream.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // A copy of exactly the input, so that the sanitizer sees any read past it.
    std::vector<unsigned char> bytes(data, data + size);
    ZV::GP::MemoryStream stream;
    stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
    ZV::GP::GetTextLoader loader;
    loader.loadDomain(stream);
    loader.getLoadedText("Cancel");
    return 0;
}
