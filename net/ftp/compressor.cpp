/*
 * Gives the compressor base its default behaviour: the primitive operations throw, while the
 * remaining ones prepare the input or check arguments and then call a primitive. A derived class
 * that overrides the primitives therefore gets the gzip, automatic and level-checked variants as
 * well.
 */
#include "net/ftp/compressor.h"

#include "net/ftp/ftp_rtl.h"

#include <cstdint>

void TNetZLibCompressorBase::DeflateStream(TStream&, TStream&, int) { throw EAbstractError(); }

void TNetZLibCompressorBase::InflateZLibStream(TStream&, TStream&) { throw EAbstractError(); }

void TNetZLibCompressorBase::CompressStream(TStream&, TStream&, int, int, int, int) { throw EAbstractError(); }

void TNetZLibCompressorBase::DecompressStream(TStream&, TStream&, int) { throw EAbstractError(); }

void TNetZLibCompressorBase::InflateStream(TStream& input, TStream& output) {
  input.Seek(10, TSeekOrigin::soCurrent);
  InflateZLibStream(input, output);
}

// The input must be seekable, writable and resizable, and its contents are changed for good.
void TNetZLibCompressorBase::DecompressGZipStream(TStream& input, TStream& output) {
  const auto readByte = [&input]() {
    std::uint8_t b = 0;
    input.ReadBuffer(&b, 1);
    return b;
  };
  const auto skipText = [&]() {
    while (readByte() != 0) {
    }
  };
  input.Seek(3, TSeekOrigin::soCurrent);  // identification and method
  const std::uint8_t flags = readByte();
  input.Seek(6, TSeekOrigin::soCurrent);  // time, extra flags, operating system
  if (flags & 4) {
    const std::uint8_t low = readByte();
    const std::uint8_t high = readByte();
    // The length is stored low byte first: bytes 5 and 1 give 5 + 256 = 261 bytes to skip.
    input.Seek(low | (high << 8), TSeekOrigin::soCurrent);
  }
  // The optional fields must be passed in the order gzip stores them: extra data, name, comment,
  // header checksum.
  if (flags & 8) skipText();
  if (flags & 16) skipText();
  if (flags & 2) input.Seek(2, TSeekOrigin::soCurrent);

  // The two bytes before the deflate data become a zlib header; the gzip trailer (checksum
  // and length) is cut off.
  input.Seek(-2, TSeekOrigin::soCurrent);
  const std::uint8_t header[2] = {0x78, 0x9C};
  input.WriteBuffer(header, 2);
  input.Seek(-2, TSeekOrigin::soCurrent);
  // Without optional fields the deflate data begins at 10, so the new header fills bytes 8 and 9
  // and start is 8. The position is set again after resizing, which may move it.
  const std::int64_t start = input.Position();
  input.SetSize(input.Size() - 8);
  input.SetPosition(start);
  InflateZLibStream(input, output);
}

void TNetZLibCompressorBase::DecompressStreamAuto(TStream& input, TStream& output, int windowBits) {
  // For example 15 becomes 47; zero and negative values pass unchanged.
  if (windowBits > 0) windowBits = windowBits + 32;
  DecompressStream(input, output, windowBits);
}

void TNetZLibCompressorBase::CompressStreamLevel(TStream& input, TStream& output, int level, int windowBits,
                                                 int memLevel, int strategy) {
  // This also refuses -1, zlib's own code for its default level.
  if (level < 0 || level > 9) throw ERangeError();
  CompressStream(input, output, level, windowBits, memLevel, strategy);
}
