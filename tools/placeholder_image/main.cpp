// Writes a placeholder firmware image (platform/firmware/PlaceholderImage.h) to a file: the
// build embeds it in place of a real image when it has none.
// Usage: placeholder_image <output file> <size in bytes> <bcdDevice version, e.g. 0x0037>

#include "platform/firmware/PlaceholderImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output file> <size> <bcdDevice version>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    unsigned long long const size = std::strtoull(argv[2], &end, 0);
    bool const sizeValid = *end == '\0' && size >= platform::firmware::kPlaceholderHeaderSize && size <= 0xFFFFFFFFu;
    unsigned long const version = std::strtoul(argv[3], &end, 0);
    if (!sizeValid || *end != '\0' || version > 0xFFFF) {
        std::fprintf(stderr, "%s: invalid size %s or version %s\n", argv[0], argv[2], argv[3]);
        return 2;
    }
    auto const image = platform::firmware::makePlaceholderImage(size, static_cast<std::uint16_t>(version));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
