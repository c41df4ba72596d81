// morvask-icon: the hero chip grown by whole pixels into a desktop icon.
#include <cstdlib>
#include <iostream>
#include <string>

#include "assets/Chips.h"
#include "platform/Png.h"

int main(int argc, char** argv) {
  using namespace morvask;
  int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size <= 0 || size % kChipSize != 0) {
    std::cerr << "usage: morvask-icon SIZE OUT.png  (SIZE a multiple of " << kChipSize << ")\n";
    return 2;
  }
  // Nearest neighbour keeps the chip's pixels sharp at every size.
  Bitmap icon(size, size);
  icon.StretchDraw(Rect{0, 0, size, size}, TImageList::GameChips()[0].picture);
  std::string why;
  if (!WritePng(icon, argv[2], why)) {
    std::cerr << "morvask-icon: " << argv[2] << ": " << why << "\n";
    return 1;
  }
  return 0;
}
