#pragma once
// Picture files made in the tests with the real encoders (libpng, libjpeg) and Little CMS,
// so that no fixture is copied from elsewhere. Test code only.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include "gp/stream/MemoryStream.h"

namespace ZV::UIA::TestImages {

using Bytes = std::vector<uint8_t>;

// A read-only stream over bytes the caller keeps alive.
struct ByteStream : ZV::GP::MemoryStream {
  explicit ByteStream(Bytes& bytes, ZV::GP::Endian::eByteOrder order = ZV::GP::Endian::eLittleEndian) {
    getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
    setByteOrder(order);
  }
};

struct PngParams {
  PngParams(int w, int h, int type, int depth, Bytes px, std::vector<png_color> pal = {})
      : width(w), height(h), colourType(type), bitDepth(depth), pixels(std::move(px)), palette(std::move(pal)) {}
  int width = 2, height = 2, colourType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
  Bytes pixels;                    // rows as libpng expects them for the type and depth
  std::vector<png_color> palette;  // colour type 3
  Bytes trnsAlpha;                 // palette alphas
  bool trnsColour = false;         // colour types 0 and 2: tRNS of trnsValue
  png_color_16 trnsValue{};
};

inline Bytes writePng(const PngParams& params) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write");
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<Bytes*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, params.width, params.height, params.bitDepth, params.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!params.palette.empty()) png_set_PLTE(png, info, params.palette.data(), int(params.palette.size()));
  if (!params.trnsAlpha.empty()) png_set_tRNS(png, info, params.trnsAlpha.data(), int(params.trnsAlpha.size()), nullptr);
  if (params.trnsColour) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&params.trnsValue));
  png_write_info(png, info);
  const size_t rowBytes = params.pixels.size() / size_t(params.height);
  for (int y = 0; y < params.height; ++y) png_write_row(png, const_cast<uint8_t*>(params.pixels.data() + y * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

inline Bytes joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A PNG chunk of the type and data, with its length and checksum.
inline Bytes pngChunk(const char (&type)[5], const Bytes& data) {
  Bytes out(12 + data.size());
  auto putWord = [&](size_t at, uLong value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
  };
  putWord(0, uLong(data.size()));
  std::memcpy(out.data() + 4, type, 4);
  std::copy(data.begin(), data.end(), out.begin() + 8);
  putWord(8 + data.size(), crc32(crc32(0, nullptr, 0), out.data() + 4, uInt(4 + data.size())));
  return out;
}

// The offset of the first chunk of the type in the PNG; its size when there is none.
inline size_t pngChunkOffset(const Bytes& png, const char (&type)[5]) {
  for (size_t at = 8; at + 8 <= png.size();) {
    if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
    at += 12 + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3]);
  }
  return png.size();
}

// The PNG with the chunk (or several) put before its first IDAT chunk, or before IEND; unchanged
// when it has no such chunk.
inline Bytes withPngChunk(const Bytes& png, const Bytes& chunk, bool afterImageData = false) {
  const size_t at = pngChunkOffset(png, afterImageData ? "IEND" : "IDAT");
  if (at == png.size()) return png;
  Bytes out(png.begin(), png.begin() + std::ptrdiff_t(at));
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.end());
  return out;
}

// zlib's stream of the bytes, as zTXt, iTXt and iCCP chunks hold it.
inline Bytes deflated(const Bytes& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  Bytes out(size);
  compress(out.data(), &size, bytes.data(), uLong(bytes.size()));
  out.resize(size);
  return out;
}

struct JpegParams {
  int width = 16, height = 16, components = 3;
  J_COLOR_SPACE input = JCS_RGB;  // what the pixels are
  J_COLOR_SPACE stored = JCS_YCbCr;  // how the file stores them
  bool adobeMarker = true;        // for CMYK
  Bytes pixel;                    // one pixel, repeated over the whole image
  std::vector<Bytes> app2;        // APP2 payloads, written in order
  int quality = 100;
  bool pattern = false;           // vary the pixel by position, so that the scan data is long
  int patternScale = 1;           // positions per step of the pattern: gentler slopes compress well
  bool progressive = false;       // the library's simple progression script
  std::vector<jpeg_scan_info> scanScript;  // else, when not empty, this progression script
  bool arithmetic = false;        // arithmetic coding in place of Huffman coding
};

