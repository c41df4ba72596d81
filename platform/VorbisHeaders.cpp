#include "platform/VorbisHeaders.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include <cstring>
#include <optional>

namespace morvask {
namespace {

// Headers with cover art run to a few megabytes; a file that has given no
// three headers by here costs too much to be a sound.
constexpr off_t kMostHeaderBytes = 16 << 20;
constexpr long kChunk = 4096;

// libogg's and libvorbis's state for the first logical stream, all released.
class HeaderReader {
 public:
  HeaderReader() {
    ogg_sync_init(&sync_);
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~HeaderReader() {
    if (streamStarted_) ogg_stream_clear(&stream_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    ogg_sync_clear(&sync_);
  }
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  // True: the headers are whole, or the stream is not Vorbis; false: they
  // are broken or cut short; nullopt: more pages are needed.
  std::optional<bool> Feed(int fd, off_t& at) {
    char* buffer = ogg_sync_buffer(&sync_, kChunk);
    const ssize_t n = buffer ? ::pread(fd, buffer, kChunk, at) : -1;
    if (n <= 0) return false;
    ogg_sync_wrote(&sync_, n);
    at += n;
    ogg_page page;
    while (ogg_sync_pageout(&sync_, &page) == 1) {
      if (!streamStarted_) {
        ogg_stream_init(&stream_, ogg_page_serialno(&page));
        streamStarted_ = true;
      }
      if (ogg_stream_pagein(&stream_, &page) != 0) continue;  // another stream's page
      ogg_packet packet;
      while (ogg_stream_packetout(&stream_, &packet) == 1) {
        if (headers_ == 0 && vorbis_synthesis_idheader(&packet) != 1) return true;  // not Vorbis
        if (vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return false;
        if (++headers_ == 3) return true;
      }
    }
    return std::nullopt;
  }

 private:
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  bool streamStarted_ = false;
  vorbis_info info_{};
  vorbis_comment comment_{};
  int headers_ = 0;
};

}  // namespace

bool BrokenVorbisHeaders(int fd) {
  char magic[4] = {};
  if (::pread(fd, magic, sizeof magic, 0) != sizeof magic || std::memcmp(magic, "OggS", 4) != 0)
    return false;
  HeaderReader reader;
  off_t at = 0;
  while (at < kMostHeaderBytes)
    if (auto whole = reader.Feed(fd, at)) return !*whole;
  return true;
}

}  // namespace morvask
