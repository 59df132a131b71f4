// The random numbers of the effects: a linear congruential generator (seed = seed x 134775813
// + 1 modulo 2^32; Random(n) is the upper half of the 64-bit product n x seed). Seeded styles
// use a generator of their own started from the transition's seed; the shred and speckle
// builders draw from one generator per thread that is never reseeded.
#pragma once

#include <cstdint>

class TEffectRandom {
public:
  explicit TEffectRandom(std::uint32_t Seed) : seed_(Seed) {}
  // A number in 0..n-1 (0 when n <= 0).
  int Random(int n) {
    seed_ = seed_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * seed_) >> 32);
  }

private:
  std::uint32_t seed_;
};

// The generator the unseeded builders draw from.
TEffectRandom& UnseededRandom();
