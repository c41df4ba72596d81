#include "hosts/sdl/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdlib>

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

SetHandler SetterIn(void* xlib) {
  return xlib ? reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")) : nullptr;
}

}  // namespace

void XErrorFilter::Unload::operator()(void* library) const {
  dlclose(library);
}

XErrorFilter::XErrorFilter() {
  // The same library SDL's X11 driver loads a moment later, so this costs
  // nothing; with no X display SDL will not use it and it stays unloaded.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  xlib_.reset(dlopen("libX11.so.6", RTLD_LAZY));
  if (const SetHandler set = SetterIn(xlib_.get())) Previous() = set(OnXError);
}

XErrorFilter::~XErrorFilter() {
  if (const SetHandler set = SetterIn(xlib_.get()); set && Previous()) set(Previous());
}

}  // namespace morvask
