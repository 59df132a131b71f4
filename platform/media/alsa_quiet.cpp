/*
 * Hands ALSA an empty error handler; call_once makes concurrent callers wait until it is in place.
 */
#include "platform/media/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace {
void IgnoreReport(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void QuietAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&IgnoreReport); });
}
