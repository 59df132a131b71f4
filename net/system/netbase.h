// Base services of the internet library beside its exception tree: the lock type of the
// library, the byte-array stream helper and the read-only file stream that keeps writers out.
#pragma once

#include "net/system/encodings.h"
#include "platform/base/streams.h"
#include "platform/kernel/sync.h"

#include <cstdint>
#include <string>

// The one lock type of the library: a recursive critical section.
class TNetCriticalSection : public TCriticalSection {};

// Moves bytes between streams and byte arrays. A null stream is a programming error
// (EAssertionFailed); failures of the stream itself propagate unchanged.
class TNetStreamHelperVCL {
public:
  // Reads count bytes (below 0: the rest of the stream) into the array from the offset on,
  // lengthening (never shortening) the array; the number of bytes the stream gave.
  static int ReadIntoBytes(TStream* stream, TNetBytes& bytes, int count = -1, int offset = 0);
  // Writes the bytes from the offset on, at most count when count is 0 or more; the number
  // of bytes the stream took.
  static int WriteFromBytes(TStream* stream, const TNetBytes& bytes, int count = -1, int offset = 0);
  static std::int64_t SeekStream(TStream* stream, std::int64_t offset, TSeekOrigin origin);
};

// A file opened for reading while other opens that want to write are kept out.
class TNetReadFileExclusiveStream : public TFileStream {
public:
  explicit TNetReadFileExclusiveStream(const std::string& fileName)
      : TFileStream(fileName, fmOpenRead | fmShareDenyWrite) {}
};
