#pragma once
// Hostile picture files of the skin benchmark: PNG chunks that inflate or claim far more than
// their file holds, JPEG segments and colour profiles that cost far more than their bytes, and
// pictures that decode whole and then fail. Benchmark code only.

#include "ui/picture/readers/TestImages.h"
#include "updater/bench/HostileFiles.h"

#include <cstring>

namespace ZV::bench {

namespace TestImages = ZV::UIA::TestImages;

// The PNG with `count` zTXt chunks before its image data, each inflating to `textBytes`.
inline Bytes pngWithTextChunks(Bytes const& png, int count, uint32_t textBytes)
{
    Bytes data{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}; // keyword, compression method 0
    Bytes const text = DeflatedStream().run('x', textBytes).finish();
    data.insert(data.end(), text.begin(), text.end());
    Bytes const chunk = TestImages::pngChunk("zTXt", data);
    Bytes chunks;
    for (int i = 0; i < count; ++i)
        chunks.insert(chunks.end(), chunk.begin(), chunk.end());
    return TestImages::withPngChunk(png, chunks);
}

// The PNG with `count` chunks of a private type, each of 2^31 - 1 zero bytes (the largest a
// chunk may hold, with its right CRC), before the first chunk of the type: a sparse file.
inline void writePngWithHugeChunks(std::string const& path, Bytes const& png, char const (&before)[5], int count)
{
    constexpr uint32_t kLength = 0x7FFFFFFF;
    char const type[5] = "prIv"; // ancillary, private, safe to copy
    Bytes header;
    appendBigEndian32(header, kLength);
    header.insert(header.end(), type, type + 4);
    Bytes crc;
    appendBigEndian32(crc, uint32_t(crcOfZeros(crc32(0, header.data() + 4, 4), kLength)));
    std::size_t const insertAt = TestImages::pngChunkOffset(png, before);
    std::vector<std::pair<uint64_t, Bytes>> pieces{{0, Bytes(png.begin(), png.begin() + std::ptrdiff_t(insertAt))}};
    uint64_t offset = insertAt;
    for (int i = 0; i < count; ++i, offset += 12 + uint64_t(kLength)) {
        pieces.emplace_back(offset, header);
        pieces.emplace_back(offset + 8 + kLength, crc);
    }
    pieces.emplace_back(offset, Bytes(png.begin() + std::ptrdiff_t(insertAt), png.end()));
    writeSparse(path, pieces, offset + (png.size() - insertAt));
}

// A PNG of 106 bytes: its header, then an sPLT chunk whose length claims `claimed` bytes and
// whose palette the file ends in.
inline Bytes pngClaimingSuggestedPalette(uint32_t claimed)
{
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, 16);
    appendBigEndian32(header, 16);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    Bytes const ihdr = TestImages::pngChunk("IHDR", header);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    appendBigEndian32(png, claimed);
    png.insert(png.end(), {'s', 'P', 'L', 'T', 'p', 0, 8});
    png.resize(106, 0x40);
    return png;
}

// The last chunk of the PNG (its end chunk) with a wrong CRC: a decoder reads the whole image
// before it finds that.
inline Bytes pngWithBrokenLastChecksum(Bytes png)
{
    png.back() ^= 0xFF;
    return png;
}

// An ICC v4 RGB input profile whose device-to-PCS pipeline (the floating-point D2B0 tag, which
// Little CMS reads before A2B0) holds `stages` identity matrices, in 8 bytes a stage: the tests'
// profile of one such stage, its position table then made to name that stage `stages` times.
inline Bytes profileOfStages(uint32_t stages)
{
    Bytes icc = TestImages::linearRgbProfileWithStages(1);

    // The tag moves to the end: its header with the new count, the positions, the one stage.
    uint32_t const tags = bigEndian32(&icc[128]);
    for (uint32_t t = 0; t < tags; ++t) {
        std::size_t const entry = 132 + 12 * std::size_t(t);
        if (std::memcmp(&icc[entry], "D2B0", 4) != 0)
            continue;
        uint32_t const at = bigEndian32(&icc[entry + 4]), size = bigEndian32(&icc[entry + 8]);
        uint32_t const stageAt = bigEndian32(&icc[at + 16]), stageSize = bigEndian32(&icc[at + 20]);
        Bytes tag(icc.begin() + at, icc.begin() + at + 16);
        putBigEndian32(&tag[12], stages);
        uint32_t const firstStage = 16 + 8 * stages;
        for (uint32_t i = 0; i < stages; ++i) {
            appendBigEndian32(tag, firstStage);
            appendBigEndian32(tag, stageSize);
        }
        tag.insert(tag.end(), icc.begin() + at + stageAt, icc.begin() + at + size);
        icc.resize((icc.size() + 3) & ~std::size_t(3));
        putBigEndian32(&icc[entry + 4], uint32_t(icc.size()));
        putBigEndian32(&icc[entry + 8], uint32_t(tag.size()));
        icc.insert(icc.end(), tag.begin(), tag.end());
        putBigEndian32(&icc[0], uint32_t(icc.size()));
    }
    return icc;
}

