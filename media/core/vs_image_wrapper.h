// JPEG decode and encode object of the camera library, owning the picture that decoded frames go
// into. It hides which engine works:
//   1  the platform's TJPEGImage (libjpeg linked into the program), always there;
//   2  libjpeg loaded at run time (vs_libjpeg.h), preferred when it loads;
//   3  the Intel JPEG Library, which this platform does not have: it reports itself unavailable as
//      a missing library does, and the choice passes on to the next engine.
// A wrapper is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/core/vs_bitmap.h"

class TStream;
class TMemoryStream;
class TBitmap;

// Engine 3's library; never present here.
bool LoadIJL(const std::string& FileName);
bool IJLAvailable();

class TVsImageWrapper {
public:
  TVsImageWrapper();
  TVsImageWrapper(const TVsImageWrapper&) = delete;
  TVsImageWrapper& operator=(const TVsImageWrapper&) = delete;

  TVsMBitmap& GetBitmap() { return bitmap_; }
  // 0 automatic (2 when libjpeg loads, else 3 when present, else 1), or 1, 2, 3; an engine that
  // is not there gives 1.
  void SetEngine(int E);
  int Engine() const { return engine_; }
  int DecodeEngine() const { return decodeEngine_; }
  int EncodeEngine() const { return encodeEngine_; }
  bool DecodeFailed() const { return decodeFailed_; }
  void SetDecodeFailed(bool Value) { decodeFailed_ = Value; }

  // Decodes the JPEG at the stream's position (Size bytes, the rest of the stream when Size < 1)
  // into Target (nullptr: the wrapper's picture), shrunk while decoding by ScaleDenom (2, 4 or
  // 8; each side rounded up). False, with DecodeFailed set, when nothing could be decoded.
  bool Decode(TStream& Stream, std::int64_t Size, TVsMBitmap* Target = nullptr, int ScaleDenom = 1);
  // The same for the Size bytes at Data, read where they lie.
  bool DecodeBytes(const std::uint8_t* Data, std::size_t Size, TVsMBitmap* Target = nullptr, int ScaleDenom = 1);
  // Appends the JPEG of Source (nullptr: the wrapper's picture) at the stream's position.
  bool Encode(TMemoryStream& Stream, TBitmap* Source, int Quality);

private:
  // Engine 1 (throws on a stream that is no JPEG).
  static bool DecodeWithCodec(const std::uint8_t* Bytes, std::size_t Count, TVsMBitmap& Target, int ScaleDenom);

  TVsMBitmap bitmap_;
  int engine_ = 0;
  int decodeEngine_ = 1;
  int encodeEngine_ = 1;
  bool decodeFailed_ = false;
};
