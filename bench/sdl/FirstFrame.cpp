// Starts a program and times its window's first drawn frame. X maps a window
// before the program has necessarily painted it, so after the map we read one
// pixel back until it shows the expected colour.
//
// Usage: first-frame [--quit] NAME X Y RRGGBB -- COMMAND [ARGS...]
// Prints "PID MAP_SECONDS FRAME_SECONDS CPU_SECONDS" (from the fork; the CPU
// the program had used when its frame was seen) as soon as it knows, then
// waits for the program and exits with its status, so the caller can end it
// with a signal and still collect its exit. With --quit it ends the program
// itself (SIGTERM) at its first frame and adds to the line the seconds to its
// exit, the CPU seconds it used in all and its peak resident set in KB: a
// whole start, first frame and exit. The program's own stdout goes to stderr.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Probing a window that has just gone away is expected, not fatal.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

bool HasName(Display* display, Window window, const std::string& name) {
  XTextProperty property{};
  if (!XGetWMName(display, window, &property) || !property.value) return false;
  bool same = name == std::string(reinterpret_cast<char*>(property.value), property.nitems);
  XFree(property.value);
  return same;
}

bool ShowsColour(Display* display, Window window, int x, int y, unsigned long rgb) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel == rgb;
}

// CPU seconds a running process has used: its threads' own clocks to the
// nanosecond, or the coarser ticks that also count threads already gone,
// whichever is more.
double CpuSeconds(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  unsigned long long nanos = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
    unsigned long long onCpu = 0;
    if (std::ifstream(task.path() / "schedstat") >> onCpu) nanos += onCpu;
  }
  std::ifstream stat(proc + "/stat");
  std::string line;
  std::getline(stat, line);
  unsigned long long utime = 0, stime = 0;
  const size_t end = line.rfind(')');  // the name may hold spaces
  if (end != std::string::npos)
    std::sscanf(line.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                &utime, &stime);
  const double ticks = static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
  return std::max(nanos / 1e9, ticks);
}

int Collect(pid_t pid, rusage* usage = nullptr) {
  int status = 0;
  rusage ignored{};
  while (wait4(pid, &status, 0, usage ? usage : &ignored) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quit = argc > 1 && std::strcmp(argv[1], "--quit") == 0;
  if (quit) --argc, ++argv;
  if (argc < 7 || std::strcmp(argv[5], "--") != 0) {
    std::fprintf(stderr, "usage: first-frame [--quit] NAME X Y RRGGBB -- COMMAND [ARGS...]\n");
    return 2;
  }
  const std::string name = argv[1];
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const unsigned long rgb = std::strtoul(argv[4], nullptr, 16);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first-frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    dup2(STDERR_FILENO, STDOUT_FILENO);  // our line is the only thing on stdout
    execvp(argv[6], argv + 6);
    std::perror(argv[6]);
    _exit(127);
  }
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

  Window window = 0;
  double mapped = 0;
  while (seconds() < 60) {
    while (!window && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && HasName(display, event.xmap.window, name)) {
        window = event.xmap.window;
        mapped = seconds();
      }
    }
    if (window && ShowsColour(display, window, x, y, rgb)) {
      const double frame = seconds();
      const double cpuAtFrame = CpuSeconds(pid);
      if (quit) {
        XCloseDisplay(display);
        kill(pid, SIGTERM);
        rusage usage{};
        const int status = Collect(pid, &usage);
        auto cpu = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        std::printf("%d %.4f %.4f %.4f %.4f %.4f %ld\n", static_cast<int>(pid), mapped, frame,
                    cpuAtFrame, seconds(), cpu(usage.ru_utime) + cpu(usage.ru_stime),
                    usage.ru_maxrss);
        return status;
      }
      std::printf("%d %.4f %.4f %.4f\n", static_cast<int>(pid), mapped, frame, cpuAtFrame);
      std::fflush(stdout);
      XCloseDisplay(display);
      return Collect(pid);
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "first-frame: %s ended before showing a frame\n", argv[6]);
      return 1;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, window ? 0 : 1);
    if (window) usleep(200);
  }
  std::fprintf(stderr, "first-frame: no frame from %s within 60 s\n", argv[6]);
  kill(pid, SIGTERM);
  Collect(pid);
  return 1;
}
