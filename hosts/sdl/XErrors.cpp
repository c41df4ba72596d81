#include "hosts/sdl/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace morvask {
namespace {

using SetHandler = XErrorHandler (*)(XErrorHandler);

// Xlib's handler takes no context, so the one it replaced has to live here.
XErrorHandler& Previous() {
  static XErrorHandler previous = nullptr;
  return previous;
}

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return Previous() ? Previous()(display, error) : 0;
}

}  // namespace

void LetWakeupsToClosedWindowsPass() {
  // SDL loads Xlib itself; we only look it up, never load it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
    Previous() = set(OnXError);
  dlclose(xlib);
}

}  // namespace morvask
