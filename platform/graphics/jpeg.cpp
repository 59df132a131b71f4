#include "platform/graphics/jpeg.h"

#include <QImage>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/base/streams.h"
#include "platform/graphics/area_scale.h"
#include "platform/graphics/jpeg_scan.h"
#include "platform/graphics/pixel_memory.h"

namespace {

// Rows asked of the decoder per call (a 4:2:0 picture gives 16 per block row).
constexpr int kRowsPerRead = 16;

// libjpeg reports fatal errors through error_exit; we jump back to the caller of the library and
// turn the message into an exception there, so no C++ frame is unwound by a jump.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

// Clears the library's decompress or compress state and routes its errors to Err: a failure jumps
// back to Err.jump (set by the caller, in the caller's frame) with the library's message.
template <class Info>
void AttachErrorManager(Info& cinfo, ErrorManager& err) {
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegOutputMessage;
  err.message[0] = 0;
}

struct DecodeResult {
  int width = 0;
  int height = 0;
  bool grayscale = false;
};

// Where decoded pixels go: storage for width x height 32-bit pixels, rows back to back; null
// when it cannot be had.
using PixelStore = std::uint32_t* (*)(void* context, int width, int height);

// Where decoded rows go a few at a time instead (see DecodeRaw): Count rows of the decoded width,
// back to back.
using RowSink = void (*)(void* context, const std::uint32_t* rows, int count);

// Returns false with the library's message on failure. The stream is Data, or comes from Source
// when one is given. Without a store only the header is
// read. scaleDenom (1, 2, 4 or 8) shrinks the picture while it is decoded; a decoded size beyond
// maxPixels is refused before anything is allocated; fast takes the fast integer DCT without
// fancy upsampling. Colour and grey pictures are decoded straight into the store's rows; CMYK
// goes through a row buffer. Only the decoded rows from firstRow on (rowCount of them, all when
// negative) are kept: the store is asked for that many, the rows before are decoded into spare
// rows and dropped, and decoding stops after the last one kept. Strict refuses a stream the
// library only warns about (damaged data it decodes as well as it can). With a sink the store is
// asked for kRowsPerRead rows only, and the kept rows are decoded into them and handed to the sink
// as they come. Kept free of objects with destructors between setjmp and the library calls.
bool DecodeRaw(const std::uint8_t* data, std::size_t size, int scaleDenom, std::int64_t maxPixels,
               DecodeResult* result, PixelStore store, void* storeContext, char* message, bool fast = false,
               int firstRow = 0, int rowCount = -1, bool strict = false, jpeg_source_mgr* source = nullptr,
               RowSink sink = nullptr, void* sinkContext = nullptr) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  AttachErrorManager(cinfo, err);
  JSAMPROW volatile row = nullptr;
  std::uint32_t* volatile spare = nullptr;
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    std::free(spare);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  if (source != nullptr)
    cinfo.src = source;
  else
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  result->width = static_cast<int>(cinfo.image_width);
  result->height = static_cast<int>(cinfo.image_height);
  result->grayscale = cinfo.num_components == 1;
  if (store == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA: alpha 255
  if (fast) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scaleDenom);
  jpeg_calc_output_dimensions(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > maxPixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture too large (%d x %d pixels)", width, height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const int keepFrom = std::clamp(firstRow, 0, height);
  const int keepTo = rowCount < 0 ? height : std::clamp(keepFrom + rowCount, keepFrom, height);
  std::uint32_t* pixels = store(storeContext, width, sink != nullptr ? std::min(kRowsPerRead, keepTo - keepFrom) : keepTo - keepFrom);
  if (cmyk) row = static_cast<JSAMPROW>(std::malloc(static_cast<std::size_t>(width) * 4));
  if (keepFrom > 0) spare = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(width) * 4 * kRowsPerRead));
  if (pixels == nullptr || (cmyk && row == nullptr) || (keepFrom > 0 && spare == nullptr)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory (%d x %d pixels)", width, height);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    std::free(spare);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  result->width = width;
  result->height = height;
  while (static_cast<int>(cinfo.output_scanline) < keepTo) {
    const int y = static_cast<int>(cinfo.output_scanline);
    const bool dropped = y < keepFrom;
    std::uint32_t* out = dropped ? spare : sink != nullptr ? pixels : pixels + static_cast<std::size_t>(y - keepFrom) * width;
    if (!cmyk) {
      // Several rows at a time: the decoder then writes a subsampled picture's row pairs straight
      // into them instead of through a spare row.
      JSAMPROW rows[kRowsPerRead];
      const int count = std::min(kRowsPerRead, (dropped ? keepFrom : keepTo) - y);
      for (int i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(out + static_cast<std::size_t>(i) * width);
      const int read = static_cast<int>(jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count)));
      if (sink != nullptr && !dropped && read > 0) sink(sinkContext, out, read);
      continue;
    }
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) continue;
    for (int x = 0; x < width; ++x) {
      // Adobe writes inverted CMYK.
      const unsigned char* px = row + x * 4;
      const unsigned k = px[3];
      const unsigned r = px[0] * k / 255, g = px[1] * k / 255, b = px[2] * k / 255;
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    if (sink != nullptr && !dropped) sink(sinkContext, out, 1);
  }
  // A decode stopped early is abandoned: the rest of the stream is of no use.
  if (keepTo == height)
    jpeg_finish_decompress(&cinfo);
  else
    jpeg_abort_decompress(&cinfo);
  const bool warned = cinfo.err->num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  std::free(spare);
  if (strict && warned) {
    std::snprintf(message, JMSG_LENGTH_MAX, "damaged data");
    return false;
  }
  return true;
}

// --- decoding in pieces
//
// The entropy-coded data of a JPEG picture can only be read from its start, unless the encoder
// put restart markers into it (as cameras commonly do): the decoder starts afresh after each of
// them. When such restarts fall at the starts of rows of blocks, the picture is cut into pieces
// of whole block rows, each written as a picture of its own (the headers with the piece's height,
// its stretch of the data with the markers numbered from 0 again) and decoded on a thread of its
// own straight into its rows of the result. Where the colour is smoothed across block rows (drawn
// up from half the size both ways) a piece takes one restart stretch more above and below than it
// keeps, so the smoothing across its edges sees the same neighbours as a decode of the whole
// picture: the pixels are the same. Decoded shrunk, the colour mostly comes at the output's size
// from its own blocks and a piece decodes only what it keeps; without restarts such pieces are
// decoded by our own reader straight from where their rows start (DecodeScaledRows), which costs
// less than writing them out for libjpeg and decoding them there.

