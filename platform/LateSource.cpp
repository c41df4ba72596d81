/*
 * Plays silence while the file still begins like a note, then decodes the file and plays on from
 * the same frame. Render asks Look each time, and Look tries at most once to build the real
 * source: success and failure both stick. Seek and Render move at_ in either state, so it is the
 * position the real source takes over from.
 */
#include "platform/LateSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <exception>

#include "platform/WaveSource.h"

namespace morvask {
namespace {

constexpr size_t kLongestNote = 512;

bool StillANote(int fd) {
  char head[kLateSoundMagic.size()];
  return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
         std::string_view(head, sizeof head) == kLateSoundMagic;
}

}  // namespace

std::optional<LateSoundNote> ReadLateSoundNote(int fd) {
  char bytes[kLongestNote];
  const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
  if (n <= 0) return std::nullopt;
  const std::string_view text(bytes, static_cast<size_t>(n));
  // Requiring the final newline refuses a note cut off by the buffer or only partly written.
  if (!text.starts_with(kLateSoundMagic) || !text.ends_with('\n')) return std::nullopt;
  const std::string_view rest = text.substr(kLateSoundMagic.size());
  LateSoundNote note;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), note.frames);
  if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ' || note.frames <= 0)
    return std::nullopt;
  // For "MorvaskLateSound 44100 a.wav\n", end stands on the space after 44100, so the name becomes
  // "a.wav" without the newline.
  note.name.assign(end + 1, rest.data() + rest.size() - 1);
  return note;
}

namespace {

// A descriptor of the decoder's own. Only the page waits for late sounds;
// elsewhere (Windows) there is none to give.
int DupOf(int fd) {
#ifdef F_DUPFD_CLOEXEC
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
#else
  (void)fd;
  return -1;
#endif
}

}  // namespace

LateSource::LateSource(UniqueFd file, int64_t frames)
    : file_(std::move(file)), length_(std::max<int64_t>(frames, 1)) {}

void LateSource::Seek(int64_t frame) {
  at_ = std::clamp<int64_t>(frame, 0, length_);
  if (real_) real_->Seek(at_);
}

bool LateSource::Look() {
  if (real_) return true;
  if (failed_ || StillANote(file_.Get())) return false;
  // A file that came but is no sound stays silent, as a note would.
  try {
    UniqueFd copy(DupOf(file_.Get()));
    // The copy shares its file offset with file_, so it is rewound before decoding; the pread
    // calls neither use nor move that offset.
    if (!copy || ::lseek(copy.Get(), 0, SEEK_SET) != 0) throw std::exception();
    real_ = std::make_unique<WaveSource>(std::move(copy));
    // The decoded sound may be shorter than the note said, so the position is capped at its end.
    real_->Seek(std::min(at_, real_->Length()));
  } catch (const std::exception&) {
    failed_ = true;
  }
  return real_ != nullptr;
}

void LateSource::Render(float* out, int frames) {
  if (Look()) {
    real_->Render(out, frames);
  } else {
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  }
  at_ = std::min(at_ + frames, length_);
}

}  // namespace morvask
