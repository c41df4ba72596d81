#pragma once
// A sound whose file is still on its way (the page fetches sounds after the
// game has started): the file stands in as a short note of the sound's length
// in frames and its name, and is overwritten in place by the sound itself.
// Until then the sound plays as silence of its true length, so music keeps
// its time and an effect ends when it would have; once the file has come the
// sound is heard from where it stands.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SoundSource.h"
#include "platform/UniqueFd.h"

namespace morvask {

// The note's first bytes, then "FRAMES NAME\n".
inline constexpr std::string_view kLateSoundMagic = "MorvaskLateSound ";

struct LateSoundNote {
  int64_t frames = 0;
  std::string name;
};
// The note the open file holds, if it holds one; nothing for any other file.
std::optional<LateSoundNote> ReadLateSoundNote(int fd);

class LateSource : public SoundSource {
 public:
  LateSource(UniqueFd file, int64_t frames);
  int64_t Length() const override { return length_; }
  void Seek(int64_t frame) override;
  void Render(float* out, int frames) override;
  // Whether the real sound plays now.
  bool Arrived() const { return real_ != nullptr; }

 private:
  // Opens the real sound once the file holds it; true when it does.
  bool Look();

  UniqueFd file_;
  int64_t length_;
  int64_t at_ = 0;  // where the sound stands
  bool failed_ = false;
  std::unique_ptr<SoundSource> real_;
};

}  // namespace morvask
