#pragma once
// The game's random source: a 64-bit linear congruential generator whose
// draws are bits 32 to 62 of the state. Seeded once at start.
#include <cstdint>

namespace morvask {

class TRandom {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  // 0 … 2147483647.
  int32_t Draw() {
    state_ = state_ * kMultiplier + 1;
    return static_cast<int32_t>((state_ >> 32) & 0x7FFFFFFF);
  }
  // random(n): a draw modulo n.
  int32_t Next(int32_t n) { return Draw() % n; }

 private:
  static constexpr uint64_t kMultiplier = (uint64_t{0x15A} << 32) | 0x4E35;
  uint64_t state_ = 0;
};

}  // namespace morvask