// Where a baseline picture's restarts lie.
struct TScanLayout {
  int width = 0, height = 0, components = 0;
  int mcusPerRow = 0, mcuRows = 0, mcuHeight = 0;
  int restartInterval = 0;     // blocks (MCUs) per restart stretch
  std::size_t heightAt = 0;    // offset of the frame header's height
  std::size_t scanStart = 0;   // the entropy-coded data starts here, after the scan header
  std::vector<std::size_t> stretchStart, stretchEnd;  // each stretch's data, without markers
};

int GreatestCommonDivisor(int a, int b) { return b == 0 ? a : GreatestCommonDivisor(b, a % b); }

// Reads the headers and finds the restart markers; false for anything but a baseline (or
// extended Huffman) picture of one interleaved scan with restarts in the expected number and
// order, ended by the end marker.
bool ReadScanLayout(const std::uint8_t* data, std::size_t size, TScanLayout& layout) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  std::size_t at = 2;
  int maxH = 1, maxV = 1;
  bool frame = false;
  for (;;) {
    while (at < size && data[at] == 0xFF && at + 1 < size && data[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 4 > size || data[at] != 0xFF) return false;
    const int marker = data[at + 1];
    const std::size_t length = static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return false;
    const std::uint8_t* segment = data + at + 4;
    if (marker == 0xC0 || marker == 0xC1) {
      if (length < 8) return false;
      layout.heightAt = at + 5;
      layout.height = segment[1] << 8 | segment[2];
      layout.width = segment[3] << 8 | segment[4];
      layout.components = segment[5];
      if (layout.components != 1 && layout.components != 3) return false;
      if (length < 8 + 3 * static_cast<std::size_t>(layout.components)) return false;
      for (int c = 0; c < layout.components; ++c) {
        maxH = std::max(maxH, segment[7 + 3 * c] >> 4);
        maxV = std::max(maxV, segment[7 + 3 * c] & 15);
      }
      frame = true;
    } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
               marker == 0xD9) {
      return false;  // progressive, lossless or arithmetic coding: not cut into pieces
    } else if (marker == 0xDD) {
      if (length < 4) return false;
      layout.restartInterval = segment[0] << 8 | segment[1];
    } else if (marker == 0xDA) {
      if (!frame || length < 3 || segment[0] != layout.components) return false;
      layout.scanStart = at + 2 + length;
      break;
    }
    at += 2 + length;
  }
  if (layout.restartInterval <= 0 || layout.width <= 0 || layout.height <= 0) return false;
  // One component alone is coded in single blocks whatever its sampling.
  const int mcuWidth = layout.components == 1 ? 8 : 8 * maxH;
  layout.mcuHeight = layout.components == 1 ? 8 : 8 * maxV;
  layout.mcusPerRow = (layout.width + mcuWidth - 1) / mcuWidth;
  layout.mcuRows = (layout.height + layout.mcuHeight - 1) / layout.mcuHeight;
  // The stretches between the markers, up to the end of the scan.
  layout.stretchStart.push_back(layout.scanStart);
  for (std::size_t i = layout.scanStart; i + 1 < size;) {
    const auto* next = static_cast<const std::uint8_t*>(std::memchr(data + i, 0xFF, size - 1 - i));
    if (next == nullptr) return false;
    i = static_cast<std::size_t>(next - data);
    const int b = data[i + 1];
    if (b == 0x00 || b == 0xFF) {
      i += b == 0x00 ? 2 : 1;
    } else if (b >= 0xD0 && b <= 0xD7) {
      // The markers count 0..7 over and over. One out of turn makes the whole decode resync
      // (dropping data or filling blocks with grey), which the rows cut out, their markers
      // numbered afresh, would not do.
      if (b != 0xD0 + static_cast<int>(layout.stretchEnd.size() % 8)) return false;
      layout.stretchEnd.push_back(i);
      layout.stretchStart.push_back(i + 2);
      i += 2;
    } else {
      // The end of the scan, which must end the picture: what the whole decode reads after it
      // (another marker) is not in any piece.
      if (b != 0xD9) return false;
      layout.stretchEnd.push_back(i);
      break;
    }
  }
  const std::int64_t mcus = static_cast<std::int64_t>(layout.mcusPerRow) * layout.mcuRows;
  return layout.stretchEnd.size() == layout.stretchStart.size() &&
         static_cast<std::int64_t>(layout.stretchStart.size()) == (mcus + layout.restartInterval - 1) / layout.restartInterval;
}

// The picture of block rows first..last-1 alone: the headers with its height, its stretches
// with the markers between them numbered from 0, and the end marker.
std::vector<std::uint8_t> PieceStream(const std::uint8_t* data, const TScanLayout& layout, int first, int last) {
  const std::int64_t firstMcu = static_cast<std::int64_t>(first) * layout.mcusPerRow;
  const std::int64_t lastMcu = static_cast<std::int64_t>(last) * layout.mcusPerRow;
  const std::size_t from = static_cast<std::size_t>(firstMcu / layout.restartInterval);
  const std::size_t to = static_cast<std::size_t>((lastMcu + layout.restartInterval - 1) / layout.restartInterval);
  std::size_t bytes = layout.scanStart + 2;
  for (std::size_t k = from; k < to; ++k) bytes += layout.stretchEnd[k] - layout.stretchStart[k] + 2;
  std::vector<std::uint8_t> piece;
  piece.reserve(bytes);
  piece.insert(piece.end(), data, data + layout.scanStart);
  const int height = std::min(last * layout.mcuHeight, layout.height) - first * layout.mcuHeight;
  piece[layout.heightAt] = static_cast<std::uint8_t>(height >> 8);
  piece[layout.heightAt + 1] = static_cast<std::uint8_t>(height & 0xFF);
  for (std::size_t k = from; k < to; ++k) {
    if (k != from) {
      piece.push_back(0xFF);
      piece.push_back(static_cast<std::uint8_t>(0xD0 + (k - from - 1) % 8));
    }
    piece.insert(piece.end(), data + layout.stretchStart[k], data + layout.stretchEnd[k]);
  }
  piece.push_back(0xFF);
  piece.push_back(0xD9);
  return piece;
}

