// The compressor hook of the FTP server (MODE Z). The base fixes what a compressor component
// must offer; the server calls it only when one is assigned, and this system assigns none.
// The compression operations raise EAbstractError on the base.
#pragma once

#include "net/core/basecomponent.h"
#include "platform/base/streams.h"

class TNetZLibCompressorBase : public TNetBaseComponent {
public:
  using TNetBaseComponent::TNetBaseComponent;

  virtual bool IsReady() { return true; }
  // Raw deflate of the input at the level.
  virtual void DeflateStream(TStream& input, TStream& output, int level);
  // Inflates a zlib stream.
  virtual void InflateZLibStream(TStream& input, TStream& output);
  virtual void CompressStream(TStream& input, TStream& output, int level, int windowBits, int memLevel,
                              int strategy);
  virtual void DecompressStream(TStream& input, TStream& output, int windowBits);
  // Skips the ten bytes of a gzip header, then inflates the rest.
  virtual void InflateStream(TStream& input, TStream& output);
  // Decompresses one gzip member, rewriting the input in place (see the .cpp).
  virtual void DecompressGZipStream(TStream& input, TStream& output);

  // A positive window-bits value becomes its value plus 32, so that zlib and gzip headers are
  // both recognised.
  void DecompressStreamAuto(TStream& input, TStream& output, int windowBits);
  // Refuses a level outside 0..9 with ERangeError.
  void CompressStreamLevel(TStream& input, TStream& output, int level, int windowBits, int memLevel, int strategy);
};