inline Bytes writeJpeg(const JpegParams& params) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = params.width;
  cinfo.image_height = params.height;
  cinfo.input_components = params.components;
  cinfo.in_color_space = params.input;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, params.stored);
  jpeg_set_quality(&cinfo, params.quality, TRUE);
  if (params.stored == JCS_CMYK) cinfo.write_Adobe_marker = params.adobeMarker;
  if (params.progressive) jpeg_simple_progression(&cinfo);
  if (!params.scanScript.empty()) {
    cinfo.scan_info = params.scanScript.data();
    cinfo.num_scans = int(params.scanScript.size());
  }
  cinfo.arith_code = params.arithmetic;
  jpeg_start_compress(&cinfo, TRUE);
  for (const Bytes& m : params.app2) jpeg_write_marker(&cinfo, JPEG_APP0 + 2, m.data(), unsigned(m.size()));
  Bytes row;
  while (cinfo.next_scanline < cinfo.image_height) {
    row.clear();
    for (int x = 0; x < params.width; ++x) {
      const unsigned step = (x * 7 + cinfo.next_scanline * 13) / unsigned(params.patternScale);
      for (uint8_t v : params.pixel) row.push_back(params.pattern ? uint8_t(v + step) : v);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

// The JPEG with its last scan (its SOS segment and the coded data after it) repeated `copies`
// more times before the end marker: a file of many scans, each a pass over the whole picture,
// which the decoder takes with a warning per repeated scan. Unchanged when there is no scan.
inline Bytes withRepeatedLastScan(const Bytes& jpeg, int copies) {
  size_t lastScan = 0, scanEnd = 0;
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xD9) break;
    size_t next = at + 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    if (marker == 0xDA) {
      // Coded data runs to the next marker other than a stuffed zero or a restart marker.
      while (next + 1 < jpeg.size() &&
             !(jpeg[next] == 0xFF && jpeg[next + 1] != 0x00 && (jpeg[next + 1] < 0xD0 || jpeg[next + 1] > 0xD7)))
        ++next;
      lastScan = at;
      scanEnd = next;
    }
    at = next;
  }
  if (scanEnd == 0) return jpeg;
  Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(scanEnd));
  for (int i = 0; i < copies; ++i) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(lastScan), jpeg.begin() + std::ptrdiff_t(scanEnd));
  out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(scanEnd), jpeg.end());
  return out;
}

// The JPEG with a copy of its frame header before its end marker: the decoder meets it only
// after every row is decoded, and fails there. Unchanged when it has no baseline frame header.
inline Bytes withSecondFrameHeader(const Bytes& jpeg) {
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF; at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]))
    if (jpeg[at + 1] == 0xC0) {
      const auto frame = jpeg.begin() + std::ptrdiff_t(at);
      const Bytes header(frame, frame + 2 + std::ptrdiff_t(size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]));
      Bytes out(jpeg.begin(), jpeg.end() - 2);
      out.insert(out.end(), header.begin(), header.end());
      out.insert(out.end(), jpeg.end() - 2, jpeg.end());
      return out;
    }
  return jpeg;
}

// A JPEG of 16 by 16 pixels whose frame header claims the size (each below 65536): its scan is
// far too short, the file a few hundred bytes.
inline Bytes jpegClaiming(int width, int height) {
  JpegParams params;
  params.pixel = {200, 100, 50};
  Bytes jpeg = writeJpeg(params);
  for (size_t at = 2; at + 9 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
      jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
      jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
      break;
    }
  return jpeg;
}

// An ICC profile piece as embedded in JPEG (ICC.1 annex B.4): identifier, sequence number,
// piece count, data.
inline Bytes iccPiece(int seq, int count, const Bytes& data) {
  Bytes out(14 + data.size());
  std::memcpy(out.data(), "ICC_PROFILE", 12);
  out[12] = uint8_t(seq);
  out[13] = uint8_t(count);
  std::copy(data.begin(), data.end(), out.begin() + 14);
  return out;
}

