// The page decodes every sound into a WAV file before the game sees it, so
// no Ogg stream ever reaches the browser's libsndfile, which is built
// without Vorbis anyway.
namespace morvask {

bool BrokenVorbisHeaders(int /*fd*/);
bool BrokenVorbisHeaders(int /*fd*/) {
  return false;
}

}  // namespace morvask
