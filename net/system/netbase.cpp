/*
 * Moves bytes between a stream, at its current position, and part of a byte array; reads enlarge
 * the array as needed, while writes cut their range to the array with ByteRangeLength.
 */
#include "net/system/netbase.h"

#include "net/system/routines.h"
#include "platform/base/errors.h"

int TNetStreamHelperVCL::ReadIntoBytes(TStream* stream, TNetBytes& bytes, int count, int offset) {
  QV_ASSERT(stream != nullptr, "No stream");
  QV_ASSERT(offset >= 0, "Offset below 0");
  std::int64_t n = count;
  if (n < 0) n = stream->Size() - stream->Position();
  if (n <= 0) return 0;
  // The array grows before the read, so a short read still leaves it at the full length; only the
  // result tells how many bytes arrived.
  if (static_cast<std::int64_t>(bytes.size()) < offset + n) bytes.resize(static_cast<size_t>(offset + n), 0);
  return static_cast<int>(stream->Read(bytes.data() + offset, n));
}

int TNetStreamHelperVCL::WriteFromBytes(TStream* stream, const TNetBytes& bytes, int count, int offset) {
  QV_ASSERT(stream != nullptr, "No stream");
  if (bytes.empty()) return 0;
  int n = ByteRangeLength(bytes, count, offset);
  if (n <= 0) return 0;
  return static_cast<int>(stream->Write(bytes.data() + offset, n));
}

std::int64_t TNetStreamHelperVCL::SeekStream(TStream* stream, std::int64_t offset, TSeekOrigin origin) {
  QV_ASSERT(stream != nullptr, "No stream");
  return stream->Seek(offset, origin);
}