// A piece of block rows handed to the library a slice at a time as it asks (see TRowsStream).
struct TRowsSource {
  jpeg_source_mgr pub;
  TRowsStream* stream;
};

extern "C" void RowsSourceInit(j_decompress_ptr) {}
extern "C" void RowsSourceTerm(j_decompress_ptr) {}

extern "C" boolean RowsSourceFill(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<TRowsSource*>(cinfo->src);
  const TSliceBytes* slice = nullptr;
  try {
    slice = &source->stream->Next();
  } catch (const std::bad_alloc&) {
    slice = nullptr;  // reported below as the end of the data, which fails the piece
  }
  if (slice == nullptr || slice->empty()) {
    static const JOCTET end[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->pub.next_input_byte = end;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  source->pub.next_input_byte = slice->data();
  source->pub.bytes_in_buffer = slice->size();
  return TRUE;
}

extern "C" void RowsSourceSkip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  if (count <= 0) return;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    RowsSourceFill(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

struct TPieceTarget {
  std::uint32_t* pixels;
  int width;
};

std::uint32_t* StoreInPiece(void* context, int width, int) {
  auto* target = static_cast<TPieceTarget*>(context);
  return width == target->width ? target->pixels : nullptr;
}

// A picture cut into pieces of whole block rows: where pieces may start (every Step rows) and how
// a piece of block rows First..Last-1 is written as a picture of its own: whole (restarts), or a
// slice at a time from the rows' starts in the scan.
struct TPiecePlan {
  int width = 0, height = 0, components = 0;
  int mcuRows = 0, mcuHeight = 0, step = 1;
  std::function<std::vector<std::uint8_t>(int First, int Last)> write;
  const std::uint8_t* data = nullptr;
  const TJpegScan* scan = nullptr;
  const std::vector<TMcuStart>* rows = nullptr;
  // The whole stream, whose header tells how the rows are decoded (see ContextRows).
  const std::uint8_t* source = nullptr;
  std::size_t sourceSize = 0;
  // Where the rows' starts are still being found while the pieces are decoded (see ForEachPiece).
  TRowStartSearch* search = nullptr;

  // Whether the starts of block rows 0..Last are known (waiting for them while they are searched
  // for); false when the search failed.
  bool RowsFound(int Last) const { return search == nullptr || search->WaitForRows(Last); }
};

// Calls Piece(0..Pieces-1) on several threads. While the plan's row starts are still being
// searched for, the chunks of that search are read in the same job, before the pieces: a thread
// that is done with its chunks goes on to a piece at once, which decodes as soon as the rows it
// reads are known (Piece asks RowsFound), instead of every thread waiting for the slowest chunk.
// False when the search failed.
bool ForEachPiece(const TPiecePlan& plan, int pieces, const std::function<void(int Piece)>& piece) {
  const int chunks = plan.search != nullptr ? plan.search->Chunks() : 0;
  ForEachTask(chunks + pieces, [&](int i) {
    if (i < chunks)
      plan.search->ReadChunk(i);
    else
      piece(i - chunks);
  });
  return plan.search == nullptr || plan.search->Done();
}

// Whether every component of the picture comes out of the decode at 1/ScaleDenom at the output's
// size by its (reduced) inverse DCT alone, as libjpeg sets the components' scales: then no colour
// rows are smoothed across block rows (only colour at half the size both ways, drawn up, is), and
// the rows of a block row depend on that block row alone. False when the header cannot be read.
// YccOrGrey, when given, tells whether libjpeg takes the colours for YCbCr (or grey).
bool RowsStandAlone(const std::uint8_t* data, std::size_t size, int scaleDenom, bool* yccOrGrey = nullptr) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  AttachErrorManager(cinfo, err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (yccOrGrey != nullptr)
    *yccOrGrey = (cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr) ||
                 (cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE);
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scaleDenom);
  jpeg_calc_output_dimensions(&cinfo);
#if JPEG_LIB_VERSION >= 70
  const int least = cinfo.min_DCT_v_scaled_size;
#else
  const int least = cinfo.min_DCT_scaled_size;
#endif
  bool alone = cinfo.comp_info != nullptr;
  for (int c = 0; alone && c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
#if JPEG_LIB_VERSION >= 70
    const int h = component.DCT_h_scaled_size, v = component.DCT_v_scaled_size;
#else
    const int h = component.DCT_scaled_size, v = component.DCT_scaled_size;
#endif
    alone = h * component.h_samp_factor == least * cinfo.max_h_samp_factor &&
            v * component.v_samp_factor == least * cinfo.max_v_samp_factor;
  }
  jpeg_destroy_decompress(&cinfo);
  return alone;
}

// The block rows of context a piece decodes above and below the rows it keeps: none when its rows
// depend on their own block rows alone, else one cut step, so that the smoothing of the colour
// across its edges sees the neighbours of the whole decode.
int ContextRows(const TPiecePlan& plan, int scaleDenom) {
  return RowsStandAlone(plan.source, plan.sourceSize, scaleDenom) ? 0 : plan.step;
}

// Whether the plan's pieces are decoded shrunk by our own reader (DecodeScaledRows) rather than
// written as pictures of their own for libjpeg: a stream without restarts whose rows stand alone
// at the scale, in YCbCr or grey, laid out as that reader takes it. Its pixels are libjpeg's
// within kScaledRowsTolerance.
bool DecodeOwnScaled(const TPiecePlan& plan, int scaleDenom) {
  if (plan.scan == nullptr || !CanDecodeScaledRows(*plan.scan, scaleDenom)) return false;
  bool yccOrGrey = false;
  return RowsStandAlone(plan.source, plan.sourceSize, scaleDenom, &yccOrGrey) && yccOrGrey;
}

// Rows of a piece decoded by our own reader into the target or through the sink as DecodeRaw would.
bool DecodePieceOwn(const TPiecePlan& plan, int from, int to, int scaleDenom, TPieceTarget& target, int keepFrom,
                    int count, RowSink sink, void* sinkContext) {
  if ((plan.width + scaleDenom - 1) / scaleDenom != target.width) return false;
  int written = 0;
  const bool read = DecodeScaledRows(*plan.scan, *plan.rows, from, to, scaleDenom, keepFrom, count,
                                     [&](const std::uint32_t* rows, int n) {
                                       if (sink != nullptr)
                                         sink(sinkContext, rows, n);
                                       else
                                         std::memcpy(target.pixels + static_cast<std::size_t>(written) * target.width, rows,
                                                     static_cast<std::size_t>(n) * target.width * 4);
                                       written += n;
                                     });
  return read && written == count;
}

// One piece of the plan decoded, its rows from Keep on (Count of them) into the target.
bool DecodePiece(const TPiecePlan& plan, int from, int to, int scaleDenom, std::int64_t maxPixels, TPieceTarget& target,
                 int keepFrom, int count, bool own, RowSink sink = nullptr, void* sinkContext = nullptr) {
  if (own) return DecodePieceOwn(plan, from, to, scaleDenom, target, keepFrom, count, sink, sinkContext);
  DecodeResult decoded;
  char message[JMSG_LENGTH_MAX] = {0};
  if (plan.scan == nullptr) {
    const std::vector<std::uint8_t> piece = plan.write(from, to);
    return !piece.empty() &&
           DecodeRaw(piece.data(), piece.size(), scaleDenom, maxPixels, &decoded, &StoreInPiece, &target, message, false,
                     keepFrom, count, true, nullptr, sink, sinkContext) &&
           decoded.width == target.width;
  }
  TRowsStream stream(plan.data, *plan.scan, *plan.rows, from, to);
  if (!stream.Ok()) return false;
  TRowsSource source;
  source.pub.init_source = RowsSourceInit;
  source.pub.fill_input_buffer = RowsSourceFill;
  source.pub.skip_input_data = RowsSourceSkip;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = RowsSourceTerm;
  source.pub.next_input_byte = nullptr;
  source.pub.bytes_in_buffer = 0;
  source.stream = &stream;
  return DecodeRaw(nullptr, 0, scaleDenom, maxPixels, &decoded, &StoreInPiece, &target, message, false, keepFrom, count,
                   true, &source.pub, sink, sinkContext) &&
         decoded.width == target.width;
}

// Decodes the plan's pieces on several threads straight into the store's rows (see above).
bool DecodePlannedPieces(const TPiecePlan& plan, int pieces, int scaleDenom, std::int64_t maxPixels,
                         DecodeResult* result, PixelStore store, void* storeContext) {
  pieces = std::min(pieces, plan.mcuRows / plan.step);
  if (pieces < 2) return false;
  const int width = (plan.width + scaleDenom - 1) / scaleDenom, height = (plan.height + scaleDenom - 1) / scaleDenom;
  if (static_cast<std::int64_t>(width) * height > maxPixels) return false;
  std::uint32_t* pixels = store(storeContext, width, height);
  if (pixels == nullptr) return false;
  const int rowsPerMcu = plan.mcuHeight / scaleDenom;
  const int step = plan.step, context = ContextRows(plan, scaleDenom);
  const bool own = context == 0 && DecodeOwnScaled(plan, scaleDenom);
  std::atomic<bool> failed{false};
  ForEachTask(pieces, [&](int p) {
    if (!failed) {
      const int first = plan.mcuRows * p / pieces / step * step;
      const int last = p + 1 == pieces ? plan.mcuRows : plan.mcuRows * (p + 1) / pieces / step * step;
      if (first >= last) return;
      const int from = std::max(first - context, 0), to = std::min(last + context, plan.mcuRows);
      TPieceTarget target{pixels + static_cast<std::size_t>(first) * rowsPerMcu * width, width};
      const int keep = std::min(last * rowsPerMcu, height) - first * rowsPerMcu;
      if (!DecodePiece(plan, from, to, scaleDenom, maxPixels, target, (first - from) * rowsPerMcu, keep, own)) failed = true;
    }
  });
  if (failed) return false;
  result->width = width;
  result->height = height;
  result->grayscale = plan.components == 1;
  return true;
}

// Pictures smaller than this are decoded whole: cutting them costs more than it gains.
constexpr std::int64_t kPiecesFrom = 4'000'000;

// The plan for cutting a picture into pieces (see above): cut where its restarts meet block rows,
// or, without restarts, where the rows start in its data as found by reading the data side by
// side; handed to Use. False, with Use not called, when the picture has fewer than MinPixels pixels
// or its stream does not allow it; else what Use returns. With SearchAlong the rows' starts are
// searched for while Use decodes the pieces (Use then runs them through ForEachPiece and fails
// when that fails), else before Use is called.
bool WithPiecePlan(const std::uint8_t* data, std::size_t size, std::int64_t minPixels, int& pieces, int chunks,
                   const std::function<bool(const TPiecePlan&)>& use, bool searchAlong = false) {
  TPiecePlan plan;
  TScanLayout layout;
  TJpegScan scan;
  std::vector<TMcuStart> rows;
  std::unique_ptr<TRowStartSearch> search;
  if (ReadScanLayout(data, size, layout)) {
    if (static_cast<std::int64_t>(layout.width) * layout.height < minPixels) return false;
    // Pieces may start only where a restart meets a block row's start.
    plan = {layout.width, layout.height, layout.components, layout.mcuRows, layout.mcuHeight,
            layout.restartInterval / GreatestCommonDivisor(layout.restartInterval, layout.mcusPerRow),
            [&](int First, int Last) { return PieceStream(data, layout, First, Last); }, nullptr, nullptr, nullptr,
            data, size};
    pieces = std::min(pieces, layout.mcuRows / (4 * plan.step));
  } else {
    if (!ReadJpegScanHeaders(data, size, scan) || static_cast<std::int64_t>(scan.width) * scan.height < minPixels ||
        scan.mcuRows < 2 || !ReadJpegScanData(data, size, scan))
      return false;
    if (searchAlong)
      search = std::make_unique<TRowStartSearch>(scan, chunks, rows);
    else if (!FindRowStarts(scan, chunks, rows))
      return false;
    plan = {scan.width, scan.height, scan.components, scan.mcuRows, scan.mcuHeight, 1, nullptr, data, &scan, &rows, data,
            size, search.get()};
  }
  return use(plan);
}

// Chunks the scan's data is read in to find where its rows start: several per core, so that a
// core slowed by other work holds the others up by a small chunk only; each costs a few blocks
// read out of step and a few read again where it meets the previous one.
int ScanChunks() { return static_cast<int>(std::clamp(8 * std::thread::hardware_concurrency(), 16u, 256u)); }

// Decodes a picture in pieces on several threads (see above). False, with nothing decoded, when
// the picture has fewer than MinPixels pixels or its stream does not allow it, or when a piece
// fails (the caller then decodes it whole and reports what is wrong with it).
bool DecodeInPieces(const std::uint8_t* data, std::size_t size, int scaleDenom, std::int64_t maxPixels,
                    DecodeResult* result, PixelStore store, void* storeContext, std::int64_t minPixels = kPiecesFrom,
                    int pieces = 8, int chunks = ScanChunks()) {
  if (static_cast<std::size_t>(scaleDenom) > 8) return false;
  return WithPiecePlan(data, size, minPixels, pieces, chunks, [&](const TPiecePlan& plan) {
    return DecodePlannedPieces(plan, pieces, scaleDenom, maxPixels, result, store, storeContext);
  });
}

// Where a picture decoded and shrunk in one goes: TW x TH pixels, rows Stride bytes apart.
struct TShrinkTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
};

// The rows of one piece on their way to the target: each row decoded is averaged in as it comes.
void AddToShrink(void* context, const std::uint32_t* rows, int count) {
  auto* scale = static_cast<TAreaScaleRows*>(context);
  for (int i = 0; i < count; ++i) scale->Add(rows + static_cast<std::size_t>(i) * scale->SourceWidth());
}

// The first of Steps steps that piece P of Pieces takes: the pieces shrink towards the end, the
// first twice the mean and the last a step or none, so that the threads that take the last ones,
// whichever piece each was still on, end close together.
int ShrinkingPieceStart(int steps, int pieces, int p) {
  const std::int64_t left = pieces - p, all = static_cast<std::int64_t>(pieces) * pieces;
  return steps - static_cast<int>(steps * left * left / all);
}

// As DecodePlannedShrunk below, for pieces whose rows stand alone: the block rows are shared out
// (in whole cut steps), each decoded once; a target row that the rows of several pieces cover
// gets the sums of all of them, written when the last of them comes. The pieces shrink towards
// the end (ShrinkingPieceStart).
bool DecodeShrunkByBlockRows(const TPiecePlan& plan, int pieces, int scaleDenom, const TShrinkTarget& target, bool own) {
  const int width = (plan.width + scaleDenom - 1) / scaleDenom, height = (plan.height + scaleDenom - 1) / scaleDenom;
  const int rowsPerMcu = plan.mcuHeight / scaleDenom, steps = (plan.mcuRows + plan.step - 1) / plan.step;
  pieces = std::clamp(pieces, 1, steps);
  TAreaScaleShared shared(width, height, target.pixels, target.width, target.height, target.stride);
  std::atomic<bool> failed{false};
  const bool searched = ForEachPiece(plan, pieces, [&](int p) {
    if (failed) return;
    const int first = ShrinkingPieceStart(steps, pieces, p) * plan.step;
    const int last = std::min(ShrinkingPieceStart(steps, pieces, p + 1) * plan.step, plan.mcuRows);
    if (first >= last) return;
    if (!plan.RowsFound(last)) {
      failed = true;
      return;
    }
    const int sourceFirst = first * rowsPerMcu, sourceLast = std::min(last * rowsPerMcu, height);
    TAreaScaleRows scale(width, height, target.pixels, target.width, target.height, target.stride,
                         TAreaScaleSource{sourceFirst, sourceLast}, shared);
    // Our own reader hands its rows straight to the sink: the rows for libjpeg are made only for it.
    std::vector<std::uint32_t> rows(own ? 0 : static_cast<std::size_t>(width) * kRowsPerRead);
    TPieceTarget piece{rows.data(), width};
    const int count = sourceLast - sourceFirst;
    if (!DecodePiece(plan, first, last, scaleDenom, static_cast<std::int64_t>(width) * count, piece, 0, count, own,
                     &AddToShrink, &scale) ||
        !scale.Done())
      failed = true;
  });
  return searched && !failed && shared.Done();
}

// The plan's picture decoded at 1/ScaleDenom and shrunk by area onto the target, the target's rows
// shared out in Pieces pieces: each decodes only the source rows that its target rows cover (with
// the context ContextRows asks for) a few at a time and averages them onto its target rows
// as they come, so the picture is never held at its decoded size. The same pixels as AreaScale
// over the whole decode. Pieces whose rows need no context share out the block rows instead
// (DecodeShrunkByBlockRows), so that no block row is decoded twice: BlockRowPieces of them where
// our own reader decodes the rows.
bool DecodePlannedShrunk(const TPiecePlan& plan, int pieces, int blockRowPieces, int scaleDenom, const TShrinkTarget& target) {
  const int width = (plan.width + scaleDenom - 1) / scaleDenom, height = (plan.height + scaleDenom - 1) / scaleDenom;
  if (target.width <= 0 || target.height <= 0 || target.width > width || target.height > height) return false;
  pieces = std::clamp(pieces, 1, target.height);
  const int rowsPerMcu = plan.mcuHeight / scaleDenom;
  const int step = plan.step, context = ContextRows(plan, scaleDenom);
  const bool own = context == 0 && DecodeOwnScaled(plan, scaleDenom);
  // Rows that libjpeg decodes come in pieces written out for it, each set up anew: as many as the
  // pieces otherwise.
  if (context == 0) return DecodeShrunkByBlockRows(plan, own ? blockRowPieces : pieces, scaleDenom, target, own);
  std::atomic<bool> failed{false};
  const bool searched = ForEachPiece(plan, pieces, [&](int p) {
    if (failed) return;
    const int t0 = static_cast<int>(static_cast<std::int64_t>(target.height) * p / pieces);
    const int t1 = static_cast<int>(static_cast<std::int64_t>(target.height) * (p + 1) / pieces);
    if (t0 >= t1) return;
    int sourceFirst = 0, sourceLast = 0;
    AreaScaleSourceRows(height, target.height, t0, t1, sourceFirst, sourceLast);
    const int first = sourceFirst / rowsPerMcu / step * step;
    const int last = std::min(((sourceLast + rowsPerMcu - 1) / rowsPerMcu + step - 1) / step * step, plan.mcuRows);
    const int from = std::max(first - context, 0), to = std::min(last + context, plan.mcuRows);
    if (!plan.RowsFound(to)) {
      failed = true;
      return;
    }
    const int decoded = (std::min(to * plan.mcuHeight, plan.height) - from * plan.mcuHeight + scaleDenom - 1) / scaleDenom;
    const int keepFrom = sourceFirst - from * rowsPerMcu, count = sourceLast - sourceFirst;
    TAreaScaleRows scale(width, height, target.pixels, target.width, target.height, target.stride, t0, t1);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * kRowsPerRead);
    TPieceTarget piece{rows.data(), width};
    if (keepFrom < 0 || keepFrom + count > decoded ||
        !DecodePiece(plan, from, to, scaleDenom, static_cast<std::int64_t>(width) * decoded, piece, keepFrom, count, own,
                     &AddToShrink, &scale) ||
        !scale.Done())
      failed = true;
  });
  return searched && !failed;
}

