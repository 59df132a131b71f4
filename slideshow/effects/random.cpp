/*
 * Gives each thread one generator, started from the clock on first use.
 */
#include "slideshow/effects/random.h"

#include <chrono>

TEffectRandom& UnseededRandom() {
  thread_local TEffectRandom generator(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}
