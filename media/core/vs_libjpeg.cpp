/*
 * Decodes JPEG data into 32-bit bitmaps and encodes bitmaps to JPEG through a libjpeg that is
 * loaded at run time. LoadLibJpeg fills one shared table of entry points under a lock; the codec
 * functions first pass LibJpegAvailable, which loads the library once and keeps its reference, and
 * then read the table without the lock. While a picture is worked on, libjpeg calls back into the
 * source and destination records here to fetch or store blocks of bytes. A libjpeg error jumps
 * back to the setjmp of the running decode or encode, which destroys the libjpeg object and
 * returns false.
 */
#include "media/core/vs_libjpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <jpeglib.h>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_runtime.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"

namespace {

// Rows asked of the decoder per call (a 4:2:0 picture gives 16 per block row).
constexpr int kRowsPerRead = 16;

constexpr std::size_t kBlock = 4096;

// The entry points, resolved by name.
#define VS_JPEG_ENTRIES(X)                                                                                    \
  X(jpeg_std_error) X(jpeg_CreateCompress) X(jpeg_CreateDecompress) X(jpeg_destroy_compress)                \
  X(jpeg_destroy_decompress) X(jpeg_set_defaults) X(jpeg_set_colorspace) X(jpeg_default_colorspace)          \
  X(jpeg_set_quality) X(jpeg_set_linear_quality) X(jpeg_add_quant_table) X(jpeg_quality_scaling)             \
  X(jpeg_simple_progression) X(jpeg_suppress_tables) X(jpeg_alloc_quant_table) X(jpeg_alloc_huff_table)     \
  X(jpeg_start_compress) X(jpeg_write_scanlines) X(jpeg_finish_compress) X(jpeg_write_raw_data)              \
  X(jpeg_write_marker) X(jpeg_write_m_header) X(jpeg_write_m_byte) X(jpeg_write_tables) X(jpeg_read_header) \
  X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_finish_decompress) X(jpeg_read_raw_data)           \
  X(jpeg_has_multiple_scans) X(jpeg_start_output) X(jpeg_finish_output) X(jpeg_input_complete)              \
  X(jpeg_new_colormap) X(jpeg_consume_input) X(jpeg_calc_output_dimensions) X(jpeg_save_markers)            \
  X(jpeg_set_marker_processor) X(jpeg_read_coefficients) X(jpeg_write_coefficients)                         \
  X(jpeg_copy_critical_parameters) X(jpeg_abort_compress) X(jpeg_abort_decompress) X(jpeg_abort)            \
  X(jpeg_destroy) X(jpeg_resync_to_restart)

// A null module means nothing is loaded. The table is built aside and copied into gLib only when
// complete, so a loaded binding has no null entry point.
struct Binding {
  TDllHandle module = nullptr;
  // Successful loads not yet released; the library is let go when this falls to 0.
  int references = 0;
  bool extendedColours = false;  // the BGRA/BGRX colour spaces of libjpeg-turbo
// The decltype takes each signature from jpeglib.h without calling or linking the function itself.
#define VS_JPEG_FIELD(name) decltype(&::name) name = nullptr;
  VS_JPEG_ENTRIES(VS_JPEG_FIELD)
#undef VS_JPEG_FIELD
};

// Guards loading and releasing only. Decoding and encoding read gLib without it, so the library
// must not be released while they run.
std::mutex gBindingLock;
Binding gLib;

// pub has to stay the first member: libjpeg hands back a pointer to it, and ErrorExit casts that
// to the whole record.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns. The value 1 makes setjmp answer non-zero, which
// selects the clean-up branch.
[[noreturn]] void ErrorExit(j_common_ptr Info) { std::longjmp(reinterpret_cast<ErrorManager*>(Info->err)->jump, 1); }

void QuietMessage(j_common_ptr) {}

// Errors end the call through the manager's jump; messages stay quiet.
jpeg_error_mgr* QuietErrors(const Binding& Lib, ErrorManager& Error) {
  // jpeg_std_error fills in every handler, so the two replacements must be set after it.
  jpeg_error_mgr* err = Lib.jpeg_std_error(&Error.pub);
  Error.pub.error_exit = ErrorExit;
  Error.pub.output_message = QuietMessage;
  return err;
}

// The record lives in libjpeg's permanent pool and goes with the destroy call, on the error path
// too. No constructor runs, so the caller must set the fields.
template <class T>
T* PermanentRecord(j_common_ptr Info) {
  return static_cast<T*>(Info->mem->alloc_small(Info, JPOOL_PERMANENT, sizeof(T)));
}