// Decodes a picture at 1/ScaleDenom and shrinks it onto the target in pieces on several threads
// (see above); false as DecodeInPieces, the target's pixels then undefined.
// BlockRowPieces: the pieces where our own reader decodes the block rows shared out
// (DecodeShrunkByBlockRows), which cost nothing in rows decoded twice and may be finer.
bool DecodeShrunkInPieces(const std::uint8_t* data, std::size_t size, int scaleDenom, const TShrinkTarget& target,
                          std::int64_t minPixels, int pieces, int blockRowPieces, int chunks) {
  if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) return false;
  return WithPiecePlan(
      data, size, minPixels, pieces, chunks,
      [&](const TPiecePlan& plan) { return DecodePlannedShrunk(plan, pieces, blockRowPieces, scaleDenom, target); }, true);
}

// Pieces of a picture decoded and shrunk in one: two per core, taken in turn, so that a core slowed
// by other work holds the others up by a small piece only (each may cost a block row decoded by
// its neighbour too, and one of context above and below).
int ShrinkPieces() { return static_cast<int>(std::clamp(2 * std::thread::hardware_concurrency(), 2u, 64u)); }

// Pieces of block rows decoded and shrunk in one where no row is decoded twice: several per core,
// handed out as threads free up, so that the last ones to end are short.
int BlockRowPieces() { return static_cast<int>(std::clamp(6 * std::thread::hardware_concurrency(), 2u, 256u)); }