// The JPEG with `count` APP2 segments after its start marker that are profile pieces holding no
// profile bytes, their sequence numbers running through 1 to 255 again and again: 18 bytes a
// segment, each of which a decoder that keeps every piece keeps.
inline Bytes withEmptyProfilePieces(const Bytes& jpeg, size_t count) {
  constexpr size_t kSegment = 18;  // marker, length, identifier, sequence number, count
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.reserve(jpeg.size() + count * kSegment);
  for (size_t i = 0; i < count; ++i) {
    const Bytes piece = iccPiece(int(i % 255 + 1), 255, {});
    out.insert(out.end(), {0xFF, JPEG_APP0 + 2, 0, uint8_t(piece.size() + 2)});
    out.insert(out.end(), piece.begin(), piece.end());
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// The profile as embedded in JPEG: pieces of at most 65,519 bytes (a segment's most) numbered
// from 1.
inline std::vector<Bytes> iccPieces(const Bytes& profile) {
  constexpr size_t kMost = 65519;
  const size_t count = (profile.size() + kMost - 1) / kMost;
  std::vector<Bytes> pieces;
  for (size_t i = 0; i < count; ++i) {
    const auto from = profile.begin() + std::ptrdiff_t(i * kMost);
    pieces.push_back(iccPiece(int(i + 1), int(count), Bytes(from, from + std::ptrdiff_t(std::min(kMost, profile.size() - i * kMost)))));
  }
  return pieces;
}

inline Bytes saveProfile(cmsHPROFILE profile) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(profile, nullptr, &n);
  Bytes out(n);
  cmsSaveProfileToMem(profile, out.data(), &n);
  cmsCloseProfile(profile);
  return out;
}

// sRGB primaries with linear (gamma 1.0) curves: a value of 128 means linear half intensity,
// which is about 188 in sRGB.
inline cmsHPROFILE openLinearRgbProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  return p;
}

inline Bytes linearRgbProfile() { return saveProfile(openLinearRgbProfile()); }

// A CMYK input profile whose table maps inks to Lab by the naive subtractive model.
inline Bytes naiveCmykProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigInputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
  cmsStageSampleCLut16bit(
      clut,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        const double k = 1.0 - in[3] / 65535.0;
        cmsUInt16Number rgb[3];
        for (int i = 0; i < 3; ++i) rgb[i] = cmsUInt16Number((1.0 - in[i] / 65535.0) * k * 65535.0 + 0.5);
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, out, 1);
        return TRUE;
      },
      toLab, 0);
  // lutAtoBType holds a table only between curves: identity ones here.
  cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(pipe, cmsAT_END, clut);
  cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(p, cmsSigAToB0Tag, pipe);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipe);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return saveProfile(p);
}

// The linear RGB profile with a D2B0 tag (multiProcessElementType) of `stages` identity
// matrices, which Little CMS would take for the transform before the profile's own curves.
inline Bytes linearRgbProfileWithStages(int stages) {
  cmsHPROFILE p = openLinearRgbProfile();
  cmsSetProfileVersion(p, 4.3);
  cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
  const cmsFloat64Number identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < stages; ++i) cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, identity, nullptr));
  cmsWriteTag(p, cmsSigDToB0Tag, pipe);
  cmsPipelineFree(pipe);
  return saveProfile(p);
}

// The naive CMYK profile whose table claims `grid` points on each of its four inputs: a table
// of grid^4 x 3 entries that the profile does not hold.
inline Bytes cmykProfileClaimingTable(int grid) {
  Bytes p = naiveCmykProfile();
  auto word = [&](size_t at) { return size_t(p[at]) << 24 | size_t(p[at + 1]) << 16 | size_t(p[at + 2]) << 8 | p[at + 3]; };
  for (size_t i = 0, count = word(128); i < count; ++i) {
    const size_t entry = 132 + 12 * i;
    if (word(entry) != cmsSigAToB0Tag) continue;
    const size_t table = word(entry + 4) + word(word(entry + 4) + 24);  // lutAtoBType: offset of its table
    for (int input = 0; input < 4; ++input) p[table + size_t(input)] = uint8_t(grid);
  }
  return p;
}

} // namespace ZV::UIA::TestImages
