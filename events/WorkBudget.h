#pragma once
// Bounds the work of one event run: the map loads and the commands it sets
// off. Entry events may jump on to further maps, each running its own entry
// event, so an adventure can ask for work without end (two jumps in one entry
// event double it with every level). The bound is far beyond what a real
// adventure does for one key, and small enough to answer that key at once.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "text/TextError.h"

namespace morvask {

// Raised when loads nest too deep or the work runs out. Every map load it
// passes lets it through; the outermost load, or else the outermost command
// list, ends it.
class RunawayEvent : public GameError {
 public:
  using GameError::GameError;
};

class WorkBudget {
 public:
  // A unit is roughly a nanosecond of work: the whole budget answers a key
  // in about a twentieth of a second.
  static constexpr int64_t kUnits = 50'000'000;
  static constexpr int64_t kPerCommand = 128;
  static constexpr int64_t kPerByte = 8;  // of text read, parsed or copied
  static constexpr int64_t kPerItem = 192;  // a line or a list item made
  static constexpr int64_t kPerLoad = 50'000;
  static constexpr int64_t kPerSound = 1'000'000;  // opening a sound file
  // The field redrawn after a load, a battle picture: a pixel is half a unit.
  static constexpr int64_t kPixelsPerUnit = 2;

  // Held while commands run or a map loads; the outermost one starts afresh.
  class Scope {
   public:
    explicit Scope(WorkBudget& budget) : budget_(budget), outermost_(budget.depth_++ == 0) {
      if (outermost_) budget_.Reset();
    }
    ~Scope() { --budget_.depth_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool Outermost() const { return outermost_; }

   private:
    WorkBudget& budget_;
    bool outermost_;
  };

  void Spend(int64_t units) { spent_ += units; }
  bool Exhausted() const { return spent_ >= kUnits; }
  // True the first time a run reports this line: a load repeated in a loop
  // is reported once.
  bool FirstReport(const std::string& line) { return reported_.insert(line).second; }
  // True for the first runaway of a run: its end is reported once.
  bool FirstRunaway() { return !std::exchange(runaway_, true); }

 private:
  void Reset() {
    spent_ = 0;
    reported_.clear();
    runaway_ = false;
  }

  int depth_ = 0;
  int64_t spent_ = 0;
  std::set<std::string> reported_;
  bool runaway_ = false;
};

}  // namespace morvask
