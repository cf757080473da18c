// JPEG through the IJG library (libjpeg-turbo), colour-managed to sRGB with Little CMS when an
// RGB, CMYK or YCCK file embeds an ICC profile.
#include <algorithm>
#include <bitset>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include "gp/stream/Stream.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

template <size_t BufferSize>
struct JPGSourceManager {
  jpeg_source_mgr pub;
  ZV::GP::Stream* stream;
  JOCTET buffer[BufferSize];
};

struct JPGErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  Picture::DecodeLimits* limits;
};

struct JPGProgress {
  jpeg_progress_mgr pub;
  Picture::DecodeLimits* limits;
};

namespace {

using Source = JPGSourceManager<512>;

constexpr int kICCMarker = JPEG_APP0 + 2;
constexpr size_t kICCHeader = 14;  // "ICC_PROFILE\0", sequence number, count (ICC.1 B.4)
constexpr int kMaxICCPieces = 255;  // sequence numbers run from 1 to 255
// Bytes Little CMS may allocate for one picture's profile and transform, all its allocations
// together: it allocates a table as the profile's header claims before reading it, and a profile
// of a few kilobytes may claim half a gigabyte. Far above what a profile within
// Picture::kMaxProfileBytes needs, its tables widened to 16 bits and copied.
constexpr size_t kMaxColourBytes = size_t(32) << 20;
// Decoder working memory beyond the picture itself; progressive files of hostile sizes would
// otherwise ask for gigabytes.
constexpr long kMaxDecoderMemory = 256L << 20;

// The library's reason for giving up goes to the caller's limits, when it gave some.
void errorExitHandler(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JPGErrorManager*>(cinfo->err);
  if (error->limits) {
    char text[JMSG_LENGTH_MAX];
    error->pub.format_message(cinfo, text);
    error->limits->fail(text);
  }
  longjmp(error->jump, 1);
}

// The library's messages (warnings such as "Corrupt JPEG data", and trace messages at levels
// above 0) go to the caller's limits, never to the process's standard error.
void emitMessageHandler(j_common_ptr cinfo, int level) {
  auto* error = reinterpret_cast<JPGErrorManager*>(cinfo->err);
  if (level >= 0 || !error->limits) return;
  char text[JMSG_LENGTH_MAX];
  error->pub.format_message(cinfo, text);
  error->limits->warn(text);
}

// Called by the library between scans (and often within them): a progressive file is stopped at
// the first scan past the bound, since each scan may cost a pass over the whole picture.
void progressMonitor(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<JPGProgress*>(cinfo->progress);
  if (!cinfo->is_decompressor || !progress->limits) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= progress->limits->maxScans) return;
  progress->limits->exceeded = Picture::DecodeLimits::eScans;
  longjmp(reinterpret_cast<JPGErrorManager*>(cinfo->err)->jump, 1);
}

