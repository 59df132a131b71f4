/*
 * Validates sound formats and keeps the registered media hooks in one function-local static, built
 * on first use, which SetCaptureMedia replaces as a whole.
 */
#include "platform/media/capture/capture_media.h"

#include <utility>

bool TAudioCaptureFormat::IsValid() const {
  return (Channels == 1 || Channels == 2) && (BitsPerSample == 8 || BitsPerSample == 16) && SamplesPerSec >= 1000 &&
         SamplesPerSec <= 192000;
}

namespace {
TCaptureMedia& Media() {
  static TCaptureMedia media;
  return media;
}
}  // namespace

void SetCaptureMedia(TCaptureMedia Value) { Media() = std::move(Value); }

const TCaptureMedia& CaptureMedia() { return Media(); }