std::uint32_t* StoreInVector(void* context, int width, int height) {
  auto* pixels = static_cast<std::vector<std::uint32_t>*>(context);
  pixels->assign(static_cast<std::size_t>(width) * height, 0);
  return pixels->data();
}

std::uint32_t* StoreThroughFunction(void* context, int width, int height) {
  return (*static_cast<const std::function<std::uint32_t*(int, int)>*>(context))(width, height);
}

std::uint32_t* StoreInImage(void* context, int width, int height) {
  auto* image = static_cast<QImage*>(context);
  *image = QImage(width, height, QImage::Format_RGB32);
  if (image->isNull() || image->bytesPerLine() != width * 4) return nullptr;
  return reinterpret_cast<std::uint32_t*>(image->bits());
}

// The largest shrink (1/8, 1/4, 1/2, none) whose result still covers width x height, and no
// larger than the decoded pixel limit allows.
int ScaleDenomFor(int sourceWidth, int sourceHeight, int width, int height) {
  for (int denom : {8, 4, 2}) {
    const std::int64_t w = (sourceWidth + denom - 1) / denom, h = (sourceHeight + denom - 1) / denom;
    if (w >= width && h >= height) return denom;
  }
  return 1;
}

int ScaleDenomWithin(int sourceWidth, int sourceHeight, std::int64_t maxPixels) {
  for (int denom : {1, 2, 4}) {
    const std::int64_t w = (sourceWidth + denom - 1) / denom, h = (sourceHeight + denom - 1) / denom;
    if (w * h <= maxPixels) return denom;
  }
  return 8;
}

