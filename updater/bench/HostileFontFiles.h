#pragma once
// Hostile font files of the skin benchmark: small files of font formats FreeType inflates (WOFF,
// PCF compressed with gzip) that grow to hundreds of megabytes or gigabytes on the way. Benchmark
// code only.

#include "updater/bench/HostileFiles.h"

namespace ZV::bench {

// A WOFF file of one table of `tableBytes` zeros, deflated (about a thousandth of its size).
inline Bytes woffInflatingTo(uint32_t tableBytes)
{
    Bytes const table = DeflatedStream().run(0, tableBytes).finish();
    constexpr uint32_t kHeader = 44, kDirectory = 20;
    uint32_t const padded = uint32_t((table.size() + 3) & ~std::size_t(3));
    Bytes woff{'w', 'O', 'F', 'F'};
    appendBigEndian32(woff, 0x00010000);                           // flavour: TrueType
    appendBigEndian32(woff, kHeader + kDirectory + padded);        // length
    woff.insert(woff.end(), {0, 1, 0, 0});                         // one table, reserved
    appendBigEndian32(woff, 12 + 16 + ((tableBytes + 3) & ~3u));   // the sfnt's size
    woff.insert(woff.end(), {0, 1, 0, 0});                         // version 1.0
    woff.resize(kHeader);                                          // no metadata, no private data
    woff.insert(woff.end(), {'g', 'l', 'y', 'f'});
    appendBigEndian32(woff, kHeader + kDirectory);                 // offset
    appendBigEndian32(woff, uint32_t(table.size()));               // compressed length
    appendBigEndian32(woff, tableBytes);                           // original length
    appendBigEndian32(woff, 0);                                    // checksum
    woff.insert(woff.end(), table.begin(), table.end());
    woff.resize(kHeader + kDirectory + padded);
    return woff;
}

// A gzip stream of a PCF font whose one table (its properties) starts `tableOffset` bytes in,
// zeros before it: FreeType's PCF driver inflates all of them to reach it.
inline Bytes gzipPcfWithTableAt(uint32_t tableOffset)
{
    constexpr uint32_t kProperties = 1, kTableSize = 16;
    Bytes head{1, 'f', 'c', 'p'};
    for (uint32_t field : {1u, kProperties, 0u, kTableSize, tableOffset})
        appendLittleEndian32(head, field);
    return DeflatedStream(true)
        .bytes(head)
        .run(0, tableOffset - head.size())
        .bytes(Bytes(kTableSize, 0))
        .finish();
}

} // namespace ZV::bench