// A JPEG of 64 by 64 pixels stored as RGB (so that its profile applies), the profile embedded
// in APP2 pieces.
inline Bytes jpegWithProfile(Bytes const& profile)
{
    constexpr std::size_t kPiece = 65519; // the most an APP2 segment holds after the piece header
    TestImages::JpegParams params;
    params.width = params.height = 64;
    params.pixel = {40, 120, 200};
    params.stored = JCS_RGB;
    int const count = int((profile.size() + kPiece - 1) / kPiece);
    for (int i = 0; i < count; ++i) {
        auto const from = profile.begin() + std::ptrdiff_t(std::size_t(i) * kPiece);
        params.app2.push_back(TestImages::iccPiece(
            i + 1, count, Bytes(from, from + std::ptrdiff_t(std::min(kPiece, std::size_t(profile.end() - from))))));
    }
    return TestImages::writeJpeg(params);
}

// A JPEG of 64 by 64 pixels with `count` APP2 segments of the largest size that are no profile
// piece (zeros: a sparse file holds them in little space).
inline Bytes jpegWithForeignApp2(int count)
{
    TestImages::JpegParams params;
    params.width = params.height = 64;
    params.pixel = {40, 120, 200};
    params.app2.assign(std::size_t(count), Bytes(65533, 0));
    return TestImages::writeJpeg(params);
}

// A grey JPEG of 64 by 64 pixels, below `bound` bytes, whose header holds as many APP2 segments
// as fit, each only the header of a profile piece without profile bytes: a decoder that kept
// every piece would keep them all.
inline Bytes greyJpegWithEmptyProfilePieces(std::size_t bound)
{
    constexpr std::size_t kSegment = 2 + 2 + 14; // marker, length, piece header
    TestImages::JpegParams params;
    params.width = params.height = 64;
    params.components = 1;
    params.input = params.stored = JCS_GRAYSCALE;
    params.pixel = {128};
    Bytes const plain = TestImages::writeJpeg(params);
    return TestImages::withEmptyProfilePieces(plain, (bound - 1 - plain.size()) / kSegment);
}

// A CMYK JPEG of the size (about 250 KB at 2048) with the tests' CMYK profile, its pixels a gentle
// pattern, that fails at its end: the whole picture is decoded and colour-managed for nothing.
inline Bytes cmykJpegFailingAtItsEnd(int size)
{
    TestImages::JpegParams params;
    params.width = params.height = size;
    params.components = 4;
    params.input = params.stored = JCS_CMYK;
    params.pixel = {30, 90, 150, 20};
    params.pattern = true;
    params.patternScale = 256;
    params.quality = 75;
    params.app2 = TestImages::iccPieces(TestImages::naiveCmykProfile());
    return TestImages::withSecondFrameHeader(TestImages::writeJpeg(params));
}

// An arithmetic-coded progressive JPEG of the size, its pixels varied so that every scan is
// long.
inline Bytes arithmeticProgressiveJpeg(int size)
{
    TestImages::JpegParams params;
    params.width = params.height = size;
    params.pixel = {90, 160, 30};
    params.pattern = true;
    params.progressive = true;
    params.arithmetic = true;
    params.quality = 90;
    return TestImages::writeJpeg(params);
}

} // namespace ZV::bench
