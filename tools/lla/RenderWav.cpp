#include "tools/lla/RenderWav.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "tools/lla/LlaTool.h"

namespace morvask::lla {

// morvask-music, beside lla, renders WAV files: the synthesizer's libraries
// stay out of lla, whose other commands start as a small program does. It
// reads the very file lla opened, as its descriptor 3, and dies with lla.
void RenderWav(const BuildSource& src, const std::string& notes, const std::string& out) {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  self.resize(n > 0 ? static_cast<size_t>(n) : 0);
  const std::string music = self.substr(0, self.rfind('/') + 1) + "morvask-music";
  UniqueFd in = src.Open("music", notes);
  std::cout.flush();
  const pid_t child = ::fork();
  if (child < 0) throw BuildError{"morvask-music: " + ErrnoText()};
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1 || ::dup2(in.Get(), 3) != 3) ::_exit(127);
    ::execl(music.c_str(), music.c_str(), "/dev/fd/3", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    throw BuildError{music + ": cannot be run, and it makes the WAV files"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw BuildError{src.PathOf("music", notes) + ": not made into a WAV file"};
}

}  // namespace morvask::lla