bool EncodeRaw(const std::uint32_t* pixels, int width, int height, int quality, int restartRows,
               unsigned char** out, unsigned long* outSize, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  AttachErrorManager(cinfo, err);
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.restart_in_rows = restartRows;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(cinfo.next_scanline) * width));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Count bytes of the file from Offset on into Buffer, the file's position left as it is; false
// when fewer come.
bool ReadFileAt(int handle, std::uint8_t* buffer, std::int64_t count, std::int64_t offset) {
  while (count > 0) {
    const ssize_t read = ::pread(handle, buffer, static_cast<std::size_t>(count), static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    buffer += read;
    count -= read;
    offset += read;
  }
  return true;
}

// Files from this size on are read in parts side by side (ReadFileInParts).
constexpr std::int64_t kPartedReadFrom = 4 << 20;
constexpr std::int64_t kReadPart = 256 << 10;

// Size bytes of a file stream from its position read in parts side by side, each where it lies
// in the file, so that the system's faulting in and filling of the fresh memory is shared out
// over every core (the decode's helpers, idle while the file is read) rather than done in one; a
// part is a quarter megabyte, so that a helper that starts late leaves little for the others to
// wait on. The stream's position then goes past them. False, with the position where it was and
// Bytes undefined, for a smaller read, a stream that is no file or a part that comes short (the
// caller then reads the stream as usual).
bool ReadFileInParts(TStream& stream, std::uint8_t* bytes, std::int64_t size) {
  auto* file = dynamic_cast<THandleStream*>(&stream);
  if (file == nullptr || size < kPartedReadFrom) return false;
  const std::int64_t at = stream.Position();
  if (at < 0) return false;
  const int parts = static_cast<int>((size + kReadPart - 1) / kReadPart);
  std::atomic<bool> whole{true};
  ForEachTask(parts, [&](int p) {
    const std::int64_t from = p * kReadPart, to = std::min(from + kReadPart, size);
    if (whole && !ReadFileAt(file->Handle(), bytes + from, to - from, at + from)) whole = false;
  });
  if (!whole) return false;
  stream.SetPosition(at + size);
  return true;
}

// A stream's header, which must be readable and declare no more than TJPEGImage::MaxPixels
// pixels (else EJPEG).
DecodeResult CheckedHeader(const std::uint8_t* data, std::size_t size) {
  DecodeResult header;
  char message[JMSG_LENGTH_MAX] = {0};
  if (size < 4 || !DecodeRaw(data, size, 1, TJPEGImage::MaxPixels, &header, nullptr, nullptr, message))
    throw EJPEG(std::string("JPEG error: ") + (message[0] ? message : "not a JPEG stream"));
  // The header's numbers are checked before anything is made from them.
  if (header.width <= 0 || header.height <= 0 ||
      static_cast<std::int64_t>(header.width) * header.height > TJPEGImage::MaxPixels)
    throw EJPEG("JPEG error: picture too large (" + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " pixels, at most " + std::to_string(TJPEGImage::MaxPixels) + ")");
  return header;
}

}  // namespace

