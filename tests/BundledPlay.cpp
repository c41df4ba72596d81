/*
 * Packs the bundled sources into an archive and plays it through the form's own key handler. Walk
 * splits a route into single keys for Step, and Step hands a battle that begins to FightOut, which
 * presses Enter until it is over.
 */
#include "tests/BundledPlay.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace morvask::test {

BundledData::BundledData() {
  const std::filesystem::path sources = MORVASK_FIXTURES "/../../data/archive";
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& file : std::filesystem::directory_iterator(sources)) {
    // Binary, so that line ends reach the archive unchanged.
    std::ifstream in(file.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    entries.emplace_back(file.path().filename().string(), Sjis(text.str()));
  }
  dir_.Write("Morvask.dat", ArchiveBytes(entries));
}

Player::Player(const BundledData& data, uint32_t seed)
    : cwd_(std::filesystem::current_path()),
      form_(StartOptions{data.Path(), seed}, [](const std::string&) {}) {
  // Leaves the idle state, so that a new player stands on the map at once.
  form_.FormKeyUp(VK_SPACE);
}

Player::~Player() {
  // The directory was saved before the form was built, as cwd_ is declared ahead of form_; keep
  // that order.
  std::filesystem::current_path(cwd_);
}

bool Player::Walk(const std::string& moves) {
  std::istringstream in(moves);
  std::string move;
  while (in >> move) {
    // A letter other than L, R or U counts as down.
    const int key = move[0] == 'L'   ? VK_LEFT
                    : move[0] == 'R' ? VK_RIGHT
                    : move[0] == 'U' ? VK_UP
                                     : VK_DOWN;
    for (int i = std::stoi(move.substr(1)); i > 0; --i)
      if (!Step(key)) return false;
  }
  return true;
}

bool Player::Step(int key) {
  form_.FormKeyUp(key);
  // Counts key presses, so a bump against a wall is a step too.
  ++steps;
  if (form_.GameState == Fighting) battles.push_back(FightOut());
  return form_.GameState != Idle;
}

Battle Player::Fight(const Bytes& enemy) {
  form_.BeginBattle(enemy);
  return FightOut();
}

Battle Player::FightOut() {
  Battle b;
  // Read before the first Enter, while the announcement is still the last line; the name runs up
  // to its first blank.
  const Bytes& appeared = form_.mmMes.Lines[form_.mmMes.Lines.Count() - 1];
  b.enemy = appeared.substr(0, appeared.find(' '));
  b.level = form_.Level;
  const int start = form_.Hp;
  int lowest = start;
  while (form_.GameState == Fighting) {
    form_.FormKeyUp(VK_RETURN);
    ++b.presses;
    // The winning blow may raise the level and refill the hit points.
    if (form_.GameState != Walking) lowest = std::min(lowest, form_.Hp);
  }
  // A death leaves the form idle, not walking, so its last blow counts: from 2 down to −3 costs 5.
  b.hpCost = start - lowest;
  return b;
}

bool IsBattleLine(const Bytes& line) {
  // Only endings are compared, since enemy names and numbers come first in some lines.
  static const std::vector<Bytes> kEndings = {Sjis(" が あらわれた"),  Sjis("こうげき した"),
                                              Sjis(" のダメージ"),     Sjis("たおした"),
                                              Sjis(" の けいけんち"),  Sjis("レベル が あがった"),
                                              Sjis("にげた"),          Sjis("しくった"),
                                              Sjis("こうげき された"), Sjis("しんだ")};
  return std::any_of(kEndings.begin(), kEndings.end(), [&](const Bytes& end) {
    // Without the size test the subtraction below would wrap round for a shorter line.
    return line.size() >= end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
  });
}

}  // namespace morvask::test