void initSource(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = nullptr;
  cinfo->src->bytes_in_buffer = 0;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  ZV::GP::IStorage* storage = src->stream->getStorage();
  if (!storage || !storage->isOpen()) return FALSE;
  const unsigned long n = storage->read(src->buffer, sizeof src->buffer);
  if (n == 0) {
    // Out of data (a short read leaves the storage in its error state): an end-of-image
    // marker ends the decode, as the library's own file source does.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  const size_t inBuffer = std::min<size_t>(size_t(count), src->pub.bytes_in_buffer);
  src->pub.next_input_byte += inBuffer;
  src->pub.bytes_in_buffer -= inBuffer;
  const long long rest = count - (long long)inBuffer;
  if (rest > 0 && src->stream->getStorage()) src->stream->getStorage()->seek64(rest, ZV::GP::IStorage::eSeekCurrent);
}

void jpg_term_source(j_decompress_ptr) {}

// The embedded profile, joined from its pieces (each with its header, at most one per sequence
// number); empty when there is none or when the pieces do not form one whole (disagreeing
// counts, a number above the count, or one missing).
std::vector<uint8_t> joinedProfile(const std::vector<std::vector<uint8_t>>& pieces) {
  std::map<int, const std::vector<uint8_t>*> bySequence;
  int count = -1;
  for (const std::vector<uint8_t>& piece : pieces) {
    const int seq = piece[12], n = piece[13];
    if ((count >= 0 && n != count) || seq > n) return {};
    count = n;
    bySequence[seq] = &piece;
  }
  if (count < 0 || int(bySequence.size()) != count) return {};
  std::vector<uint8_t> profile;
  for (const auto& [seq, piece] : bySequence) profile.insert(profile.end(), piece->begin() + kICCHeader, piece->end());
  return profile;
}

// The tags whose transforms are pipelines of any number of elements (multiProcessElementType),
// which Little CMS prefers to all others: a profile of a few kilobytes could make a transform of
// thousands of stages. Profiles of the other tag types have at most five.
constexpr cmsTagSignature kUnboundedTags[] = {cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag,
                                              cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag};

bool hasUnboundedTransform(cmsHPROFILE profile) {
  return std::any_of(std::begin(kUnboundedTags), std::end(kUnboundedTags),
                     [&](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

// CMYK without a profile: the plain conversion R = (1 - C)(1 - K) and so on. Adobe files store
// the inks inverted (255 means no ink), others as they are.
void cmykToBGRA(const uint8_t* in, uint8_t* out, size_t width, bool inverted) {
  for (size_t i = 0; i < width; ++i, in += 4, out += 4) {
    auto keep = [&](int n) { return uint32_t(inverted ? in[n] : 255 - in[n]); };
    const uint32_t k = keep(3);
    out[0] = uint8_t((keep(2) * k + 127) / 255);
    out[1] = uint8_t((keep(1) * k + 127) / 255);
    out[2] = uint8_t((keep(0) * k + 127) / 255);
  }
}

// Objects that must outlive the jump target: all owned by the caller of decode.
struct JPGState {
  jpeg_decompress_struct cinfo;
  // The APP2 segments that are profile pieces, each with its header, while together (headers
  // included) they stay within Picture::kMaxProfileBytes; past it none is kept. A sequence
  // number met twice, or 0, leaves no profile: no piece is kept after it either.
  std::vector<std::vector<uint8_t>> profilePieces;
  std::bitset<kMaxICCPieces + 1> piecesSeen;
  size_t profileBytes = 0;
  bool profileTooLarge = false;
  bool profileBroken = false;
  JPGErrorManager error;
  JPGProgress progress;
  Source source;
  // Little CMS's work for this picture, within kMaxColourBytes; its errors are the decoder's
  // warnings.
  cmsContext colour = nullptr;
  size_t colourBytes = 0;
  cmsHPROFILE input = nullptr;
  cmsHPROFILE output = nullptr;
  cmsHTRANSFORM transform = nullptr;
  bool plainCMYK = false;
  bool invertedCMYK = false;
  std::vector<uint8_t> profile;
  std::vector<uint8_t> scanline;

  ~JPGState() {
    if (transform) cmsDeleteTransform(transform);
    if (input) cmsCloseProfile(input);
    if (output) cmsCloseProfile(output);
    if (colour) cmsDeleteContext(colour);
  }
};

void warn(JPGState& s, const std::string& text) {
  if (s.error.limits) s.error.limits->warn(text.c_str());
}

JPGState* stateOf(cmsContext context) { return static_cast<JPGState*>(cmsGetContextUserData(context)); }

// Whether the context may allocate `size` bytes more, counted from its creation on; the first
// few allocations, before the context knows its state, are its own small pools. The first
// refusal is a warning.
bool takeColourBytes(cmsContext context, size_t size) {
  JPGState* s = stateOf(context);
  if (!s) return true;
  if (size <= kMaxColourBytes - s->colourBytes) {
    s->colourBytes += size;
    return true;
  }
  if (s->colourBytes != kMaxColourBytes)
    warn(*s, "the colour profile needs more memory than the limit of " + std::to_string(kMaxColourBytes) + " bytes");
  s->colourBytes = kMaxColourBytes;
  return false;
}

void* colourMalloc(cmsContext context, cmsUInt32Number size) {
  return takeColourBytes(context, size) ? std::malloc(size) : nullptr;
}

void colourFree(cmsContext, void* block) { std::free(block); }

void* colourRealloc(cmsContext context, void* block, cmsUInt32Number size) {
  return takeColourBytes(context, size) ? std::realloc(block, size) : nullptr;
}

cmsPluginMemHandler colourMemory = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr}, colourMalloc, colourFree, colourRealloc,
    nullptr, nullptr, nullptr};

void colourError(cmsContext context, cmsUInt32Number, const char* text) {
  if (JPGState* s = stateOf(context)) warn(*s, text);
}

// Reads bytes through the source, which never suspends: it ends the data with end-of-image
// markers instead. False when it has no storage left.
bool readSourceBytes(j_decompress_ptr cinfo, uint8_t* out, size_t count) {
  jpeg_source_mgr* src = cinfo->src;
  while (count > 0) {
    if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(cinfo)) return false;
    const size_t n = std::min(count, src->bytes_in_buffer);
    std::memcpy(out, src->next_input_byte, n);
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
    out += n;
    count -= n;
  }
  return true;
}

// Gives up the profile's pieces and their memory.
void dropProfilePieces(JPGState& s) { std::vector<std::vector<uint8_t>>().swap(s.profilePieces); }

// The APP2 segment processor: keeps a segment that begins with the profile identifier while the
// pieces, whole, stay within the bound, one per sequence number, and skips any other unread.
// So a file of countless segments holding no profile bytes keeps at most 255 small pieces.
boolean keepProfilePiece(j_decompress_ptr cinfo) {
  JPGState& s = *static_cast<JPGState*>(cinfo->client_data);
  uint8_t length[2];
  if (!readSourceBytes(cinfo, length, 2)) return FALSE;
  const size_t payload = size_t(std::max(0, (length[0] << 8 | length[1]) - 2));
  std::vector<uint8_t> piece(std::min(payload, kICCHeader));
  if (!readSourceBytes(cinfo, piece.data(), piece.size())) return FALSE;
  const size_t rest = payload - piece.size();
  if (piece.size() == kICCHeader && std::memcmp(piece.data(), "ICC_PROFILE", 12) == 0 && !s.profileTooLarge &&
      !s.profileBroken) {
    const int seq = piece[12];
    if (seq == 0 || s.piecesSeen[size_t(seq)]) {
      s.profileBroken = true;
      dropProfilePieces(s);
    } else if (payload <= Picture::kMaxProfileBytes - s.profileBytes) {
      piece.resize(payload);
      if (!readSourceBytes(cinfo, piece.data() + kICCHeader, rest)) return FALSE;
      s.piecesSeen[size_t(seq)] = true;
      s.profileBytes += payload;
      s.profilePieces.push_back(std::move(piece));
      return TRUE;
    } else {
      s.profileTooLarge = true;
      dropProfilePieces(s);
    }
  }
  if (rest > 0) cinfo->src->skip_input_data(cinfo, long(rest));
  return TRUE;
}

bool prepareColour(JPGState& s) {
  jpeg_decompress_struct& cinfo = s.cinfo;
  cmsUInt32Number format = 0;
  cmsColorSpaceSignature space{};
  bool lookForProfile = true;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      format = COLORSPACE_SH(PT_GRAY);
      space = cmsSigGrayData;
      lookForProfile = false;
      break;
    case JCS_RGB:
      cinfo.out_color_space = JCS_RGB;
      format = COLORSPACE_SH(PT_RGB);
      space = cmsSigRgbData;
      break;
    case JCS_YCbCr:
      cinfo.out_color_space = JCS_RGB;
      format = COLORSPACE_SH(PT_RGB);
      space = cmsSigRgbData;
      lookForProfile = false;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      format = COLORSPACE_SH(PT_CMYK);
      space = cmsSigCmykData;
      s.invertedCMYK = cinfo.saw_Adobe_marker;
      if (s.invertedCMYK) format |= FLAVOR_SH(1);
      break;
    default:
      return false;
  }
  format |= CHANNELS_SH(cinfo.num_components) | BYTES_SH(1);

  if (lookForProfile && s.profileTooLarge) {
    warn(s, "the colour profile is larger than the limit of " + std::to_string(Picture::kMaxProfileBytes) + " bytes");
    return false;
  }
  if (lookForProfile) s.profile = joinedProfile(s.profilePieces);
  dropProfilePieces(s);
  if (!s.profile.empty()) {
    s.colour = cmsCreateContext(&colourMemory, &s);
    if (!s.colour) return false;
    cmsSetLogErrorHandlerTHR(s.colour, colourError);
    s.input = cmsOpenProfileFromMemTHR(s.colour, s.profile.data(), cmsUInt32Number(s.profile.size()));
    if (!s.input || cmsGetColorSpace(s.input) != space) return false;
    if (hasUnboundedTransform(s.input)) {
      warn(s, "the colour profile has multi-process elements (D2Bx, B2Dx), which are not supported");
      return false;
    }
    s.output = cmsCreate_sRGBProfileTHR(s.colour);
    s.transform = cmsCreateTransformTHR(s.colour, s.input, format, s.output, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    return s.transform != nullptr;
  }
  if (space == cmsSigCmykData) {
    // A format conversion cannot turn four inks into three lights: converted by formula.
    s.plainCMYK = true;
    return true;
  }
  // Format conversion only (grey is copied into all three channels).
  s.transform = cmsCreateTransform(nullptr, format, nullptr, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_NULLTRANSFORM);
  return s.transform != nullptr;
}

// The part of the decode that the library may leave by jumping back here.
bool decode(JPGState& s, Picture& picture) {
  jpeg_decompress_struct& cinfo = s.cinfo;
  if (setjmp(s.error.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  s.progress.pub.progress_monitor = progressMonitor;
  s.progress.limits = s.error.limits;
  cinfo.progress = &s.progress.pub;
  s.source.pub.init_source = initSource;
  s.source.pub.fill_input_buffer = fillInputBuffer;
  s.source.pub.skip_input_data = skipInputData;
  s.source.pub.resync_to_restart = jpeg_resync_to_restart;
  s.source.pub.term_source = jpg_term_source;
  s.source.pub.bytes_in_buffer = 0;
  s.source.pub.next_input_byte = nullptr;
  cinfo.src = &s.source.pub;
  cinfo.client_data = &s;
  jpeg_set_marker_processor(&cinfo, kICCMarker, keepProfilePiece);

  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Arithmetic coding is refused, as web browsers do: it costs several times the time of the
  // common coding for the same picture.
  if (cinfo.arith_code) {
    warn(s, "arithmetic coding is not supported");
    return false;
  }
  if (uint64_t(cinfo.image_width) * cinfo.image_height * 4 > Picture::kMaxBytes) return false;
  if (s.error.limits && !s.error.limits->admits(cinfo.image_width, cinfo.image_height)) return false;
  if (!prepareColour(s)) return false;
  if (!jpeg_start_decompress(&cinfo)) return false;
  const size_t width = cinfo.output_width;
  const int expected = cinfo.out_color_space == JCS_GRAYSCALE ? 1 : cinfo.out_color_space == JCS_RGB ? 3 : 4;
  if (cinfo.output_components != expected || cinfo.output_components != cinfo.num_components) return false;
  if (!picture.setSize(int32_t(width), int32_t(cinfo.output_height), true)) return false;
  std::memset(picture.getPixels(), 0xFF, width * cinfo.output_height * 4);
  s.scanline.resize(size_t(cinfo.output_components) * width);
  std::vector<uint8_t>& line = s.scanline;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int32_t y = int32_t(cinfo.output_scanline);
    JSAMPROW row = line.data();
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    auto* out = reinterpret_cast<uint8_t*>(picture.getRow(y));
    if (s.plainCMYK) {
      cmykToBGRA(line.data(), out, width, s.invertedCMYK);
    } else {
      cmsDoTransform(s.transform, line.data(), out, cmsUInt32Number(width));
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

} // namespace

bool Picture::readJPG(ZV::GP::Stream& stream, eOrientation, bool detectAlpha, DecodeLimits* limits) {
  auto state = std::make_unique<JPGState>();
  state->cinfo.err = jpeg_std_error(&state->error.pub);
  state->error.pub.error_exit = errorExitHandler;
  state->error.pub.emit_message = emitMessageHandler;
  state->error.limits = limits;
  state->source.stream = &stream;
  bool ok = false;
  try {
    ok = decode(*state, *this);
  } catch (...) {
    jpeg_destroy_decompress(&state->cinfo);
    throw;
  }
  jpeg_destroy_decompress(&state->cinfo);
  if (ok && detectAlpha) setAlphaChannel(false);
  return ok;
}

} // namespace ZV::UIA