void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                std::vector<std::uint32_t>& pixels, int scaleDenom) {
  if (data == nullptr || size < 4) throw EJPEG("JPEG error #42: not a JPEG stream");
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, scaleDenom, TJPEGImage::MaxPixels, &result, &StoreInVector, &pixels, message))
    throw EJPEG(std::string("JPEG error: ") + message);
  width = result.width;
  height = result.height;
}

void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                const std::function<std::uint32_t*(int Width, int Height)>& store, int scaleDenom, bool fast) {
  if (data == nullptr || size < 4) throw EJPEG("JPEG error #42: not a JPEG stream");
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, scaleDenom, TJPEGImage::MaxPixels, &result, &StoreThroughFunction,
                 const_cast<std::function<std::uint32_t*(int, int)>*>(&store), message, fast))
    throw EJPEG(std::string("JPEG error: ") + message);
  width = result.width;
  height = result.height;
}

bool DecodeJpegInPieces(const std::uint8_t* data, std::size_t size, int& width, int& height,
                        std::vector<std::uint32_t>& pixels, int scaleDenom, int pieces, int chunks) {
  if (data == nullptr || size < 4) return false;
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
  DecodeResult result;
  if (!DecodeInPieces(data, size, scaleDenom, TJPEGImage::MaxPixels, &result, &StoreInVector, &pixels, 0, pieces, chunks))
    return false;
  width = result.width;
  height = result.height;
  return true;
}

bool DecodeJpegShrunkInPieces(const std::uint8_t* data, std::size_t size, int scaleDenom, std::uint32_t* target,
                              int targetWidth, int targetHeight, std::ptrdiff_t stride, int pieces, int chunks) {
  if (data == nullptr || size < 4 || target == nullptr) return false;
  return DecodeShrunkInPieces(data, size, scaleDenom, TShrinkTarget{target, targetWidth, targetHeight, stride}, 0, pieces,
                              pieces, chunks);
}

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
  if (data == nullptr || size < 4) return false;
  DecodeResult header;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, 1, TJPEGImage::MaxPixels, &header, nullptr, nullptr, message)) return false;
  width = header.width;
  height = header.height;
  return width > 0 && height > 0;
}

int JpegScaleCovering(int width, int height, int coverWidth, int coverHeight) {
  if (coverWidth <= 0 || coverHeight <= 0) return 1;
  return ScaleDenomFor(width, height, coverWidth, coverHeight);
}

std::vector<std::uint8_t> EncodeJpeg(const std::uint32_t* pixels, int width, int height, int quality, int restartRows) {
  if (width <= 0 || height <= 0 || pixels == nullptr) throw EJPEG("JPEG error: empty picture");
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  const bool ok = EncodeRaw(pixels, width, height, quality < 1 ? 1 : quality > 100 ? 100 : quality,
                            std::clamp(restartRows, 0, 65535), &out, &outSize, message);
  std::vector<std::uint8_t> bytes;
  if (ok && out != nullptr) bytes.assign(out, out + outSize);
  std::free(out);
  if (!ok) throw EJPEG(std::string("JPEG error: ") + message);
  return bytes;
}

// ---- TJPEGImage

TJPEGImage::TJPEGImage() = default;

TJPEGImage::TJPEGImage(const TJPEGImage& other)
    : TGraphic(other), data_(other.data_), width_(other.width_), height_(other.height_),
      grayscale_(other.grayscale_), quality_(other.quality_), decodedDenom_(other.decodedDenom_) {
  if (other.bitmap_) bitmap_ = std::make_unique<TBitmap>(*other.bitmap_);
  if (other.shown_) shown_ = std::make_unique<TBitmap>(*other.shown_);
  unshrunkWidth_ = other.unshrunkWidth_;
  unshrunkHeight_ = other.unshrunkHeight_;
}

TJPEGImage::~TJPEGImage() = default;

const TJPEGImage::TStreamBytes& TJPEGImage::Stream() const {
  static const TStreamBytes none;
  return data_ ? *data_ : none;
}

void TJPEGImage::SetCompressionQuality(int quality) {
  quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void TJPEGImage::Adopt(TStreamBytes Bytes) {
  const DecodeResult header = CheckedHeader(Bytes.data(), Bytes.size());
  data_ = std::make_shared<const TStreamBytes>(std::move(Bytes));
  width_ = header.width;
  height_ = header.height;
  grayscale_ = header.grayscale;
  bitmap_.reset();
  shown_.reset();
  unshrunkWidth_ = unshrunkHeight_ = 0;
}

void TJPEGImage::LoadFromBytes(const std::vector<std::uint8_t>& data) { Adopt(TStreamBytes(data.begin(), data.end())); }

void TJPEGImage::LoadFromStream(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  TStreamBytes bytes;
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));  // not cleared: the read fills it
    if (!ReadFileInParts(stream, bytes.data(), size)) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  Adopt(std::move(bytes));
}

