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
    seed_ = seed_ * Multiplier + 1u;
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * seed_) >> 32);
  }

  // The seed as it is now: the next Random(n) is the upper half of n x (Seed x Multiplier + 1).
  std::uint32_t Seed() const { return seed_; }
  // What Count steps of the generator make together: seed -> seed x Mul + Add.
  struct TStep {
    std::uint32_t Mul, Add;
  };
  static TStep StepOf(std::uint64_t Count) {
    // The single step's powers by repeated squaring, composed where Count has a bit.
    TStep power{Multiplier, 1u}, all{1u, 0u};
    for (; Count != 0; Count >>= 1) {
      if (Count & 1u) all = {all.Mul * power.Mul, all.Add * power.Mul + power.Add};
      power = {power.Mul * power.Mul, power.Add * power.Mul + power.Add};
    }
    return all;
  }
  // Moves on by Count numbers at once, as Count calls of Random would.
  void Skip(std::uint64_t Count) {
    const TStep step = StepOf(Count);
    seed_ = seed_ * step.Mul + step.Add;
  }

  static constexpr std::uint32_t Multiplier = 134775813u;

private:
  std::uint32_t seed_;
};

// The generator the unseeded builders draw from.
TEffectRandom& UnseededRandom();
