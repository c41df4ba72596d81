/*
 * Decodes one CP932 character from a single-byte table, then a pair table for leads.
 */
#include "hosts/web/shim/Cp932.h"

namespace morvask::web {

// p[0] is read before left is checked, so left must be at least 1.
Decoded DecodeCp932(const unsigned char* p, size_t left) {
  const char16_t single = kCp932Single[p[0]];
  if (single == kNoChar) return {Decoded::kInvalid};
  if (single != kLead) return {Decoded::kChar, single, 1};
  if (left < 2) return {Decoded::kIncomplete};
  const int trail = p[1] - kFirstTrail;
  if (p[0] < 0x80 || trail < 0 || trail >= kTrails) return {Decoded::kInvalid};
  const char16_t pair = kCp932Double[p[0] - 0x80][trail];
  if (pair == 0) return {Decoded::kInvalid};
  return {Decoded::kChar, pair, 2};
}

}  // namespace morvask::web