std::vector<std::uint8_t> TJPEGImage::SaveToBytes() {
  if (Stream().empty()) {
    if (!bitmap_ || bitmap_->Empty()) throw EJPEG("JPEG error: empty picture");
    const QImage& image = bitmap_->Image();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width_, image.constScanLine(y),
                  static_cast<std::size_t>(width_) * 4);
    const std::vector<std::uint8_t> encoded = EncodeJpeg(pixels.data(), width_, height_, quality_);
    data_ = std::make_shared<const TStreamBytes>(encoded.begin(), encoded.end());
  }
  return std::vector<std::uint8_t>(data_->begin(), data_->end());
}

void TJPEGImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    data_ = jpeg->data_;
    width_ = jpeg->width_;
    height_ = jpeg->height_;
    grayscale_ = jpeg->grayscale_;
    quality_ = jpeg->quality_;
    bitmap_ = jpeg->bitmap_ ? std::make_unique<TBitmap>(*jpeg->bitmap_) : nullptr;
    decodedDenom_ = jpeg->decodedDenom_;
    shown_ = jpeg->shown_ ? std::make_unique<TBitmap>(*jpeg->shown_) : nullptr;
    unshrunkWidth_ = jpeg->unshrunkWidth_;
    unshrunkHeight_ = jpeg->unshrunkHeight_;
    return;
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(source);
  data_.reset();
  width_ = bitmap->Width();
  height_ = bitmap->Height();
  grayscale_ = false;
  bitmap_ = std::move(bitmap);
  decodedDenom_ = 1;
  shown_.reset();
  unshrunkWidth_ = unshrunkHeight_ = 0;
}

void TJPEGImage::Decode(int scaleDenom) const {
  auto bitmap = std::make_unique<TBitmap>();
  if (!Stream().empty()) {
    QImage image;
    DecodeResult result;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!DecodeInPieces(Stream().data(), Stream().size(), scaleDenom, MaxDecodedPixels, &result, &StoreInImage, &image) &&
        !DecodeRaw(Stream().data(), Stream().size(), scaleDenom, MaxDecodedPixels, &result, &StoreInImage, &image, message))
      throw EJPEG(std::string("JPEG error: ") + message);
    bitmap->SetImage(image);
  }
  bitmap_ = std::move(bitmap);
  decodedDenom_ = scaleDenom;
}

const TBitmap& TJPEGImage::Bitmap() const {
  if (!bitmap_) Decode(ScaleDenomWithin(width_, height_, MaxDecodedPixels));
  return *bitmap_;
}

TBitmap TJPEGImage::DecodeCovering(int width, int height) const {
  if (Stream().empty()) return bitmap_ ? *bitmap_ : TBitmap();
  const int denom = std::max(ScaleDenomFor(width_, height_, width, height),
                             ScaleDenomWithin(width_, height_, MaxDecodedPixels));
  QImage image;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeInPieces(Stream().data(), Stream().size(), denom, MaxDecodedPixels, &result, &StoreInImage, &image) &&
      !DecodeRaw(Stream().data(), Stream().size(), denom, MaxDecodedPixels, &result, &StoreInImage, &image, message))
    throw EJPEG(std::string("JPEG error: ") + message);
  TBitmap bitmap;
  bitmap.SetImage(image);
  return bitmap;
}

bool TJPEGImage::DecodeShrunkInto(TBitmap& Target) const {
  if (Stream().empty() || Target.Empty()) return false;
  const int tw = Target.Width(), th = Target.Height();
  const int denom = std::max(ScaleDenomFor(width_, height_, tw, th), ScaleDenomWithin(width_, height_, MaxDecodedPixels));
  const int w = (width_ + denom - 1) / denom, h = (height_ + denom - 1) / denom;
  if (tw > w || th > h || (tw == w && th == h)) return false;
  QImage& out = Target.Image();
  if (out.depth() != 32 || out.width() != tw || out.height() != th) return false;
  return DecodeShrunkInPieces(Stream().data(), Stream().size(), denom,
                              TShrinkTarget{reinterpret_cast<std::uint32_t*>(out.bits()), tw, th, out.bytesPerLine()},
                              kPiecesFrom, ShrinkPieces(), BlockRowPieces(), ScanChunks());
}

bool TJPEGImage::DrawShrunk(TCanvas& canvas, const TRect& dest) {
  const int w = dest.Width(), h = dest.Height();
  if (w <= 0 || h <= 0) return false;
  if (!shown_ || shown_->Width() != w || shown_->Height() != h) {
    shown_.reset();
    // A picture that cannot be shrunk so is not tried again at each repaint.
    if (w == unshrunkWidth_ && h == unshrunkHeight_) return false;
    // Every pixel is written by the decode (a failed one drops the bitmap): not cleared first,
    // which at a 4K place is 33 MB filled on the painting thread before the decode's threads
    // start, and its pages faulted in there rather than by those threads side by side.
    auto shown = std::make_unique<TBitmap>();
    shown->SetSizeForOverwrite(w, h);
    if (!DecodeShrunkInto(*shown)) {
      unshrunkWidth_ = w;
      unshrunkHeight_ = h;
      return false;
    }
    shown_ = std::move(shown);
    // The decode at the place's scale is no longer needed for drawing.
    bitmap_.reset();
  }
  shown_->Draw(canvas, dest);
  return true;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty()) return;
  if (!Stream().empty() && DrawShrunk(canvas, dest)) return;
  // Decoded only as large as the place it is drawn into needs (libjpeg shrinks by 1/2, 1/4 or
  // 1/8 while decoding): a small file that declares a huge picture costs little memory.
  if (!Stream().empty()) {
    const int denom = std::max(ScaleDenomFor(width_, height_, dest.Width(), dest.Height()),
                               ScaleDenomWithin(width_, height_, MaxDecodedPixels));
    if (!bitmap_ || decodedDenom_ > denom) Decode(denom);
  }
  const_cast<TBitmap&>(Bitmap()).Draw(canvas, dest);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }
