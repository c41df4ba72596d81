#pragma once
// What a map cell shows and whether the hero may stand on it: a lower-case
// letter is its own chip, any other byte shows the look of its definition.
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvask {

inline constexpr int32_t kFirstWalkable = 1, kLastWalkable = 7;

inline bool Walkable(int32_t chip) {
  return chip >= kFirstWalkable && chip <= kLastWalkable;
}

inline bool IsPlainTile(unsigned char cell) {
  return cell >= 'a' && cell <= 'z';
}

// A plain letter's chip; nullopt for a byte that takes its definition's look.
inline std::optional<int32_t> PlainChip(unsigned char cell) {
  if (!IsPlainTile(cell)) return std::nullopt;
  return cell - 96;
}

// The chip a definition's value shows: its first byte, read signed, less 96;
// -1 (nothing) for an empty value.
inline int32_t LookChip(std::string_view value) {
  if (value.empty()) return -1;
  return static_cast<signed char>(value[0]) - 96;
}

}  // namespace morvask
