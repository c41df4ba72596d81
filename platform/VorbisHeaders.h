#pragma once
// libsndfile leaks the Vorbis codec's setup (5.8 KB) each time it fails to
// read an OGG file's headers, as with a file cut short. Such files are
// recognised here first, with libvorbis itself, and never reach it.

namespace morvask {

// True when the open file is an Ogg stream of Vorbis whose three headers
// libvorbis refuses or which end before them (or after reading more than
// any header needs). Other files, Ogg or not, are false: left to libsndfile.
bool BrokenVorbisHeaders(int fd);

}  // namespace morvask