struct SourceManager {
  jpeg_source_mgr pub;
  TStream* stream;
  // Bytes not yet asked of the stream. In place it keeps the full length until FillInput sets it
  // to 0, which passRead uses as the sign that the data ran out.
  std::int64_t left;
  // A memory stream's bytes are read where they lie: the source is then all of them at once.
  bool inPlace;
  JOCTET buffer[kBlock];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Always leaves at least one byte in the buffer and returns TRUE, so libjpeg never suspends and
// the loop in SkipInput makes progress even past the end of the data.
boolean FillInput(j_decompress_ptr Info) {
  auto* src = reinterpret_cast<SourceManager*>(Info->src);
  std::int64_t got = 0;
  if (src->left > 0 && !src->inPlace) {
    const std::int64_t want = std::min<std::int64_t>(src->left, kBlock);
    // An exception must not travel through libjpeg's C frames; a failed read leaves got at 0 and
    // is treated as the end of the data.
    VsSwallow("JPEG source read", [&] { got = src->stream->Read(src->buffer, want); });
    if (got < 0) got = 0;
    src->left -= got;
  }
  if (got == 0) {
    // No more data: an end-of-image marker lets libjpeg finish the picture.
    src->left = 0;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

// A skip may span several blocks. With 4096 bytes buffered and Count 10000, the loop leaves 5904,
// then 1808 after one refill, and the last refill is advanced by 1808.
void SkipInput(j_decompress_ptr Info, long Count) {
  auto* src = reinterpret_cast<SourceManager*>(Info->src);
  if (Count <= 0) return;
  while (Count > static_cast<long>(src->pub.bytes_in_buffer)) {
    Count -= static_cast<long>(src->pub.bytes_in_buffer);
    FillInput(Info);
  }
  src->pub.next_input_byte += Count;
  src->pub.bytes_in_buffer -= static_cast<std::size_t>(Count);
}

struct DestinationManager {
  jpeg_destination_mgr pub;
  TStream* stream;
  // Set by the first failed write; later blocks are then dropped while libjpeg runs on, and
  // EncodeLibJpeg returns false at the end.
  bool failed;
  JOCTET buffer[kBlock];
};

void InitDestination(j_compress_ptr) {}

void WriteOut(DestinationManager* dst, std::size_t Count) {
  if (Count == 0 || dst->failed) return;
  bool written = false;
  VsSwallow("JPEG destination write", [&] {
    dst->stream->WriteBuffer(dst->buffer, static_cast<std::int64_t>(Count));
    written = true;
  });
  if (!written) dst->failed = true;
}

// libjpeg calls this when the buffer is full and expects all of it to be written, whatever
// free_in_buffer says at that moment.
boolean EmptyOutput(j_compress_ptr Info) {
  auto* dst = reinterpret_cast<DestinationManager*>(Info->dest);
  WriteOut(dst, kBlock);
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = kBlock;
  return TRUE;
}

// Writes the partly filled last block: with 4000 bytes still free, 96 go out. jpeg_finish_compress
// calls it, so it does not run after an error jump.
void TermDestination(j_compress_ptr Info) {
  auto* dst = reinterpret_cast<DestinationManager*>(Info->dest);
  WriteOut(dst, kBlock - dst->pub.free_in_buffer);
}

void ClearBinding() {
  gLib = Binding{};
}

}  // namespace

bool LoadLibJpeg(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(gBindingLock);
  // Once a library is loaded, FileName is not looked at; the call only adds a reference.
  if (gLib.module != nullptr) {
    ++gLib.references;
    return true;
  }
  TDllHandle module = LoadDll(FileName);
  if (module == nullptr) return false;
  Binding b;
  b.module = module;
  bool complete = true;
#define VS_JPEG_RESOLVE(name)                                                        \
  b.name = reinterpret_cast<decltype(&::name)>(GetDllProc(module, #name)); \
  complete = complete && b.name != nullptr;
  VS_JPEG_ENTRIES(VS_JPEG_RESOLVE)
#undef VS_JPEG_RESOLVE
  if (!complete) {
    // One missing entry point refuses the whole library, and gLib stays untouched.
    FreeDll(module);
    return false;
  }
  // This function belongs to libjpeg-turbo and not to plain libjpeg, so its presence is the test
  // for the four-byte colour spaces.
  b.extendedColours = GetDllProc(module, "jpeg_skip_scanlines") != nullptr;
  b.references = 1;
  gLib = b;
  return true;
}

void ReleaseLibJpeg() {
  std::lock_guard<std::mutex> guard(gBindingLock);
  // A release without a load does nothing, and the count is lowered only while a module is held.
  if (gLib.module == nullptr || --gLib.references > 0) return;
  FreeDll(gLib.module);
  ClearBinding();
}

bool LibJpegAvailable() {
  // Runs once even when several threads arrive together, and a failure is remembered as well, so
  // later calls do not try the file again.
  static const bool available = LoadLibJpeg(LibJpegSoname);
  return available;
}

namespace {

// Decodes the Length bytes from Start on: of Bytes when they are given (read where they lie; a
// memory stream's bytes are given so), else read from Stream in blocks. A Stream given moves past
// what libjpeg read, all of it after an error.
bool DecodeStretch(TStream* Stream, const std::uint8_t* Bytes, const std::int64_t Start, const std::int64_t Length,
                   TVsMCustomBitmap& Target, const bool SlowDct, const int ScaleDenom) {
  const Binding& lib = gLib;
  jpeg_decompress_struct info;
  ErrorManager error;
  std::vector<JSAMPLE> rowBuffer;
  const bool inPlace = Bytes != nullptr && Length > 0;
  // Moves the stream past what was read.
  const auto passTo = [&](std::int64_t Position) {
    // When blocks are read through the stream, each Read has already moved it; only in-place
    // reading must set the position.
    if (inPlace && Stream != nullptr) Stream->SetPosition(Position);
  };
  info.err = QuietErrors(lib, error);
  // Must be armed before jpeg_CreateDecompress, which can itself report an error such as a version
  // or structure size mismatch.
  if (setjmp(error.jump) != 0) {
    lib.jpeg_destroy_decompress(&info);
    passTo(Start + Length);
    return false;
  }
  lib.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
  auto* src = PermanentRecord<SourceManager>(reinterpret_cast<j_common_ptr>(&info));
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = lib.jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  // An empty buffer makes libjpeg call FillInput for the first block.
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  src->stream = Stream;
  src->left = Length;
  src->inPlace = inPlace;
  if (inPlace) {
    src->pub.next_input_byte = Bytes + Start;
    src->pub.bytes_in_buffer = static_cast<std::size_t>(Length);
  }
  info.src = &src->pub;
  // In place, FillInput is asked only once every byte was read (left is 0 from then on).
  const auto passRead = [&] {
    // Bytes still buffered were not used: Start 100, Length 5000 and 20 left give position 5080.
    // Once left is 0 the buffer may hold the made-up end marker, so it is not subtracted.
    passTo(Start + Length - (src->left > 0 ? static_cast<std::int64_t>(src->pub.bytes_in_buffer) : 0));
  };

  lib.jpeg_read_header(&info, FALSE);
  // Checked before jpeg_start_decompress and before the target is sized, so an oversized header
  // costs no pixel memory. The product is formed in 64 bits.
  if (static_cast<std::uint64_t>(info.image_width) * info.image_height > LibJpegMaxPixels) {
    passRead();
    lib.jpeg_destroy_decompress(&info);
    return false;
  }
  const bool direct = lib.extendedColours;
  info.out_color_space = direct ? JCS_EXT_BGRA : JCS_RGB;
  info.scale_num = 1;
  // Has to be set before jpeg_start_decompress, which works out the output size: a width of 1921
  // at 2 gives 961. Other values decode at full size.
  info.scale_denom = ScaleDenom == 2 || ScaleDenom == 4 || ScaleDenom == 8 ? static_cast<unsigned>(ScaleDenom) : 1u;
  info.do_fancy_upsampling = FALSE;
  info.do_block_smoothing = FALSE;
  info.dct_method = SlowDct ? JDCT_ISLOW : JDCT_IFAST;
  lib.jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  // Every row is written below (a stream cut short ends in gray rows, not in unwritten ones).
  Target.SetSizeForOverwrite(w, h);
  Target.MarkPixelsChanged();
  if (!direct) rowBuffer.resize(static_cast<std::size_t>(w) * 3 + 16);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    if (direct) {
      // Several rows at a time: a subsampled picture's row pairs are then written straight into
      // them instead of through the decoder's spare row.
      JSAMPROW lines[kRowsPerRead];
      // The last group may be smaller: at height 1080 and row 1072 it is 8. The decoder may also
      // return fewer rows than asked, so y is taken afresh from output_scanline on each pass.
      const int count = std::min(kRowsPerRead, h - y);
      for (int i = 0; i < count; ++i) lines[i] = reinterpret_cast<JSAMPROW>(Target.ScanLine(y + i));
      if (lib.jpeg_read_scanlines(&info, lines, static_cast<JDIMENSION>(count)) == 0) break;
      continue;
    }
    JSAMPROW line = rowBuffer.data();
    if (lib.jpeg_read_scanlines(&info, &line, 1) != 1) break;
    std::uint32_t* row = Target.ScanLine(y);
    const JSAMPLE* s = rowBuffer.data();
    // Packs R, G, B bytes into one opaque word: 10, 20, 30 in hex become FF102030.
    for (int x = 0; x < w; ++x, s += 3)
      row[x] = 0xFF000000u | (static_cast<std::uint32_t>(s[0]) << 16) | (static_cast<std::uint32_t>(s[1]) << 8) | s[2];
  }
  // Every row written: the decoder gave each pixel alpha 255.
  if (info.output_scanline == info.output_height) Target.MarkOpaque();
  // This may still read up to the end marker, so passRead comes after it; passRead also uses src,
  // which the destroy call frees. Finishing before every row was read is a libjpeg error and ends
  // in the branch above.
  lib.jpeg_finish_decompress(&info);
  passRead();
  lib.jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DecodeLibJpeg(TStream& Stream, std::int64_t Size, TVsMCustomBitmap& Target, bool SlowDct, int ScaleDenom) {
  if (!LibJpegAvailable()) return false;
  const std::int64_t start = Stream.Position();
  const std::int64_t rest = Stream.Size() - start;
  auto* memory = dynamic_cast<TMemoryStream*>(&Stream);
  // Memory() is the start of the whole stream, so start is passed along as the offset into it.
  return DecodeStretch(&Stream, memory != nullptr ? memory->Memory() : nullptr, start, Size < 1 ? rest : std::min(Size, rest), Target, SlowDct, ScaleDenom);
}

bool DecodeLibJpegBytes(const std::uint8_t* Data, std::size_t Size, TVsMCustomBitmap& Target, bool SlowDct,
                        int ScaleDenom) {
  // With Size above 0 the decode is in place, so the null stream is never read.
  if (!LibJpegAvailable() || Data == nullptr || Size == 0) return false;
  return DecodeStretch(nullptr, Data, 0, static_cast<std::int64_t>(Size), Target, SlowDct, ScaleDenom);
}

bool EncodeLibJpeg(TBitmap& Bitmap, TStream& Stream, int Quality, const std::string& Comment) {
  // The format must be pf24bit, yet its rows are read as 32-bit words whose top byte is ignored.
  if (!LibJpegAvailable() || Bitmap.PixelFormat() != TPixelFormat::pf24bit || Bitmap.Empty()) return false;
  const Binding& lib = gLib;
  jpeg_compress_struct info;
  ErrorManager error;
  std::vector<JSAMPLE> rowBuffer;
  info.err = QuietErrors(lib, error);
  // Blocks written before the error stay in the stream.
  if (setjmp(error.jump) != 0) {
    lib.jpeg_destroy_compress(&info);
    return false;
  }
  lib.jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
  auto* dst = PermanentRecord<DestinationManager>(reinterpret_cast<j_common_ptr>(&info));
  dst->pub.init_destination = InitDestination;
  dst->pub.empty_output_buffer = EmptyOutput;
  dst->pub.term_destination = TermDestination;
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = kBlock;
  dst->stream = &Stream;
  dst->failed = false;
  info.dest = &dst->pub;
  const bool direct = lib.extendedColours;
  info.image_width = static_cast<JDIMENSION>(Bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(Bitmap.Height());
  info.input_components = direct ? 4 : 3;
  info.in_color_space = direct ? JCS_EXT_BGRX : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
  // jpeg_set_quality follows.
  lib.jpeg_set_defaults(&info);
  lib.jpeg_set_quality(&info, Quality, TRUE);
  lib.jpeg_start_compress(&info, TRUE);
  // A marker is accepted only between jpeg_start_compress and the first row.
  if (!Comment.empty())
    lib.jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(Comment.data()),
                          static_cast<unsigned>(Comment.size()));
  const int w = Bitmap.Width();
  if (!direct) rowBuffer.resize(static_cast<std::size_t>(w) * 3 + 16);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* row = Bitmap.ScanLine(static_cast<int>(info.next_scanline));
    JSAMPROW line;
    if (direct) {
      // The cast only satisfies libjpeg's signature; the compressor reads the row and does not
      // change it.
      line = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(row));
    } else {
      JSAMPLE* d = rowBuffer.data();
      for (int x = 0; x < w; ++x, d += 3) {
        // Each cast keeps the low byte: FF102030 gives 10, 20, 30 in hex.
        d[0] = static_cast<JSAMPLE>(row[x] >> 16);
        d[1] = static_cast<JSAMPLE>(row[x] >> 8);
        d[2] = static_cast<JSAMPLE>(row[x]);
      }
      line = rowBuffer.data();
    }
    if (lib.jpeg_write_scanlines(&info, &line, 1) != 1) break;
  }
  // Flushes the last block through TermDestination, so the failed flag is final only after this
  // call.
  lib.jpeg_finish_compress(&info);
  // The destination record lives in the compressor's pool: read it before the pool goes.
  const bool written = !dst->failed;
  lib.jpeg_destroy_compress(&info);
  return written;
}
