#pragma once
// The text rules every data file of the game is written against: line
// loading, key=value lookup ignoring letter case, comma lists and integers.
// Texts are Shift-JIS bytes; nothing here converts, trims or re-encodes.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "text/CaseFold.h"
#include "text/KeyIndex.h"

namespace morvask {

using Bytes = std::string;

// Items live in a deque: the event interpreter consumes its lists from the
// front, and deleting one of the first few items must not move all the rest.
class TextList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::deque<Bytes>& Items() const { return items_; }
  bool operator==(const TextList& other) const { return items_ == other.items_; }
  // Grows with every change of the items and every assignment to the list,
  // so whoever looked at it can tell whether it may have changed since
  // without keeping a copy.
  uint64_t Changes() const { return lookup_.Changes(); }

  // Index outside 0 … Count()−1 raises the list-index error.
  const Bytes& operator[](int index) const;
  void Put(int index, Bytes item);
  // Byte position of item index := b, in place; position must lie inside it.
  void PutByte(int index, size_t position, char b);
  void Delete(int index);              // moves the items on the nearer side of index
  void Insert(int index, Bytes item);  // index may equal Count()
  void Add(Bytes item) {
    items_.push_back(std::move(item));
    lookup_.Forget();
  }
  void Clear() {
    items_.clear();
    lookup_.Forget();
  }

  // Replaces the contents by the lines of text: CR, LF or CR LF end a line,
  // LF CR is two breaks, NUL ends the text.
  void LoadFromText(std::string_view text);

  // The value of the first line whose key (text before its first "=") equals
  // key ignoring letter case; empty when none matches.
  Bytes Value(std::string_view key) const { return Bytes(ValueView(key)); }
  // The same value inside the list, valid until the list changes.
  std::string_view ValueView(std::string_view key) const;
  // Index of that line, or −1.
  int IndexOfName(std::string_view key) const;

  // Replaces the contents by the items of a comma list.
  void SetCommaText(std::string_view text);

 private:
  // Long lists are looked up through an index of their keys, built at the
  // first lookup after a change; a copy starts without one.
  class Lookup {
   public:
    Lookup() = default;
    Lookup(const Lookup&) {}
    Lookup& operator=(const Lookup&) {
      Forget();
      return *this;
    }
    void Forget() {
      built_ = false;
      ++changes_;
    }
    uint64_t Changes() const { return changes_; }
    int First(const std::deque<Bytes>& items, std::string_view key);

   private:
    KeyIndex index_;
    bool built_ = false;
    uint64_t changes_ = 0;
  };

  std::deque<Bytes> items_;
  mutable Lookup lookup_;
};

// The key of a key=value line: its text before the first "=", or nullopt-like
// false when the line has no "=".
bool SplitKey(std::string_view line, std::string_view& key);

// int(text, d): a decimal or hex 32-bit integer, or d.
int32_t StrToIntDef(std::string_view text, int32_t fallback);
// decimal(n).
Bytes IntToStr(int32_t n);
// The first byte of a text; an empty text raises the range-check error.
char FirstByte(std::string_view text);

}  // namespace morvask
